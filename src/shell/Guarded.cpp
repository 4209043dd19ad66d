/*
 * Runs a callable and turns any std::exception it throws into an error message, shown in a box or
 * handed to ErrorBoxHook when one is set; returns whether the body completed.
 */
#include "shell/Guarded.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

std::function<void(const QString &message)> ErrorBoxHook;

void ShowErrorBox(const QString &message, QWidget *parent) {
    if (ErrorBoxHook) {
        ErrorBoxHook(message);
        return;
    }
    QMessageBox::critical(parent, QApplication::applicationName(), message);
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
