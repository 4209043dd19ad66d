// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmSettings.h"
#include "store/Settings.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test function starts from a deleted settings file in a temporary folder, loaded with
// LoadSettings. Error-box messages go to FErrors through ErrorBoxHook, and SavedFile() reads back
// what the dialog wrote. The folder lives as long as the test object, so all tests share one file
// name.
class TestFrmSettings : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Holds the messages caught by ErrorBoxHook during the current test function; init() empties
    // it.
    QStringList FErrors;

    QByteArray SavedFile() const {
        QFile f(FDir.filePath("Jotwell3.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Shows the dialog modally and lets act() answer it.
    static int Run(TfrmSettings &dlg, const std::function<void()> &act) {
        // act is queued with zero delay so it runs inside exec()'s loop once the dialog is up; act
        // must end the dialog with OK or Cancel, or exec() never returns.
        QTimer::singleShot(0, &dlg, act);
        return dlg.exec();
    }

private slots:
    void init() {
        // Deleting the file first makes LoadSettings start from defaults, which the later
        // expectations show as OpenTopic=tab and NamespaceWindows=yes.
        QFile::remove(FDir.filePath("Jotwell3.ini"));
        LoadSettings(FDir.path(), FDir.path());
        FErrors.clear();
        // The hook captures this; cleanup() clears it so no later code appends to a finished
        // test's list.
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() {
        ErrorBoxHook = nullptr;
        ResetSettingsForTests();
    }

    void texts() {
        TfrmSettings dlg;
        QCOMPARE(dlg.windowTitle(), "Settings");
        // Widgets are looked up by object name, and labels and buttons are read alike; a missing
        // name yields "<missing name>", so the failed comparison shows which one.
        const auto text = [&](const char *name) -> QString {
            QWidget *w = dlg.findChild<QWidget *>(name);
            if (auto *l = qobject_cast<QLabel *>(w))
                return l->text();
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                return b->text();
            return QStringLiteral("<missing %1>").arg(name);
        };
        QCOMPARE(text("Label1"), "Double clicking a word or topic in the list opens the topic in:");
        QCOMPARE(text("Label2"), "Hold down Alt while double clicking to invert this behavior.");
        QCOMPARE(text("cbNewWindow"), "A new &window");
        QCOMPARE(text("cbNewTab"), "A new &tab of current window");
        QCOMPARE(text("chkNamespaceWindows"),
                 "Open topics from different &namespaces in seperate windows");
        QCOMPARE(text("chkLinkLetters"), "Links may use letters of every language");
        QCOMPARE(text("chkFetchNews"), "Fetch news at start-up");
        QCOMPARE(text("btnOK"), "OK");
        QCOMPARE(text("btnCancel"), "Cancel");
        // Because btnOK is the default button, Return accepts the dialog in okSavesAtOnce.
        QVERIFY(dlg.btnOK->isDefault());
    }

    void showReflectsSettings_data() {
        QTest::addColumn<QString>("openTopic");
        QTest::addColumn<QString>("namespaceWindows");
        QTest::addColumn<bool>("tab");
        QTest::addColumn<bool>("namespaces");
        QTest::newRow("tab, yes") << "tab"
                                  << "yes" << true << true;
        QTest::newRow("window, no") << "window"
                                    << "no" << false << false;
        // Values are compared exactly: "Tab" is not "tab", so the window choice shows, and "YES"
        // is not "yes", so the box stays unchecked.
        QTest::newRow("odd values") << "Tab"
                                    << "YES" << false << false;
    }
    void showReflectsSettings() {
        QFETCH(QString, openTopic);
        QFETCH(QString, namespaceWindows);
        QFETCH(bool, tab);
        QFETCH(bool, namespaces);
        Settings().SetValue("OpenTopic", openTopic);
        Settings().SetValue("NamespaceWindows", namespaceWindows);
        TfrmSettings dlg;
        dlg.show();
        QCOMPARE(dlg.cbNewTab->isChecked(), tab);
        // The two radio buttons exclude each other: exactly one of them is checked.
        QCOMPARE(dlg.cbNewWindow->isChecked(), !tab);
        QCOMPARE(dlg.chkNamespaceWindows->isChecked(), namespaces);
    }

    void okSavesAtOnce() {
        TfrmSettings dlg;
        const int result = Run(dlg, [&] {
            dlg.cbNewWindow->setChecked(true);
            dlg.chkNamespaceWindows->setChecked(false);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(Settings().Value("OpenTopic"), "window");
        // OK writes the file at once. Both keys appear in a fixed order with \r\n endings, and an
        // unchecked namespaces box writes "no" rather than dropping the key.
        QCOMPARE(SavedFile(), "OpenTopic=window\r\nNamespaceWindows=no\r\n");

        // Shown again, it starts from the saved choices; Return presses OK.
        const int again = Run(dlg, [&] {
            QVERIFY(dlg.cbNewWindow->isChecked());
            dlg.cbNewTab->setChecked(true);
            // Return reaches btnOK as the default button.
            QTest::keyClick(&dlg, Qt::Key_Return);
        });
        QCOMPARE(again, int(QDialog::Accepted));
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=no\r\n");
        QVERIFY(FErrors.isEmpty());
    }

    // "LinkLetters": the check box shows the key and writes it; a file that
    // never had the key gets none while the box stays unchecked.
    void linkLettersRoundTrip() {
        TfrmSettings dlg;
        Run(dlg, [&] {
            QVERIFY(!dlg.chkLinkLetters->isChecked());
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        // An untouched LinkLetters box writes no key, only the two keys that are always written.
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\n");

        Run(dlg, [&] {
            dlg.chkLinkLetters->setChecked(true);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\nLinkLetters=unicode\r\n");

        Run(dlg, [&] {
            QVERIFY(dlg.chkLinkLetters->isChecked());
            dlg.chkLinkLetters->setChecked(false);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        // Once the key exists, unchecking writes "ascii" rather than removing it.
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\nLinkLetters=ascii\r\n");

        // Any value but "unicode" is the ASCII rule; Cancel keeps it.
        Settings().SetValue("LinkLetters", "Unicode");
        // The capitalised "Unicode" is not "unicode", so the box shows unchecked; Cancel then
        // leaves the value untouched, capital and all.
        const int result = Run(dlg, [&] {
            QVERIFY(!dlg.chkLinkLetters->isChecked());
            dlg.chkLinkLetters->setChecked(true);
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(Settings().Value("LinkLetters"), "Unicode");
        QVERIFY(FErrors.isEmpty());
    }

    // "FetchNews": on by default and without a key; turned off, the key says
    // "no", and turned on again "yes".
    void fetchNewsRoundTrip() {
        TfrmSettings dlg;
        Run(dlg, [&] {
            QVERIFY(dlg.chkFetchNews->isChecked());
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        // FetchNews is checked by default, and accepting that default writes no key.
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\n");
        Run(dlg, [&] {
            dlg.chkFetchNews->setChecked(false);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\nFetchNews=no\r\n");
        Run(dlg, [&] {
            QVERIFY(!dlg.chkFetchNews->isChecked());
            dlg.chkFetchNews->setChecked(true);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        // Turning it back on writes "yes" instead of removing the key.
        QCOMPARE(SavedFile(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\nFetchNews=yes\r\n");
        QVERIFY(FErrors.isEmpty());
    }

    void cancelChangesNothing() {
        TfrmSettings dlg;
        const int result = Run(dlg, [&] {
            dlg.cbNewWindow->setChecked(true);
            dlg.chkNamespaceWindows->setChecked(false);
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(Settings().Value("OpenTopic"), "tab");
        QCOMPARE(Settings().Value("NamespaceWindows"), "yes");
        // Cancel writes nothing, so the file never comes into being.
        QCOMPARE(SavedFile(), "<none>");
    }

    void saveFailureIsShown() {
        // mkpath returns true once a folder stands at the file's path, and writing the file there
        // then fails.
        QVERIFY(QDir().mkpath(FDir.filePath("Jotwell3.ini"))); // cannot be replaced
        TfrmSettings dlg;
        const int result = Run(dlg, [&] {
            dlg.cbNewWindow->setChecked(true);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        });
        // The folder is removed before the checks, so a failing check below cannot leave it in the
        // way of the next init().
        QVERIFY(QDir().rmdir(FDir.filePath("Jotwell3.ini")));
        QCOMPARE(result, int(QDialog::Accepted));
        // The dialog still closes with Accepted; the failure reaches ErrorBoxHook exactly once.
        QCOMPARE(FErrors.size(), 1);
        QVERIFY2(FErrors[0].startsWith("Could not save the settings file"), qPrintable(FErrors[0]));
        QCOMPARE(Settings().Value("OpenTopic"), "window"); // kept for the save at the end
    }
};

QTEST_MAIN(TestFrmSettings)
#include "tst_frmsettings.moc"
