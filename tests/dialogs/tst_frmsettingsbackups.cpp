// SPDX-License-Identifier: GPL-3.0-or-later
// The Backups group of the Settings dialog: what it shows, what OK writes,
// and its three buttons.
#include "dialogs/frmSettings.h"
#include "store/Settings.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Uses the same per-test setup as the settings tests. Hook() makes the default backup folder a
// path under the temporary folder. cleanup() requires FErrors to be empty, so any error box fails
// the test that raised it.
class TestFrmSettingsBackups : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QStringList FErrors;

    QByteArray SavedFile() const {
        QFile f(FDir.filePath("Jotwell3.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    static int Run(TfrmSettings &dlg, const std::function<void()> &act) {
        QTimer::singleShot(0, &dlg, act);
        return dlg.exec();
    }
    // BackupFolderFor maps the chosen folder to the one in use: an empty choice gives
    // FDir/notes-folder/backups, and any other value comes back unchanged.
    void Hook(TfrmSettings &dlg) {
        dlg.BackupFolderFor = [this](const QString &chosen) {
            return chosen.isEmpty() ? FDir.filePath("notes-folder/backups") : chosen;
        };
    }

private slots:
    void init() {
        QFile::remove(FDir.filePath("Jotwell3.ini"));
        // Resetting before loading keeps values from the previous test from carrying over.
        ResetSettingsForTests();
        LoadSettings(FDir.path(), FDir.path());
        FErrors.clear();
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() {
        ErrorBoxHook = nullptr;
        OpenUrlHook = nullptr;
        // This check fails the test function just run if an error box was requested, including the
        // "started at" note from choicesWrittenAndShownAgain.
        QVERIFY(FErrors.isEmpty());
    }

    void defaultsShownAndNotWritten() {
        TfrmSettings dlg;
        QCOMPARE(dlg.grpBackups->title(), "Backups");
        QCOMPARE(dlg.chkBackups->text(), "Make a &backup copy of the notes every day");
        QCOMPARE(dlg.btnBackupNow->text(), "Back up now");
        QCOMPARE(dlg.btnOpenBackups->text(), "Open backups folder");
        QCOMPARE(dlg.findChild<QLabel *>("lblBackupFolder")->text(), "Backups go to:");
        Hook(dlg);
        Run(dlg, [&] {
            QVERIFY(dlg.chkBackups->isChecked());
            QCOMPARE(dlg.eBackupFolder->text(), QString());
            // Where they go while no folder is chosen.
            QCOMPARE(dlg.eBackupFolder->placeholderText(),
                     QDir::toNativeSeparators(FDir.filePath("notes-folder/backups")));
            // The defaults are 7 daily and 8 weekly; with them accepted, the file below gains no
            // backup keys.
            QCOMPARE(dlg.seBackupDaily->value(), 7);
            QCOMPARE(dlg.seBackupWeekly->value(), 8);
            QVERIFY(dlg.btnOpenBackups->isEnabled());
            QVERIFY(!dlg.btnBackupNow->isEnabled()); // nothing to run it
            dlg.btnOK->click();
        });
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\n");
    }

    void choicesWrittenAndShownAgain() {
        TfrmSettings dlg;
        Hook(dlg);
        // AskBackupFolder takes the place of the folder picker. The picker must start at the
        // folder currently in use, here the default; any other start is recorded as an error.
        dlg.AskBackupFolder = [this](const QString &start) {
            if (start != FDir.filePath("notes-folder/backups"))
                FErrors << "started at " + start;
            return FDir.filePath("elsewhere");
        };
        Run(dlg, [&] {
            dlg.chkBackups->setChecked(false);
            dlg.btnBackupFolder->click();
            QCOMPARE(dlg.eBackupFolder->text(),
                     QDir::toNativeSeparators(FDir.filePath("elsewhere")));
            dlg.seBackupDaily->setValue(3);
            // A weekly count of 0 is accepted and written as 0, not replaced by the default.
            dlg.seBackupWeekly->setValue(0);
            dlg.btnOK->click();
        });
        // The backup keys follow the two fixed keys in this order, and an unchecked box writes
        // Backups=no.
        QCOMPARE(SavedFile(),
                 "OpenTopic=tab\r\nNamespaceWindows=yes\r\nBackups=no\r\nBackupFolder=" +
                     FDir.filePath("elsewhere").toUtf8() +
                     "\r\nBackupDaily=3\r\nBackupWeekly=0\r\n");
        Run(dlg, [&] {
            QVERIFY(!dlg.chkBackups->isChecked());
            QCOMPARE(dlg.seBackupDaily->value(), 3);
            QCOMPARE(dlg.seBackupWeekly->value(), 0);
            dlg.btnCancel->click();
        });
    }

    void backUpNowUsesWhatTheDialogShows() {
        TfrmSettings dlg;
        Hook(dlg);
        QString folderThen;
        dlg.OnBackupNow = [&] { folderThen = Settings().Value("BackupFolder"); };
        Run(dlg, [&] {
            QVERIFY(dlg.btnBackupNow->isEnabled());
            dlg.eBackupFolder->setText(FDir.filePath("now"));
            // Back up now stores the dialog's current values in Settings() before calling
            // OnBackupNow; the saved file still holds that folder after Cancel, so Cancel does not
            // undo it.
            dlg.btnBackupNow->click();
            dlg.btnCancel->click();
        });
        QCOMPARE(folderThen, FDir.filePath("now"));
        QVERIFY(SavedFile().contains("BackupFolder=" + FDir.filePath("now").toUtf8()));
    }

    void openBackupsFolder() {
        TfrmSettings dlg;
        Hook(dlg);
        QList<QUrl> opened;
        OpenUrlHook = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        Run(dlg, [&] {
            // With the field empty, the default folder from BackupFolderFor is opened; after
            // typing, the typed folder is opened instead.
            dlg.btnOpenBackups->click();
            dlg.eBackupFolder->setText(FDir.filePath("chosen"));
            dlg.btnOpenBackups->click();
            dlg.btnCancel->click();
        });
        // Each open reaches OpenUrlHook as a local-file URL.
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(FDir.filePath("notes-folder/backups")),
                                      QUrl::fromLocalFile(FDir.filePath("chosen"))}));
        // Made first, so that there is something to open.
        QVERIFY(QFileInfo(FDir.filePath("notes-folder/backups")).isDir());
    }
};

QTEST_MAIN(TestFrmSettingsBackups)
#include "tst_frmsettingsbackups.moc"
