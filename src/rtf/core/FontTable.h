// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rtf/core/CodePage.h"

#include <QHash>
#include <QString>

namespace rtf {

struct TFontDef {
    QString name; // empty: text in this font has no family of its own
    int cp = 0;   // 0: the document's code page
};

// The font table: read entry by entry (\f, \fcharset, \cpg, the name up to
// ';'), then asked for a font's name and the code page of its bytes.
class TFontTable {
public:
    explicit TFontTable(TCodePages &codePages) : FCodePages(codePages) {}

    void BeginTable() { FPending = false; }
    // \f inside the table: a new entry (finishing the one before when it is another).
    void BeginEntry(int id);
    // \fcharset; the code page the entry's name is written in, 0 for the document's.
    int Charset(int charset);
    // \cpg; likewise.
    int EntryCodePage(int codePage);
    void AppendName(const QString &text);
    void MarkNoFamily() { FNoFamily = true; }
    // The entry read so far goes into the table (';' or the end of its group).
    void CommitEntry();

    const TFontDef *Find(int id) const;
    // The code page of text in font id; docCp when the font names none.
    int CodePageOf(int id, int docCp) const;
    // The font of this name (any case), else a new one of our own; -1 for no name.
    int FontNamed(const QString &name);

private:
    TCodePages &FCodePages;
    QHash<int, TFontDef> FFonts;
    int FId = -1;
    int FCharset = -1;
    int FCpg = 0;
    QString FName;
    bool FPending = false;
    bool FNoFamily = false;
};

} // namespace rtf
