// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "topic/core/LinkRule.h"

#include <QString>

#include <functional>

class TfrmTopic;

// The window policy settings as their load repairs them: "OpenTopic" is
// "window" or "tab" (anything else), "NamespaceWindows" is "no" or "yes".
QString OpenTopicSetting();
QString NamespaceWindowsSetting();
// The letters links may hold, from "LinkLetters" (absent: ASCII).
TLinkLetters LinkLettersSetting();

// Opens a topic by reference. A topic already open gets its tab selected
// where it is (the window receives the focus when it is visible). Otherwise it
// opens as a new tab of its namespace's window (for newWindow only when
// "NamespaceWindows" is "yes") or of a new window made by createWindow.
void OpenTopicReference(const QString &reference, const QString &ns, bool newWindow,
                        const std::function<TfrmTopic *()> &createWindow);
