// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a topic viewer asks of the window that holds it. Holding one does not
// keep the window alive: windows belong to the topic window registry.
class ITopicWindow {
public:
    // Opens the topic as a new tab of this window unless some window holds it
    // already; then makes its tab current wherever it is and shows this window.
    // A colon in title overrides ns.
    virtual void OpenTab(const QString &title, const QString &ns) = 0;
    // Makes the tab of the reference current and closes it (saving it first).
    virtual void CloseTopic(const QString &reference) = 0;
    // Called after a tab became current and when the window is activated.
    virtual void ActiveTopicChanged() = 0;

protected:
    ~ITopicWindow() = default;
};
