// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The settings dialog: where a double-clicked topic opens, whether namespaces
// get windows of their own, and whether links may hold letters of every
// language. OK writes the settings file at once.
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
    QCheckBox *chkAutostart = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Where the login entry is written (the user's configuration folder) and
    // the program it starts (this one); tests point them elsewhere.
    QString AutostartConfigFolder;
    QString AutostartExecutable;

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
};
