// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/OpenReference.h"

#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "topic/TopicRegistry.h"
#include "topic/core/TopicReference.h"
#include "topic/frmTopic.h"

QString OpenTopicSetting() {
    const QString v = Settings().Value(SettingKeys::OpenTopic);
    // Only the exact value "window" is kept; any other stored value reads as "tab", so callers see
    // just these two.
    return v == QLatin1String("window") ? v : QStringLiteral("tab");
}

QString NamespaceWindowsSetting() {
    const QString v = Settings().Value(SettingKeys::NamespaceWindows);
    // Only the exact value "no" is kept; any other stored value reads as "yes".
    return v == QLatin1String("no") ? v : QStringLiteral("yes");
}

TLinkLetters LinkLettersSetting() {
    return LinkLettersFromValue(Settings().Value(SettingKeys::LinkLetters));
}

void OpenTopicReference(const QString &reference, const QString &ns, bool newWindow,
                        const std::function<TfrmTopic *()> &createWindow) {
    const TTopicReference r = SplitReference(reference, ns);
    TTopicRegistry &registry = TopicRegistry();
    // A topic that is already open is never opened a second time: the window that holds it shows
    // it instead, and it is raised and activated only while it is visible.
    if (TfrmTopic *open = registry.WindowByTopic(ReferenceKey(r.Namespace, r.Title))) {
        open->ShowTopic(r.Title, r.Namespace);
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
        }
        return;
    }
    TfrmTopic *window = nullptr;
    // Without newWindow the namespace's window is always reused when one exists; with newWindow
    // only when "NamespaceWindows" is "yes". The registry is searched by the upper-cased
    // namespace.
    if (!newWindow || NamespaceWindowsSetting() == QLatin1String("yes"))
        window = registry.WindowByNamespace(r.Namespace.toUpper());
    // With no window to reuse, the one createWindow returns gets the new tab.
    if (!window)
        window = createWindow();
    window->OpenTab(r.Title, r.Namespace);
}
