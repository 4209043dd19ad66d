// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the instruction of a field (\fldinst) says, for the fields whose
// result the readers work out themselves.

#include <QString>

#include <optional>

namespace rtf {

// SYMBOL code [\f "font"] [\s points] [\u | \a | \j | \h]
struct TSymbolField {
    int code = 0;
    bool unicode = false; // the code is a Unicode character, not a byte of the font
    int sizeHp = 0;       // half points; 0 when not given
    bool hasFont = false;
    QString font;
};
std::optional<TSymbolField> ParseSymbolField(const QString &instruction);

// HYPERLINK ["]target["] with switches such as \l "anchor", \o "tip": the
// target (with "#anchor" after it); nullopt when the instruction is another
// field's, an empty string when it names no target.
std::optional<QString> HyperlinkTarget(const QString &instruction);

// What a GOTOBUTTON or MACROBUTTON field shows: its instruction after the
// target (such fields have no result of their own); empty for other fields.
QString ButtonText(const QString &instruction);

} // namespace rtf
