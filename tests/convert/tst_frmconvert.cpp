// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion tool's window: its defaults, the two messages, the log pane
// and log file, the options after a conversion, and a window that keeps
// answering while it converts.
#include "convert/frmMain.h"
#include "store/NotesStore.h"
#include "store/Settings.h"
#include "ui/Desktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

using convert::TfrmMain;

namespace {

// Creates the parent folders first so nested paths such as Topics/Pos work; a failed open records
// a test failure, but QVERIFY2 returns only from this helper, so the caller carries on.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// An unreadable file yields a marker text, so comparisons fail visibly instead of matching empty
// content.
QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Answers the next message box with OK and records its caption and text.
void AnswerNextBox(QStringList *seen) {
    // The check is queued because the box appears only during the click the caller makes next, and
    // that click does not return while the box is open; if no modal message box is active yet, it
    // looks again every 20 ms. Each box adds three entries to seen: object name, caption and text.
    QTimer::singleShot(0, qApp, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, qApp, [seen] { AnswerNextBox(seen); });
            return;
        }
        *seen << box->objectName() << box->windowTitle() << box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

// Drives the converter window end to end. Every test gets its own numbered folder under one
// temporary folder, holding exe, docs and data subfolders, so logs, settings and databases never
// carry over between tests.
class TestFrmMainConvert : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    int FCount = 0;
    QString FCase;
    TfrmMain::TPaths FPaths;

    // FormCreate is called before show(), so each test sees the window with its defaults already
    // filled in.
    std::unique_ptr<TfrmMain> NewForm() {
        auto form = std::make_unique<TfrmMain>(FPaths);
        form->FormCreate();
        form->show();
        return form;
    }
    // A pre-3.0 folder with the given topics; returns its path.
    QString OldFolder(const QStringList &topics) {
        // All topics go to the same Topics folder under this case's "old" folder, each as Name.rtf
        // holding a one-word RTF body.
        const QString source = FCase + "/old";
        QDir().mkpath(source + "/Topics");
        for (const QString &name : topics)
            WriteFile(source + "/Topics/" + name + ".rtf", "{\\rtf1 " + name.toUtf8() + "}");
        return source;
    }

private slots:
    // This name is the caption the message boxes are expected to carry in invalidPaths.
    void initTestCase() { QApplication::setApplicationName("Jotwell Conversion"); }
    void init() {
        FCase = FDir.filePath(QString::number(++FCount));
        // These are the three paths given to every new form, in this order: the executable, the
        // documents folder and the data folder.
        FPaths = {FCase + "/exe/JotwellConvert", FCase + "/docs", FCase + "/data"};
        QDir().mkpath(FCase + "/exe");
        QDir().mkpath(FCase + "/docs");
        // Settings are loaded against this case's folders; later tests expect the settings file at
        // docs/Jotwell3.ini.
        LoadSettings(FCase + "/exe", FCase + "/docs");
    }
    void cleanup() {
        // Clearing the hook and the settings keeps one test's launch stub and saved database out
        // of the next test.
        StartProgramHook = nullptr;
        ResetSettingsForTests();
    }

    void defaults() {
        const auto form = NewForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Jotwell Converter"));
        // The source defaults to the executable's folder and the target to Jotwell.jdb in the
        // documents folder, both shown with native separators.
        QCOMPARE(form->eSourceDir->text(), QDir::toNativeSeparators(FCase + "/exe"));
        QCOMPARE(form->eTargetFile->text(), QDir::toNativeSeparators(FCase + "/docs/Jotwell.jdb"));
        QCOMPARE(form->Label1->text(), QStringLiteral("Location of topic files:"));
        QCOMPARE(form->Label2->text(), QStringLiteral("Export to Jotwell 3 database file:"));
        QCOMPARE(form->chkSetAsUserDB->text(), QStringLiteral("&Set as my user database"));
        QCOMPARE(form->chkLaunchJotwell->text(), QStringLiteral("&Launch Jotwell"));
        QVERIFY(form->chkSetAsUserDB->isChecked());
        QVERIFY(form->chkLaunchJotwell->isChecked());
        QCOMPARE(form->btnConvert->text(), QStringLiteral("&Convert"));
        QVERIFY(form->mLog->isReadOnly());
        QVERIFY(form->mLog->toPlainText().isEmpty());
        // The exe folder exists and is writable here, so the log sits beside the executable rather
        // than in the data folder.
        QCOMPARE(form->LogFileName(), FCase + "/exe/JotwellConvert.log");

        // The help: its headings, the bold "only", a numbered list of three
        // and a bulleted list of two.
        const QString text = form->html->toPlainText();
        for (const char *line :
             {"Jotwell 3 Conversion Tool", "Who should use this?", "How to begin",
              "To convert your personal web to the 3.0+ database format,"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        QVERIFY(
            text.contains("Double check \"Location of topic files\" path to make sure it is the "
                          "the folder where you installed the pre-3.0 copy of Jotwell."));
        QVERIFY(text.contains("Your original files will remain intact so you can always open "
                              "them in WordPad as a backup."));
        // Qt's HTML output writes bold as font-weight:700, so this finds the bold "only".
        QVERIFY(form->html->toHtml().contains("font-weight:700;\">only</span>"));
        QList<QTextList *> lists;
        // Every item block of a list points to the same QTextList, so collecting the distinct ones
        // in block order yields each list once, in document order.
        for (QTextBlock b = form->html->document()->begin(); b.isValid(); b = b.next())
            if (b.textList() && !lists.contains(b.textList()))
                lists << b.textList();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0]->format().style(), QTextListFormat::ListDecimal);
        QCOMPARE(lists[0]->count(), 3);
        QCOMPARE(lists[1]->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(lists[1]->count(), 2);
        QVERIFY(
            lists[1]->item(1).text().startsWith("The option \"Launch Jotwell\" closes this tool"));
    }

    // The browse buttons: a folder dialog, and a file dialog for databases
    // that takes a new name as typed.
    void browseButtons() {
        const auto form = NewForm();
        const QString source = OldFolder({"Home"});
        QString filters;
        // The browse button opens its dialog modally, so the answer is queued to run once the
        // dialog is up; a QVERIFY failing here leaves only this lambda.
        QTimer::singleShot(0, form.get(), [&] {
            QVERIFY(form->BrowseDialog);
            QCOMPARE(form->BrowseDialog->fileMode(), QFileDialog::Directory);
            form->BrowseDialog->selectFile(source);
            // QFileDialog's accept() is protected, so it is called through QDialog, which still
            // reaches the file dialog's override.
            static_cast<QDialog *>(form->BrowseDialog)->accept();
        });
        form->eSourceDirButton->click();
        QCOMPARE(form->eSourceDir->text(), QDir::toNativeSeparators(source));

        QTimer::singleShot(0, form.get(), [&] {
            QVERIFY(form->BrowseDialog);
            filters = form->BrowseDialog->nameFilters().join('|');
            QCOMPARE(form->BrowseDialog->fileMode(), QFileDialog::AnyFile);
            // AnyFile mode lets a name that does not exist yet be chosen, as a new database needs.
            form->BrowseDialog->selectFile(FCase + "/docs/new notes.jdb");
            static_cast<QDialog *>(form->BrowseDialog)->accept();
        });
        form->eTargetFileButton->click();
        QCOMPARE(filters, QStringLiteral("Jotwell 3 Database (*.jdb)"));
        QCOMPARE(form->eTargetFile->text(),
                 QDir::toNativeSeparators(FCase + "/docs/new notes.jdb"));
    }

    // Both messages exactly, captioned with the application title; nothing
    // is logged or created.
    void invalidPaths() {
        const auto form = NewForm();
        // A folder that does not exist fails the source check; the message quotes the path as
        // typed, with forward slashes.
        form->eSourceDir->setText(FCase + "/nothing");
        QStringList seen;
        AnswerNextBox(&seen);
        form->btnConvert->click();
        QCOMPARE(seen, (QStringList{"SourceDirMessage", "Jotwell Conversion",
                                    "This is not a valid path for a pre-3.0\nJotwell installation. "
                                    "Please check the path:\n\n" +
                                        FCase + "/nothing"}));

        // A valid source is needed first so that only the target check fails; its message ends
        // with the missing folder, not the file.
        form->eSourceDir->setText(OldFolder({"Home"}));
        form->eTargetFile->setText(FCase + "/missing/x.jdb");
        seen.clear();
        AnswerNextBox(&seen);
        form->btnConvert->click();
        QCOMPARE(seen, (QStringList{"TargetFileMessage", "Jotwell Conversion",
                                    "The file selected for output is in a \nnonexistent folder. "
                                    "Please select a file in a valid folder.\n\n" +
                                        FCase + "/missing"}));
        // A rejected start leaves nothing behind: no log lines, no log file, no created folder and
        // no settings file.
        QVERIFY(form->mLog->toPlainText().isEmpty());
        QVERIFY(!QFile::exists(form->LogFileName()));
        QVERIFY(!QFile::exists(FCase + "/missing"));
        QVERIFY(!QFile::exists(SettingsPath()));
    }

    // Both options cleared: the window stays open after "END", the settings
    // are untouched, and the log file holds the pane's lines.
    void logFileAfterConversion() {
        const auto form = NewForm();
        form->eSourceDir->setText(OldFolder({"Home", "Plan"}));
        form->chkSetAsUserDB->setChecked(false);
        form->chkLaunchJotwell->setChecked(false);
        form->btnConvert->click();
        const QStringList lines = form->mLog->toPlainText().split('\n');
        QCOMPARE(lines.size(), 2 + 8 + 4 + 2);
        QCOMPARE(lines.first(), QStringLiteral("Creating NotesStore"));
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"Conversion finished", "Skip setting user's database", "END"}));
        // The file holds the pane's lines in UTF-8, each ending in CRLF, the last one included.
        QCOMPARE(FileBytes(form->LogFileName()), (lines.join("\r\n") + "\r\n").toUtf8());
        QVERIFY(form->isVisible());
        // The progress bar ends at the number of topics, two here.
        QCOMPARE(form->ProgressBar1->value(), 2);
        QVERIFY(!Settings().HasKey("database"));
        {
            // The store is scoped so that it is destroyed before the second conversion writes to
            // the same file.
            TNotesStore store(FCase + "/docs/Jotwell.jdb");
            QCOMPARE(store.ListTopics("*", nullptr, QString())->size(), 2);
        }

        // A second conversion adds to the pane and the file alike.
        form->btnConvert->click();
        // The pane is appended to, not cleared, so the second run doubles the line count, and the
        // file keeps matching the pane.
        QCOMPARE(form->mLog->toPlainText().split('\n').size(), 2 * lines.size());
        QCOMPARE(FileBytes(form->LogFileName()),
                 (form->mLog->toPlainText().split('\n').join("\r\n") + "\r\n").toUtf8());
    }

    // With both options ticked, the settings file names the database before
    // Jotwell is started, and the window closes.
    void setsDatabaseThenStartsJotwell() {
        const auto form = NewForm();
        form->eSourceDir->setText(OldFolder({"Home"}));
        const QString target = FCase + "/docs/Jotwell.jdb";
        QByteArray settingsAtStart;
        QString started;
        // The hook replaces the real program start. Reading the settings file inside it proves the
        // database key was saved before launch, and returning 0 lets the start count as a success.
        StartProgramHook = [&](const QString &program, const QString &) {
            settingsAtStart = FileBytes(SettingsPath());
            started = program;
            return 0;
        };
        form->btnConvert->click();
        QCOMPARE(QFileInfo(started).fileName(), QStringLiteral("Jotwell"));
        QCOMPARE(SettingsPath(), FCase + "/docs/Jotwell3.ini");
        QCOMPARE(settingsAtStart,
                 ("OpenTopic=tab\r\nNamespaceWindows=yes\r\ndatabase=" + target + "\r\n").toUtf8());
        const QStringList lines = form->mLog->toPlainText().split('\n');
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"Conversion finished", "Closing tool and starting Jotwell", "END"}));
        // A successful launch hides the window.
        QVERIFY(!form->isVisible());
    }

    void jotwellMissing() {
        const auto form = NewForm();
        form->eSourceDir->setText(OldFolder({"Home"}));
        form->chkSetAsUserDB->setChecked(false);
        // A hook result of 2 makes the start fail and shows LaunchFailedMessage; the window stays
        // open and the log still ends with END.
        StartProgramHook = [](const QString &, const QString &) { return 2; };
        QStringList seen;
        AnswerNextBox(&seen);
        form->btnConvert->click();
        QCOMPARE(seen.value(0), QStringLiteral("LaunchFailedMessage"));
        QVERIFY2(seen.value(2).startsWith("Jotwell could not be started: there is no program \""),
                 qPrintable(seen.value(2)));
        QVERIFY(seen.value(2).endsWith("\n\nThe conversion is finished; start Jotwell yourself."));
        QVERIFY(form->isVisible());
        QCOMPARE(form->mLog->toPlainText().split('\n').last(), QStringLiteral("END"));
    }

    // Files that fail: the summary in the log and in a box; the rest goes on.
    void summaryOfFailures() {
        const auto form = NewForm();
        const QString source = OldFolder({"Good", "Bad"});
        // A position file with a non-integer value makes Bad fail while Good converts, so one of
        // each is counted.
        WriteFile(source + "/Topics/Pos/Bad.ini", "l=left");
        form->eSourceDir->setText(source);
        form->chkSetAsUserDB->setChecked(false);
        form->chkLaunchJotwell->setChecked(false);
        QStringList seen;
        AnswerNextBox(&seen);
        form->btnConvert->click();
        const QString summary = "1 topics converted, 1 topic files could not be converted (the log "
                                "says which and why).";
        QCOMPARE(seen, (QStringList{"SummaryMessage", "Jotwell Conversion", summary}));
        const QStringList lines = form->mLog->toPlainText().split('\n');
        // The summary line comes right after "Conversion finished" and before the user-database
        // line.
        QCOMPARE(lines.mid(lines.size() - 4), (QStringList{"Conversion finished", summary,
                                                           "Skip setting user's database", "END"}));
    }

    // During a long conversion the event loop runs: timers tick and the
    // window can repaint, but it closes only once the conversion is done.
    void staysResponsive() {
        QStringList names;
        // Enough topics that the 5 ms timer fires while the conversion runs.
        for (int i = 0; i < 1500; ++i)
            names << QStringLiteral("Topic %1").arg(i);
        const auto form = NewForm();
        form->eSourceDir->setText(OldFolder(names));
        form->chkSetAsUserDB->setChecked(false);
        form->chkLaunchJotwell->setChecked(false);
        int ticks = 0;
        bool closedWhileConverting = true;
        bool inputEnabled = true;
        QTimer timer;
        timer.setInterval(5);
        // Ticks count only while Converting() is true; each one tries to close the form and
        // records whether close() was accepted and whether the Convert button was enabled.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (!form->Converting())
                return;
            ++ticks;
            closedWhileConverting = form->close();
            inputEnabled = form->btnConvert->isEnabled();
        });
        timer.start();
        form->btnConvert->click();
        QVERIFY2(ticks > 0, "no event was handled during the conversion");
        QVERIFY(!closedWhileConverting);
        QVERIFY(!inputEnabled);
        // The close asked for during the conversion is refused at the time but carried out once
        // the conversion finishes, so the form ends hidden with its button enabled again.
        QVERIFY(!form->isVisible());
        QVERIFY(form->btnConvert->isEnabled());
        // The progress range and value both match the topic count.
        QCOMPARE(form->ProgressBar1->maximum(), 1500);
        QCOMPARE(form->ProgressBar1->value(), 1500);
        QCOMPARE(form->mLog->toPlainText().split('\n').last(), QStringLiteral("END"));
        TNotesStore store(FCase + "/docs/Jotwell.jdb");
        QCOMPARE(store.ListTopics("*", nullptr, QString())->size(), 1500);
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets and dialogs need.
QTEST_MAIN(TestFrmMainConvert)
#include "tst_frmconvert.moc"
