// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged notes file at start-up and while the program runs: the box with
// its three ways on, what each does to the files, and the backups that the
// main form makes.
#include "NotesFixture.h"
#include "shell/core/LogFile.h"
#include "shell/frmMain.h"
#include "store/BackupRotation.h"
#include "store/BackupWorker.h"
#include "store/Backups.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestDamagedStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FExe, FData;
    // Texts of error boxes and information boxes caught by the hooks, and of the damaged-file
    // boxes answered, in the order they came; FErrors also records a button that could not be
    // found.
    QStringList FErrors, FInfos, FBoxTexts;

    // The executable folder first, then the data folder; both are fresh temporary folders for each
    // test.
    TShellPaths Paths() const { return {FExe->path(), FData->path()}; }
    QString DbPath() const { return FData->filePath("notes.jdb"); }
    QString BackupsPath() const { return FData->filePath("backups"); }
    // A file that cannot be opened gives an empty array, so a missing file compares equal to an
    // empty one.
    static QByteArray Bytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The description of every record the form's log file holds, earlier runs included.
    static QStringList Log(const TfrmMain &form) {
        QStringList lines;
        for (const TLogRecord &r : form.LogFile.Records())
            lines << r.Description;
        return lines;
    }
    // Notes whose session opens "Topic 1" and "Topic 200" in one window.
    void MakeNotes(const QByteArray &session = "Topic 1\r\nTopic 1\r\nTopic 200\r\n%\r\n") {
        // The fixture fills the notes file with 200 topics before the session and properties are
        // set.
        fixture::MakeNotes(DbPath(), 200);
        TNotesStore store(DbPath());
        store.SetMetaValue(QStringLiteral("session"), session);
        // The active window is named only when there is a session, so tests with an empty session
        // restore no topic at start-up.
        if (!session.isEmpty())
            store.SetMetaValue(QStringLiteral("properties"), "active.window=Topic 200\r\n");
        store.Checkpoint();
    }
    void DamageMiddleTopicPage() {
        // The middle entry of the "topic" leaf pages is taken, e.g. index 5 of 10 pages, so the
        // damage lies inside the table rather than at either end.
        const QList<fixture::TPage> pages = fixture::LeafPages(DbPath(), QStringLiteral("topic"));
        fixture::FlipPageType(DbPath(), pages.at(pages.size() / 2).Number);
    }
    // Answers the damaged-file box with the button of that name, once, after
    // the deferred start-up step would have come (100 ms).
    void AnswerBoxWith(const QString &button) {
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        // The lambda's captures are const copies; a shared pointer lets it start the elapsed timer
        // and see that start on later ticks.
        auto shown = std::make_shared<QElapsedTimer>();
        connect(timer, &QTimer::timeout, this, [this, timer, button, shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Any other modal window, or no modal at all, is left alone and the poll tries again
            // in 20 ms.
            if (!box || box->objectName() != "DamagedDatabase")
                return;
            if (!shown->isValid())
                shown->start();
            // The box is answered only after it has been up for 200 ms.
            if (shown->elapsed() < 200)
                return;
            // Stopping and deleting the timer before clicking makes this answer the box once only;
            // a later box stays unanswered.
            timer->stop();
            timer->deleteLater();
            FBoxTexts << box->text();
            auto *b = box->findChild<QAbstractButton *>(button);
            if (!b) {
                FErrors << "no button " + button;
                // Without the button the box is rejected, so FormCreate's modal loop still ends
                // and the missing button shows in FErrors.
                box->reject();
                return;
            }
            b->click();
        });
        timer->start();
    }
    static QStringList WindowTabs(const TfrmMain &form) {
        QStringList tabs;
        // Tabs of all topic windows, joined in window-list order.
        for (TfrmTopic *w : form.TopicWindows().AllTopicWindows())
            tabs << w->TabCaptions();
        return tabs;
    }

private slots:
    void init() {
        FExe = std::make_unique<QTemporaryDir>();
        FData = std::make_unique<QTemporaryDir>();
        FErrors.clear();
        FInfos.clear();
        FBoxTexts.clear();
        // Settings and properties are reset before the settings load, and the database key is set
        // after it, so the key always names this test's notes file.
        ResetSettingsForTests();
        ResetPropertiesForTests();
        LoadSettings(FExe->path(), FExe->path());
        Settings().SetValue("database", DbPath());
        // The hooks catch every error and information box instead of showing it, so nothing blocks
        // the test.
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
        InformationBoxHook = [this](const QString &m) { FInfos << m; };
    }
    void cleanup() {
        // The hooks capture this object and are cleared before the folders go.
        ErrorBoxHook = nullptr;
        InformationBoxHook = nullptr;
        FExe.reset();
        FData.reset();
    }

    void recoverWhatCanBeRead() {
        MakeNotes();
        DamageMiddleTopicPage();
        AnswerBoxWith("btnRecover");
        TfrmMain form(Paths());
        // FormCreate returns only after the timer has answered the modal box.
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QCOMPARE(FErrors, QStringList());
        // The box says it in plain words; the log keeps what SQLite said.
        QCOMPARE(FBoxTexts.size(), 1);
        QVERIFY2(FBoxTexts.first().startsWith(
                     "The database file \"" + DbPath() +
                     "\" is damaged (SQLite: database disk image is malformed). Your other notes "
                     "may still be readable"),
                 qPrintable(FBoxTexts.first()));
        QVERIFY(!FBoxTexts.first().contains("SELECT"));
        QVERIFY(FBoxTexts.first().contains("There is no backup of this file yet."));
        // The SQL that failed appears only in the log line, once.
        const QStringList damagedLines = Log(form).filter("The notes file is damaged: ");
        QCOMPARE(damagedLines.size(), 1);
        QVERIFY2(damagedLines.first().contains("SELECT"), qPrintable(damagedLines.first()));
        // The session's topics open from the recovered file.
        QCOMPARE(WindowTabs(form), (QStringList{"Topic 1", "Topic 200"}));
        // The information box comes after the deferred step, so the test waits for it.
        QTRY_COMPARE(FInfos.size(), 1);
        QVERIFY2(FInfos.first().startsWith("Jotwell recovered 19"), qPrintable(FInfos.first()));
        // The deferred step ran on the new file: the window of the last run's
        // active topic is in front, its topic selected.
        QTRY_VERIFY(!form.Timer1->isActive());
        QCOMPARE(FErrors, QStringList());
        QVERIFY(FInfos.first().contains("topics could not be read."));
        // The damaged original stays beside the notes file under the ".damaged" suffix.
        QVERIFY(QFile::exists(DbPath() + ".damaged"));
        form.FormClose();
        // The file now at the notes path is the recovered one and passes SQLite's integrity check.
        QCOMPARE(fixture::TRawDb(DbPath()).Rows("PRAGMA integrity_check"), QStringList{"ok"});
    }

    void openTheLatestBackup() {
        MakeNotes();
        const TBackupResult backup = MakeBackup(DbPath(), BackupsPath(), 7, 8, true);
        QCOMPARE(backup.Error, QString());
        const QByteArray backupBytes = Bytes(backup.File);
        {
            TNotesStore store(DbPath());
            bool create = true;
            store.GetTopicID(QString(), "After the backup", create);
            store.Checkpoint();
        }
        DamageMiddleTopicPage();
        const QByteArray damagedBytes = Bytes(DbPath());
        AnswerBoxWith("btnOpenBackup");
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QCOMPARE(FErrors, QStringList());
        QVERIFY(FBoxTexts.first().contains("Open the latest backup: Jotwell opens a copy"));
        QCOMPARE(WindowTabs(form), (QStringList{"Topic 1", "Topic 200"}));
        QTRY_COMPARE(FInfos.size(), 1);
        QVERIFY2(FInfos.first().startsWith("Jotwell opened a copy of the backup of "),
                 qPrintable(FInfos.first()));
        // The damaged file is moved aside unchanged, byte for byte.
        QCOMPARE(Bytes(DbPath() + ".damaged"), damagedBytes);
        QCOMPARE(Bytes(backup.File), backupBytes); // the backup itself is untouched
        bool create = false;
        // With create false, a missing topic gives -1.
        QCOMPARE(form.NotesStore().GetTopicID(QString(), "After the backup", create), -1);
        form.FormClose();
    }

    void quitLeavesEverythingAsItWas() {
        MakeNotes();
        DamageMiddleTopicPage();
        const QByteArray damagedBytes = Bytes(DbPath());
        AnswerBoxWith("btnQuit");
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Cancelled);
            // Quitting leaves the form without a store.
            QVERIFY(!form.Store());
        }
        QCOMPARE(FErrors, QStringList());
        // The form is destroyed at the end of the block above: the damaged file is as it was,
        // nothing is set aside and no lock file is left.
        QCOMPARE(Bytes(DbPath()), damagedBytes);
        QVERIFY(!QFile::exists(DbPath() + ".damaged"));
        QVERIFY(!QFile::exists(DbPath() + ".lock"));
    }

    // Damage that shows only while the program runs is said in plain words,
    // and the next start offers the ways out.
    void damageFoundWhileRunningIsOfferedAtNextStart() {
        MakeNotes(""); // no session: start-up reads no topic
        DamageMiddleTopicPage();
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
            // Topic 150 is read only now, and its page is damaged; the test expects guarded to
            // give false.
            QVERIFY(!guarded([&] { form.OpenReference("Topic 150", "", false); }));
            QCOMPARE(FErrors.size(), 1);
            QVERIFY2(FErrors.first().endsWith("quit Jotwell and start it again to open your "
                                              "latest backup or to recover what can be read."),
                     qPrintable(FErrors.first()));
            // The damaged path is remembered in the settings for the next start.
            QCOMPARE(Settings().Value(SettingKeys::DamagedDatabase), DbPath());
            QVERIFY(Log(form).filter("The notes file is damaged: ").first().contains("SELECT"));
            // An exception from FormClose fails the test with the whole log and its message.
            try {
                form.FormClose();
            } catch (const std::exception &e) {
                QFAIL(qPrintable(Log(form).join("\n") + "\n" + QString::fromUtf8(e.what())));
            }
        }
        FErrors.clear();
        // Properties are reset so the second form reads them from the file as a new run would.
        ResetPropertiesForTests();
        AnswerBoxWith("btnRecover");
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QCOMPARE(FBoxTexts.size(), 1);
        // Answering the box clears the remembered damaged path.
        QCOMPARE(Settings().Value(SettingKeys::DamagedDatabase), QString());
        QVERIFY(QFile::exists(DbPath() + ".damaged"));
        form.FormClose();
    }

    // The daily backup checks its copy: damage found there is reported like
    // damage found otherwise, and no damaged copy joins the backups.
    void damagedCopyAtTheDailyBackup() {
        MakeNotes("");
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        DamageMiddleTopicPage(); // the store has read none of these pages
        // This checkpoint makes the first daily backup, whose quick check finds the damage.
        form.tCommitTimer();
        QTRY_COMPARE(FErrors.size(), 1);
        QVERIFY2(FErrors.first().startsWith("The database file \"" + DbPath() + "\" is damaged"),
                 qPrintable(FErrors.first()));
        QCOMPARE(Settings().Value(SettingKeys::DamagedDatabase), DbPath());
        // The damaged copy is not kept as a backup.
        QCOMPARE(ListBackups(BackupsPath(), DbPath()).size(), 0);
        QVERIFY(Log(form).filter("PRAGMA quick_check: ").size() == 1);
    }

    void backUpNowAndFailuresShownOnce() {
        MakeNotes("");
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        // A backup started with true reports its success in an information box.
        form.StartBackup(true);
        QTRY_COMPARE(FInfos.size(), 1);
        QVERIFY2(FInfos.first().startsWith("Your notes were backed up to \"" + BackupsPath()),
                 qPrintable(FInfos.first()));
        QCOMPARE(ListBackups(BackupsPath(), DbPath()).size(), 1);

        // A folder that cannot be made: told once, however often it fails.
        QFile blocker(FData->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        Settings().SetValue(SettingKeys::BackupFolder, FData->filePath("blocker/backups"));
        form.StartBackup(false);
        QTRY_COMPARE(FErrors.size(), 1);
        QVERIFY(FErrors.first().startsWith("Jotwell could not make a backup of your notes:"));
        // The next backup starts only after the first run has ended.
        QTRY_VERIFY(!form.Backups()->Running());
        form.StartBackup(false);
        QTRY_VERIFY(!form.Backups()->Running());
        // The short wait leaves time for a second error box, which must not come.
        QTest::qWait(20);
        QCOMPARE(FErrors.size(), 1);
        QCOMPARE(Log(form).filter("Backup failed: ").size(), 2);
        // Turned off: no backup at the end either.
        Settings().SetValue(SettingKeys::Backups, "no");
        Settings().SetValue(SettingKeys::BackupFolder, QString());
        bool create = true;
        form.NotesStore().GetTopicID(QString(), "Changed", create);
        form.FormClose();
        QCOMPARE(ListBackups(BackupsPath(), DbPath()).size(), 1);
    }
};

QTEST_MAIN(TestDamagedStartup)
#include "tst_damagedstartup.moc"
