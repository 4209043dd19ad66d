// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/TableBuilder.h"

#include "rtf/ColorTable.h"
#include "rtf/RtfFormat.h"

#include <QTextCursor>
#include <QTextTable>

namespace rtf {

namespace {

// The most cells a row may have; more go into the last one.
constexpr int MaxColumns = 64;

// The columns' widths as the row's cell edges (\cellx, twips) give them;
// none when the edges do not describe every column.
QList<QTextLength> ColumnWidths(const QList<int> &cellx, int columns) {
    // Edges are right-hand positions from the row's left: {1440, 2880} gives two fixed columns of
    // TwipsToPx(1440) each.
    QList<QTextLength> widths;
    // A count that differs from the table's columns yields no widths, so Qt sizes every column.
    if (cellx.size() != columns)
        return widths;
    int left = 0;
    for (int x : cellx) {
        widths.append(x > left ? QTextLength(QTextLength::FixedLength, TwipsToPx(x - left))
                               : QTextLength());
        left = std::max(left, x);
    }
    return widths;
}

} // namespace

void TTableBuilder::RowWord(TTarget target, int value) {
    switch (target) {
    case TTarget::RowDefaults:
        // \trowd starts a new row definition: edges, shading and the table's look all return to
        // their defaults.
        FCellX.clear();
        FCellBg.clear();
        FNextCellBg = 0;
        FBorder = FPadding = FSpacing = -1;
        break;
    case TTarget::CellEdge:
        // Edges past MaxColumns are dropped, but the pending shading is still reset so it does not
        // reach a later cell.
        if (FCellX.size() < MaxColumns) {
            FCellX.append(value);
            FCellBg.append(FNextCellBg);
        }
        FNextCellBg = 0;
        break;
    case TTarget::CellShading:
        FNextCellBg = value;
        break;
    case TTarget::TableBorder:
        FBorder = value;
        break;
    case TTarget::TablePadding:
        FPadding = value;
        break;
    case TTarget::TableSpacing:
        FSpacing = value;
        break;
    default:
        break;
    }
}

void TTableBuilder::Enter(QTextCursor &cursor) {
    // A row definition with no \cellx still gives a one-column table.
    const int cols = std::max<int>(1, int(FCellX.size()));
    QTextTableFormat tf;
    // -1 means the row definition did not set it; the defaults are 2, 0 and 1 pixels.
    tf.setCellPadding(FPadding >= 0 ? TwipsToPx(FPadding) : 2);
    tf.setCellSpacing(FSpacing >= 0 ? TwipsToPx(FSpacing) : 0);
    tf.setBorder(FBorder >= 0 ? TwipsToPx(FBorder) : 1);
    if (!FCellX.isEmpty())
        tf.setProperty(TableCellXProperty, QVariant::fromValue(FCellX));
    tf.setColumnWidthConstraints(ColumnWidths(FCellX, cols));
    FTable = cursor.insertTable(1, cols, tf);
    FRow = 0;
    FCol = 0;
    FRowEnded = false;
    cursor = FTable->cellAt(0, 0).firstCursorPosition();
}

void TTableBuilder::Exit(QTextCursor &cursor) {
    // One past the table's last position is the first place after its frame.
    cursor.setPosition(FTable->lastPosition() + 1);
    FTable = nullptr;
    FRowEnded = false;
    FColPending = false;
}

void TTableBuilder::NextRow(QTextCursor &cursor) {
    FTable->appendRows(1);
    ++FRow;
    FCol = 0;
    FRowEnded = false;
    cursor = FTable->cellAt(FRow, 0).firstCursorPosition();
}

void TTableBuilder::NextCell(QTextCursor &cursor) {
    ++FCol;
    // The cursor stays in the last cell; a column is only added once text arrives, so a \cell just
    // before \row adds none.
    if (FCol >= FTable->columns())
        FColPending = true;
    else
        cursor = FTable->cellAt(FRow, FCol).firstCursorPosition();
}

bool TTableBuilder::TakePendingColumn(QTextCursor &cursor) {
    FColPending = false;
    if (FTable->columns() < MaxColumns) {
        FTable->appendColumns(1);
        // More cells than the row defined: Qt sizes the columns.
        QTextTableFormat tf = FTable->format();
        // The fixed widths no longer match the column count.
        tf.clearColumnWidthConstraints();
        FTable->setFormat(tf);
        cursor = FTable->cellAt(FRow, FCol).firstCursorPosition();
        return false;
    }
    // Too many cells: the rest go into the last one.
    FCol = FTable->columns() - 1;
    // The end of the last cell, so the extra cells' text follows what is already there.
    cursor = FTable->cellAt(FRow, FCol).lastCursorPosition();
    return true;
}

void TTableBuilder::EndRow() {
    // The first row's definition is applied again at its end, so edges known by then set the
    // widths; if the column count no longer matches, no widths are set.
    if (FRow == 0 && !FCellX.isEmpty()) {
        QTextTableFormat tf = FTable->format();
        tf.setProperty(TableCellXProperty, QVariant::fromValue(FCellX));
        tf.setColumnWidthConstraints(ColumnWidths(FCellX, FTable->columns()));
        FTable->setFormat(tf);
    }
    // The shading of the row's cells, as the row definition gives it.
    for (int c = 0; c < FCellBg.size() && c < FTable->columns(); ++c) {
        const int bg = FCellBg[c];
        // Index 0, or one the colour table cannot resolve, leaves the cell unshaded.
        const std::optional<QColor> colour = bg > 0 ? FColors.Color(bg) : std::nullopt;
        if (!colour)
            continue;
        QTextTableCell cell = FTable->cellAt(FRow, c);
        QTextCharFormat cf = cell.format();
        cf.setBackground(QBrush(*colour));
        cell.setFormat(cf);
    }
    FRowEnded = true;
    // A \cell just before \row leaves no column pending.
    FColPending = false;
}

} // namespace rtf
