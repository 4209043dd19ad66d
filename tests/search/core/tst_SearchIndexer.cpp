// SPDX-License-Identifier: GPL-3.0-or-later
// The search index kept current by its worker thread: the start-up check,
// the store's saves, renames, moves and deletions, a topic changed behind the
// program's back found at the next start, and a damaged cache built again,
// at start-up and while in use.
#include "search/core/SearchIndexer.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// init gives each test new database and cache file names. cleanup resets the indexer before the
// store it was built over.
class TestSearchIndexer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void progressText();
    void startUpCheckThenStoreEvents();
    void changedBehindTheProgramsBackAtNextStart();
    void damagedCacheAtStartUp();
    void damagedCacheWhileInUse();

private:
    int Save(const QString &ns, const QString &title, const QByteArray &rtf);
    void StartIndexer();
    QStringList Found(const QString &query);

    QTemporaryDir FDir;
    QString FDbPath;
    QString FCachePath;
    QStringList FLog;
    std::unique_ptr<TNotesStore> FStore;
    std::unique_ptr<TSearchIndexer> FIndexer;
};

void TestSearchIndexer::init() {
    // The counter lasts across tests, so each test's pair of file names is new.
    static int n = 0;
    ++n;
    FDbPath = FDir.filePath(QString("notes%1.jdb").arg(n));
    FCachePath = FDir.filePath(QString("notes%1.search").arg(n));
    FLog.clear();
    FStore = std::make_unique<TNotesStore>(FDbPath);
}

void TestSearchIndexer::cleanup() {
    // The indexer was built over *FStore, so it is reset first.
    FIndexer.reset();
    FStore.reset();
}

int TestSearchIndexer::Save(const QString &ns, const QString &title, const QByteArray &rtf) {
    // create is true so that GetTopicID makes the topic when it does not exist yet.
    bool create = true;
    const int id = FStore->GetTopicID(ns, title, create);
    FStore->SaveTopic(id, ns, title, rtf, TTopicPos{});
    return id;
}

void TestSearchIndexer::StartIndexer() {
    FIndexer = std::make_unique<TSearchIndexer>(*FStore, FCachePath, TLinkLetters::Ascii,
                                                [this](const QString &line) { FLog << line; });
    // Queries wait until the start-up check has finished.
    QVERIFY(FIndexer->WaitUntilIdle());
    QCoreApplication::processEvents(); // the log lines
}

QStringList TestSearchIndexer::Found(const QString &query) {
    QStringList refs;
    for (const TSearchIndex::TResult &r : FIndexer->Search(query))
        refs.append(r.Namespace + ":" + r.Title);
    refs.sort();
    return refs;
}

void TestSearchIndexer::progressText() {
    // Counts are written with comma group separators.
    QCOMPARE(TSearchIndexer::ProgressText(4512, 100000), QString("Indexing... 4,512 of 100,000"));
    QCOMPARE(TSearchIndexer::ProgressText(0, 12), QString("Indexing... 0 of 12"));
}

void TestSearchIndexer::startUpCheckThenStoreEvents() {
    // The 701 topics exist before the indexer starts, more than the 200 results one query returns.
    for (int i = 0; i < 700; ++i)
        Save("Many", QString("T%1").arg(i), "{\\rtf1\\ansi filler\\par}");
    Save("Work", "Plan", "{\\rtf1\\ansi the budget draft\\par}");
    FStore->Checkpoint();

    FIndexer = std::make_unique<TSearchIndexer>(*FStore, FCachePath, TLinkLetters::Ascii,
                                                [this](const QString &line) { FLog << line; });
    QSignalSpy progress(FIndexer.get(), &TSearchIndexer::Progress);
    QVERIFY(FIndexer->WaitUntilIdle());
    QVERIFY(FIndexer->IsComplete());
    // Once indexing is complete, the progress text is empty.
    QCOMPARE(FIndexer->ProgressText(), QString());
    // Progress arrives through the event loop, so QTRY_VERIFY waits for it. The last report is 701
    // done of 701.
    QTRY_VERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), (QVariantList{qint64(701), qint64(701)}));
    QCOMPARE(Found("budget"), QStringList{"Work:Plan"});
    QCOMPARE(Found("filler").size(), 200); // the query's limit

    // Saved (not committed yet): found at once.
    const int id = Save("Work", "Memo", "{\\rtf1\\ansi quarterly numbers\\par}");
    QVERIFY(FIndexer->WaitUntilIdle());
    QCOMPARE(Found("quarterly"), QStringList{"Work:Memo"});
    // Renamed, then moved: saves under another title and namespace.
    FStore->SaveTopic(id, "Work", "Report", "{\\rtf1\\ansi quarterly numbers\\par}", {});
    QVERIFY(FIndexer->WaitUntilIdle());
    QCOMPARE(Found("title:report"), QStringList{"Work:Report"});
    QCOMPARE(Found("title:memo"), QStringList());
    FStore->SaveTopic(id, "Archive", "Report", "{\\rtf1\\ansi quarterly numbers\\par}", {});
    QVERIFY(FIndexer->WaitUntilIdle());
    QCOMPARE(Found("ns:Archive quarterly"), QStringList{"Archive:Report"});
    QCOMPARE(Found("ns:Work quarterly"), QStringList());
    // A new topic is found by its title before it holds any text.
    bool create = true;
    // The topic is created without saving any text.
    FStore->GetTopicID("Work", "Zephyr", create);
    QVERIFY(FIndexer->WaitUntilIdle());
    QCOMPARE(Found("zephyr"), QStringList{"Work:Zephyr"});
    // Deleted: gone.
    FStore->DeleteTopic(id);
    QVERIFY(FIndexer->WaitUntilIdle());
    QCOMPARE(Found("quarterly"), QStringList());
    QCoreApplication::processEvents();
    // These steps cause no failure, so no line is logged.
    QVERIFY2(FLog.isEmpty(), qPrintable(FLog.join('\n')));
}

void TestSearchIndexer::changedBehindTheProgramsBackAtNextStart() {
    const int id = Save("", "Letter", "{\\rtf1\\ansi old words\\par}");
    FStore->Checkpoint();
    StartIndexer();
    QCOMPARE(Found("old"), QStringList{":Letter"});
    FIndexer.reset();
    FStore.reset();
    {
        TSQLiteDatabase other(FDbPath);
        // The row is changed through a separate connection while no store or indexer is open, so
        // no save reaches the index; only the next start-up check can see the change.
        other.Execute("UPDATE topic SET content = ? WHERE id = ?",
                      {QByteArray("{\\rtf1\\ansi new text\\par}"), qint64(id)});
    }
    FStore = std::make_unique<TNotesStore>(FDbPath);
    StartIndexer();
    QCOMPARE(Found("new text"), QStringList{":Letter"});
    QCOMPARE(Found("old"), QStringList());
}

void TestSearchIndexer::damagedCacheAtStartUp() {
    Save("", "Letter", "{\\rtf1\\ansi some words\\par}");
    FStore->Checkpoint();
    {
        QFile cache(FCachePath);
        QVERIFY(cache.open(QIODevice::WriteOnly));
        // Bytes that are not a database make the start-up rebuild the cache and log one line.
        cache.write(QByteArray(8192, 'x'));
    }
    StartIndexer();
    QVERIFY(FIndexer->IsComplete());
    QCOMPARE(Found("words"), QStringList{":Letter"});
    QCOMPARE(FLog.size(), 1);
    QVERIFY2(FLog.first().startsWith("Search index damaged or of another version, building it "
                                     "anew: "),
             qPrintable(FLog.first()));
}

void TestSearchIndexer::damagedCacheWhileInUse() {
    Save("", "Letter", "{\\rtf1\\ansi some words\\par}");
    FStore->Checkpoint();
    StartIndexer();
    FLog.clear();
    // Replaced by something else (another program, a cleaner) before the
    // first query opens its connection.
    TSearchIndex::DeleteFiles(FCachePath);
    {
        QFile cache(FCachePath);
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(QByteArray(8192, 'x'));
    }
    // The first query fails on the replaced file, returns nothing and logs one line. The indexer
    // then rebuilds, and once it is idle the same query finds the topic.
    QCOMPARE(Found("words"), QStringList());
    QCOMPARE(FLog.size(), 1);
    QVERIFY2(FLog.first().startsWith("Search index failed, building it again: "),
             qPrintable(FLog.first()));
    QVERIFY(FIndexer->WaitUntilIdle());
    QCOMPARE(Found("words"), QStringList{":Letter"});
}

QTEST_GUILESS_MAIN(TestSearchIndexer)
#include "tst_SearchIndexer.moc"
