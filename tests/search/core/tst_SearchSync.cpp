// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing the search index up to date with a real database file: new,
// changed (also behind the program's back), renamed, moved and deleted
// topics, stopping half-way, and that the database file is never written.
#include "search/core/SearchIndex.h"
#include "search/core/SearchSync.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test function gets its own database and index file in one temporary directory, built by
// init and released by cleanup, which drops the index first and then the store.
class TestSearchSync : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void followsTheDatabase();
    void changedBehindTheProgramsBack();
    void unchangedDatabaseIsNotRead();
    void walDatabaseIsAlwaysRead();
    void links();
    void stopsWhenAsked();
    void missingDatabaseIsNotCreated();

private:
    int Save(const QString &ns, const QString &title, const QByteArray &rtf);
    QStringList Found(const QString &query);
    QByteArray FileHash() const;

    QTemporaryDir FDir;
    QString FDbPath;
    std::unique_ptr<TNotesStore> FStore;
    std::unique_ptr<TSearchIndex> FIndex;
};

void TestSearchSync::init() {
    // The counter lives across test functions, so each one gets new file names: the third test to
    // run uses notes3.jdb and notes3.search.
    static int n = 0;
    ++n;
    FDbPath = FDir.filePath(QString("notes%1.jdb").arg(n));
    FStore = std::make_unique<TNotesStore>(FDbPath);
    FIndex = std::make_unique<TSearchIndex>(FDir.filePath(QString("notes%1.search").arg(n)));
}

void TestSearchSync::cleanup() {
    FIndex.reset();
    FStore.reset();
}

int TestSearchSync::Save(const QString &ns, const QString &title, const QByteArray &rtf) {
    bool create = true;
    // With create set, GetTopicID hands back the topic's id and makes a new topic when there is
    // none, so Save works both for new topics and for saving again.
    const int id = FStore->GetTopicID(ns, title, create);
    FStore->SaveTopic(id, ns, title, rtf, TTopicPos{});
    // Every save is followed by Checkpoint before a sync reads the file by its path, as the tests
    // below also do after saving through the store.
    FStore->Checkpoint();
    return id;
}

QStringList TestSearchSync::Found(const QString &query) {
    QStringList refs;
    // Each result becomes "Namespace:Title", so a topic of the default namespace reads ":Home";
    // sorting makes the comparisons independent of the order of the results.
    for (const TSearchIndex::TResult &r : FIndex->Search(query))
        refs.append(r.Namespace + ":" + r.Title);
    refs.sort();
    return refs;
}

QByteArray TestSearchSync::FileHash() const {
    QFile f(FDbPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A SHA-1 of the whole file; an empty array when it cannot be opened. Comparing two hashes
    // shows that a sync left the database file byte for byte as it was.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

void TestSearchSync::followsTheDatabase() {
    // The id is kept so the same topic can be renamed, moved and deleted later.
    const int a = Save("", "Home", "{\\rtf1\\ansi Welcome {\\b home} page\\par}");
    Save("Work", "Ideas", "{\\rtf1\\ansi caf\\'e9 and more\\par}");
    const QByteArray before = FileHash();

    TSearchSyncResult r = SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(r.Total, 2);
    QCOMPARE(r.Indexed, 2);
    QCOMPARE(Found("home "), QStringList({":Home"}));
    // The RTF escape \'e9 is é in the ANSI code page, and the upper-case query with É still finds
    // it, so the case folding also covers letters beyond ASCII.
    QCOMPARE(Found(QString::fromUtf8("CAFÉ ")), QStringList({"Work:Ideas"}));

    // Nothing changed: nothing is indexed again.
    r = SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(r.Indexed, 0);
    QCOMPARE(r.Removed, 0);
    // Two syncs, one of which indexed two topics, leave the hash as it was, so syncing never
    // writes the database.
    QCOMPARE(FileHash(), before);

    // Renamed and moved, then deleted.
    FStore->SaveTopic(a, "Archive", "Start", "{\\rtf1\\ansi Welcome home page\\par}", TTopicPos{});
    FStore->Checkpoint();
    // Topic a now has namespace Archive and title Start under the same id: only that topic is
    // indexed again, and the old entry must be gone.
    r = SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(r.Indexed, 1);
    QCOMPARE(Found("welcome "), QStringList({"Archive:Start"}));
    // The query narrowed with ns:Default finds nothing, so no entry under the old name is left.
    QCOMPARE(Found("welcome ns:Default "), QStringList());
    FStore->DeleteTopic(a);
    FStore->Checkpoint();
    r = SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(r.Removed, 1);
    QCOMPARE(Found("welcome "), QStringList());
    // After the delete only Work:Ideas keeps a stamp; as the stop test shows, Stamps holds one
    // entry per topic in the index.
    QCOMPARE(FIndex->Stamps().size(), 1);
}

void TestSearchSync::changedBehindTheProgramsBack() {
    const int id = Save("", "Letter", "{\\rtf1\\ansi old words\\par}");
    SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(Found("old "), QStringList({":Letter"}));
    // The store's connection is closed before a second connection writes, and the store is not
    // opened again, so from here on only the file and the index remain.
    FStore.reset();
    {
        // Another program writes the topic.
        TSQLiteDatabase other(FDbPath);
        // The topic is changed with plain SQL past TNotesStore, so nothing but the database itself
        // carries news of the change.
        other.Execute("UPDATE topic SET content = ? WHERE id = ?",
                      {QByteArray("{\\rtf1\\ansi new text\\par}"), qint64(id)});
    }
    // The next start finds the change.
    FIndex = std::make_unique<TSearchIndex>(FIndex->FileName());
    const TSearchSyncResult r = SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(r.Indexed, 1);
    QCOMPARE(Found("new text "), QStringList({":Letter"}));
    QCOMPARE(Found("old "), QStringList());
}

void TestSearchSync::unchangedDatabaseIsNotRead() {
    const int id = Save("", "Letter", "{\\rtf1\\ansi old words\\par}");
    Save("Work", "Plan", "{\\rtf1\\ansi plans\\par}");
    QVERIFY(!SyncSearchIndex(FDbPath, *FIndex).Unchanged);
    // Nothing changed: not a topic is read.
    int steps = 0;
    // The progress callback counts its calls; returning true lets the sync go on, while false
    // stops it, as the stop test shows.
    auto count = [&steps](qint64, qint64) {
        ++steps;
        return true;
    };
    // Unchanged together with Total 2 and no progress call means the number of topics is known
    // without reading a single topic.
    TSearchSyncResult r = SyncSearchIndex(FDbPath, *FIndex, count);
    QVERIFY(r.Unchanged);
    QCOMPARE(r.Total, 2);
    QCOMPARE(steps, 0);

    // Another connection writes a text of the same length at once: the
    // topics are read again.
    {
        // "new words" is exactly as long as "old words", so the topic's size gives nothing away;
        // the sync must still read the topics again.
        TSQLiteDatabase other(FDbPath);
        other.Execute("UPDATE topic SET content = ? WHERE id = ?",
                      {QByteArray("{\\rtf1\\ansi new words\\par}"), qint64(id)});
    }
    r = SyncSearchIndex(FDbPath, *FIndex, count);
    QVERIFY(!r.Unchanged);
    QCOMPARE(r.Indexed, 1);
    // One progress call for two topics: the stop test shows progress coming once per 500 topics,
    // and two topics make a single batch.
    QCOMPARE(steps, 1);
    QCOMPARE(Found("new "), QStringList({":Letter"}));
    QVERIFY(SyncSearchIndex(FDbPath, *FIndex).Unchanged);

    // The index changed by itself (what the indexer takes in from saves) is
    // checked against the database again.
    FIndex->IndexTopic({id, "", "Letter", "stale", {}, "x"});
    r = SyncSearchIndex(FDbPath, *FIndex);
    QVERIFY(!r.Unchanged);
    QCOMPARE(r.Indexed, 1);
    QCOMPARE(Found("stale "), QStringList());

    // What was checked is known at the next start.
    FIndex = std::make_unique<TSearchIndex>(FIndex->FileName());
    QVERIFY(SyncSearchIndex(FDbPath, *FIndex).Unchanged);
}

void TestSearchSync::walDatabaseIsAlwaysRead() {
    // In WAL mode a commit leaves the file's header as it was: every start
    // reads the topics.
    const int id = Save("", "Letter", "{\\rtf1\\ansi old words\\par}");
    FStore.reset();
    TSQLiteDatabase other(FDbPath);
    QCOMPARE(other.Query("PRAGMA journal_mode=WAL").FieldAsString("journal_mode"), "wal");
    QVERIFY(!SyncSearchIndex(FDbPath, *FIndex).Unchanged);
    // This update goes through the WAL connection, which stays open; the sync after it still reads
    // the topics and indexes the changed one.
    other.Execute("UPDATE topic SET content = ? WHERE id = ?",
                  {QByteArray("{\\rtf1\\ansi new words\\par}"), qint64(id)});
    const TSearchSyncResult r = SyncSearchIndex(FDbPath, *FIndex);
    QVERIFY(!r.Unchanged);
    QCOMPARE(r.Indexed, 1);
    QCOMPARE(Found("new "), QStringList({":Letter"}));
}

void TestSearchSync::links() {
    const QByteArray colors = "{\\colortbl;\\red0\\green128\\blue0;}";
    // In namespace Work: "Ideas" is Work:Ideas, ":Home" the Home topic.
    const int plan =
        Save("Work", "Plan",
             "{\\rtf1\\ansi" + colors +
                 "{\\cf1\\uld Ideas} and {\\cf1\\uld :Home} and {\\cf1\\uld Later}\\par}");
    Save("", "Home", "{\\rtf1\\ansi" + colors + "{\\cf1\\uld Work:Ideas}\\par}");
    Save("Work", "Ideas", "{\\rtf1\\ansi nothing\\par}");
    SyncSearchIndex(FDbPath, *FIndex);
    using TNames = QList<TSearchIndex::TTopicName>;
    // LinksTo gives id, namespace and title of each topic that links there; 2 is Home's id because
    // Home is the second topic made in this fresh database, after Plan.
    QCOMPARE(FIndex->LinksTo("Work", "Ideas"), TNames({{2, "", "Home"}, {plan, "Work", "Plan"}}));
    QCOMPARE(FIndex->LinksTo("", "Home"), TNames({{plan, "Work", "Plan"}}));
    // A link to a topic that does not exist is listed with id -1 under the namespace it resolves
    // to.
    QCOMPARE(FIndex->MissingLinkTargets(), TNames({{-1, "Work", "Later"}}));
    // Unlinked: the text stays, the link is gone.
    FStore->SaveTopic(plan, "Work", "Plan", "{\\rtf1\\ansi Ideas and :Home\\par}", TTopicPos{});
    // Plan is saved again with the same words but without colour and underline, so its text stays
    // searchable while its links are gone.
    FStore->Checkpoint();
    SyncSearchIndex(FDbPath, *FIndex);
    QCOMPARE(FIndex->LinksTo("Work", "Ideas"), TNames({{2, "", "Home"}}));
    QCOMPARE(FIndex->LinksTo("", "Home"), TNames());
}

void TestSearchSync::stopsWhenAsked() {
    FStore->Checkpoint();
    // 1200 topics are saved with a single checkpoint after them, which is enough to make two
    // progress batches and a remainder.
    for (int i = 0; i < 1200; ++i) {
        bool create = true;
        const QString title = QString("T%1").arg(i);
        FStore->SaveTopic(FStore->GetTopicID("", title, create), "", title, "common words",
                          TTopicPos{});
    }
    FStore->Checkpoint();
    QList<qint64> seen;
    const TSearchSyncResult r =
        SyncSearchIndex(FDbPath, *FIndex, [&seen](qint64 done, qint64 total) {
            seen.append(done);
            return total == 1200 && done < 1000;
        });
    QVERIFY(r.Stopped);
    QCOMPARE(seen, QList<qint64>({500, 1000}));
    // The 1000 topics handled before the stop keep their stamps, so work done before a stop is not
    // lost.
    QCOMPARE(FIndex->Stamps().size(), 1000);
    // The next run goes on where it stopped.
    const TSearchSyncResult rest = SyncSearchIndex(FDbPath, *FIndex);
    // The next run indexes only the 200 topics that were left: 1200 - 1000.
    QCOMPARE(rest.Indexed, 200);
    QCOMPARE(FIndex->Stamps().size(), 1200);
}

void TestSearchSync::missingDatabaseIsNotCreated() {
    const QString missing = FDir.filePath("missing.jdb");
    // A path with no file makes the sync throw ESQLiteException and leaves no new file behind.
    QVERIFY_THROWS_EXCEPTION(ESQLiteException, SyncSearchIndex(missing, *FIndex));
    QVERIFY(!QFile::exists(missing));
}

QTEST_GUILESS_MAIN(TestSearchSync)
#include "tst_SearchSync.moc"
