// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fields (\field with \fldinst and \fldrslt): the stack of fields being read
// and their instructions. A field inside another field's instruction gives
// its result to that instruction (GOTOBUTTON _Toc1 {PAGEREF _Toc1} shows the
// page number).

#include <QString>

#include <vector>

namespace rtf {

struct TFieldFrame {
    QString inst;
    bool hasResult = false;
    bool inInst = false; // the field is inside another field's instruction
};

class TFieldBuilder {
public:
    // A field opens; false when fields are nested too deep to be read.
    bool Open(bool inInstruction);
    TFieldFrame Close();
    bool Empty() const { return FFields.empty(); }
    TFieldFrame &Innermost() { return FFields.back(); }
    // Text of the innermost instruction, or (outer) of the instruction around it.
    void AppendInstruction(const QString &text, bool outer);
    // The result of a field inside an instruction begins: one word of the outer instruction.
    void BeginResultInInstruction();

private:
    std::vector<TFieldFrame> FFields;
};

} // namespace rtf
