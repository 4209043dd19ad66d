// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QBoxLayout;
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The settings dialog: where a double-clicked topic opens, whether namespaces
// get windows of their own, and whether links may hold letters of every
// language, and whether the news is fetched at start-up. OK writes the
// settings file at once.
class TfrmSettings : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSettings(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QRadioButton *cbNewWindow = nullptr;
    QRadioButton *cbNewTab = nullptr;
    QCheckBox *chkNamespaceWindows = nullptr;
    QCheckBox *chkLinkLetters = nullptr;
    QCheckBox *chkFetchNews = nullptr;
    QCheckBox *chkAutostart = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Where the login entry is written (the user's configuration folder) and
    // the program it starts (this one); tests point them elsewhere.
    QString AutostartConfigFolder;
    QString AutostartExecutable;
    // Backups: whether they are made, where they go, how many are kept.
    QGroupBox *grpBackups = nullptr;
    QCheckBox *chkBackups = nullptr;
    QLineEdit *eBackupFolder = nullptr; // empty: the default folder
    QPushButton *btnBackupFolder = nullptr;
    QSpinBox *seBackupDaily = nullptr;
    QSpinBox *seBackupWeekly = nullptr;
    QPushButton *btnBackupNow = nullptr;
    QPushButton *btnOpenBackups = nullptr;
    // Set by the program: the folder backups go to for a chosen folder (empty:
    // the default one), and a backup made now. Unset, the two buttons are
    // disabled.
    std::function<QString(const QString &chosenFolder)> BackupFolderFor;
    std::function<void()> OnBackupNow;
    // Asks for a folder ("Choose..."); tests replace it.
    std::function<QString(const QString &start)> AskBackupFolder;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnOKClick();
    // "Start Jotwell when I log in": made, shown and applied apart from the
    // settings file's choices, since its state is the login entry itself.
    void CreateAutostart(QBoxLayout *layout);
    void AutostartShow();
    void AutostartApply();
    QGroupBox *CreateBackupsGroup();
    void ShowBackupSettings();
    void StoreBackupSettings();
    void btnBackupFolderClick();
    void btnBackupNowClick();
    void btnOpenBackupsClick();
};
