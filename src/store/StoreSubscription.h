// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// A listener's subscription to the store's events (TStoreEvents::Subscribe):
// the listener hears events while this object lives. Movable, not copyable;
// an empty one subscribes nothing.
class TStoreSubscription {
public:
    TStoreSubscription() = default;
    explicit TStoreSubscription(std::function<void()> unsubscribe);
    ~TStoreSubscription();
    TStoreSubscription(TStoreSubscription &&other) noexcept;
    TStoreSubscription &operator=(TStoreSubscription &&other) noexcept;
    TStoreSubscription(const TStoreSubscription &) = delete;
    TStoreSubscription &operator=(const TStoreSubscription &) = delete;

    // Ends the subscription now.
    void Reset();
    bool IsActive() const { return bool(FUnsubscribe); }

private:
    std::function<void()> FUnsubscribe;
};
