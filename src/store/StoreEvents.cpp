// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreEvents.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

// Shared with the subscriptions, which hold it weakly: a subscription that
// ends after the store has gone finds nothing to remove.
struct TStoreEvents::TListeners {
    struct TEntry {
        quint64 Id;
        // Shared so that a listener that ends its own subscription while it
        // runs is not destroyed under its own feet.
        std::shared_ptr<const TListener> Listener;
    };
    std::vector<TEntry> Entries;
    quint64 NextId = 1;

    bool Has(quint64 id) const {
        return std::any_of(Entries.begin(), Entries.end(),
                           [id](const TEntry &e) { return e.Id == id; });
    }
};

TStoreEvents::TStoreEvents() : FListeners(std::make_shared<TListeners>()) {}

TStoreEvents::~TStoreEvents() = default;

TStoreSubscription TStoreEvents::Subscribe(TListener listener) {
    const quint64 id = FListeners->NextId++;
    FListeners->Entries.push_back({id, std::make_shared<const TListener>(std::move(listener))});
    return TStoreSubscription([listeners = std::weak_ptr<TListeners>(FListeners), id] {
        if (const std::shared_ptr<TListeners> alive = listeners.lock())
            std::erase_if(alive->Entries, [id](const TListeners::TEntry &e) { return e.Id == id; });
    });
}

void TStoreEvents::Deliver(const TStoreEvent &event, const TFailure &onFailure) const {
    // The listeners subscribed when the event happened; one that a listener
    // before it unsubscribed is skipped.
    const std::shared_ptr<TListeners> state = FListeners;
    const std::vector<TListeners::TEntry> listeners = state->Entries;
    for (const TListeners::TEntry &entry : listeners) {
        if (!state->Has(entry.Id))
            continue;
        try {
            (*entry.Listener)(event);
        } catch (const std::exception &e) {
            onFailure(e);
        }
    }
}

int TStoreEvents::ListenerCount() const {
    return int(FListeners->Entries.size());
}
