// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/frmMain.h"

#include "convert/core/ConvertRules.h"
#include "convert/core/Converter.h"
#include "convert/core/ToolSteps.h"
#include "store/Utils.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace convert {

// Gathers the three paths the form reads: the running program's file (the default source folder
// and the log's name), the documents folder (the default target) and Jotwell's data folder (the
// log's fallback).
TfrmMain::TPaths TfrmMain::TPaths::FromApplication() {
    return {QCoreApplication::applicationFilePath(), DocumentsFolderPath(),
            TToolLog::JotwellDataFolder()};
}

// Static HTML for the left pane; FormCreate puts it there.
QString TfrmMain::HelpText() {
    return QStringLiteral(
        "<html><body>"
        "<h3>Jotwell 3 Conversion Tool</h3>"
        "<h4>Who should use this?</h4>"
        "This tool is to help users who have a Jotwell personal web from a version of Jotwell "
        "prior to version 3 convert it to the new version 3+ database format. This format is "
        "the base for all versions after 3.0, and provides a compact and fast single file "
        "database to store all of your notes.<br><br>"
        "You do not need to run this tool if you do not already have a personal web of topics. "
        "Further, this tool is <b>only</b> needed to move from pre-3.0 to 3.0 or higher. "
        "Versions after 3.0 should not require a conversion tool to upgrade, but if they do, "
        "this is not it.<br><br>"
        "<h4>How to begin</h4>"
        "To convert your personal web to the 3.0+ database format,"
        "<ol>"
        "<li>Double check \"Location of topic files\" path to make sure it is the the folder "
        "where you installed the pre-3.0 copy of Jotwell. (The tool assumes it is in the same "
        "folder as the old version of Jotwell.)</li>"
        "<li>Specify a filename for the newly created Jotwell 3.0 database. You'll need to tell "
        "Jotwell to use this database the first time you start up the 3.0 version.</li>"
        "<li>Click the \"Convert\" button and your topics will be imported automatically.</li>"
        "</ol>"
        "Your original files will remain intact so you can always open them in WordPad as a "
        "backup.<br><br>"
        "<ul>"
        "<li>The option \"Set as my user database\" sets the converted database file to be your "
        "user database. This is the file opened automatically by Jotwell when it is started. If "
        "you aren't sure how to set this, leave it enabled.</li>"
        "<li>The option \"Launch Jotwell\" closes this tool and starts Jotwell after converting. "
        "If you aren't sure how to set this, leave it enabled.</li>"
        "</ul>");
}

// FLog is built in the initializer list, so WriteLog can use it at any time; its file is only
// replaced at the first logged line. The edits stay empty until FormCreate fills them.
TfrmMain::TfrmMain(const TPaths &paths, QWidget *parent)
    : QWidget(parent), FPaths(paths), FLog(TToolLog::PathFor(paths.ExeFilePath, paths.DataDir)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Jotwell Converter"));
    setWindowIcon(JotwellIcon());
    setFont(FormFont());

    html = new QTextBrowser;
    html->setObjectName(QStringLiteral("html"));
    html->setFrameShape(QFrame::NoFrame);
    // A click on a link only emits anchorClicked and never replaces the help text.
    html->setOpenLinks(false);
    QPalette palette = html->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x00, 0x80, 0x00));
    palette.setColor(QPalette::LinkVisited, QColor(0x00, 0x80, 0x00));
    html->setPalette(palette);
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    html->document()->setDefaultFont(serif);
    html->document()->setDefaultStyleSheet(
        QStringLiteral("pre, code { font-family: \"Courier New\", monospace; }"));

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The fixed height keeps the inputs in place; the progress bar and the stretching log below
    // take the rest of Panel1.
    Panel2->setFixedHeight(153);

    Label1 = new QLabel(QStringLiteral("Location of topic files:"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    eSourceDir = new QLineEdit(Panel2);
    eSourceDir->setObjectName(QStringLiteral("eSourceDir"));
    eSourceDirButton = new QToolButton(Panel2);
    eSourceDirButton->setObjectName(QStringLiteral("eSourceDirButton"));
    eSourceDirButton->setText(QStringLiteral("..."));
    eSourceDirButton->setToolTip(QStringLiteral("Browse for the folder"));
    Label1->setBuddy(eSourceDir);

    Label2 = new QLabel(QStringLiteral("Export to Jotwell 3 database file:"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    eTargetFile = new QLineEdit(Panel2);
    eTargetFile->setObjectName(QStringLiteral("eTargetFile"));
    eTargetFileButton = new QToolButton(Panel2);
    eTargetFileButton->setObjectName(QStringLiteral("eTargetFileButton"));
    eTargetFileButton->setText(QStringLiteral("..."));
    eTargetFileButton->setToolTip(QStringLiteral("Browse for the database file"));
    Label2->setBuddy(eTargetFile);

    chkSetAsUserDB = new QCheckBox(QStringLiteral("&Set as my user database"), Panel2);
    chkSetAsUserDB->setObjectName(QStringLiteral("chkSetAsUserDB"));
    chkSetAsUserDB->setChecked(true);
    chkLaunchJotwell = new QCheckBox(QStringLiteral("&Launch Jotwell"), Panel2);
    chkLaunchJotwell->setObjectName(QStringLiteral("chkLaunchJotwell"));
    chkLaunchJotwell->setChecked(true);
    btnConvert = new QPushButton(QStringLiteral("&Convert"), Panel2);
    btnConvert->setObjectName(QStringLiteral("btnConvert"));
    btnConvert->setFixedSize(75, 25);

    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The range 0..1 holds until the first progress report sets the real maximum; the format then
    // reads e.g. "3 of 120 topic files".
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%v of %m topic files"));

    mLog = new QPlainTextEdit(Panel1);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping each log line stays one row, and long paths scroll sideways.
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Panel2: the input controls, the edits stretching with the window and
    // Convert kept at the right edge.
    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(0);
    sourceRow->addWidget(eSourceDir, 1);
    sourceRow->addWidget(eSourceDirButton);
    auto *targetRow = new QHBoxLayout;
    targetRow->setSpacing(0);
    targetRow->addWidget(eTargetFile, 1);
    targetRow->addWidget(eTargetFileButton);
    auto *options = new QVBoxLayout;
    options->setContentsMargins(8, 0, 0, 0);
    options->addWidget(chkSetAsUserDB);
    options->addWidget(chkLaunchJotwell);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(options);
    bottom->addStretch(1);
    bottom->addWidget(btnConvert, 0, Qt::AlignBottom);
    auto *inputs = new QVBoxLayout(Panel2);
    inputs->setContentsMargins(0, 8, 4, 4);
    inputs->setSpacing(2);
    inputs->addWidget(Label1);
    inputs->addLayout(sourceRow);
    inputs->addSpacing(8);
    inputs->addWidget(Label2);
    inputs->addLayout(targetRow);
    inputs->addSpacing(8);
    inputs->addLayout(bottom);
    inputs->addStretch(1);

    auto *panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->setSpacing(2);
    panel1Layout->addWidget(Panel2);
    panel1Layout->addWidget(ProgressBar1);
    panel1Layout->addWidget(mLog, 1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(html);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The help pane gets 273 of the 593-pixel width; 593 - 273 - 5 = 315 goes to Panel1 after the
    // 5-pixel handle. Only Panel1 stretches when the window grows.
    Splitter1->setSizes({273, 593 - 273 - 5});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    resize(593, 538);
    // resize comes first so rect() has the final size and the centres line up; without a primary
    // screen the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setTabOrder(eSourceDir, eSourceDirButton);
    setTabOrder(eSourceDirButton, eTargetFile);
    setTabOrder(eTargetFile, eTargetFileButton);
    setTabOrder(eTargetFileButton, chkSetAsUserDB);
    setTabOrder(chkSetAsUserDB, chkLaunchJotwell);
    setTabOrder(chkLaunchJotwell, btnConvert);
    eSourceDir->setFocus();

    connectGuarded(
        btnConvert, &QPushButton::clicked, this, [this] { btnConvertClick(); }, this);
    connectGuarded(
        eSourceDirButton, &QToolButton::clicked, this, [this] { eSourceDirButtonClick(); }, this);
    connectGuarded(
        eTargetFileButton, &QToolButton::clicked, this, [this] { eTargetFileButtonClick(); }, this);
}

// Fills in the defaults: the source is the tool's own folder, where the help text expects the old
// Jotwell, and the target is Jotwell.jdb in the documents folder, e.g.
// "/home/u/Documents/Jotwell.jdb".
void TfrmMain::FormCreate() {
    eSourceDir->setText(QDir::toNativeSeparators(QFileInfo(FPaths.ExeFilePath).absolutePath()));
    eTargetFile->setText(QDir::toNativeSeparators(
        QDir(FPaths.DocumentsDir).filePath(QStringLiteral("Jotwell.jdb"))));
    html->setHtml(HelpText());
}

// Each line goes to the screen and then to the file; a file failure only warns, because TToolLog
// still keeps the line and writes the whole log at its next successful rewrite.
void TfrmMain::WriteLog(const QString &line) {
    mLog->appendPlainText(line);
    mLog->moveCursor(QTextCursor::End);
    mLog->ensureCursorVisible();
    if (!FLog.Add(line))
        qWarning("Could not write the log file \"%s\": %s", qUtf8Printable(FLog.FileName()),
                 qUtf8Printable(FLog.ErrorString()));
}

// A modal box titled with the application's name; exec returns only after OK, so the caller's next
// step waits for it.
void TfrmMain::ShowMessage(const QString &text, const char *objectName) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    this);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
}

// Covers every input and Convert, so the paths and options cannot change while Run uses them; the
// progress bar and log stay live.
void TfrmMain::SetInputEnabled(bool enabled) {
    for (QWidget *input :
         {static_cast<QWidget *>(eSourceDir), static_cast<QWidget *>(eSourceDirButton),
          static_cast<QWidget *>(eTargetFile), static_cast<QWidget *>(eTargetFileButton),
          static_cast<QWidget *>(chkSetAsUserDB), static_cast<QWidget *>(chkLaunchJotwell),
          static_cast<QWidget *>(btnConvert)})
        input->setEnabled(enabled);
}

// Called from OnProgress after each topic file; at most one call in each 50 ms gets through. User
// input is left waiting, so clicks and keys wait until the conversion ends while repaints and the
// progress bar still show.
void TfrmMain::KeepResponsive() {
    // A few times a second is enough for repaints and moves, and costs the
    // conversion next to nothing.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FLastResponse < 50)
        return;
    FLastResponse = now;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmMain::closeEvent(QCloseEvent *event) {
    // The conversion runs on to its commit (or its rollback) and to what the
    // options ask for after it; the window closes then.
    if (FConverting) {
        // FCloseRequested is read by btnConvertClick after Run, on both the failure and the
        // success path.
        FCloseRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The order: check the source, then the target, each stopping with its own message; run the
// conversion with the inputs disabled; report left-out files; then set the user database and
// launch Jotwell as the boxes ask.
void TfrmMain::btnConvertClick() {
    // Keeps a second start from nesting inside a running conversion.
    if (FConverting)
        return;
    const QString sourceDir = eSourceDir->text();
    if (const auto problem = SourceDirProblem(sourceDir)) {
        ShowMessage(*problem, "SourceDirMessage");
        return;
    }
    const QString targetFile = eTargetFile->text();
    if (const auto problem = TargetFileProblem(targetFile)) {
        ShowMessage(*problem, "TargetFileMessage");
        return;
    }

    TConverter converter(sourceDir, targetFile);
    converter.OnLog = [this](const QString &line) { WriteLog(line); };
    converter.OnProgress = [this](int done, int total) {
        // qMax keeps the maximum at least 1, so the bar never gets the range 0..0.
        ProgressBar1->setMaximum(qMax(total, 1));
        ProgressBar1->setValue(done);
        KeepResponsive();
    };
    TConverter::TResult result;
    {
        FConverting = true;
        // Cleared for this run, so only a close asked during it counts.
        FCloseRequested = false;
        SetInputEnabled(false);
        ProgressBar1->setValue(0);
        // The guard runs on every exit from this block: the normal end, the return after a
        // failure, or any other exception out of Run, so the inputs are never left disabled.
        const auto done = qScopeGuard([this] {
            FConverting = false;
            SetInputEnabled(true);
        });
        try {
            result = converter.Run();
        } catch (const EConversionFailed &e) {
            const QString message = QString::fromUtf8(e.what());
            WriteLog(QStringLiteral("Conversion failed"));
            ShowMessage(message, "ConversionFailedMessage");
            if (FCloseRequested)
                close();
            return;
        }
    }
    // Only when some topic file was left out; a run without failures shows no box.
    if (!result.Failed.isEmpty()) {
        const QString summary = TConverter::SummaryOf(result);
        WriteLog(summary);
        ShowMessage(summary, "SummaryMessage");
    }

    // Written before the launch below, so the Jotwell started there finds the new database; if
    // writing the settings throws, the launch and END are skipped.
    if (chkSetAsUserDB->isChecked())
        SetUserDatabase(targetFile); // on disk now, before Jotwell reads it
    else
        WriteLog(QStringLiteral("Skip setting user's database"));

    if (chkLaunchJotwell->isChecked()) {
        WriteLog(QStringLiteral("Closing tool and starting Jotwell"));
        // 0 is taken as started, and the tool closes; any other code is shown together with the
        // path that FindOurProgram gives.
        const int error = StartOurProgram(QStringLiteral("Jotwell"));
        if (error == 0)
            close();
        else
            ShowMessage(LaunchFailedText(FindOurProgram(QStringLiteral("Jotwell")), error),
                        "LaunchFailedMessage");
    }
    // Logged after close() as well, since the method goes on once the window is closed.
    WriteLog(QStringLiteral("END"));
    // A close asked during the conversion is carried out now, unless the launch step already
    // closed the window.
    if (FCloseRequested && isVisible())
        close();
}

// A non-native dialog limited to folders, opened at the folder now typed; the chosen path replaces
// the text in native separators, and Cancel leaves the text as it was.
void TfrmMain::eSourceDirButtonClick() {
    QFileDialog dialog(this, QStringLiteral("Location of topic files"), eSourceDir->text());
    dialog.setObjectName(QStringLiteral("BrowseDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // BrowseDialog points at the local dialog only while exec runs and is cleared right after.
    BrowseDialog = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    BrowseDialog = nullptr;
    if (confirmed && !dialog.selectedFiles().isEmpty())
        eSourceDir->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TfrmMain::eTargetFileButtonClick() {
    const QFileInfo current(eTargetFile->text());
    QFileDialog dialog(this, QStringLiteral("Export to Jotwell 3 database file"),
                       current.absolutePath(), QStringLiteral("Jotwell 3 Database (*.jdb)"));
    dialog.setObjectName(QStringLiteral("BrowseDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AcceptOpen with AnyFile accepts a name that does not exist yet, and asks nothing about an
    // existing one, which the conversion may write into.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // a new file is named as typed
    dialog.selectFile(current.fileName());
    BrowseDialog = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    BrowseDialog = nullptr;
    if (confirmed && !dialog.selectedFiles().isEmpty())
        eTargetFile->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

} // namespace convert
