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
extern std::function<void(const QString &address)> OpenWebAddressHook;
