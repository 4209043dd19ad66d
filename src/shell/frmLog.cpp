// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmLog.h"

#include "shell/core/LogFile.h"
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
    FPendingSize = 0;
    for (const QString &message : pending)
        Append(message);
    return FLog;
}

void TfrmLog::AddLine(const QString &message) {
    if (FLog) {
        Append(message);
        return;
    }
    // A tray program may log for weeks before anyone looks: drop the oldest
    // waiting line while the newer ones alone still reach the limit.
    FPending.append(message);
    FPendingSize += message.size() + 1;
    while (FPendingSize - (FPending.constFirst().size() + 1) >= TLogFile::SizeLimit) {
        FPendingSize -= FPending.constFirst().size() + 1;
        FPending.removeFirst();
    }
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
