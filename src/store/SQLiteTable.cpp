// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SQLiteTable.h"

#include "store/SQLiteException.h"

#include <utility>

// Holds the column names and the rows as given, with the cursor at row 0 so that a non-empty table
// starts on its first row.
TSQLiteTable::TSQLiteTable(QStringList columns, QList<TRow> rows)
    : FColumns(std::move(columns)), FRows(std::move(rows)) {}

// Stops at Eof, so the cursor never passes RowCount; calling Next at the end does nothing.
void TSQLiteTable::Next() {
    if (!Eof())
        ++FRow;
}

// An exact match, compared without regard to case, wins before any suffix match. For example, with
// columns "id" and "topic.title", "Title" fails the first loop, and the suffix ".Title" then finds
// index 1. The result is -1 when nothing matches.
int TSQLiteTable::ColumnIndex(const QString &name) const {
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // Not found directly: a column named "<table>.<name>".
    const QString suffix = QLatin1Char('.') + name;
    int found = -1;
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].endsWith(suffix, Qt::CaseInsensitive)) {
            // Two columns ending in the same ".name", such as "topic.title" and "tag.title", make
            // the short name ambiguous, so it throws rather than picking one.
            if (found >= 0)
                throw ESQLiteException(QStringLiteral("Specify table as well as column name:  ") +
                                       name);
            found = i;
        }
    }
    return found;
}

// The name is used only in the error message. An empty table gets its own message, apart from a
// cursor that has run past the last row.
const TSQLiteTable::TRow &TSQLiteTable::CurrentRow(const QString &name) const {
    if (FRows.isEmpty())
        throw ESQLiteException(QStringLiteral("Field ") + name +
                               QStringLiteral(" Not found. Empty dataset"));
    if (Eof())
        throw ESQLiteException(QStringLiteral("Table is at End of File"));
    return FRows[FRow];
}

const TSQLiteTable::TValue &TSQLiteTable::Field(int column) const {
    // The index is passed as text only for the error message.
    const TRow &row = CurrentRow(QString::number(column));
    // The bound is the current row's size, not the column count.
    if (column < 0 || column >= row.size())
        throw ESQLiteException(QStringLiteral("Field ") + QString::number(column) +
                               QStringLiteral(" Not found"));
    return row[column];
}

QByteArray TSQLiteTable::FieldAsBytes(const QString &name) const {
    // The row is fetched before the name is looked up, so an empty table or Eof is reported ahead
    // of an unknown column.
    const TRow &row = CurrentRow(name);
    const int column = ColumnIndex(name);
    if (column < 0)
        throw ESQLiteException(QStringLiteral("Field ") + name + QStringLiteral(" Not found"));
    return row[column].Text;
}

QString TSQLiteTable::FieldAsString(const QString &name) const {
    return QString::fromUtf8(FieldAsBytes(name));
}

qint64 TSQLiteTable::FieldAsInteger(const QString &name) const {
    // QByteArray::toLongLong gives 0 for text that is not a whole decimal number. For example, "
    // 42 " trims to 42, and "12a" reads as 0.
    return FieldAsBytes(name).trimmed().toLongLong();
}

bool TSQLiteTable::FieldIsNull(const QString &name) const {
    const TRow &row = CurrentRow(name);
    const int column = ColumnIndex(name);
    if (column < 0)
        throw ESQLiteException(QStringLiteral("Field ") + name + QStringLiteral(" Not found"));
    return row[column].IsNull;
}
