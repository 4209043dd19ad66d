#pragma once

#include <QWidget>

class QPlainTextEdit;

// The log window: every line logged this run, shown on request from the tray
// menu. Closing it only hides it.
class TfrmLog : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget *parent = nullptr);

    // Appends one message as the new last line.
    void AddLine(const QString &message);
    QPlainTextEdit *mLog = nullptr;

signals:
    // FormHide: the window was hidden, by the program or its close button.
    void Hidden();

protected:
    void hideEvent(QHideEvent *event) override;
};
