// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Guarded.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <utility>

// Sends error and information messages to a message box or to a test hook; while a
// TUnattendedErrors lives, errors go to its sink instead. guarded runs a body and passes the
// message of any std::exception it throws down the same error route.
std::function<void(const QString &message)> ErrorBoxHook;

namespace {
std::function<void(const QString &message)> gUnattendedSink;
} // namespace

TUnattendedErrors::TUnattendedErrors(std::function<void(const QString &message)> sink)
    : FPrevious(std::exchange(gUnattendedSink, std::move(sink))) {}

TUnattendedErrors::~TUnattendedErrors() {
    gUnattendedSink = std::move(FPrevious);
}

void ShowErrorBox(const QString &message, QWidget *parent) {
    // The unattended sink is checked before the test hook, so it wins when both are set.
    if (gUnattendedSink) {
        gUnattendedSink(message);
        return;
    }
    if (ErrorBoxHook) {
        ErrorBoxHook(message);
        return;
    }
    QMessageBox::critical(parent, QApplication::applicationName(), message);
}

std::function<void(const QString &message)> InformationBoxHook;

void ShowInformationBox(const QString &message, QWidget *parent) {
    if (InformationBoxHook) {
        InformationBoxHook(message);
        return;
    }
    QMessageBox::information(parent, QApplication::applicationName(), message);
}

bool guarded(const std::function<void()> &body, QWidget *parent) {
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromUtf8(e.what()), parent);
    }
    return false;
}
