// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesFixture.h"
#include "store/BackupRotation.h"
#include "store/BackupWorker.h"
#include "store/Backups.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Tests backup file naming, the rotation rule that picks old backups to delete, and the copy
// itself, as the fixture's stored rows and SQLite's integrity check see it. Each case works in its
// own numbered folder under one temporary directory, so backups of one case never meet rotation in
// another. Copies are judged against fixture::Dump of the committed database, with uncommitted
// writes and open reads around them. Failures are checked to come back in the result's Error or
// Damaged state rather than as exceptions. The last case checks that the background worker runs
// one backup at a time and reports on the thread that owns it.
class TestBackups : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Counts the cases that asked for a folder; the pre-increment makes the first folder "case1".
    int FCount = 0;
    QString NewFolder() {
        const QString folder = FDir.filePath(QStringLiteral("case%1").arg(++FCount));
        QDir().mkpath(folder);
        return folder;
    }

    // A sound file gives the single row "ok", so comparing the joined rows with "ok" fails on any
    // problem SQLite reports.
    static QString Integrity(const QString &path) {
        return fixture::TRawDb(path).Rows("PRAGMA integrity_check").join(QLatin1Char('\n'));
    }

private slots:
    void namesReadBack() {
        const QString db = QStringLiteral("/home/u/My Notes.jdb");
        const QDateTime when(QDate(2026, 3, 9), QTime(7, 5, 3));
        const QString name = BackupFileName(db, when);
        // The name is the database's base name, then the time as yyyy-MM-dd HH.mm.ss, then .jdb:
        // 7:05:03 on 9 March becomes "2026-03-09 07.05.03".
        QCOMPARE(name, QStringLiteral("My Notes 2026-03-09 07.05.03.jdb"));
        QCOMPARE(BackupTime(db, name), when);
        // Another database's backups, and files that only look alike, are not ours.
        QVERIFY(!BackupTime(QStringLiteral("/x/Other.jdb"), name));
        // A trailing ".partial", month 13 and words in place of a date must each be refused, so
        // stray or half-written files never count as backups.
        QVERIFY(!BackupTime(db, QStringLiteral("My Notes 2026-03-09 07.05.03.jdb.partial")));
        QVERIFY(!BackupTime(db, QStringLiteral("My Notes 2026-13-09 07.05.03.jdb")));
        QVERIFY(!BackupTime(db, QStringLiteral("My Notes copy.jdb")));
    }

    void rotation_data() {
        // Each entry is both the file name and, parsed with this same format, the backup's time.
        QTest::addColumn<QStringList>("taken"); // "yyyy-MM-dd HH"
        QTest::addColumn<int>("daily");
        QTest::addColumn<int>("weekly");
        QTest::addColumn<QStringList>("removed");

        // 2026-03-02 is a Monday.
        QTest::newRow("fewer than a week of days: all kept")
            << QStringList{"2026-03-02 10", "2026-03-03 10", "2026-03-04 10"} << 7 << 8
            << QStringList{};
        // Three copies on one day: only the 18:00 one stays.
        QTest::newRow("same day: the newest of the day stays")
            << QStringList{"2026-03-04 09", "2026-03-04 12", "2026-03-04 18"} << 7 << 8
            << QStringList{"2026-03-04 09", "2026-03-04 12"};
        QStringList tenDays;
        for (int d = 1; d <= 10; ++d)
            tenDays << QDate(2026, 3, d).toString(QStringLiteral("yyyy-MM-dd 10"));
        // Ten days from Sunday 1 March: the newest seven days stay; of the
        // older three, Sunday 1 March is the newest of its week and stays as
        // that week's copy; 2 and 3 March lie in a week that has newer ones.
        QTest::newRow("ten days") << tenDays << 7 << 8
                                  << QStringList{"2026-03-02 10", "2026-03-03 10"};
        // Twelve Sundays from 4 January; with eight weekly copies kept, the four oldest, the first
        // four of the list, go.
        QStringList weeks;
        for (int w = 0; w < 12; ++w)
            weeks << QDate(2026, 1, 4).addDays(7 * w).toString(QStringLiteral("yyyy-MM-dd 10"));
        // One backup a Sunday for twelve weeks: eight weeks' worth stay.
        QTest::newRow("twelve weeks") << weeks << 7 << 8 << weeks.mid(0, 4);
        // Days away from the computer do not age copies out.
        QTest::newRow("a gap of months")
            << QStringList{"2025-06-01 10", "2025-06-02 10", "2026-03-04 10"} << 7 << 8
            << QStringList{};
        // With two daily copies and no weekly ones, 3 and 4 March stay and 2 March goes.
        QTest::newRow("weekly off, two daily")
            << QStringList{"2026-03-02 10", "2026-03-03 10", "2026-03-04 10"} << 2 << 0
            << QStringList{"2026-03-02 10"};
    }

    void rotation() {
        QFETCH(QStringList, taken);
        QFETCH(int, daily);
        QFETCH(int, weekly);
        QFETCH(QStringList, removed);
        QList<TBackupFile> backups;
        for (const QString &t : taken)
            backups.append({t, QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH"))});
        // QStringList comparison is ordered, so the removal list must also come back in the
        // expected order.
        QCOMPARE(BackupsToRemove(backups, daily, weekly), removed);
    }

    void copyEqualsCommittedFileWhileStatementsAreOpen() {
        const QString folder = NewFolder();
        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        fixture::MakeNotes(db, 120);
        const QStringList committed = fixture::Dump(db);

        // The store has written without committing, and another connection
        // stands in the middle of a read.
        TNotesStore store(db);
        bool create = true;
        // GetTopicID with create set writes a topic row the store has not committed yet.
        store.GetTopicID(QString(), QStringLiteral("Uncommitted"), create);
        // A second connection, whose open SELECT is still running while the backup is made.
        TSQLiteDatabase reader(db);
        int rowsSeen = 0;
        TBackupResult result;
        reader.ForEachRow(
            QStringLiteral("SELECT id FROM topic"), {}, [&](const TSQLiteStatement &) {
                // The backup runs inside the fifth row callback, so the reader's statement is
                // still open during the copy.
                if (++rowsSeen == 5)
                    result = MakeBackup(db, QDir(folder).filePath(QStringLiteral("backups")), 7, 8,
                                        true, 16);
            });
        QCOMPARE(result.Error, QString());
        QVERIFY(!result.Damaged());
        QVERIFY(QFile::exists(result.File));
        QVERIFY(result.File.endsWith(QStringLiteral(".jdb")));
        QCOMPARE(Integrity(result.File), QStringLiteral("ok"));
        // The copy holds the committed rows only, not the topic written without commit.
        QCOMPARE(fixture::Dump(result.File), committed);
        // No half-made copy is left behind.
        QCOMPARE(QDir(folder + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);
        // The store goes on as before.
        store.Checkpoint();
        // After the checkpoint the uncommitted topic reaches the file: exactly one more dump line
        // than before.
        QVERIFY(fixture::Dump(db).size() == committed.size() + 1);
    }

    void commitDuringBackupStartsTheCopyAgain() {
        const QString folder = NewFolder();
        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        fixture::MakeNotes(db, 80);
        TNotesStore store(db);
        int pauses = 0;
        // The callback runs during each pause of the copy; on the fifth pause a new topic is saved
        // and checkpointed.
        const TBackupResult result =
            MakeBackup(db, folder + QStringLiteral("/b"), 7, 8, false, 1, [&] {
                // Typing goes on, and a save commits halfway through the copy.
                if (++pauses == 5) {
                    bool create = true;
                    store.GetTopicID(QString(), QStringLiteral("Written meanwhile"), create);
                    store.Checkpoint();
                }
            });
        QCOMPARE(result.Error, QString());
        // More than five pauses shows the copy went on after the commit, and the dump comparison
        // below shows the copy holds that commit.
        QVERIFY(pauses > 5);
        QCOMPARE(Integrity(result.File), QStringLiteral("ok"));
        store.Close();
        QCOMPARE(fixture::Dump(result.File), fixture::Dump(db));
        QVERIFY(fixture::Dump(db)
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("'Written meanwhile'")));
    }

    void rotationRemovesOnlyOldBackupsOfThisDatabase() {
        const QString folder = NewFolder();
        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        fixture::MakeNotes(db, 3);
        const QString backups = folder + QStringLiteral("/backups");
        QDir().mkpath(backups);
        // Nine old days of backups of this file, and files that are not ours.
        QStringList old;
        // Nine backups from 1 to 9 January 2020; old.at(0) is the oldest.
        for (int d = 1; d <= 9; ++d) {
            old << BackupFileName(db, QDateTime(QDate(2020, 1, d), QTime(12, 0)));
            QFile::copy(db, QDir(backups).filePath(old.last()));
        }
        // A backup named for another database and a file whose name parses as no date; rotation
        // must leave both alone.
        const QStringList foreign{
            BackupFileName(QStringLiteral("Other.jdb"), QDateTime(QDate(2020, 1, 1), QTime(1, 0))),
            QStringLiteral("Notes keep me.jdb")};
        for (const QString &name : foreign)
            QFile::copy(db, QDir(backups).filePath(name));

        // Seven daily copies and no weekly ones: the new copy plus 4 to 9 January stay, 1 to 3
        // January go.
        const TBackupResult result = MakeBackup(db, backups, 7, 0, false);
        QCOMPARE(result.Error, QString());
        // The new one and the six newest old days stay.
        QCOMPARE(result.Removed, (QStringList{old.at(2), old.at(1), old.at(0)}));
        for (const QString &name : foreign)
            QVERIFY(QFile::exists(QDir(backups).filePath(name)));
        QCOMPARE(ListBackups(backups, db).size(), 7);
        // ListBackups counts only this database's files, newest first, so its first entry is the
        // backup just made.
        QCOMPARE(ListBackups(backups, db).first().FileName, QFileInfo(result.File).fileName());
    }

    void damagedFileFailsTheCheckAndKeepsOlderBackups() {
        const QString folder = NewFolder();
        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        fixture::MakeNotes(db, 120);
        const QString backups = folder + QStringLiteral("/backups");
        // Only one daily copy is kept, so a successful second backup would delete this one.
        const TBackupResult good = MakeBackup(db, backups, 1, 0, true);
        QCOMPARE(good.Error, QString());
        const QList<fixture::TPage> pages = fixture::LeafPages(db, QStringLiteral("topic"));
        QVERIFY(pages.size() > 4);
        // Changes the type byte of a middle leaf page of the topic table, so the file fails the
        // check.
        fixture::FlipPageType(db, pages.at(pages.size() / 2).Number);

        const TBackupResult damaged = MakeBackup(db, backups, 1, 0, true);
        QCOMPARE(damaged.Error, QString());
        // A damaged source is not an error: Damaged() is set, no file is kept and rotation does
        // not run, so the older good copy survives although only one is kept.
        QVERIFY(damaged.Damaged());
        QVERIFY(damaged.File.isEmpty());
        QVERIFY(damaged.Removed.isEmpty());
        // The good backup is still the one there is, and nothing half-made.
        QCOMPARE(QDir(backups).entryList(QDir::Files),
                 QStringList{QFileInfo(good.File).fileName()});
    }

    void failuresAreReportedNotRaised() {
        const QString folder = NewFolder();
        const TBackupResult missing = MakeBackup(QDir(folder).filePath(QStringLiteral("none.jdb")),
                                                 folder + QStringLiteral("/b"), 7, 8, true);
        QVERIFY(missing.File.isEmpty());
        // The error names the missing database, and is printed if the check fails.
        QVERIFY2(missing.Error.contains(QStringLiteral("none.jdb")), qPrintable(missing.Error));

        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        fixture::MakeNotes(db, 2);
        // A plain file named "file" blocks the folder path, so creating "file/backups" must fail.
        QFile blocker(folder + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        const TBackupResult noFolder =
            MakeBackup(db, folder + QStringLiteral("/file/backups"), 7, 8, true);
        QVERIFY(noFolder.File.isEmpty());
        QVERIFY(!noFolder.Error.isEmpty());
    }

    void folderBesideTheDatabaseOrTheDataFolder() {
        const QString folder = NewFolder();
        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        const QString data = folder + QStringLiteral("/data");
        // With no chosen folder, backups go to "backups" beside the database; a chosen folder is
        // used as given.
        QCOMPARE(BackupFolderFor(db, QString(), data), folder + QStringLiteral("/backups"));
        QCOMPARE(BackupFolderFor(db, QStringLiteral("/chosen"), data), QStringLiteral("/chosen"));
        // Where no folder can be made beside the database (here a file has
        // its name), the backups go to the data folder.
        const QString blocked = folder + QStringLiteral("/blocked");
        QDir().mkpath(blocked);
        QFile file(blocked + QStringLiteral("/backups"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(BackupFolderFor(blocked + QStringLiteral("/Notes.jdb"), QString(), data),
                 data + QStringLiteral("/backups"));
    }

    void workerReportsOnTheOwnersThread() {
        const QString folder = NewFolder();
        const QString db = QDir(folder).filePath(QStringLiteral("Notes.jdb"));
        fixture::MakeNotes(db, 30);
        TBackupWorker worker;
        QList<TBackupResult> results;
        QThread *reportedOn = nullptr;
        // Records each result and the thread it was reported on.
        worker.OnFinished = [&](const TBackupWorker::TRequest &, const TBackupResult &r) {
            results << r;
            reportedOn = QThread::currentThread();
        };
        QVERIFY(worker.Start({db, folder + QStringLiteral("/b"), 7, 8, true}));
        // A Start while a backup is still running is refused.
        QVERIFY(!worker.Start({db, folder + QStringLiteral("/b"), 7, 8, true}));
        // QTRY_COMPARE keeps the event loop running until the report has been delivered.
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(reportedOn, QThread::currentThread());
        QCOMPARE(results.first().Error, QString());
        QVERIFY(!worker.Running());
        // Wait() reports at once, and only once.
        QVERIFY(worker.Start({db, folder + QStringLiteral("/b"), 7, 8, false}));
        // Wait blocks until the backup ends and reports at once; the wait below checks no second
        // report arrives later.
        worker.Wait();
        QCOMPARE(results.size(), 2);
        QTest::qWait(50);
        QCOMPARE(results.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
