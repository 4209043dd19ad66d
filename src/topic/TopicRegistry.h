#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class TfrmTopic;
class TNamespaceVisualizer;

// The registries of the open topic windows. None of them owns a window.
// Keys are topic references or namespace names; they are matched without
// regard to letter case.
class TTopicRegistry {
public:
    // Topic reference -> the window holding its tab.
    TfrmTopic *WindowByTopic(const QString &key) const;
    void RegisterTopic(const QString &key, TfrmTopic *window);
    void UnregisterTopic(const QString &key);
    void UnregisterWindowTopics(TfrmTopic *window);
    QStringList TopicKeys() const;

    // Namespace of a window's first topic -> the window; several windows may
    // share a key, and a lookup finds the earliest still registered.
    TfrmTopic *WindowByNamespace(const QString &key) const;
    void RegisterNamespace(const QString &key, TfrmTopic *window);
    void UnregisterFirstNamespace(TfrmTopic *window);

    // Every topic window that has not closed, in creation order.
    QList<TfrmTopic *> AllTopicWindows() const;
    void AddWindow(TfrmTopic *window);
    void RemoveWindow(TfrmTopic *window);

    // The topic window that is the active window, or none.
    TfrmTopic *ActiveTopicWindow() const;
    void SetActiveTopicWindow(TfrmTopic *window);

    // The overview created last; the main form keeps it up to date.
    TNamespaceVisualizer *HomeVisualizer() const;
    void SetHomeVisualizer(TNamespaceVisualizer *visualizer);

    // Drops every reference to a window that is going away.
    void Forget(TfrmTopic *window);

private:
    struct TEntry {
        QString Key;
        QPointer<TfrmTopic> Window;
    };
    QList<TEntry> FByTopic;
    QList<TEntry> FByNamespace;
    QList<QPointer<TfrmTopic>> FAll;
    QPointer<TfrmTopic> FActive;
    QPointer<TNamespaceVisualizer> FHomeVisualizer;
};

// The program's one registry.
TTopicRegistry &TopicRegistry();
void ResetTopicRegistryForTests();
