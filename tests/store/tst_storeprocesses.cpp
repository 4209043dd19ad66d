// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The store seen from other processes: a writer killed without warning, and a
// user who may not write the file.
class TestStoreProcesses : public QObject {
    Q_OBJECT

private slots:
    // The "crash" helper prints "ready" while it still has uncommitted work open, then gets
    // SIGKILL. The reopened store must show only the values marked "checkpointed": topic Kept as
    // id 1 at 1,2,3,4, the session meta value, and no other topic.
    void killedWriterLeavesTheCheckpointedState() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crash.jdb"));
        QProcess child;
        child.start(QStringLiteral(STORE_HELPER), {QStringLiteral("crash"), path});
        QVERIFY(child.waitForStarted());
        // Waits up to 60 seconds for the helper's first output. On a timeout, the helper's
        // standard error becomes the failure message.
        QVERIFY2(child.waitForReadyRead(60000), qPrintable(child.readAllStandardError()));
        QCOMPARE(child.readAllStandardOutput().trimmed(), "ready");
        // Uncommitted pages did reach the file and its journal.
        QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
        // On Unix, kill() sends SIGKILL, so the helper gets no chance to finish or roll back.
        // CrashExit confirms it did not exit by itself.
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        {
            // This open meets the journal the killed writer left beside the file. The checks below
            // need none of the uncommitted work to be visible.
            TNotesStore store(path);
            // create false makes this a pure lookup that adds nothing.
            bool create = false;
            const int kept =
                store.GetTopicID(QStringLiteral("Work"), QStringLiteral("Kept"), create);
            QCOMPARE(kept, 1);
            TTopicPos pos;
            QCOMPARE(*store.GetTopic(kept, pos), "checkpointed");
            QCOMPARE((QList<int>{pos.X, pos.Y, pos.W, pos.H}), (QList<int>{1, 2, 3, 4}));
            QCOMPARE(*store.GetMetaValue(QStringLiteral("session")), "checkpointed");
            QCOMPARE(*store.ListTopics(QStringLiteral("*"), nullptr, QString()),
                     QStringList{"Kept=1"});
            // The first topic created after recovery takes id 2, right after the kept topic, so
            // the uncommitted work did not move the id counter.
            create = true;
            QCOMPARE(store.GetTopicID(QStringLiteral("Work"), QStringLiteral("New"), create), 2);
        }
        // The store's block has closed before this separate connection runs integrity_check, which
        // answers the single value "ok" for a sound file.
        TSQLiteDatabase db(path);
        TSQLiteTable check = db.Query(QStringLiteral("PRAGMA integrity_check"));
        QCOMPARE(check.FieldAsString(QStringLiteral("integrity_check")), "ok");
    }

    // The "lock" helper holds the write lock from printing "locked" until its standard input
    // closes. Meanwhile this process must still read, and each write must fail with "database is
    // locked".
    void anotherProcessHoldsTheWriteLock() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.jdb"));
        {
            TNotesStore store(path);
            bool create = true;
            store.GetTopicID(QString(), QStringLiteral("a"), create);
        }
        QProcess child;
        child.start(QStringLiteral(STORE_HELPER), {QStringLiteral("lock"), path});
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), "locked");

        // This store stays open across the locked period, the helper's exit and the later writes.
        TNotesStore store(path); // reading is still allowed
        bool create = false;
        QCOMPARE(store.GetTopicID(QString(), QStringLiteral("a"), create), 1);
        create = true;
        // The expected text quotes the store's own SQL, so changing its insert statements changes
        // these messages.
        QCOMPARE(ExceptionText([&] { store.GetTopicID(QString(), QStringLiteral("b"), create); }),
                 "Error executing SQL statement \"INSERT INTO topic (id, title, namespace) "
                 "VALUES(?, ?, ?);\" : database is locked");
        QCOMPARE(ExceptionText([&] { store.SetMetaValue(QStringLiteral("m"), "v"); }),
                 "Error executing SQL statement \"INSERT OR REPLACE INTO meta_value (name, "
                 "content) VALUES(?, ?);\" : database is locked");

        // Closing the helper's standard input ends its wait, so it gives up the lock and exits.
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished());
        // Nothing was lost and the id counter did not move.
        create = true;
        // The refused insert of "b" used up no id: b gets 2, right after a.
        QCOMPARE(store.GetTopicID(QString(), QStringLiteral("b"), create), 2);
        store.SetMetaValue(QStringLiteral("m"), "v");
        // The checkpoint is taken before a second connection reads the table directly.
        store.Checkpoint();
        TSQLiteDatabase db(path);
        QCOMPARE(db.Query("SELECT group_concat(title) FROM topic").Field(0).Text, "a,b");
        QCOMPARE(db.Query("SELECT count(*) FROM tag").Field(0).Text, "0");
    }

    void readOnlyFileIsRefusedAndUntouched() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("readonly.jdb"));
        {
            TNotesStore store(path);
            store.SetMetaValue(QStringLiteral("properties"), "kept");
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Only the owner keeps write access to the folder; others may enter it and read, but not
        // create files there. Together with the read-only file, this leaves another user no place
        // to write.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));

        // Root may write any file, so the opener runs as an unprivileged user then,
        // from a copy that user can reach wherever the build folder is.
        QString helper = QStringLiteral(STORE_HELPER);
        QProcess child;
        // Running as root would allow writing the read-only file, so the helper instead runs as
        // another user from a copy inside the temporary folder.
        if (geteuid() == 0) {
            const QString copy = dir.filePath(QStringLiteral("store_helper"));
            QVERIFY(QFile::copy(helper, copy));
            QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
            helper = copy;
            // The modifier runs in the child between fork and exec. The group has to be dropped
            // before the user, because after setuid leaves root, setgid is no longer permitted.
            // Exit code 3 marks a failed drop, which the exitCode check then catches.
            child.setChildProcessModifier([] {
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            });
        }
        child.start(helper, {QStringLiteral("open"), path});
        QVERIFY2(child.waitForFinished(), qPrintable(child.errorString()));
        // Exit code 0 means the helper ran to the end. The refusal shows up only in the text it
        // prints.
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput().trimmed()),
                 QStringLiteral("Failed to open database \"%1\" : attempt to write a readonly "
                                "database")
                     .arg(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A byte-for-byte match with the earlier snapshot shows the refused open wrote nothing to
        // the file.
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(TestStoreProcesses)
#include "tst_storeprocesses.moc"
