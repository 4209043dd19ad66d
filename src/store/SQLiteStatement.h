// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

#include <functional>

// One prepared statement; finalized by its destructor, or handed back to its
// recycler (reset, bindings cleared) when it has one. Movable, not copyable.
// A null statement (text holding no SQL) is valid to hold but not to run.
class TSQLiteStatement {
public:
    using TRecycler = std::function<void(sqlite3_stmt *stmt, const QString &sql)>;

    TSQLiteStatement() = default;
    // Takes ownership of stmt.
    TSQLiteStatement(sqlite3 *db, sqlite3_stmt *stmt, QString sql, TRecycler recycler = {});
    ~TSQLiteStatement();
    TSQLiteStatement(TSQLiteStatement &&other) noexcept;
    TSQLiteStatement &operator=(TSQLiteStatement &&other) noexcept;
    TSQLiteStatement(const TSQLiteStatement &) = delete;
    TSQLiteStatement &operator=(const TSQLiteStatement &) = delete;

    bool IsNull() const { return FStmt == nullptr; }
    const QString &Sql() const { return FSql; }

    // Parameters are numbered from 1. Each returns SQLite's result code.
    int BindInteger(int index, qint64 value);
    int BindText(int index, const QString &text);
    int BindBlob(int index, const QByteArray &blob);

    // sqlite3_step's result code (SQLITE_ROW, SQLITE_DONE or an error).
    int Step();
    int ColumnCount() const;
    QString ColumnName(int column) const;
    bool ColumnIsNull(int column) const;
    // The column's value as SQLite's text, every byte of it.
    QByteArray ColumnText(int column) const;
    qint64 ColumnInteger(int column) const;
    // The column's value as SQLite holds it, valid until the next step: for
    // copying a value with its own storage type.
    sqlite3_value *ColumnValue(int column) const;
    // The storage type of the column's value.
    enum class TColumnType { Integer, Float, Text, Blob, Null };
    TColumnType ColumnType(int column) const;

private:
    void Release();

    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FStmt = nullptr;
    QString FSql;
    TRecycler FRecycler;
};
