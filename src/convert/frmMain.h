// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/core/ToolLog.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTextBrowser;
class QToolButton;

namespace convert {

// The conversion tool's one window: the help on the left, the folder and file
// to convert from and to, the two options, Convert, and the log.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // Where the window looks: the tool's executable (its folder is the
    // default source, its log file goes beside it), the user's documents
    // folder (the default target's folder) and the fallback folder of the log.
    struct TPaths {
        QString ExeFilePath;
        QString DocumentsDir;
        QString DataDir;
        static TPaths FromApplication();
    };

    explicit TfrmMain(const TPaths &paths = TPaths::FromApplication(), QWidget *parent = nullptr);

    // Default values and help text.
    void FormCreate();
    // The whole conversion, and what the options ask for after it.
    void btnConvertClick();
    void eSourceDirButtonClick();
    void eTargetFileButtonClick();
    // One line of the log: the pane, then the log file.
    void WriteLog(const QString &line);

    bool Converting() const { return FConverting; }
    QString LogFileName() const { return FLog.FileName(); }

    static QString HelpText();

    QTextBrowser *html = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *eSourceDir = nullptr;
    QToolButton *eSourceDirButton = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *eTargetFile = nullptr;
    QToolButton *eTargetFileButton = nullptr;
    QCheckBox *chkSetAsUserDB = nullptr;
    QCheckBox *chkLaunchJotwell = nullptr;
    QPushButton *btnConvert = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPlainTextEdit *mLog = nullptr;
    // Exists while a browse button runs it.
    QFileDialog *BrowseDialog = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowMessage(const QString &text, const char *objectName);
    void SetInputEnabled(bool enabled);
    // Lets the window repaint and be moved while a conversion runs; input
    // waits until it is done.
    void KeepResponsive();

    TPaths FPaths;
    TToolLog FLog;
    bool FConverting = false;
    // The window was asked to close while it converted.
    bool FCloseRequested = false;
    qint64 FLastResponse = 0;
};

} // namespace convert
