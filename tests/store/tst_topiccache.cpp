// SPDX-License-Identifier: GPL-3.0-or-later
// The topic cache: believed after a clean quit, ignored when the file changed
// behind it or when it is damaged, and the namespaces tidied at quit are the
// same with it as without it.
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"
#include "store/TopicCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTopicCache : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    int FCount = 0;
    QString NewPath() { return FDir.filePath(QStringLiteral("notes%1.jdb").arg(++FCount)); }
    static QString CacheOf(const QString &path) { return path + QStringLiteral(".topics"); }

    static int Find(TNotesStore &store, const QString &ns, const QString &title) {
        bool create = false;
        return store.GetTopicID(ns, title, create);
    }

    // Topics Apple, Pear and Plum in A, Kiwi and Lime in B, and namespace C without topics, then
    // a clean quit that writes the cache.
    static void MakeWiki(const QString &path) {
        TNotesStore store(path, CacheOf(path));
        for (const auto &[ns, title] : {std::pair{"A", "Apple"},
                                        {"A", "Pear"},
                                        {"A", "Plum"},
                                        {"B", "Kiwi"},
                                        {"B", "Lime"}}) {
            bool create = true;
            store.GetTopicID(QString::fromLatin1(ns), QString::fromLatin1(title), create);
        }
        store.GetNamespaceID(QStringLiteral("C"));
        store.Close();
    }

    static QString Namespaces(const QString &path) {
        TSQLiteDatabase db(path);
        TSQLiteTable t = db.Query(QStringLiteral("SELECT id, title FROM namespace ORDER BY id"));
        QStringList rows;
        for (; !t.Eof(); t.Next())
            rows << QString::fromUtf8(t.Field(0).Text) + QLatin1Char('=') +
                        QString::fromUtf8(t.Field(1).Text);
        return rows.join(QLatin1Char(','));
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void fileForIsPerDatabaseUnderTheCacheFolder() {
        qputenv("XDG_CACHE_HOME", FDir.filePath(QStringLiteral("cache")).toUtf8());
        const QString one = TTopicCache::FileFor(QStringLiteral("/a/notes.jdb"));
        QCOMPARE(one.left(one.lastIndexOf(QLatin1Char('/'))),
                 FDir.filePath(QStringLiteral("cache/jotwell")));
        QVERIFY(one.endsWith(QStringLiteral(".topics")));
        QVERIFY(QFileInfo(one).fileName().startsWith(QStringLiteral("notes-")));
        QVERIFY(one != TTopicCache::FileFor(QStringLiteral("/b/notes.jdb")));
        QCOMPARE(TTopicCache::FileFor(QStringLiteral("/a/x/../notes.jdb")), one);
    }

    void validAfterCleanQuit() {
        const QString path = NewPath();
        MakeWiki(path);
        QVERIFY(QFile::exists(CacheOf(path)));
        {
            TNotesStore store(path, CacheOf(path));
            QVERIFY(store.TopicCacheInUse());
            // A write before any lookup has read the cache.
            store.DeleteTopic(1);
            QCOMPARE(Find(store, "A", "Pear"), 2);
            QCOMPARE(Find(store, "B", "Kiwi"), 4);
            QCOMPARE(Find(store, "B", "Apple"), -1);
            QCOMPARE(Find(store, "A", "Nothing"), -1);
            // Written during the run: the in-memory copy follows.
            bool create = true;
            const int added =
                store.GetTopicID(QStringLiteral("B"), QStringLiteral("Grape"), create);
            QVERIFY(create);
            QCOMPARE(Find(store, "B", "Grape"), added);
            QCOMPARE(Find(store, "A", "Apple"), -1);
            store.SaveTopic(Find(store, "A", "Plum"), QStringLiteral("B"), QStringLiteral("Moved"),
                            "x", {});
            QCOMPARE(Find(store, "A", "Plum"), -1);
            QCOMPARE(Find(store, "B", "Moved"), 3);
            QVERIFY(store.TopicCacheInUse());
            store.Close();
            QCOMPARE(store.TopicTableScans(), 0);
        }
        // The cache written at that quit holds the run's changes; it answers
        // a session's titles read ahead, single lookups, and, once lookups
        // repeat, all of them from memory. A run that writes no topic quits
        // with it too.
        for (int run = 0; run < 2; ++run) {
            TNotesStore store(path, CacheOf(path));
            QVERIFY(store.TopicCacheInUse());
            store.PrefetchTopicTitles({QStringLiteral("Moved"), QStringLiteral("Pear")});
            for (int round = 0; round < 4; ++round) {
                QCOMPARE(Find(store, "B", "Moved"), 3);
                QCOMPARE(Find(store, "B", "Grape"), 6);
                QCOMPARE(Find(store, "A", "Apple"), -1);
                QCOMPARE(Find(store, "A", "Pear"), 2);
                QCOMPARE(Find(store, "B", "Pear"), -1);
            }
            QVERIFY(store.TopicCacheInUse());
            store.Close();
            QCOMPARE(store.TopicTableScans(), 0);
        }
    }

    void sessionTitlesPickedFromItsRows() {
        // Titles read ahead from the cache among rows of the same length and
        // first letter, and titles too long for the quick length test.
        const QString path = NewPath();
        const QString longTitle = QStringLiteral("L").repeated(300);
        const QString longOther = QStringLiteral("L").repeated(299) + QLatin1Char('M');
        QHash<QString, int> ids;
        {
            TNotesStore store(path, CacheOf(path));
            for (const QString &title :
                 {QStringLiteral("Pear"), QStringLiteral("Peak"), QStringLiteral("Plum"),
                  QStringLiteral("P"), longTitle, longOther, QStringLiteral("Ärger")}) {
                bool create = true;
                ids[title] = store.GetTopicID(QStringLiteral("A"), title, create);
            }
            store.Close();
        }
        TNotesStore store(path, CacheOf(path));
        QVERIFY(store.TopicCacheInUse());
        const QStringList wanted{QStringLiteral("Peak"), QStringLiteral("P"), longTitle,
                                 QStringLiteral("Ärger"), QStringLiteral("Pead")};
        store.PrefetchTopicTitles(wanted);
        for (const QString &title : wanted)
            QCOMPARE(Find(store, QStringLiteral("A"), title), ids.value(title, -1));
        QCOMPARE(Find(store, QStringLiteral("A"), longOther), ids[longOther]);
        QCOMPARE(Find(store, QStringLiteral("A"), QStringLiteral("Pear")), ids["Pear"]);
        store.Close();
        QCOMPARE(store.TopicTableScans(), 0);
    }

    void ignoredAfterAnotherConnectionChangedTheFile() {
        const QString path = NewPath();
        MakeWiki(path);
        {
            TSQLiteDatabase other(path);
            other.Execute(
                QStringLiteral("INSERT INTO topic (id, title, namespace) VALUES(?, ?, ?)"),
                {qint64(40), QStringLiteral("from elsewhere"), qint64(1)});
            other.Execute(QStringLiteral("DELETE FROM topic WHERE id = 2"));
        }
        TNotesStore store(path, CacheOf(path));
        QVERIFY(!store.TopicCacheInUse());
        QCOMPARE(Find(store, "A", "from elsewhere"), 40);
        QCOMPARE(Find(store, "A", "Pear"), -1);
        QCOMPARE(Find(store, "A", "Plum"), 3);
        QVERIFY(store.TopicTableScans() > 0);
    }

    void ignoredWhenDamaged_data() {
        QTest::addColumn<int>("damage");
        QTest::newRow("truncated") << 0;
        QTest::newRow("a byte of a row changed") << 1;
        QTest::newRow("garbage") << 2;
        QTest::newRow("empty") << 3;
    }
    void ignoredWhenDamaged() {
        QFETCH(int, damage);
        const QString path = NewPath();
        MakeWiki(path);
        QFile file(CacheOf(path));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 80);
        switch (damage) {
        case 0:
            bytes.chop(7);
            break;
        case 1:
            bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x20);
            break;
        case 2:
            bytes = QByteArray(bytes.size(), 'Z');
            break;
        default:
            bytes.clear();
        }
        file.resize(0);
        file.write(bytes);
        file.close();
        {
            TNotesStore store(path, CacheOf(path));
            QCOMPARE(Find(store, "A", "Plum"), 3);
            QCOMPARE(Find(store, "B", "Lime"), 5);
            QCOMPARE(Find(store, "B", "Grape"), -1);
            QVERIFY(!store.TopicCacheInUse());
            store.Close();
        }
        // The quit wrote a sound cache in its place.
        TNotesStore store(path, CacheOf(path));
        QVERIFY(store.TopicCacheInUse());
        QCOMPARE(Find(store, "B", "Lime"), 5);
        QCOMPARE(store.TopicTableScans(), 0);
    }

    // The topics by namespace (the overview's rows) come from the cache, or
    // from the index of the whole table once topics are written, exactly as
    // from the table: titles that are numbers, blobs or NULL, rows without a
    // namespace or with a text one, and titles that differ only in case.
    void topicsByNamespaceAsFromTheTable() {
        const QString path = NewPath();
        MakeWiki(path);
        {
            TSQLiteDatabase other(path);
            other.Execute(QStringLiteral(
                "INSERT INTO topic (id, title, namespace) VALUES (20, 12.5, 1), (21, NULL, 1), "
                "(22, 'apple', 1), (23, 'loose', NULL), (24, 'odd', 'A'), (25, 7, 2)"));
            other.Execute(QStringLiteral("INSERT INTO topic (id, title, namespace) VALUES "
                                         "(26, CAST('blob' AS BLOB), 2)"));
        }
        {
            TNotesStore store(path, CacheOf(path));
            store.Close();
        }
        const auto listed = [](TNotesStore &store) {
            QStringList rows;
            for (const auto &ns : store.ListTopicsByNamespace())
                rows << ns.Namespace + QLatin1Char(':') + ns.Topics.join(QLatin1Char(','));
            return rows;
        };
        const auto write = [](TNotesStore &store) {
            // Saved as it is first: nothing a lookup sees changes.
            store.SaveTopic(2, QStringLiteral("A"), QStringLiteral("Pear"), "pear", {});
            bool create = true;
            store.GetTopicID(QStringLiteral("B"), QStringLiteral("Zest"), create);
            create = true;
            const int id = store.GetTopicID(QStringLiteral("B"), QStringLiteral("0042"), create);
            store.SaveTopic(id, QStringLiteral("A"), QStringLiteral("0042"), "x", {});
        };
        const QString copy = NewPath();
        QVERIFY(QFile::copy(path, copy));
        TNotesStore table(copy);
        TNotesStore cached(path, CacheOf(path));
        QVERIFY(cached.TopicCacheInUse());
        const QStringList fromTable = listed(table);
        QCOMPARE(fromTable.value(0), "A:12.5=20,=21,Apple=1,apple=22,Pear=2,Plum=3");
        QCOMPARE(listed(cached), fromTable);
        write(table);
        write(cached);
        QCOMPARE(listed(cached), listed(table));
        QVERIFY(listed(table).value(0).contains("42=28"));
        QCOMPARE(cached.TopicTableScans(), 0);
        QCOMPARE(table.TopicTableScans(), 0); // it never built an index: the table was read
    }

    void sameNamespacesDroppedWithAndWithoutIt_data() {
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QString>("kept");
        // A, D, E (its topic 22 has a number for a title) and H keep topics; B,
        // C and G have none (F went at the quit that wrote the cache).
        QTest::newRow("topics written") << true << "1=A,4=D,5=E,7=H";
        // Only a new namespace, which goes.
        QTest::newRow("no topic written") << false << "1=A,2=B,3=C,4=D,5=E";
    }
    void sameNamespacesDroppedWithAndWithoutIt() {
        QFETCH(bool, writes);
        QFETCH(QString, kept);
        const QString withCache = NewPath();
        const QString without = NewPath();
        {
            TNotesStore store(withCache, CacheOf(withCache));
            for (const char *ns : {"A", "B", "C", "D", "E"}) {
                bool create = true;
                store.GetTopicID(QString::fromLatin1(ns), QStringLiteral("Note"), create);
            }
            store.Checkpoint();
        }
        // Rows the program does not write: no namespace, a namespace that is
        // text, a title stored as a number.
        {
            TSQLiteDatabase other(withCache);
            other.Execute(QStringLiteral("INSERT INTO topic (id, title, namespace) VALUES "
                                         "(20, 'loose', NULL), (21, 'odd', 'E'), (22, 123, 5)"));
            other.Execute(QStringLiteral("DELETE FROM topic WHERE namespace = 5 AND id < 20"));
            other.Execute(QStringLiteral("INSERT INTO namespace (id, title) VALUES (30, 'F')"));
        }
        {
            TNotesStore store(withCache, CacheOf(withCache));
            store.Close(); // writes the cache
        }
        QVERIFY(QFile::copy(withCache, without));
        const auto run = [writes](TNotesStore &store) {
            store.GetNamespaceID(QStringLiteral("G"));
            QCOMPARE(Find(store, "D", "Note"), 4);
            if (!writes) {
                store.Close();
                return;
            }
            store.DeleteTopic(Find(store, "B", "Note"));
            store.SaveTopic(Find(store, "C", "Note"), QStringLiteral("A"), QStringLiteral("u"), "x",
                            {});
            bool create = true;
            store.GetTopicID(QStringLiteral("H"), QStringLiteral("Note"), create);
            store.Close();
        };
        {
            TNotesStore store(withCache, CacheOf(withCache));
            QVERIFY(store.TopicCacheInUse());
            run(store);
            QCOMPARE(store.TopicTableScans(), 0);
        }
        {
            TNotesStore store(without);
            run(store);
        }
        QCOMPARE(Namespaces(without), kept);
        QCOMPARE(Namespaces(withCache), Namespaces(without));
    }
};

QTEST_GUILESS_MAIN(TestTopicCache)
#include "tst_topiccache.moc"
