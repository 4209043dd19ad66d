// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The whole result of a query, read into memory at once. The cursor starts on
// the first row. Values are kept as SQLite gives their text (blobs byte for byte).
class TSQLiteTable {
public:
    struct TValue {
        QByteArray Text;
        bool IsNull = true;
    };
    using TRow = QList<TValue>;

    TSQLiteTable() = default;
    TSQLiteTable(QStringList columns, QList<TRow> rows);

    int RowCount() const { return int(FRows.size()); }
    int ColumnCount() const { return int(FColumns.size()); }
    const QStringList &Columns() const { return FColumns; }
    bool Eof() const { return FRow >= FRows.size(); }
    void Next();

    // Value of a named column in the current row. Names are matched without
    // regard to letter case; a name not found directly matches a column named
    // "<table>.<name>". NULL reads as the empty text.
    QByteArray FieldAsBytes(const QString &name) const;
    QString FieldAsString(const QString &name) const;
    // Decimal integer value; NULL or empty reads as 0.
    qint64 FieldAsInteger(const QString &name) const;
    bool FieldIsNull(const QString &name) const;

    // Value by column index in the current row (same end-of-rows errors).
    const TValue &Field(int column) const;

private:
    int ColumnIndex(const QString &name) const;
    const TRow &CurrentRow(const QString &name) const;

    QStringList FColumns;
    QList<TRow> FRows;
    qsizetype FRow = 0;
};
