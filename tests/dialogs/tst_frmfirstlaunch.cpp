// SPDX-License-Identifier: GPL-3.0-or-later
// The First Launch dialog: texts, the file dialog, Quit, the conversion tool
// and the "MyDocuments" link.
#include "dialogs/frmFirstLaunch.h"
#include "ui/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Each test function drives a real TfrmFirstLaunch. Clicks are queued with a zero-delay timer
// before a blocking call, so they run inside that call's own event loop. OpenUrlHook and
// StartProgramHook take the place of the desktop calls, and cleanup() clears them again.
class TestFrmFirstLaunch : public QObject {
    Q_OBJECT

    // Runs answer on the next modal dialog that opens.
    template <typename T> static void WhenModal(std::function<void(T *)> answer) {
        // The zero-delay timer fires only once the caller has entered a blocking modal loop, such
        // as a click that opens a file dialog or exec(), because that nested loop is what
        // processes it.
        QTimer::singleShot(0, qApp, [answer] {
            auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!modal) {
                // If the active modal widget is not yet a T (for example, the file dialog has not
                // opened yet), this polls again every 20 ms with no limit on tries.
                QTimer::singleShot(20, qApp, [answer] { WhenModal<T>(answer); });
                return;
            }
            // answer must close the modal, or the caller's blocking call never returns.
            answer(modal);
        });
    }

private slots:
    void cleanup() {
        // cleanup runs after every test function, so a hook capturing a finished test's locals
        // (started, opened) cannot be called later.
        OpenUrlHook = nullptr;
        StartProgramHook = nullptr;
    }

    void texts() {
        TfrmFirstLaunch dialog(QDir::tempPath());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Jotwell 3.0 First Launch"));
        QCOMPARE(dialog.btnQuit->text(), QStringLiteral("Quit"));
        QCOMPARE(dialog.btnConversionTool->text(), QStringLiteral("&Conversion Tool"));
        QCOMPARE(dialog.btnSelect->text(), QStringLiteral("Select..."));
        QCOMPARE(dialog.btnSelect->toolTip(),
                 QStringLiteral("Select an existing or new database filename."));
        QVERIFY(dialog.btnSelect->isDefault());
        const QString text = dialog.JvHTLabel1->text();
        QVERIFY(text.startsWith("You don't have a personal <b>Jotwell</b> database yet.<br>\n"));
        QVERIFY(text.contains("the \"<b>Select...</b>\" button below. If you need to create a<br>\n"
                              "new database, just use the default filename in your<br>\n"
                              "<a href=\"MyDocuments\">My Documents</a> folder.<br>\n"));
        QVERIFY(text.endsWith("pre-3.0 topic files to the 3.0 database format.<br>\n"));
        // Counting the 13 line breaks pins the layout of the whole label, so a reflowed text fails
        // even if the checked pieces still match.
        QCOMPARE(text.count("<br>\n"), 13);
        QVERIFY(dialog.FileName.isEmpty());
    }

    // Cancelling the file dialog keeps the dialog open; a new name is accepted
    // as typed, without an extension, as a full path in the shown folder.
    void selectFile() {
        QTemporaryDir docs;
        TfrmFirstLaunch dialog(docs.path());
        QStringList seen;
        // The answer records the title, the filters joined by '|' and the preselected file, then
        // cancels.
        WhenModal<QFileDialog>([&](QFileDialog *files) {
            seen << files->windowTitle() << files->nameFilters().join('|')
                 << files->selectedFiles().value(0);
            files->reject();
        });
        // click() returns only after the file dialog is rejected, because the file dialog runs
        // modally inside the button's slot.
        dialog.btnSelect->click();
        QCOMPARE(seen, (QStringList{"Select Jotwell Database", "Jotwell Database (*.jdb)",
                                    docs.filePath("Jotwell.jdb")}));
        QVERIFY(dialog.FileName.isEmpty());
        // A result() of 0 shows that cancelling the file dialog did not finish the first-launch
        // dialog.
        QCOMPARE(dialog.result(), 0);

        WhenModal<QFileDialog>([](QFileDialog *files) {
            // The name field is looked up by its object name in the widget-based file dialog.
            auto *name = files->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            name->setText("mynotes");
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The click is queued so that the file dialog nests inside exec(); accepting a name then
        // ends the outer dialog with Accepted.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnSelect->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The typed "mynotes" becomes the folder path plus "mynotes" with native separators, and
        // no ".jdb" is added.
        QCOMPARE(dialog.FileName, QDir::toNativeSeparators(docs.filePath("mynotes")));
    }

    void quit() {
        TfrmFirstLaunch dialog(QDir::tempPath());
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnQuit->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.FileName.isEmpty());
    }

    void conversionTool() {
        TfrmFirstLaunch dialog(QDir::tempPath());
        QString started;
        // The hook records the program and working folder instead of starting a process; returning
        // 0 counts as success, and exec() then returns the dialog's own ConversionToolStarted
        // code.
        StartProgramHook = [&started](const QString &program, const QString &dir) {
            started = program + " in " + dir;
            return 0;
        };
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnConversionTool->click(); });
        QCOMPARE(dialog.exec(), TfrmFirstLaunch::ConversionToolStarted);
        // The program is JotwellConvert beside the executable, started in the executable's folder.
        QCOMPARE(started, QDir(QCoreApplication::applicationDirPath()).filePath("JotwellConvert") +
                              " in " + QCoreApplication::applicationDirPath());
    }

    // A failed start: the message with the error code, and the dialog stays.
    void conversionToolFails() {
        TfrmFirstLaunch dialog(QDir::tempPath());
        // A nonzero return is a failure code; 2 shows up verbatim at the end of the message.
        StartProgramHook = [](const QString &, const QString &) { return 2; };
        QString message;
        WhenModal<QMessageBox>([&message](QMessageBox *box) {
            message = box->text();
            box->accept();
        });
        // click() returns once the message box is accepted, since the box is modal inside the
        // slot.
        dialog.btnConversionTool->click();
        QCOMPARE(message,
                 QStringLiteral("Could not start conversion tool.\n\nPlease close the dialog and "
                                "launch the application \nJotwellConvert in the install folder."
                                "\n\nAfter you have run the conversion you may need to \nrestart "
                                "Jotwell manually.\n\nPlease report this problem to "
                                "support@jotwell.example.\n\nError code 2"));
        QCOMPARE(dialog.result(), 0);
    }

    // Without the hook: a missing program is reported as code 2.
    void startMissingProgram() { QCOMPARE(StartOurProgram("NoSuchJotwellProgram"), 2); }

    // The link text is matched without regard to case; any other text opens nothing.
    void myDocumentsLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("as written") << "MyDocuments" << true;
        QTest::newRow("lower case") << "mydocuments" << true;
        QTest::newRow("other") << "Documents" << false;
    }
    void myDocumentsLink() {
        QFETCH(QString, link);
        QTemporaryDir docs;
        TfrmFirstLaunch dialog(docs.path());
        QList<QUrl> opened;
        OpenUrlHook = [&opened](const QUrl &url) {
            opened << url;
            return true;
        };
        // Emitting the label's signal directly acts like clicking the anchor, without a mouse.
        emit dialog.JvHTLabel1->linkActivated(link);
        QFETCH(bool, opens);
        // The URL opened is the folder given to the constructor, as a local-file URL.
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl::fromLocalFile(docs.path())} : QList<QUrl>{});
    }
};

QTEST_MAIN(TestFrmFirstLaunch)
#include "tst_frmfirstlaunch.moc"
