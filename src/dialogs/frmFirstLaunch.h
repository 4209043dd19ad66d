// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;

// Shown by start-up when no database is configured: select or name a database
// file, start the conversion tool, or quit. Only "Select..." gives Accepted.
class TfrmFirstLaunch : public QDialog {
    Q_OBJECT
public:
    // The dialog's result when the conversion tool was started: Jotwell ends.
    static constexpr int ConversionToolStarted = 2;

    explicit TfrmFirstLaunch(const QString &documentsDir, QWidget *parent = nullptr);

    // The database path the user chose; empty until "Select..." succeeds.
    QString FileName;

    QLabel *Image1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *JvHTLabel1 = nullptr;
    QPushButton *btnQuit = nullptr;
    QPushButton *btnConversionTool = nullptr;
    QPushButton *btnSelect = nullptr;
    // Exists while "Select..." runs it.
    QFileDialog *OpenDialog = nullptr;

    void btnSelectClick();
    void btnQuitClick();
    void btnConversionToolClick();
    void JvHTLabel1HyperLinkClick(const QString &link);

    static QString LabelText();
    static QString ConversionToolFailedText(int errorCode);

private:
    QString FDocumentsDir;
};
