// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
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
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnOKClick();
};
