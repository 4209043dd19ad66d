// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

// The log window: the lines logged this run, shown on request from the tray
// menu. Closing it only hides it. Its editor is made when the window is first
// shown (or the editor asked for); lines logged before wait in a list that
// keeps, like the log file, only the newest lines: those whose text, a line
// break each, first reaches the log file's size limit.
class TfrmLog : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget *parent = nullptr);

    // Appends one message as the new last line.
    void AddLine(const QString &message);
    // The editor that shows the lines, made on first use.
    QPlainTextEdit *mLog();

    void setVisible(bool visible) override;

signals:
    // FormHide: the window was hidden, by the program or its close button.
    void Hidden();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void Append(const QString &message);

    QPlainTextEdit *FLog = nullptr;
    QStringList FPending;
    qsizetype FPendingSize = 0; // characters in FPending, a line break each
};
