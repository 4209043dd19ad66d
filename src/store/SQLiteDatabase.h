// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

struct sqlite3;

// A value bound to a statement parameter: an integer, a text (bound as UTF-8
// text) or a blob.
using TSQLiteParam = std::variant<qint64, QString, QByteArray>;
using TSQLiteParams = QList<TSQLiteParam>;

// One SQLite connection; closed by its destructor (rolling back an open
// transaction first). Movable, not copyable. Every failure raises
// ESQLiteException; every value goes in as a bound parameter.
class TSQLiteDatabase {
public:
    enum class TAccess { ReadWrite, ReadOnly };
    // Opens the file, creating it when absent, and sets SYNCHRONOUS=NORMAL.
    // A file that can only be opened read-only is refused. ReadOnly opens an
    // existing file that the connection can never write (a reader beside the
    // program's own connection).
    explicit TSQLiteDatabase(const QString &fileName, TAccess access = TAccess::ReadWrite);
    ~TSQLiteDatabase();
    TSQLiteDatabase(TSQLiteDatabase &&other) noexcept;
    TSQLiteDatabase &operator=(TSQLiteDatabase &&other) noexcept;
    TSQLiteDatabase(const TSQLiteDatabase &) = delete;
    TSQLiteDatabase &operator=(const TSQLiteDatabase &) = delete;

    // Runs one statement that returns no rows.
    void Execute(const QString &sql, const TSQLiteParams &params = {});
    // Runs one statement that returns no rows and binds a blob: the text must
    // hold a "?" parameter, and a blob parameter must not be empty.
    void ExecuteWithBlob(const QString &sql, const TSQLiteParams &params);
    // Runs a statement and calls row for each row of its result, the statement
    // standing on that row.
    void ForEachRow(const QString &sql, const TSQLiteParams &params,
                    const std::function<void(const TSQLiteStatement &row)> &row);
    // Runs a statement and reads its whole result.
    TSQLiteTable Query(const QString &sql, const TSQLiteParams &params = {});
    // The same, reading no further than the first row: for lookups that use
    // only the first row, so that a scan stops where the row is found.
    TSQLiteTable QueryFirstRow(const QString &sql, const TSQLiteParams &params = {});

    // How long a statement waits for another connection's lock before it
    // fails as busy.
    static constexpr int DefaultBusyTimeoutMs = 3000;
    void SetBusyTimeout(int milliseconds);
    // Copies the database, as this connection sees it (its open transaction
    // included), into a new or replaced file: schema, rows and user_version.
    void CopyTo(const QString &fileName);

    // SQLite's own words for a result code ("database disk image is malformed").
    static QString ResultText(int code);

    void BeginTransaction();
    void Commit();
    void Rollback();
    bool IsTransactionOpen() const;
    bool IsOpen() const { return FDb != nullptr; }
    void Close();

    const QString &FileName() const { return FFileName; }

private:
    TSQLiteTable Read(const QString &sql, const TSQLiteParams &params, int maxRows);
    // Steps a reading statement: true on a row, false past the last one; a busy
    // database or a failure while reading raises the access layer's error.
    bool StepRow(TSQLiteStatement &stmt, const QString &sql) const;
    TSQLiteStatement Prepare(const QString &sql, const char *prepareError);
    void BindAll(TSQLiteStatement &stmt, const TSQLiteParams &params, const char *bindError);
    [[noreturn]] void Raise(const char *message, const QString &sql, int rc) const;

    void FinalizeCachedStatements();

    sqlite3 *FDb = nullptr;
    QString FFileName;
    // Prepared statements kept for reuse by their SQL text; a statement in use
    // is out of the cache until it is handed back. On the heap so that a moved
    // connection keeps the address its statements hand back to.
    struct TStatementCache;
    std::unique_ptr<TStatementCache> FCache;
};
