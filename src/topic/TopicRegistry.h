// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ITopicOpener;
class QWidget;
class TfrmTopic;
class TNamespaceVisualizer;

// The program's topic windows: their one owner, the window list, and the
// registries that find them. Windows are made here (NewWindow) and listed in
// the order they were made; a window that closes leaves the list and every
// registry at once and is destroyed once control is back in the event loop,
// with its viewers, documents and pictures. Keys are topic references or
// namespace names, matched without regard to letter case.
//
// The main form owns the registry of a run (a test's stand-in for the main
// form owns one the same way); while it lives, TopicRegistry() finds it.
// Registries nest: one made while another lives stands in for it until it is
// destroyed. Its owner destroys it before the store the windows save into.
class TTopicRegistry {
public:
    TTopicRegistry();
    // Destroys every window still there, open or closed.
    ~TTopicRegistry();
    TTopicRegistry(const TTopicRegistry &) = delete;
    TTopicRegistry &operator=(const TTopicRegistry &) = delete;

    // A new topic window, hidden and empty, at the end of the window list.
    TfrmTopic *NewWindow(ITopicOpener &opener);
    // The window list: every topic window that has not closed, in the order
    // they were made.
    QList<TfrmTopic *> AllTopicWindows() const;
    // When a closed window is destroyed. Soon: once control is back in the
    // event loop that closed it (deleteLater), so that the handler that
    // closed it (a closing tab, a deleted topic) runs to its end first.
    // WithRegistry: when the registry goes, for windows that shutdown closes:
    // it may have interrupted a box of theirs whose nested event loop would
    // otherwise destroy them under it, and the program ends anyway.
    enum class TDestroy { Soon, WithRegistry };
    // A window has closed (and saved): it leaves the window list and every
    // registry now, and is destroyed as when says.
    void WindowClosed(TfrmTopic *window, TDestroy when = TDestroy::Soon);

    // Topic reference -> the window holding its tab.
    TfrmTopic *WindowByTopic(const QString &key) const;
    void RegisterTopic(const QString &key, TfrmTopic *window);
    void UnregisterTopic(const QString &key);
    QStringList TopicKeys() const;

    // Namespace of a window's first topic -> the window; several windows may
    // share a key, and a lookup finds the earliest still registered.
    TfrmTopic *WindowByNamespace(const QString &key) const;
    void RegisterNamespace(const QString &key, TfrmTopic *window);

    // The topic window that is the active window, or none.
    TfrmTopic *ActiveTopicWindow() const;
    void SetActiveTopicWindow(TfrmTopic *window);

    // The overview created last; it follows the store's events.
    TNamespaceVisualizer *HomeVisualizer() const;
    void SetHomeVisualizer(TNamespaceVisualizer *visualizer);

    // The order in which the program's windows were last activated, most
    // recent last: topic windows and the others (the log window, dialogs),
    // which the main form reports. A tray click brings the uppermost forward.
    void WindowActivated(QWidget *window);
    QList<QWidget *> ActivationOrder() const;

private:
    struct TEntry {
        QString Key;
        QPointer<TfrmTopic> Window;
    };
    // The open windows, in the order they were made.
    std::vector<std::unique_ptr<TfrmTopic>> FWindows;
    // Closed windows waiting for their deferred deletion.
    QList<QPointer<TfrmTopic>> FClosed;
    // Closed windows kept until the registry goes.
    std::vector<std::unique_ptr<TfrmTopic>> FClosedAtShutdown;
    QList<TEntry> FByTopic;
    QList<TEntry> FByNamespace;
    QPointer<TfrmTopic> FActive;
    QPointer<TNamespaceVisualizer> FHomeVisualizer;
    QList<QPointer<QWidget>> FActivationOrder;
    TTopicRegistry *FPrevious;
};

// The registry of the run: the one whose owner made it last and still holds it.
TTopicRegistry &TopicRegistry();
