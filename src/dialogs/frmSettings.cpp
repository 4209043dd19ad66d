// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmSettings.h"

#include "dialogs/core/Autostart.h"
#include "dialogs/frmAbout.h"
#include "store/Backups.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "topic/core/LinkRule.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

TfrmSettings::TfrmSettings(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1 = new QLabel(
        QStringLiteral("Double clicking a word or topic in the list opens the topic in:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The two radio buttons share a parent and so are auto-exclusive, with one checked by
    // FormShow.
    cbNewWindow = new QRadioButton(QStringLiteral("A new &window"), this);
    cbNewWindow->setObjectName(QStringLiteral("cbNewWindow"));
    cbNewTab = new QRadioButton(QStringLiteral("A new &tab of current window"), this);
    cbNewTab->setObjectName(QStringLiteral("cbNewTab"));
    Label2 = new QLabel(
        QStringLiteral("Hold down Alt while double clicking to invert this behavior."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    chkNamespaceWindows = new QCheckBox(
        QStringLiteral("Open topics from different &namespaces in seperate windows"), this);
    chkNamespaceWindows->setObjectName(QStringLiteral("chkNamespaceWindows"));
    chkLinkLetters = new QCheckBox(QStringLiteral("Links may use letters of every language"), this);
    chkLinkLetters->setObjectName(QStringLiteral("chkLinkLetters"));
    chkFetchNews = new QCheckBox(QStringLiteral("Fetch news at start-up"), this);
    chkFetchNews->setObjectName(QStringLiteral("chkFetchNews"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(cbNewWindow);
    layout->addWidget(cbNewTab);
    layout->addWidget(Label2);
    layout->addSpacing(8);
    layout->addWidget(chkNamespaceWindows);
    layout->addWidget(chkLinkLetters);
    layout->addWidget(chkFetchNews);
    // The autostart checkbox is added to the main column, below the three checkboxes above.
    CreateAutostart(layout);
    layout->addSpacing(8);
    layout->addWidget(CreateBackupsGroup());
    layout->addStretch();
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at the layout's size hint, including the backups group.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // btnOKClick guards its own steps, so it is connected without an outer guard.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Escape and the title bar's close button cancel as well.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSettings::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The controls are reloaded from the settings on each Qt-generated show, so changes from a
    // cancelled visit are gone the next time.
    if (!event->spontaneous())
        guarded([this] { FormShow(); }, this);
}

void TfrmSettings::FormShow() {
    // Any value other than "tab", a missing key included, selects "A new window".
    if (Settings().Value(SettingKeys::OpenTopic) == QStringLiteral("tab"))
        cbNewTab->setChecked(true);
    else
        cbNewWindow->setChecked(true);
    // Only the exact value "yes" checks the box; any other value or a missing key leaves it
    // unchecked.
    chkNamespaceWindows->setChecked(Settings().Value(SettingKeys::NamespaceWindows) ==
                                    QStringLiteral("yes"));
    chkLinkLetters->setChecked(LinkLettersFromValue(Settings().Value(SettingKeys::LinkLetters)) ==
                               TLinkLetters::Unicode);
    chkFetchNews->setChecked(TfrmAbout::FetchNewsAtStartup());
    AutostartShow();
    ShowBackupSettings();
    // Start on the choice, so that Return presses OK.
    (cbNewTab->isChecked() ? cbNewTab : cbNewWindow)->setFocus();
}

void TfrmSettings::btnOKClick() {
    // A failure inside this block stops its remaining writes but not the autostart step or the
    // accept below.
    guarded(
        [this] {
            // The values written, "window" and "tab", are the ones FormShow reads back.
            Settings().SetValue(SettingKeys::OpenTopic, cbNewWindow->isChecked()
                                                            ? QStringLiteral("window")
                                                            : QStringLiteral("tab"));
            Settings().SetValue(SettingKeys::NamespaceWindows, chkNamespaceWindows->isChecked()
                                                                   ? QStringLiteral("yes")
                                                                   : QStringLiteral("no"));
            // The key is written once the choice differs from the default, so
            // that a settings file that never had it stays as it was.
            const QString linkLetters = SettingKeys::LinkLetters;
            // Unchecked with no key present writes nothing; unchecked with the key present
            // overwrites it with the Ascii value.
            if (chkLinkLetters->isChecked() || Settings().HasKey(linkLetters))
                Settings().SetValue(linkLetters, LinkLettersValue(chkLinkLetters->isChecked()
                                                                      ? TLinkLetters::Unicode
                                                                      : TLinkLetters::Ascii));
            StoreBackupSettings();
            TfrmAbout::SetFetchNewsAtStartup(chkFetchNews->isChecked());
            SaveSettings();
        },
        this);
    // Autostart has its own guard, so it is applied even when storing or saving the settings
    // failed.
    guarded([this] { AutostartApply(); }, this);
    // The choices are in effect even when the file could not be written; it is
    // written again when the program ends.
    accept();
}

void TfrmSettings::CreateAutostart(QBoxLayout *layout) {
    // The config folder and executable path are taken once, at construction, and reused by every
    // later show and apply.
    AutostartConfigFolder = UserConfigFolder();
    AutostartExecutable = QCoreApplication::applicationFilePath();
    chkAutostart = new QCheckBox(QStringLiteral("Start Jotwell when I log in"), this);
    chkAutostart->setObjectName(QStringLiteral("chkAutostart"));
    layout->addSpacing(8);
    layout->addWidget(chkAutostart);
}

void TfrmSettings::AutostartShow() {
    // The entry may have been added or removed outside Jotwell since.
    chkAutostart->setChecked(AutostartEnabled(AutostartConfigFolder));
}

void TfrmSettings::AutostartApply() {
    // SetAutostart runs only when the box disagrees with the current state. A box left checked
    // while the entry exists causes no call.
    if (chkAutostart->isChecked() != AutostartEnabled(AutostartConfigFolder))
        SetAutostart(AutostartConfigFolder, chkAutostart->isChecked(), AutostartExecutable);
}

// ---- Backups ------------------------------------------------------------------

QGroupBox *TfrmSettings::CreateBackupsGroup() {
    grpBackups = new QGroupBox(QStringLiteral("Backups"), this);
    grpBackups->setObjectName(QStringLiteral("grpBackups"));
    chkBackups =
        new QCheckBox(QStringLiteral("Make a &backup copy of the notes every day"), grpBackups);
    chkBackups->setObjectName(QStringLiteral("chkBackups"));
    auto *lblFolder = new QLabel(QStringLiteral("Backups go to:"), grpBackups);
    lblFolder->setObjectName(QStringLiteral("lblBackupFolder"));
    eBackupFolder = new QLineEdit(grpBackups);
    eBackupFolder->setObjectName(QStringLiteral("eBackupFolder"));
    eBackupFolder->setMinimumWidth(280);
    eBackupFolder->setClearButtonEnabled(true);
    lblFolder->setBuddy(eBackupFolder);
    btnBackupFolder = new QPushButton(QStringLiteral("C&hoose..."), grpBackups);
    btnBackupFolder->setObjectName(QStringLiteral("btnBackupFolder"));
    auto *lblKeep = new QLabel(QStringLiteral("Keep the latest"), grpBackups);
    lblKeep->setObjectName(QStringLiteral("lblBackupKeep"));
    seBackupDaily = new QSpinBox(grpBackups);
    seBackupDaily->setObjectName(QStringLiteral("seBackupDaily"));
    // At least one daily copy is kept, while weekly copies may be turned off with 0; both are
    // capped at MaxKept.
    seBackupDaily->setRange(1, TBackupSettings::MaxKept);
    seBackupDaily->setSuffix(QStringLiteral(" daily"));
    seBackupWeekly = new QSpinBox(grpBackups);
    seBackupWeekly->setObjectName(QStringLiteral("seBackupWeekly"));
    seBackupWeekly->setRange(0, TBackupSettings::MaxKept);
    seBackupWeekly->setSuffix(QStringLiteral(" weekly copies"));
    btnBackupNow = new QPushButton(QStringLiteral("Back up now"), grpBackups);
    btnBackupNow->setObjectName(QStringLiteral("btnBackupNow"));
    btnOpenBackups = new QPushButton(QStringLiteral("Open backups folder"), grpBackups);
    btnOpenBackups->setObjectName(QStringLiteral("btnOpenBackups"));
    // Return in the group still means OK.
    for (QPushButton *button : {btnBackupFolder, btnBackupNow, btnOpenBackups})
        button->setAutoDefault(false);

    auto *grid = new QGridLayout(grpBackups);
    grid->addWidget(chkBackups, 0, 0, 1, 4);
    grid->addWidget(lblFolder, 1, 0);
    grid->addWidget(eBackupFolder, 1, 1, 1, 2);
    grid->addWidget(btnBackupFolder, 1, 3);
    grid->addWidget(lblKeep, 2, 0);
    grid->addWidget(seBackupDaily, 2, 1);
    grid->addWidget(seBackupWeekly, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackupNow);
    buttons->addWidget(btnOpenBackups);
    grid->addLayout(buttons, 3, 0, 1, 4);

    connect(btnBackupFolder, &QPushButton::clicked, this,
            [this] { guarded([this] { btnBackupFolderClick(); }, this); });
    connect(btnBackupNow, &QPushButton::clicked, this,
            [this] { guarded([this] { btnBackupNowClick(); }, this); });
    connect(btnOpenBackups, &QPushButton::clicked, this,
            [this] { guarded([this] { btnOpenBackupsClick(); }, this); });
    // The folder picker is held as a replaceable function; QFileDialog returns an empty string on
    // cancel, which the click handler ignores.
    AskBackupFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Backups folder"), start);
    };
    return grpBackups;
}

void TfrmSettings::ShowBackupSettings() {
    const TBackupSettings backups = TBackupSettings::FromSettings();
    chkBackups->setChecked(backups.Enabled);
    // The folder is shown with the platform's separators; StoreBackupSettings converts it back
    // when storing.
    eBackupFolder->setText(QDir::toNativeSeparators(backups.Folder));
    // The default place, shown while no folder is chosen.
    eBackupFolder->setPlaceholderText(
        BackupFolderFor ? QDir::toNativeSeparators(BackupFolderFor(QString())) : QString());
    seBackupDaily->setValue(backups.Daily);
    seBackupWeekly->setValue(backups.Weekly);
    // The buttons are enabled only when their callbacks are set. Since this runs on every show,
    // callbacks assigned after construction take effect at the next showing.
    btnBackupNow->setEnabled(bool(OnBackupNow));
    btnOpenBackups->setEnabled(bool(BackupFolderFor));
}

void TfrmSettings::StoreBackupSettings() {
    TBackupSettings backups;
    backups.Enabled = chkBackups->isChecked();
    // The folder is trimmed and stored with forward slashes; " D:\Backups " becomes "D:/Backups".
    backups.Folder = QDir::fromNativeSeparators(eBackupFolder->text().trimmed());
    backups.Daily = seBackupDaily->value();
    backups.Weekly = seBackupWeekly->value();
    // A settings file that never had these keys keeps without them as long as
    // the defaults stand.
    const TBackupSettings defaults;
    // An empty folder means the default place, so any non-empty folder counts as a change.
    const bool changed = backups.Enabled != defaults.Enabled || !backups.Folder.isEmpty() ||
                         backups.Daily != defaults.Daily || backups.Weekly != defaults.Weekly;
    // Once any backup key exists, all values are written, so going back to the defaults, for
    // example resetting Daily, is stored too.
    if (changed || TBackupSettings::HasAnyKey())
        backups.ToSettings();
}

void TfrmSettings::btnBackupFolderClick() {
    // The picker opens at the folder in the field, or at the default folder when the field is
    // empty.
    const QString current = QDir::fromNativeSeparators(eBackupFolder->text().trimmed());
    const QString start =
        !current.isEmpty() ? current : (BackupFolderFor ? BackupFolderFor(QString()) : QString());
    const QString chosen = AskBackupFolder ? AskBackupFolder(start) : QString();
    // Cancelling the picker leaves the field as it was.
    if (!chosen.isEmpty())
        eBackupFolder->setText(QDir::toNativeSeparators(chosen));
}

void TfrmSettings::btnBackupNowClick() {
    // The backup goes where the dialog says, as it says: those choices are
    // kept, even if the dialog is then cancelled.
    StoreBackupSettings();
    SaveSettings();
    // Without an OnBackupNow callback, the settings are still stored and saved, but no backup is
    // made.
    if (OnBackupNow)
        OnBackupNow();
}

void TfrmSettings::btnOpenBackupsClick() {
    // The button is disabled when BackupFolderFor is unset, but the handler checks again before
    // calling it.
    if (!BackupFolderFor)
        return;
    const QString folder =
        BackupFolderFor(QDir::fromNativeSeparators(eBackupFolder->text().trimmed()));
    // mkpath creates the folder and any missing parents, so there is something to open even before
    // the first backup; an existing folder is left as it is.
    QDir().mkpath(folder);
    OpenWithDesktop(QUrl::fromLocalFile(folder));
}
