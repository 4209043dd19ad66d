// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/TopicMessages.h"

#include "topic/core/WebAddress.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

std::function<void(const QString &text)> TopicMessageHook;
std::function<bool(const QString &text)> TopicConfirmHook;
std::function<void(const QString &address)> OpenWebAddressHook;

void ShowTopicMessage(const QString &text, QWidget *parent) {
    if (TopicMessageHook) {
        TopicMessageHook(text);
        return;
    }
    // Tests that watch the program's error boxes see these messages too.
    if (ErrorBoxHook) {
        ErrorBoxHook(text);
        return;
    }
    QMessageBox::information(parent, QApplication::applicationName(), text);
}

bool ConfirmTopicAction(const QString &text, QWidget *parent) {
    if (TopicConfirmHook)
        return TopicConfirmHook(text);
    return QMessageBox::question(parent, QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void OpenWebAddress(const QString &address) {
    if (OpenWebAddressHook) {
        OpenWebAddressHook(address);
        return;
    }
    // A failure to open is not reported.
    QDesktopServices::openUrl(QUrl::fromUserInput(WebAddressUrl(address)));
}
