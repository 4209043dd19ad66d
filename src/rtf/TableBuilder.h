// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tables: \trowd ... \cellx row definitions, and the \cell and \row marks of
// the paragraphs in them, made into one QTextTable per run of rows. Nested
// tables are flattened into the outer cell.

#include "rtf/core/RtfKeywords.h"

#include <QList>

class QTextCursor;
class QTextTable;

namespace rtf {

class TColorTable;

class TTableBuilder {
public:
    explicit TTableBuilder(const TColorTable &colors) : FColors(colors) {}

    bool InTable() const { return FTable != nullptr; }
    bool RowEnded() const { return FRowEnded; }
    bool ColumnPending() const { return FColPending; }

    // The words of a row definition (\trowd, \cellx, \clcbpat, the table's look).
    void RowWord(TTarget target, int value);
    // A table at the cursor, of the columns the row definition gives; the cursor goes into its
    // first cell.
    void Enter(QTextCursor &cursor);
    // The cursor goes after the table.
    void Exit(QTextCursor &cursor);
    // A row after the ended one; the cursor goes into its first cell.
    void NextRow(QTextCursor &cursor);
    // \cell: the next cell of the row, or a column pending when it was the last.
    void NextCell(QTextCursor &cursor);
    // The cell a pending column stands for: a new column, or, when the table
    // has as many as it may, the end of the last cell (true: the text goes
    // into a new paragraph there).
    bool TakePendingColumn(QTextCursor &cursor);
    // \row: the row's widths (first row) and cell shading.
    void EndRow();

private:
    const TColorTable &FColors;
    QTextTable *FTable = nullptr;
    int FRow = 0, FCol = 0;
    bool FRowEnded = false;
    bool FColPending = false; // a \cell moved past the last column
    QList<int> FCellX;
    QList<int> FCellBg;  // colour index per cell of the row definition, 0 = none
    int FNextCellBg = 0; // \clcbpat of the cell the next \cellx ends
    int FBorder = -1;    // the table's look from the row definition, twips; -1 = default
    int FPadding = -1;
    int FSpacing = -1;
};

} // namespace rtf
