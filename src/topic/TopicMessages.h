// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

// The information boxes and confirmations of the topic windows, captioned with
// the application's title. Hooks for tests: when set, the text goes there
// instead of to a box (the confirmation hook gives the answer); without a
// message hook, messages go to the error box's hook when that is set.
void ShowTopicMessage(const QString &text, QWidget *parent = nullptr);
bool ConfirmTopicAction(const QString &text, QWidget *parent = nullptr);
extern std::function<void(const QString &text)> TopicMessageHook;
extern std::function<bool(const QString &text)> TopicConfirmHook;

// Opens a web address with the desktop's handler. Hook for tests.
void OpenWebAddress(const QString &address);

// Opens an address clicked in a topic's text. Web addresses ("http", "https",
// "ftp", "mailto", "www.") open at once (OpenWebAddress). A "file:" address
// asks first ("Open the file <full path>?"), and never starts a program: a
// file that would run (an executable, a script, a launcher) shows the folder
// that holds it instead. Other addresses do nothing.
void OpenClickedAddress(const QString &address, QWidget *parent = nullptr);
extern std::function<void(const QString &address)> OpenWebAddressHook;
