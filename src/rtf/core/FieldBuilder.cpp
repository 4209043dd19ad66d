// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/FieldBuilder.h"

namespace rtf {

// Pushes an empty frame for the new field; once 64 fields are open nothing is pushed and false
// comes back, so the caller must not Close a field that was refused.
bool TFieldBuilder::Open(bool inInstruction) {
    if (FFields.size() >= 64)
        return false;
    FFields.push_back(TFieldFrame());
    FFields.back().inInst = inInstruction;
    return true;
}

TFieldFrame TFieldBuilder::Close() {
    // Takes the innermost frame by value and pops it; at least one frame must be open, as back()
    // on an empty vector is undefined.
    TFieldFrame field = std::move(FFields.back());
    FFields.pop_back();
    return field;
}

void TFieldBuilder::AppendInstruction(const QString &text, bool outer) {
    // With outer set, two frames must be open, since the text goes to the frame just below the
    // innermost; with too few frames the text is dropped.
    if (FFields.size() < (outer ? 2u : 1u))
        return;
    QString &inst = FFields[FFields.size() - (outer ? 2 : 1)].inst;
    // Growth stops once the instruction holds 4096 characters; characters below 0x20, such as tabs
    // and line ends, are never added.
    if (inst.size() < 4096)
        for (QChar ch : text)
            if (ch.unicode() >= 0x20)
                inst += ch;
}

void TFieldBuilder::BeginResultInInstruction() {
    // Line ends between the words are not spaces.
    QString &outer = FFields[FFields.size() - 2].inst;
    if (!outer.isEmpty() && !outer.endsWith(QLatin1Char(' ')))
        outer += QLatin1Char(' ');
}

} // namespace rtf
