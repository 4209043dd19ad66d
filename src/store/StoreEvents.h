// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreSubscription.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

// What the store reports once a row is written: a topic, namespace or tag
// made, a topic deleted, a topic given another title or namespace, or a
// topic's row written by SaveTopic (its text, title or namespace may have
// changed: a rename or move is a save under the new name, told after the
// rename).
struct TStoreEvent {
    enum class TKind { NewTopic, DeleteTopic, NewNamespace, NewTag, SaveTopic, RenameTopic };
    TKind Kind = TKind::NewTopic;
    QString Title;
    // The topic's namespace for NewTopic, DeleteTopic, SaveTopic and
    // RenameTopic; empty otherwise.
    QString Namespace;
    // The topic's id for NewTopic, DeleteTopic and SaveTopic; -1 otherwise.
    qint64 Id = -1;
    // The content SaveTopic wrote (not committed yet when it is told).
    QByteArray Content;
    // For RenameTopic, the title and namespace the topic had before (Title and
    // Namespace are the new ones).
    QString OldTitle;
    QString OldNamespace;
};

// The listeners of one store's events. Any number of parts subscribe (the
// overview, the topic list, a search index); each hears every event, in the
// order of subscription, until its subscription ends.
class TStoreEvents {
public:
    using TListener = std::function<void(const TStoreEvent &event)>;
    using TFailure = std::function<void(const std::exception &error)>;

    TStoreEvents();
    ~TStoreEvents();
    TStoreEvents(const TStoreEvents &) = delete;
    TStoreEvents &operator=(const TStoreEvents &) = delete;

    // The listener hears events until the returned subscription is reset or
    // destroyed; the subscription may outlive the store.
    [[nodiscard]] TStoreSubscription Subscribe(TListener listener);

    // Calls every listener subscribed now. One that throws does not keep the
    // others from hearing the event: its error goes to onFailure. A listener
    // may subscribe or unsubscribe listeners (itself included) while it runs.
    void Deliver(const TStoreEvent &event, const TFailure &onFailure) const;

    int ListenerCount() const;

private:
    struct TListeners;
    std::shared_ptr<TListeners> FListeners;
};
