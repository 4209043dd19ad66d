// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class ITopicOpener;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "New Note": the user names a topic by namespace and title, and OK opens it,
// which creates it when it does not exist. One instance serves the whole run;
// the title typed last is still there the next time.
class TfrmNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNew(ITopicOpener &opener, QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QComboBox *cbNamespace;
    QLabel *Label5;
    QLineEdit *eTopicFile;
    QPushButton *btnCancel;
    QPushButton *btnOK;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnOKClick();

    ITopicOpener &FOpener;
};
