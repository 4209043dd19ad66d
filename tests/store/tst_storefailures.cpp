// SPDX-License-Identifier: GPL-3.0-or-later
// The store when the file cannot take a write: a full disk (injected through a
// file-system layer of SQLite's that fails writes on demand), another program
// holding a lock, and the copy that is the way out when the file is gone.
#include "ExceptionText.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// A VFS over the default one whose writes fail with SQLITE_FULL while
// gDiskFull is set; registered as the default, so the store uses it unchanged.
std::atomic<bool> gDiskFull{false};
sqlite3_vfs *gBaseVfs = nullptr;
sqlite3_vfs gFullVfs;
sqlite3_io_methods gFullMethods;

struct TShimFile {
    sqlite3_file Base;
    sqlite3_file *Real;
};

sqlite3_file *RealOf(sqlite3_file *f) {
    return reinterpret_cast<TShimFile *>(f)->Real;
}

int ShimClose(sqlite3_file *f) {
    sqlite3_file *real = RealOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}
int ShimRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 off) {
    return RealOf(f)->pMethods->xRead(RealOf(f), buf, n, off);
}
int ShimWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 off) {
    if (gDiskFull)
        return SQLITE_FULL;
    return RealOf(f)->pMethods->xWrite(RealOf(f), buf, n, off);
}
int ShimTruncate(sqlite3_file *f, sqlite3_int64 size) {
    return RealOf(f)->pMethods->xTruncate(RealOf(f), size);
}
int ShimSync(sqlite3_file *f, int flags) {
    return RealOf(f)->pMethods->xSync(RealOf(f), flags);
}
int ShimFileSize(sqlite3_file *f, sqlite3_int64 *size) {
    return RealOf(f)->pMethods->xFileSize(RealOf(f), size);
}
int ShimLock(sqlite3_file *f, int level) {
    return RealOf(f)->pMethods->xLock(RealOf(f), level);
}
int ShimUnlock(sqlite3_file *f, int level) {
    return RealOf(f)->pMethods->xUnlock(RealOf(f), level);
}
int ShimCheckReservedLock(sqlite3_file *f, int *out) {
    return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out);
}
int ShimFileControl(sqlite3_file *f, int op, void *arg) {
    return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg);
}
int ShimSectorSize(sqlite3_file *f) {
    return RealOf(f)->pMethods->xSectorSize(RealOf(f));
}
int ShimDeviceCharacteristics(sqlite3_file *f) {
    return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f));
}

int ShimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags) {
    auto *shim = reinterpret_cast<TShimFile *>(file);
    shim->Base.pMethods = nullptr;
    shim->Real = static_cast<sqlite3_file *>(sqlite3_malloc(gBaseVfs->szOsFile));
    if (!shim->Real)
        return SQLITE_NOMEM;
    std::memset(shim->Real, 0, size_t(gBaseVfs->szOsFile));
    const int rc = gBaseVfs->xOpen(gBaseVfs, name, shim->Real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(shim->Real);
        return rc;
    }
    shim->Base.pMethods = &gFullMethods;
    return SQLITE_OK;
}

void RegisterFullDiskVfs() {
    if (gBaseVfs)
        return;
    gBaseVfs = sqlite3_vfs_find(nullptr);
    gFullVfs = *gBaseVfs;
    gFullVfs.zName = "jotwell-full-disk";
    gFullVfs.szOsFile = int(sizeof(TShimFile));
    gFullVfs.xOpen = ShimOpen;
    gFullMethods = {};
    gFullMethods.iVersion = 1;
    gFullMethods.xClose = ShimClose;
    gFullMethods.xRead = ShimRead;
    gFullMethods.xWrite = ShimWrite;
    gFullMethods.xTruncate = ShimTruncate;
    gFullMethods.xSync = ShimSync;
    gFullMethods.xFileSize = ShimFileSize;
    gFullMethods.xLock = ShimLock;
    gFullMethods.xUnlock = ShimUnlock;
    gFullMethods.xCheckReservedLock = ShimCheckReservedLock;
    gFullMethods.xFileControl = ShimFileControl;
    gFullMethods.xSectorSize = ShimSectorSize;
    gFullMethods.xDeviceCharacteristics = ShimDeviceCharacteristics;
    sqlite3_vfs_register(&gFullVfs, 1);
}

QByteArray StoredContent(const QString &path, const QString &title) {
    TSQLiteDatabase db(path);
    TSQLiteTable t = db.Query(QStringLiteral("SELECT content FROM topic WHERE title = ?"), {title});
    return t.RowCount() ? t.FieldAsBytes(QStringLiteral("content")) : QByteArray("<none>");
}

} // namespace

class TestStoreFailures : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    int FCount = 0;
    QString NewPath() { return FDir.filePath(QStringLiteral("f%1.jdb").arg(++FCount)); }

private slots:
    void initTestCase() { RegisterFullDiskVfs(); }
    void cleanup() { gDiskFull = false; }

    // A full disk while a big transaction is written: SQLite rolls the whole
    // transaction back. The store opens a new one at once, hands the program
    // the chance to write back what was lost, and says so in plain words;
    // once there is space again, a checkpoint keeps everything.
    void fullDiskLosesNothing() {
        const QString path = NewPath();
        TNotesStore store(path);
        // What the program would write back: the topics it saved since the
        // last commit (the recovery journal holds them in the real program).
        QList<std::pair<int, QByteArray>> pending;
        int lostCalls = 0;
        bool writeBackDue = false;
        const auto writeBack = [&] {
            for (const auto &[id, content] : pending)
                store.SaveTopic(id, QString(), QStringLiteral("T%1").arg(id), content, {});
            writeBackDue = false;
        };
        store.OnTransactionLost = [&](int code, const QString &detail) {
            ++lostCalls;
            QCOMPARE(code, ESQLiteException::Full);
            QVERIFY(detail.contains(QStringLiteral("full")));
            writeBackDue = true;
            writeBack(); // fails while the disk is still full
        };
        bool create = true;
        const int first = store.GetTopicID(QString(), QStringLiteral("T1"), create);
        pending.append({first, QByteArray("{\\rtf1 first}")});
        store.SaveTopic(first, QString(), QStringLiteral("T1"), pending.last().second, {});

        gDiskFull = true;
        // Enough content to spill SQLite's page cache while the disk is full.
        const QByteArray big(600 * 1024, 'x');
        QString error;
        for (int i = 0; i < 20 && lostCalls == 0; ++i) {
            create = true;
            const int id =
                store.GetTopicID(QString(), QStringLiteral("T%1").arg(first + 1 + i), create);
            pending.append({id, big});
            error = ExceptionText([&] {
                store.SaveTopic(id, QString(), QStringLiteral("T%1").arg(id), big, {});
                store.Checkpoint();
            });
        }
        QCOMPARE(lostCalls, 1);
        QCOMPARE(error, QStringLiteral("The disk is full. Your changes are kept and will be saved "
                                       "when there is space."));

        QVERIFY(writeBackDue);
        gDiskFull = false;
        writeBack();
        store.Checkpoint();
        for (const auto &[id, content] : pending)
            QCOMPARE(StoredContent(path, QStringLiteral("T%1").arg(id)), content);
        // Ids are never handed out twice, even for rows the rollback removed.
        create = true;
        QVERIFY(store.GetTopicID(QString(), QStringLiteral("After"), create) >
                pending.last().first);
    }

    // A commit that fails because the disk is full leaves the store usable.
    void fullDiskAtClose() {
        const QString path = NewPath();
        TNotesStore store(path);
        bool create = true;
        const int id = store.GetTopicID(QString(), QStringLiteral("Kept"), create);
        store.SaveTopic(id, QString(), QStringLiteral("Kept"), "{\\rtf1 kept}", {});
        gDiskFull = true;
        QVERIFY(ExceptionText([&] { store.Close(); }) != QLatin1String(NoExceptionText));
        QVERIFY(store.IsOpen());
        gDiskFull = false;
        store.SaveTopic(id, QString(), QStringLiteral("Kept"), "{\\rtf1 kept}", {});
        store.Close();
        QVERIFY(!store.IsOpen());
        QCOMPARE(StoredContent(path, QStringLiteral("Kept")), QByteArray("{\\rtf1 kept}"));
    }

    // Another program reading the file blocks the commit: a short read is
    // waited out; a long one makes Close fail with the store still open, and
    // a later Close commits.
    void readerBlocksCommit() {
        const QString path = NewPath();
        TNotesStore store(path);
        bool create = true;
        const int id = store.GetTopicID(QString(), QStringLiteral("Busy"), create);
        store.SaveTopic(id, QString(), QStringLiteral("Busy"), "{\\rtf1 busy}", {});

        auto reader = std::make_unique<TSQLiteDatabase>(path);
        reader->BeginTransaction();
        reader->Query(QStringLiteral("SELECT count(*) FROM topic"));
        const QString error = ExceptionText([&] { store.Close(); });
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
        QVERIFY(store.IsOpen());

        // The reader ends a moment into the next attempt: the wait covers it.
        std::thread ender([&reader] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            reader->Rollback();
        });
        QElapsedTimer timer;
        timer.start();
        store.Close();
        ender.join();
        QVERIFY(!store.IsOpen());
        reader.reset();
        QCOMPARE(StoredContent(path, QStringLiteral("Busy")), QByteArray("{\\rtf1 busy}"));
    }

    // The copy holds what is committed and what the open transaction wrote.
    void saveCopyKeepsPendingChanges() {
        const QString path = NewPath();
        const QString copy = FDir.filePath(QStringLiteral("copy.jdb"));
        TNotesStore store(path);
        bool create = true;
        const int committed = store.GetTopicID(QString(), QStringLiteral("Committed"), create);
        store.SaveTopic(committed, QString(), QStringLiteral("Committed"), "{\\rtf1 a}", {});
        store.Checkpoint();
        create = true;
        const int pending = store.GetTopicID(QString(), QStringLiteral("Pending"), create);
        store.SaveTopic(pending, QString(), QStringLiteral("Pending"), "{\\rtf1 b}", {});
        QFile::remove(path); // the file is gone from under the program
        store.SaveCopyAs(copy);
        QCOMPARE(StoredContent(copy, QStringLiteral("Committed")), QByteArray("{\\rtf1 a}"));
        QCOMPARE(StoredContent(copy, QStringLiteral("Pending")), QByteArray("{\\rtf1 b}"));
        QCOMPARE(ExceptionText([&] {
                     store.SaveCopyAs(FDir.filePath("missing/folder/x.jdb"));
                 }).startsWith(QStringLiteral("Failed to copy the database to")),
                 true);
    }

    // A failing listener does not make the operation fail after its row was
    // written, nor keep the listeners after it from hearing the event.
    void listenerFailureIsReported() {
        TNotesStore store(NewPath());
        QStringList shown, heard;
        store.OnShowMessage = [&](const QString &m) { shown.append(m); };
        const TStoreSubscription failing = store.Events().Subscribe([](const TStoreEvent &e) {
            if (e.Kind == TStoreEvent::TKind::NewTopic)
                throw std::runtime_error("overview could not read");
        });
        const TStoreSubscription after = store.Events().Subscribe([&](const TStoreEvent &e) {
            if (e.Kind == TStoreEvent::TKind::NewTopic)
                heard.append(e.Title);
        });
        bool create = true;
        const int id = store.GetTopicID(QString(), QStringLiteral("Listened"), create);
        QVERIFY(id > 0);
        QVERIFY(create);
        QCOMPARE(shown, QStringList({QStringLiteral("overview could not read")}));
        QCOMPARE(heard, QStringList({QStringLiteral("Listened")}));
        create = false;
        QCOMPARE(store.GetTopicID(QString(), QStringLiteral("Listened"), create), id);
    }
};

QTEST_GUILESS_MAIN(TestStoreFailures)
#include "tst_storefailures.moc"
