// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/TopicRegistry.h"

#include "browse/NamespaceVisualizer.h"
#include "topic/frmTopic.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
// The registry TopicRegistry() returns: the constructor makes each new registry current, and the
// destructor gives the previous one back.
TTopicRegistry *gCurrent = nullptr;
} // namespace

TTopicRegistry &TopicRegistry() {
    if (!gCurrent)
        throw std::logic_error("No topic window registry exists.");
    return *gCurrent;
}

// std::exchange stores the registry that was current in FPrevious and makes this one current, so
// nested registries stack.
TTopicRegistry::TTopicRegistry() : FPrevious(std::exchange(gCurrent, this)) {}

TTopicRegistry::~TTopicRegistry() {
    // The windows go while this registry still answers what they ask of it.
    std::vector<std::unique_ptr<TfrmTopic>> open = std::move(FWindows);
    open.clear();
    std::exchange(FClosedAtShutdown, {}).clear();
    // A closed window whose deferred deletion has not come (the event loop
    // ended first) goes now: ownership comes back here and ends.
    for (const QPointer<TfrmTopic> &closed : std::exchange(FClosed, {}))
        std::unique_ptr<TfrmTopic>(closed.data()).reset();
    // If a registry made later still lives, the current one is left as it is.
    if (gCurrent == this)
        gCurrent = FPrevious;
}

TfrmTopic *TTopicRegistry::NewWindow(ITopicOpener &opener) {
    // Each window lives on the heap under its unique_ptr, so the returned pointer stays valid when
    // the vector reallocates.
    FWindows.push_back(std::make_unique<TfrmTopic>(opener));
    return FWindows.back().get();
}

QList<TfrmTopic *> TTopicRegistry::AllTopicWindows() const {
    QList<TfrmTopic *> windows;
    windows.reserve(qsizetype(FWindows.size()));
    for (const std::unique_ptr<TfrmTopic> &w : FWindows)
        windows.append(w.get());
    return windows;
}

void TTopicRegistry::WindowClosed(TfrmTopic *window, TDestroy when) {
    const auto owned = std::find_if(FWindows.begin(), FWindows.end(),
                                    [window](const auto &w) { return w.get() == window; });
    // A window this registry does not own, for example one already closed, is ignored, so a second
    // call does nothing.
    if (owned == FWindows.end())
        return;
    // Entries whose windows are already destroyed are dropped along with those of this window.
    FByTopic.removeIf([window](const TEntry &e) { return !e.Window || e.Window == window; });
    FByNamespace.removeIf([window](const TEntry &e) { return !e.Window || e.Window == window; });
    if (FActive == window)
        FActive = nullptr;
    if (FHomeVisualizer && window->isAncestorOf(FHomeVisualizer))
        FHomeVisualizer = nullptr;
    FActivationOrder.removeIf([window](const QPointer<QWidget> &w) { return !w || w == window; });
    if (when == TDestroy::WithRegistry) {
        FClosedAtShutdown.push_back(std::move(*owned));
        FWindows.erase(owned);
        return;
    }
    // The vector gives up ownership and Qt deletes the window later; FClosed keeps a guarded
    // pointer so the destructor can delete it if the event loop never runs again.
    owned->release()->deleteLater();
    FWindows.erase(owned);
    // Pruning windows that are already deleted keeps FClosed from growing.
    FClosed.removeIf([](const QPointer<TfrmTopic> &w) { return !w; });
    FClosed.append(window);
}

TfrmTopic *TTopicRegistry::WindowByTopic(const QString &key) const {
    for (const TEntry &e : FByTopic)
        if (e.Window && e.Key.compare(key, Qt::CaseInsensitive) == 0)
            return e.Window;
    return nullptr;
}

void TTopicRegistry::RegisterTopic(const QString &key, TfrmTopic *window) {
    // Unregistering first keeps one entry per key; keys are stored upper-cased, so "Home" replaces
    // "HOME".
    UnregisterTopic(key);
    FByTopic.append({key.toUpper(), window});
}

void TTopicRegistry::UnregisterTopic(const QString &key) {
    FByTopic.removeIf(
        [&](const TEntry &e) { return e.Key.compare(key, Qt::CaseInsensitive) == 0; });
}

QStringList TTopicRegistry::TopicKeys() const {
    QStringList keys;
    for (const TEntry &e : FByTopic)
        if (e.Window)
            keys.append(e.Key);
    return keys;
}

TfrmTopic *TTopicRegistry::WindowByNamespace(const QString &key) const {
    for (const TEntry &e : FByNamespace)
        if (e.Window && e.Key.compare(key, Qt::CaseInsensitive) == 0)
            return e.Window;
    return nullptr;
}

void TTopicRegistry::RegisterNamespace(const QString &key, TfrmTopic *window) {
    // Nothing is removed first: several windows may share a key, and WindowByNamespace returns the
    // earliest.
    FByNamespace.append({key.toUpper(), window});
}

TfrmTopic *TTopicRegistry::ActiveTopicWindow() const {
    return FActive;
}

void TTopicRegistry::SetActiveTopicWindow(TfrmTopic *window) {
    FActive = window;
}

TNamespaceVisualizer *TTopicRegistry::HomeVisualizer() const {
    return FHomeVisualizer;
}

void TTopicRegistry::SetHomeVisualizer(TNamespaceVisualizer *visualizer) {
    FHomeVisualizer = visualizer;
}

void TTopicRegistry::WindowActivated(QWidget *window) {
    // The window moves to the end, and destroyed entries drop out: [A, B, C] with A activated
    // becomes [B, C, A].
    FActivationOrder.removeIf([window](const QPointer<QWidget> &w) { return !w || w == window; });
    FActivationOrder.append(window);
}

QList<QWidget *> TTopicRegistry::ActivationOrder() const {
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &w : FActivationOrder)
        if (w)
            windows.append(w);
    return windows;
}
