// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class ITopicOpener;
class ITopicWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTopicViewer;

// "Rename / Move Note": gives the topic of a viewer a new title, a new
// namespace or both. The topic keeps its record, content and position; its
// tab closes and the topic opens again under the new reference. Links that
// name the old reference stay as they are. One instance serves the whole run.
class TfrmRename : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRename(ITopicOpener &opener, QWidget *parent = nullptr);

    // The whole rename, the dialog included. Home cannot be renamed.
    void RenameTopic(TTopicViewer *v);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label4;
    QLabel *Label6;
    QLabel *Label3;
    QComboBox *cbNamespace;
    QLabel *Label5;
    QLineEdit *eTopicFile;
    QPushButton *btnCancel;
    QPushButton *btnRename;

    // The call in progress (kept afterwards, and set anew by the next call).
    // The window may be gone once the call has closed its last tab.
    QString FOldNamespace;
    QString FOldTitle;
    ITopicWindow *FOldWindow = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    ITopicOpener &FOpener;
};
