// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmFirstLaunch.h"

#include "Product.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The anchor "MyDocuments" in this text is the link value that JvHTLabel1HyperLinkClick compares
// against, so renaming it here means changing that comparison too.
QString TfrmFirstLaunch::LabelText() {
    return QStringLiteral("You don't have a personal <b>Jotwell</b> database yet.<br>\n"
                          "<br>\n"
                          "If this is your first time running a 3.0+ version of<br>\n"
                          "<b>Jotwell</b>, or you have never used <b>Jotwell</b><br>\n"
                          "before, this is normal.<br>\n"
                          "<br>\n"
                          "To create a new database or select an existing one, click<br>\n"
                          "the \"<b>Select...</b>\" button below. If you need to create a<br>\n"
                          "new database, just use the default filename in your<br>\n"
                          "<a href=\"MyDocuments\">My Documents</a> folder.<br>\n"
                          "<br>\n"
                          "You can use the <b>Conversion Tool</b> to convert your<br>\n"
                          "pre-3.0 topic files to the 3.0 database format.<br>\n");
}

// The tool name carries ".exe" only on Windows, and errorCode is the non-zero value
// StartOurProgram returned; for example, 5 ends the text with "Error code 5".
QString TfrmFirstLaunch::ConversionToolFailedText(int errorCode) {
#ifdef Q_OS_WIN
    const QString tool = QStringLiteral("JotwellConvert.exe");
#else
    const QString tool = QStringLiteral("JotwellConvert");
#endif
    return QStringLiteral("Could not start conversion tool.\n\n"
                          "Please close the dialog and launch the application \n") +
           tool +
           QStringLiteral(" in the install folder.\n\n"
                          "After you have run the conversion you may need to \n"
                          "restart Jotwell manually.\n\n"
                          "Please report this problem to ") +
           QString::fromLatin1(product::SupportAddress) + QStringLiteral(".\n\nError code ") +
           QString::number(errorCode);
}

// The flags give a title bar with system menu, minimise and close buttons; documentsDir is kept
// both as the file dialog's start folder and as the folder the "My Documents" link opens.
TfrmFirstLaunch::TfrmFirstLaunch(const QString &documentsDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FDocumentsDir(documentsDir) {
    setObjectName(QStringLiteral("frmFirstLaunch"));
    setWindowTitle(QStringLiteral("Jotwell 3.0 First Launch"));
    setWindowIcon(JotwellIcon());
    setFont(FormFont());

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The icon is scaled to 32 by 32 pixels, the label's fixed size, so it is neither cropped nor
    // stretched.
    Image1->setPixmap(JotwellIcon().pixmap(32, 32));
    Image1->setFixedSize(32, 32);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    // With the Base role and auto-fill, the panel is painted in the palette's text-field colour
    // behind the rich-text label.
    Panel1->setBackgroundRole(QPalette::Base);
    Panel1->setAutoFillBackground(true);
    Panel1->setMinimumSize(289, 193);

    JvHTLabel1 = new QLabel(LabelText(), Panel1);
    JvHTLabel1->setObjectName(QStringLiteral("JvHTLabel1"));
    JvHTLabel1->setTextFormat(Qt::RichText);
    // Links are made reachable by mouse and keyboard but the label does not open them itself, so a
    // click emits linkActivated with the href for the handler connected below.
    JvHTLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    JvHTLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->addWidget(JvHTLabel1);

    btnQuit = new QPushButton(QStringLiteral("Quit"), this);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    // Without auto-default, these buttons do not become the default when they take focus, so
    // Return keeps pressing "Select...", the default set below.
    btnQuit->setAutoDefault(false);
    btnConversionTool = new QPushButton(QStringLiteral("&Conversion Tool"), this);
    btnConversionTool->setObjectName(QStringLiteral("btnConversionTool"));
    btnConversionTool->setAutoDefault(false);
    btnSelect = new QPushButton(QStringLiteral("Select..."), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setToolTip(QStringLiteral("Select an existing or new database filename."));
    btnSelect->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Panel1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(40);
    buttons->addWidget(btnQuit);
    buttons->addStretch(1);
    buttons->addWidget(btnConversionTool);
    buttons->addWidget(btnSelect);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // The stretch factor gives all extra height to the icon and panel row, while the button row
    // keeps its natural height.
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    setMinimumSize(345, 241);

    // Escape rejects the dialog: the cancel button's part.
    connectGuarded(btnQuit, &QPushButton::clicked, this, [this] { btnQuitClick(); });
    connectGuarded(btnConversionTool, &QPushButton::clicked, this,
                   [this] { btnConversionToolClick(); });
    connectGuarded(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    // linkActivated delivers the anchor's href (for example "MyDocuments"), not its visible text.
    connectGuarded(JvHTLabel1, &QLabel::linkActivated, this,
                   [this](const QString &link) { JvHTLabel1HyperLinkClick(link); });
}

void TfrmFirstLaunch::btnSelectClick() {
    // The dialog starts in the documents folder and lists only files matching *.jdb.
    QFileDialog dialog(this, QStringLiteral("Select Jotwell Database"), FDocumentsDir,
                       QStringLiteral("Jotwell Database (*.jdb)"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // a new file name is accepted as it is
    // The proposed name is the default filename the label text tells new users to keep.
    dialog.selectFile(QStringLiteral("Jotwell.jdb"));
    // OpenDialog points at this stack object only while exec runs. It is cleared before the method
    // returns, so it never refers to a destroyed dialog.
    OpenDialog = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    OpenDialog = nullptr;
    // Cancelling, or confirming with nothing selected, leaves FileName as it was and keeps this
    // dialog open.
    if (!confirmed || dialog.selectedFiles().isEmpty())
        return;
    // The path is stored with the platform's separators; on Windows "C:/Docs/Jotwell.jdb" becomes
    // "C:\Docs\Jotwell.jdb".
    FileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    // Selecting a file is the only path that ends the dialog with Accepted.
    accept();
}

void TfrmFirstLaunch::btnQuitClick() {
    // Quit gives Rejected and leaves FileName empty.
    reject();
}

void TfrmFirstLaunch::btnConversionToolClick() {
    // Zero means the tool was started; any other value is reported to the user as the error code.
    const int error = StartOurProgram(QStringLiteral("JotwellConvert"));
    if (error == 0) {
        // The custom result 2 is distinct from Rejected (0) and Accepted (1), so the caller can
        // tell that the tool was started.
        done(ConversionToolStarted);
        return;
    }
    // On failure, this dialog stays open afterwards, so the user can still select a database or
    // quit.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Jotwell"), ConversionToolFailedText(error),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ConversionToolFailed"));
    box.exec();
}

void TfrmFirstLaunch::JvHTLabel1HyperLinkClick(const QString &link) {
    // Upper-casing makes the match case-insensitive, so "mydocuments" also matches; any other link
    // is ignored.
    if (link.toUpper() == QStringLiteral("MYDOCUMENTS"))
        OpenWithDesktop(QUrl::fromLocalFile(FDocumentsDir));
}
