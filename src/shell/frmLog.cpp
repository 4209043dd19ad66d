#include "shell/frmLog.h"

#include "ui/Desktop.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

TfrmLog::TfrmLog(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log"));
    setFont(FormFont());
    resize(491, 167);
    move(0, 0);
}

QPlainTextEdit *TfrmLog::mLog() {
    if (FLog)
        return FLog;
    FLog = new QPlainTextEdit(this);
    FLog->setObjectName(QStringLiteral("mLog"));
    FLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLog);
    const QStringList pending = std::exchange(FPending, {});
    for (const QString &message : pending)
        Append(message);
    return FLog;
}

void TfrmLog::AddLine(const QString &message) {
    if (FLog)
        Append(message);
    else
        FPending.append(message);
}

void TfrmLog::Append(const QString &message) {
    // The text starts as one empty line; each message becomes a new last line.
    QTextCursor cursor(FLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(message);
}

void TfrmLog::setVisible(bool visible) {
    if (visible)
        mLog();
    QWidget::setVisible(visible);
}

void TfrmLog::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    emit Hidden();
}
