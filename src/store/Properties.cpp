// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Properties.h"

#include <memory>

namespace {

// Holds the single list; null until CreateProperties() runs and again after
// ResetPropertiesForTests().
std::unique_ptr<TPropertiesList> &Instance() {
    static std::unique_ptr<TPropertiesList> instance;
    return instance;
}

} // namespace

TPropertiesList *Properties() {
    return Instance().get();
}

TPropertiesList &CreateProperties() {
    // Assigning destroys any earlier list, invalidating pointers taken from it.
    Instance() = std::make_unique<TPropertiesList>();
    return *Instance();
}

void ResetPropertiesForTests() {
    Instance().reset();
}
