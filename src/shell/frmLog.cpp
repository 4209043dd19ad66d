#include "shell/frmLog.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmLog::TfrmLog(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLog);

    resize(491, 167);
    move(0, 0);
}

void TfrmLog::AddLine(const QString &message) {
    // The text starts as one empty line; each message becomes a new last line.
    QTextCursor cursor(mLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(message);
}

void TfrmLog::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    emit Hidden();
}
