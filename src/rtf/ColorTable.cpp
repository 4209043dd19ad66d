// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/ColorTable.h"

namespace rtf {

// Collects the colour table one entry at a time: components fill a pending RGB triple, and each
// commit appends that colour, or nullopt when no component was set, then clears the triple for the
// next entry.
void TColorTable::BeginTable() {
    FSet = false;
    FRgb[0] = FRgb[1] = FRgb[2] = 0;
}

void TColorTable::Component(int which, int value) {
    FRgb[which] = value;
    FSet = true;
}

void TColorTable::CommitEntry() {
    // Entries past the first 100,000 are read but not stored, so Color returns nullopt for their
    // indices.
    if (FColors.size() < 100000) {
        if (FSet)
            FColors.emplace_back(QColor(FRgb[0], FRgb[1], FRgb[2]));
        else
            FColors.emplace_back(std::nullopt);
    }
    BeginTable();
}

std::optional<QColor> TColorTable::Color(int index) const {
    if (index < 0 || index >= int(FColors.size()))
        return std::nullopt;
    return FColors[size_t(index)];
}

} // namespace rtf
