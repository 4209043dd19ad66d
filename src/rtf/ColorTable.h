// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include <optional>
#include <vector>

namespace rtf {

// The colour table: \red \green \blue, each entry ended by ';'. An entry
// without components is the automatic colour (index 0 as a rule).
class TColorTable {
public:
    void BeginTable();
    // \red (0), \green (1) or \blue (2).
    void Component(int which, int value);
    void CommitEntry();
    // The colour of an index; nullopt for the automatic colour or an index not in the table.
    std::optional<QColor> Color(int index) const;

private:
    std::vector<std::optional<QColor>> FColors;
    int FRgb[3] = {0, 0, 0};
    bool FSet = false;
};

} // namespace rtf
