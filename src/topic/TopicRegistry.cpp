#include "topic/TopicRegistry.h"

#include "browse/NamespaceVisualizer.h"
#include "topic/frmTopic.h"

#include <memory>

namespace {
std::unique_ptr<TTopicRegistry> &Instance() {
    static std::unique_ptr<TTopicRegistry> registry;
    return registry;
}
} // namespace

TTopicRegistry &TopicRegistry() {
    auto &registry = Instance();
    if (!registry)
        registry = std::make_unique<TTopicRegistry>();
    return *registry;
}

void ResetTopicRegistryForTests() {
    Instance().reset();
}

TfrmTopic *TTopicRegistry::WindowByTopic(const QString &key) const {
    for (const TEntry &e : FByTopic)
        if (e.Window && e.Key.compare(key, Qt::CaseInsensitive) == 0)
            return e.Window;
    return nullptr;
}

void TTopicRegistry::RegisterTopic(const QString &key, TfrmTopic *window) {
    UnregisterTopic(key);
    FByTopic.append({key.toUpper(), window});
}

void TTopicRegistry::UnregisterTopic(const QString &key) {
    FByTopic.removeIf(
        [&](const TEntry &e) { return e.Key.compare(key, Qt::CaseInsensitive) == 0; });
}

void TTopicRegistry::UnregisterWindowTopics(TfrmTopic *window) {
    FByTopic.removeIf([&](const TEntry &e) { return e.Window == window || !e.Window; });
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
    FByNamespace.append({key.toUpper(), window});
}

void TTopicRegistry::UnregisterFirstNamespace(TfrmTopic *window) {
    for (qsizetype i = 0; i < FByNamespace.size(); ++i) {
        if (FByNamespace.at(i).Window == window) {
            FByNamespace.removeAt(i);
            return;
        }
    }
}

QList<TfrmTopic *> TTopicRegistry::AllTopicWindows() const {
    QList<TfrmTopic *> windows;
    for (const auto &w : FAll)
        if (w)
            windows.append(w);
    return windows;
}

void TTopicRegistry::AddWindow(TfrmTopic *window) {
    FAll.append(window);
}

void TTopicRegistry::RemoveWindow(TfrmTopic *window) {
    FAll.removeIf([&](const QPointer<TfrmTopic> &w) { return w == window || !w; });
}

void TTopicRegistry::Forget(TfrmTopic *window) {
    UnregisterWindowTopics(window);
    FByNamespace.removeIf([&](const TEntry &e) { return e.Window == window || !e.Window; });
    RemoveWindow(window);
    if (FActive == window)
        FActive = nullptr;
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
