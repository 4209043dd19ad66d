// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreSubscription.h"

#include <utility>

TStoreSubscription::TStoreSubscription(std::function<void()> unsubscribe)
    : FUnsubscribe(std::move(unsubscribe)) {}

TStoreSubscription::~TStoreSubscription() {
    Reset();
}

TStoreSubscription::TStoreSubscription(TStoreSubscription &&other) noexcept
    : FUnsubscribe(std::exchange(other.FUnsubscribe, nullptr)) {}

TStoreSubscription &TStoreSubscription::operator=(TStoreSubscription &&other) noexcept {
    // Without this check, a self-move would end the subscription and then take back the emptied
    // function.
    if (this != &other) {
        Reset();
        FUnsubscribe = std::exchange(other.FUnsubscribe, nullptr);
    }
    return *this;
}

void TStoreSubscription::Reset() {
    // The member is cleared before the call, so a second Reset, or one made from within the
    // unsubscribe, does nothing.
    if (const std::function<void()> unsubscribe = std::exchange(FUnsubscribe, nullptr))
        unsubscribe();
}
