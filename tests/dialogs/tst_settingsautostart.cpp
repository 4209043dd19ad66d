// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog's "Start Jotwell when I log in": it shows whether the
// login entry is there, OK writes or removes it, Cancel leaves it.
#include "dialogs/core/Autostart.h"
#include "dialogs/frmSettings.h"
#include "store/Settings.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSettingsAutostart : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QStringList FErrors;

    QString FConfig;

    QString Config() const { return FConfig; }
    QString Entry() const { return AutostartFilePath(Config()); }

    // Opens the dialog modally; answer() sees the check box as shown and
    // answers the dialog. Returns what the box showed.
    bool Run(const std::function<void(TfrmSettings &)> &answer) {
        TfrmSettings dlg;
        dlg.AutostartConfigFolder = Config();
        dlg.AutostartExecutable = "/usr/bin/Jotwell";
        bool shown = false;
        QTimer::singleShot(0, &dlg, [&] {
            shown = dlg.chkAutostart->isChecked();
            answer(dlg);
        });
        dlg.exec();
        return shown;
    }

private slots:
    void init() {
        FConfig = FDir.filePath("config");
        QFile::remove(Entry());
        LoadSettings(FDir.path(), FDir.path());
        FErrors.clear();
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() {
        ErrorBoxHook = nullptr;
        ResetSettingsForTests();
    }

    void checkAndUncheck() {
        TfrmSettings dlg;
        QCOMPARE(dlg.chkAutostart->text(), "Start Jotwell when I log in");

        // Off by default; checking it and OK writes the entry.
        QVERIFY(!Run([](TfrmSettings &d) {
            d.chkAutostart->setChecked(true);
            d.btnOK->click();
        }));
        QVERIFY(QFile::exists(Entry()));
        QFile f(Entry());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("\nExec=/usr/bin/Jotwell\n"));
        f.close();

        // Shown checked now; unchecking it and Cancel leaves it.
        QVERIFY(Run([](TfrmSettings &d) {
            d.chkAutostart->setChecked(false);
            d.btnCancel->click();
        }));
        QVERIFY(QFile::exists(Entry()));

        // Unchecking it and OK removes it.
        QVERIFY(Run([](TfrmSettings &d) {
            d.chkAutostart->setChecked(false);
            d.btnOK->click();
        }));
        QVERIFY(!QFile::exists(Entry()));
        QVERIFY(FErrors.isEmpty());
    }

    void showsTheFileAsItIs() {
        // Made or switched off outside Jotwell, between two showings.
        SetAutostart(Config(), true, "/elsewhere/Jotwell");
        QVERIFY(Run([](TfrmSettings &d) { d.btnCancel->click(); }));
        QFile f(Entry());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("Hidden=true\n");
        f.close();
        QVERIFY(!Run([](TfrmSettings &d) { d.btnOK->click(); }));
        // OK without a change leaves the user's file alone.
        QVERIFY(QFile::exists(Entry()));
    }

    void failureIsShown() {
        // The configuration folder is a file: the entry cannot be written.
        FConfig = FDir.filePath("blocked");
        QFile blocker(Config());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Run([](TfrmSettings &d) {
            d.chkAutostart->setChecked(true);
            d.btnOK->click();
        });
        QCOMPARE(FErrors.size(), 1);
        QVERIFY2(FErrors.at(0).contains(Config()), qPrintable(FErrors.at(0)));
        QFile::remove(Config());
    }
};

QTEST_MAIN(TestSettingsAutostart)
#include "tst_settingsautostart.moc"
