// SPDX-License-Identifier: GPL-3.0-or-later
// The search index on a real cache file: folding, reading queries, finding
// topics as they are saved, renamed, moved and deleted, links, and a cache
// that is damaged or of another version.
#include "search/core/LinkTarget.h"
#include "search/core/SearchFolding.h"
#include "search/core/SearchIndex.h"
#include "search/core/SearchQuery.h"
#include "search/core/SearchSnippet.h"
#include "store/SQLiteDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TResults = QList<TSearchIndex::TResult>;
using TNames = QList<TSearchIndex::TTopicName>;

// Each test opens its own cache file under FDir, except findsWhatIsSaved: all of its rows open one
// file, which only the first row fills.
class TestSearchIndex : public QObject {
    Q_OBJECT
private slots:
    void folding_data();
    void folding();
    void foldingOrigins();
    void queryExpression_data();
    void queryExpression();
    void queryNamespacesAndTitles();
    void snippet();
    void findsWhatIsSaved_data();
    void findsWhatIsSaved();
    void titlesRankFirst();
    void renameMoveDelete();
    void batchIsWrittenOnce();
    void linkTargets_data();
    void linkTargets();
    void linksAndMissingTargets();
    void damagedOrOlderCacheIsRebuilt();
    void cacheFileName();

private:
    // "ns:title" of every result, in order.
    static QStringList Refs(const TResults &results);
    void Fill(TSearchIndex &index);

    // This temporary directory lasts for the whole run, so an index file written by one row is
    // still there when a later row opens the same name.
    QTemporaryDir FDir;
};

void TestSearchIndex::folding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("want");
    QTest::newRow("full case folding") << QString::fromUtf8("GRÜSSE grüße") << "grusse grusse";
    QTest::newRow("accents") << QString::fromUtf8("Café naïve Ångström") << "cafe naive angstrom";
    QTest::newRow("compatibility") << QString::fromUtf8("ﬁne ＡＢＣ") << "fine abc";
    QTest::newRow("cyrillic") << QString::fromUtf8("ПРИВЕТ Ёж") << QString::fromUtf8("привет еж");
    // Han and kana characters each stand alone with a blank on both sides, so a run of them folds
    // to one-character words with two blanks between neighbours.
    QTest::newRow("han and kana apart")
        << QString::fromUtf8("東京タワー") << QString::fromUtf8(" 東  京  タ  ワ  ー ");
    // Hangul is not split: the word keeps its syllables together.
    QTest::newRow("hangul stays in words")
        << QString::fromUtf8("한국어") << QString::fromUtf8("한국어");
    // The character outside the basic plane takes two UTF-16 units and folds to a single letter,
    // as the expected "aab" shows.
    QTest::newRow("outside the plane") << QString::fromUtf8("a\U0001D400b") << "aab";
}

void TestSearchIndex::folding() {
    QFETCH(QString, text);
    QFETCH(QString, want);
    // Both folding functions must give the same text; the second also records where each folded
    // unit came from.
    QCOMPARE(FoldForSearch(text), want);
    QCOMPARE(FoldForSearchWithOrigin(text).Text, want);
}

void TestSearchIndex::foldingOrigins() {
    // "ß" grows to two characters, "日" gets blanks, the emoji is two units.
    const QString text = QString::fromUtf8("Aß日\U0001F600x");
    const TFoldedText f = FoldForSearchWithOrigin(text);
    QCOMPARE(f.Text, QString::fromUtf8("ass 日 \U0001F600x"));
    // Origin holds the source index for each folded unit, plus one final entry equal to the source
    // length. Here a is 0, both s are 1, the blank, 日 and blank are 2, both halves of the emoji
    // map to 3 (the start of its pair), x is 5, and the tenth entry, 6, marks the end.
    QCOMPARE(f.Origin, QList<qsizetype>({0, 1, 1, 2, 2, 2, 3, 3, 5, 6}));
}

void TestSearchIndex::queryExpression_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("want");
    // Words become quoted terms joined by AND. The last word gets a star and matches as a prefix,
    // so a word still being typed is found.
    QTest::newRow("words, last a prefix") << "Alpha beta"
                                          << "\"alpha\" AND \"beta\"*";
    QTest::newRow("blank ends the prefix") << "alpha beta "
                                           << "\"alpha\" AND \"beta\"";
    QTest::newRow("phrase") << "\"big Idea\" x"
                            << "\"big idea\" AND \"x\"*";
    // A phrase with no closing quote runs to the end of the query and also becomes a prefix.
    QTest::newRow("open phrase is typed on") << "\"big ide"
                                             << "\"big ide\"*";
    // title: turns into a column filter written at the front of the expression.
    QTest::newRow("title") << "title:Plan work "
                           << "title : \"plan\" AND \"work\"";
    QTest::newRow("title phrase") << "title:\"a plan\" "
                                  << "title : \"a plan\"";
    QTest::newRow("accents and case") << QString::fromUtf8("CAFÉ ") << "\"cafe\"";
    // A CJK word folds to blank-separated characters, so it becomes a phrase that keeps them next
    // to each other.
    QTest::newRow("cjk word is a phrase")
        << QString::fromUtf8("東京 ") << QString::fromUtf8("\"東 京\"");
    // The index's own syntax is text.
    QTest::newRow("quote inside a word") << "it\"s "
                                         << "\"it s\"";
    // Brackets and stars are dropped, and OR becomes a plain lower-case word.
    QTest::newRow("star and brackets") << "(a* OR b) "
                                       << "\"a\" AND \"or\" AND \"b\"";
    // A lone minus adds nothing and a leading minus is dropped, so NEAR and -x become plain words.
    QTest::newRow("near and minus") << "NEAR -x - "
                                    << "\"near\" AND \"x\"";
    // An unknown column prefix is no filter: the colon splits the word and the pieces form a
    // phrase.
    QTest::newRow("column syntax") << "body:x "
                                   << "\"body x\"";
    // When no word is left, the expression is the empty string.
    QTest::newRow("punctuation alone") << "( - * \" "
                                       << "";
}

void TestSearchIndex::queryExpression() {
    QFETCH(QString, query);
    QFETCH(QString, want);
    QCOMPARE(SearchMatchExpression(ParseSearchQuery(query)), want);
}

void TestSearchIndex::queryNamespacesAndTitles() {
    // ns: gathers namespaces in order. NS:default, in any case, gives the empty default namespace,
    // a quoted name may hold blanks, and an empty ns: adds nothing.
    const TSearchQuery q = ParseSearchQuery("ns:Work idea NS:default ns:\"My Space\" ns:");
    QCOMPARE(q.Namespaces, QStringList({"Work", "", "My Space"}));
    QCOMPARE(q.Terms.size(), 1);
    // Passing true makes the one remaining term match titles only.
    QCOMPARE(SearchMatchExpression(q, true), QString("title : \"idea\""));
    // A query of namespaces alone has no terms and is empty.
    QVERIFY(ParseSearchQuery("ns:Work").IsEmpty());
}

void TestSearchIndex::snippet() {
    const TSearchQuery q = ParseSearchQuery("grusse ");
    // The match is made on folded text, but the snippet keeps the original letters, and everything
    // outside the bold marks is HTML-escaped.
    QCOMPARE(SearchSnippet(QString::fromUtf8("Viele GRÜSSE & <mehr>"), q),
             QString::fromUtf8("Viele <b>GRÜSSE</b> &amp; &lt;mehr&gt;"));
    // Cut around the first match, at blanks, with marks where cut.
    const QString longText =
        QString("word ").repeated(30) + "target " + QString("tail ").repeated(40);
    // With a limit of 20 and thirty words before the target, the text is cut on both sides.
    const QString s = SearchSnippet(longText, ParseSearchQuery("target "), 20);
    QVERIFY2(s.startsWith(QString::fromUtf8("\u2026word ")), qPrintable(s));
    QVERIFY(s.contains("<b>target</b>"));
    QVERIFY(s.endsWith(QString::fromUtf8("tail\u2026")));
    // Chinese: the word in bold, not the characters around it.
    QCOMPARE(SearchSnippet(QString::fromUtf8("我在東京工作"),
                           ParseSearchQuery(QString::fromUtf8("東京 "))),
             QString::fromUtf8("我在<b>東</b><b>京</b>工作"));
    // Only at the start of a word, as the index finds them.
    QCOMPARE(SearchSnippet("bread read", ParseSearchQuery("read ")), QString("bread <b>read</b>"));
}

QStringList TestSearchIndex::Refs(const TResults &results) {
    QStringList refs;
    for (const TSearchIndex::TResult &r : results)
        refs.append(r.Namespace + ":" + r.Title);
    return refs;
}

void TestSearchIndex::Fill(TSearchIndex &index) {
    // One batch holds the five topics. Each brace list gives id, namespace, title, text, links and
    // a stamp, which Stamps() reports back.
    index.BeginBatch();
    index.IndexTopic(
        {1, "", "Home", "Welcome to the wiki. See Ideas and the Café list.", {}, "s1"});
    index.IndexTopic(
        {2, "Work", "Ideas", "A big idea about planning.\nGRÜSSE aus Köln.", {}, "s2"});
    index.IndexTopic(
        {3, "Work", "Plan", QString::fromUtf8("Привет, мир. Planning the big day."), {}, "s3"});
    index.IndexTopic({4,
                      "Travel",
                      QString::fromUtf8("東京"),
                      QString::fromUtf8("東京タワーに行きました。"),
                      {},
                      "s4"});
    // Topic 5 holds the query syntax as plain text, for the syntax rows.
    index.IndexTopic({5, "Travel", "Notes", "it's (a) NEAR-miss * \"quoted\"", {}, "s5"});
    index.CommitBatch();
}

void TestSearchIndex::findsWhatIsSaved_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("want");
    QTest::newRow("word in any case") << "WELCOME " << QStringList{":Home"};
    QTest::newRow("all words must occur")
        << "big planning " << QStringList{"Work:Ideas", "Work:Plan"};
    QTest::newRow("words any order") << "day big " << QStringList{"Work:Plan"};
    QTest::newRow("phrase") << "\"big idea\"" << QStringList{"Work:Ideas"};
    // Word order within a phrase counts: reversed, it finds nothing.
    QTest::newRow("phrase not in order") << "\"idea big\"" << QStringList{};
    QTest::newRow("prefix while typing") << "plann" << QStringList{"Work:Ideas", "Work:Plan"};
    // With the trailing blank, plann must be a whole word, and no topic holds that word.
    QTest::newRow("no prefix after a blank") << "plann " << QStringList{};
    QTest::newRow("title only") << "title:ideas " << QStringList{"Work:Ideas"};
    // Namespace matching ignores case here: work finds the Work topics.
    QTest::newRow("namespace") << "big ns:work " << QStringList{"Work:Ideas", "Work:Plan"};
    // Default stands for the empty namespace. Inside it, ideas occurs only in Home's text.
    QTest::newRow("default namespace") << "ideas ns:Default " << QStringList{":Home"};
    QTest::newRow("accents ignored") << "cafe " << QStringList{":Home"};
    QTest::newRow("accents in the query")
        << QString::fromUtf8("KÖLN ") << QStringList{"Work:Ideas"};
    QTest::newRow("sharp s") << QString::fromUtf8("grüße ") << QStringList{"Work:Ideas"};
    QTest::newRow("cyrillic") << QString::fromUtf8("мир ") << QStringList{"Work:Plan"};
    QTest::newRow("japanese word inside text")
        << QString::fromUtf8("タワー ") << QStringList{"Travel:東京"};
    QTest::newRow("two han characters") << QString::fromUtf8("東京 ") << QStringList{"Travel:東京"};
    QTest::newRow("syntax: quote") << "it\"s " << QStringList{"Travel:Notes"};
    QTest::newRow("syntax: star and bracket") << "(miss) * " << QStringList{"Travel:Notes"};
    QTest::newRow("syntax: NEAR and minus") << "NEAR -miss " << QStringList{"Travel:Notes"};
    // AND, OR and NOT are ordinary words that must all occur, and no topic holds or, not and and
    // together.
    QTest::newRow("syntax: AND OR NOT") << "quoted OR NOT AND " << QStringList{};
    // The unclosed quote leaves a prefix phrase, which still finds quoted.
    QTest::newRow("syntax: unbalanced") << "\"quoted" << QStringList{"Travel:Notes"};
    QTest::newRow("punctuation only") << "( ) - \"" << QStringList{};
}

void TestSearchIndex::findsWhatIsSaved() {
    QFETCH(QString, query);
    QFETCH(QStringList, want);
    TSearchIndex index(FDir.filePath("find.search"));
    // The first row finds no stamps and fills the file; every later row searches what that row
    // wrote.
    if (index.Stamps().isEmpty())
        Fill(index);
    QStringList got = Refs(index.Search(query));
    // The rows check which topics match, not their rank, so the list is sorted.
    got.sort();
    QCOMPARE(got, want);
}

void TestSearchIndex::titlesRankFirst() {
    TSearchIndex index(FDir.filePath("rank.search"));
    index.IndexTopic({1, "", "Notes", QString("garden ").repeated(50), {}, {}});
    index.IndexTopic({2, "", "Garden", "A short text.", {}, {}});
    index.IndexTopic({3, "", "More", "garden garden garden", {}, {}});
    const TResults r = index.Search("garden ");
    // A title hit outranks a text that repeats the word fifty times.
    QCOMPARE(Refs(r).first(), QString(":Garden"));
    QVERIFY(r.first().TitleMatch);
    QCOMPARE(r.size(), 3);
    QVERIFY(!r.at(1).TitleMatch);
    // A text-only hit carries a snippet with the word marked.
    QVERIFY(r.at(1).Snippet.contains("<b>garden</b>"));
}

void TestSearchIndex::renameMoveDelete() {
    const QString file = FDir.filePath("life.search");
    {
        TSearchIndex index(file);
        // A file that does not exist yet reports a rebuild.
        QVERIFY(index.WasRebuilt());
        index.IndexTopic({7, "Work", "Draft", "lorem ipsum", {}, "a"});
        QCOMPARE(Refs(index.Search("ipsum ")), QStringList{"Work:Draft"});
        // Renamed: found under the new title only.
        index.IndexTopic({7, "Work", "Final", "lorem ipsum", {}, "b"});
        QCOMPARE(Refs(index.Search("ipsum ")), QStringList{"Work:Final"});
        QCOMPARE(Refs(index.Search("title:draft ")), QStringList{});
        // Moved: found in the new namespace, not the old.
        index.IndexTopic({7, "Archive", "Final", "lorem ipsum dolor", {}, "c"});
        QCOMPARE(Refs(index.Search("ipsum ns:Archive ")), QStringList{"Archive:Final"});
        QCOMPARE(Refs(index.Search("ipsum ns:Work ")), QStringList{});
        // Stamps maps each topic id to the stamp of its last indexing, so three saves of id 7
        // leave one entry, the last stamp.
        QCOMPARE(index.Stamps(), (QHash<qint64, QByteArray>{{7, "c"}}));
    }
    // The index lasts: a new connection finds the same, and a deletion holds.
    TSearchIndex index(file);
    // Reopening an intact file keeps its contents without a rebuild.
    QVERIFY(!index.WasRebuilt());
    QCOMPARE(Refs(index.Search("dolor ")), QStringList{"Archive:Final"});
    index.RemoveTopic(7);
    QCOMPARE(Refs(index.Search("ipsum ")), QStringList{});
    QVERIFY(index.Stamps().isEmpty());
}

namespace {
// How many segments the full-text table has written so far: the write
// counter of its structure record (after a 4-byte cookie, the number of
// levels and of segments), varints as SQLite writes them.
qint64 FullTextWrites(const QString &file) {
    TSQLiteDatabase db(file);
    // In fts_data, the row with id 10 holds the structure record.
    const QByteArray block = db.QueryFirstRow(QStringLiteral("SELECT block FROM fts_data WHERE "
                                                             "id = 10"))
                                 .FieldAsBytes(QStringLiteral("block"));
    // Start after the 4-byte cookie.
    qsizetype at = 4;
    auto varint = [&block, &at] {
        quint64 value = 0;
        // A varint is one to nine bytes. The first eight bytes give seven bits each while their
        // high bit is set; a ninth byte gives all eight bits.
        for (int i = 0; i < 9 && at < block.size(); ++i) {
            const auto byte = quint8(block.at(at++));
            if (i == 8)
                return (value << 8) | byte;
            value = (value << 7) | (byte & 0x7f);
            if (!(byte & 0x80))
                break;
        }
        return value;
    };
    varint(); // levels
    varint(); // segments
    return qint64(varint());
}
} // namespace

void TestSearchIndex::batchIsWrittenOnce() {
    // Topics indexed in one batch, new ones and ones indexed before, reach
    // the full-text table's disk pages once, at the commit: a segment per
    // topic would be merged again and again and make building slow.
    const QString file = FDir.filePath("batch.search");
    TSearchIndex index(file);
    index.BeginBatch();
    for (qint64 id = 1; id <= 20; ++id)
        index.IndexTopic({id, "Work", QStringLiteral("T%1").arg(id), "first words", {}, "a"},
                         false);
    index.CommitBatch();
    const qint64 before = FullTextWrites(file);
    index.BeginBatch();
    for (qint64 id = 1; id <= 40; ++id)
        index.IndexTopic(
            {id, "Work", QStringLiteral("T%1").arg(id), "second words", {{"Work", "Plan"}}, "b"},
            id <= 20);
    index.CommitBatch();
    // The second batch of 40 topics raises the write counter by exactly one.
    QCOMPARE(FullTextWrites(file) - before, 1);
    QCOMPARE(index.Search("second ").size(), 40);
    // The replaced texts leave no trace of first.
    QCOMPARE(index.Search("first ").size(), 0);
    QCOMPARE(index.LinksTo("Work", "Plan").size(), 40);
}

void TestSearchIndex::linkTargets_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("topicNs");
    QTest::addColumn<QString>("want");
    QTest::newRow("own namespace") << "Ideas"
                                   << "Work"
                                   << "Work:Ideas";
    QTest::newRow("default namespace") << "Ideas"
                                       << ""
                                       << ":Ideas";
    // A leading colon names the default namespace.
    QTest::newRow("leading colon") << ":Ideas"
                                   << "Work"
                                   << ":Ideas";
    QTest::newRow("named namespace") << "Travel:Ideas"
                                     << "Work"
                                     << "Travel:Ideas";
    // Trailing blanks are trimmed from the title.
    QTest::newRow("trailing blank") << "Ideas "
                                    << "Work"
                                    << "Work:Ideas";
    // A run of blanks names no target, and LinkTargetOf returns no value.
    QTest::newRow("blank") << "  "
                           << "Work"
                           << "none";
}

void TestSearchIndex::linkTargets() {
    QFETCH(QString, run);
    QFETCH(QString, topicNs);
    QFETCH(QString, want);
    const std::optional<TLinkTargetName> target = LinkTargetOf(run, topicNs);
    QCOMPARE(target ? target->Namespace + ":" + target->Title : QString("none"), want);
}

void TestSearchIndex::linksAndMissingTargets() {
    TSearchIndex index(FDir.filePath("links.search"));
    index.IndexTopic({1, "Work", "Ideas", "", {}, {}});
    index.IndexTopic({2, "Work", "Plan", "", {{"Work", "Ideas"}, {"", "Home"}}, {}});
    index.IndexTopic({3, "", "Home", "", {{"Work", "Ideas"}, {"Work", "Ideas"}, {"", "Todo"}}, {}});
    index.IndexTopic({4, "", "Other", "", {{"", "Ideas"}, {"Work", "ideas"}}, {}});
    // Exactly the namespace and title: the store matches them exactly.
    QCOMPARE(index.LinksTo("Work", "Ideas"), TNames({{3, "", "Home"}, {2, "Work", "Plan"}}));
    QCOMPARE(index.LinksTo("", "Home"), TNames({{2, "Work", "Plan"}}));
    // Missing targets are linked names with no topic, given with id -1. Work:ideas differs from
    // Work:Ideas only in case and is still missing.
    QCOMPARE(index.MissingLinkTargets(),
             TNames({{-1, "", "Ideas"}, {-1, "", "Todo"}, {-1, "Work", "ideas"}}));
    // A topic saved without the link no longer counts (Unlink); a deleted
    // one neither.
    index.IndexTopic({2, "Work", "Plan", "", {}, {}});
    QCOMPARE(index.LinksTo("Work", "Ideas"), TNames({{3, "", "Home"}}));
    index.RemoveTopic(3);
    QCOMPARE(index.LinksTo("Work", "Ideas"), TNames());
    // Creating a missing topic takes it off that list.
    index.IndexTopic({5, "", "Ideas", "", {}, {}});
    QCOMPARE(index.MissingLinkTargets(), TNames({{-1, "Work", "ideas"}}));
}

void TestSearchIndex::damagedOrOlderCacheIsRebuilt() {
    // Not a database at all.
    const QString garbage = FDir.filePath("garbage.search");
    {
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The 8192 bytes of x carry no SQLite header.
        f.write(QByteArray(8192, 'x'));
    }
    {
        TSearchIndex index(garbage);
        QVERIFY(index.WasRebuilt());
        index.IndexTopic({1, "", "A", "alpha", {}, {}});
        QCOMPARE(Refs(index.Search("alpha ")), QStringList{":A"});
    }
    // A real index with damaged pages.
    const QString damaged = FDir.filePath("damaged.search");
    {
        TSearchIndex index(damaged);
        index.BeginBatch();
        // 300 topics, each with forty repetitions of a word, make the file larger than 40000
        // bytes, so the overwrites below land inside it.
        for (int i = 1; i <= 300; ++i)
            index.IndexTopic(
                {i, "", QString("T%1").arg(i), QString("word%1 ").repeated(40).arg(i), {}, {}});
        index.CommitBatch();
    }
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 40000);
        // Overwrite 4096 bytes every 12288, starting at offset 8192. The first 8192 bytes, header
        // included, stay as they were, so the damage lies in later pages.
        for (qint64 at = 8192; at + 4096 < f.size(); at += 12288) {
            f.seek(at);
            f.write(QByteArray(4096, '\xA5'));
        }
    }
    {
        TSearchIndex index(damaged);
        QVERIFY(index.WasRebuilt());
        // A rebuilt index starts with no topics.
        QVERIFY(index.Stamps().isEmpty());
        index.IndexTopic({1, "", "A", "alpha", {}, {}});
        QCOMPARE(Refs(index.Search("alpha ")), QStringList{":A"});
    }
    // An index of another version.
    const QString older = FDir.filePath("older.search");
    {
        TSearchIndex index(older);
        index.IndexTopic({1, "", "A", "alpha", {}, {}});
    }
    {
        TSQLiteDatabase db(older);
        // Setting user_version to 0 makes the file look like another version.
        db.Execute("PRAGMA user_version = 0");
    }
    TSearchIndex index(older);
    QVERIFY(index.WasRebuilt());
    // The rebuild discards the old contents, so alpha is gone.
    QCOMPARE(Refs(index.Search("alpha ")), QStringList{});
}

void TestSearchIndex::cacheFileName() {
    // The cache location comes from XDG_CACHE_HOME, set here to a folder inside FDir.
    qputenv("XDG_CACHE_HOME", FDir.filePath("cache").toUtf8());
    const QString a = TSearchIndex::CacheFileFor(FDir.filePath("one/Notes.jdb"));
    const QString b = TSearchIndex::CacheFileFor(FDir.filePath("two/Notes.jdb"));
    QVERIFY2(a.startsWith(FDir.filePath("cache/jotwell/Notes-")), qPrintable(a));
    // Two databases with the same name in different folders get different cache files.
    QVERIFY(a != b);
    // The path is normalised first, so a route through .. gives the same file.
    QCOMPARE(TSearchIndex::CacheFileFor(FDir.filePath("one/../one/Notes.jdb")), a);
}

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_SearchIndex.moc"
