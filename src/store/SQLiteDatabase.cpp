// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SQLiteDatabase.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>

#include <sqlite3.h>
#include <utility>

// Holds prepared statements that are not in use, keyed by their SQL text. Prepare takes a
// statement out of the cache, and the statement's recycler gives it back when it is released.
struct TSQLiteDatabase::TStatementCache {
    // Enough for every statement the store runs; texts built with varying
    // parts beyond that are prepared each time.
    static constexpr qsizetype Limit = 64;
    QHash<QString, sqlite3_stmt *> Statements;
    bool Closed = false;

    void GiveBack(sqlite3_stmt *stmt, const QString &sql) {
        // A statement is finalized instead of kept in three cases: the connection has closed, the
        // cache already holds 64 statements, or the same text is already cached. The last happens
        // when two statements with one text were in use at once; the first one handed back stays.
        if (Closed || Statements.size() >= Limit || Statements.contains(sql))
            sqlite3_finalize(stmt);
        else
            Statements.insert(sql, stmt);
    }
};

// Code matches these constants against SQLite's numbers and not against the text, so the build
// fails if the two ever disagree.
static_assert(ESQLiteException::Busy == SQLITE_BUSY && ESQLiteException::Full == SQLITE_FULL &&
              ESQLiteException::Corrupt == SQLITE_CORRUPT &&
              ESQLiteException::NotADatabase == SQLITE_NOTADB);

namespace {

bool IsError(int rc) {
    // SQLITE_ROW and SQLITE_DONE are normal results of a step, not errors.
    return rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE;
}

} // namespace

TSQLiteDatabase::TSQLiteDatabase(const QString &fileName, TAccess access) : FFileName(fileName) {
    sqlite3 *db = nullptr;
    const bool readOnly = access == TAccess::ReadOnly;
    const int rc = sqlite3_open_v2(
        fileName.toUtf8().constData(), &db,
        readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite leaves the handle null only when it cannot allocate one, so there is no connection to
    // ask for a message.
    if (db == nullptr)
        throw ESQLiteException(
            QStringLiteral("Failed to open database \"%1\" : unknown error").arg(fileName));
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw ESQLiteException(
            QStringLiteral("Failed to open database \"%1\" : %2").arg(fileName, message),
            rc & 0xff);
    }
    // SQLite quietly falls back to read-only for a file it may not write; every
    // later save would then fail, so refuse the file now.
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        throw ESQLiteException(
            QStringLiteral("Failed to open database \"%1\" : %2")
                .arg(fileName, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY))));
    }
    // From here on the constructor owns the connection: whatever fails closes
    // it, since no destructor runs for an object that was never made.
    FDb = db;
    // Raised errors close the connection here; the catch keeps the original code and detail and
    // adds only the file name to the message.
    try {
        FCache = std::make_unique<TStatementCache>();
        // Another program that reads the file (a backup or sync tool, an
        // sqlite3 shell) holds its lock for a moment: wait that out rather
        // than fail.
        SetBusyTimeout(DefaultBusyTimeoutMs);
        Execute(QStringLiteral("PRAGMA SYNCHRONOUS=NORMAL;"));
    } catch (const ESQLiteException &e) {
        // The first statement is where a file that is no database shows: say
        // which file, as for any other file that cannot be opened.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(FDb));
        Close();
        throw ESQLiteException(
            QStringLiteral("Failed to open database \"%1\" : %2").arg(fileName, reason), e.Code(),
            e.Detail());
    } catch (...) {
        Close();
        throw;
    }
}

QString TSQLiteDatabase::ResultText(int code) {
    return QString::fromUtf8(sqlite3_errstr(code));
}

void TSQLiteDatabase::SetBusyTimeout(int milliseconds) {
    if (FDb)
        sqlite3_busy_timeout(FDb, milliseconds);
}

void TSQLiteDatabase::CopyTo(const QString &fileName) {
    if (FDb == nullptr)
        throw ESQLiteException(QStringLiteral("Database is closed"));
    // SQLite's backup and VACUUM INTO both refuse a connection in the middle of
    // a write transaction, and the uncommitted changes are the point of the
    // copy. So the copy is made through this connection, which sees them: the
    // schema as stored, then every row with its values' own storage types.
    QFile::remove(fileName);
    sqlite3 *target = nullptr;
    // Closes the target (nothing happens when it is still null), deletes the partial file and
    // throws, so that a failed copy leaves no file behind.
    const auto fail = [&](int code, const QString &reason) {
        sqlite3_close_v2(target);
        QFile::remove(fileName);
        throw ESQLiteException(
            QStringLiteral("Failed to copy the database to \"%1\" : %2").arg(fileName, reason),
            code & 0xff);
    };
    const auto check = [&](int rc, sqlite3 *db) {
        if (IsError(rc))
            fail(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    };
    check(sqlite3_open_v2(fileName.toUtf8().constData(), &target,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          target);
    check(sqlite3_exec(target, "BEGIN;", nullptr, nullptr, nullptr), target);

    QStringList tables;
    // The schema is replayed in rowid order. sql IS NOT NULL skips automatic indexes, and the name
    // filter skips SQLite's internal tables, which the target makes on its own.
    ForEachRow(
        QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                       "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
        {}, [&](const TSQLiteStatement &row) {
            check(sqlite3_exec(target, row.ColumnText(2).constData(), nullptr, nullptr, nullptr),
                  target);
            if (row.ColumnText(0) == "table")
                tables.append(QString::fromUtf8(row.ColumnText(1)));
        });
    for (const QString &table : tables) {
        // Doubles embedded quotes: a table named a"b becomes "a""b".
        const QString quoted = QLatin1Char('"') +
                               QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                               QLatin1Char('"');
        TSQLiteStatement source =
            Prepare(QStringLiteral("SELECT * FROM ") + quoted, "Error executing SQL");
        const int columns = source.ColumnCount();
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks.append(QStringLiteral("?"));
        // The statement has one placeholder per source column: for three columns it reads INSERT
        // INTO "t" VALUES(?,?,?).
        const QByteArray insert =
            (QStringLiteral("INSERT INTO ") + quoted + QStringLiteral(" VALUES(") +
             marks.join(QLatin1Char(',')) + QStringLiteral(")"))
                .toUtf8();
        sqlite3_stmt *insertStmt = nullptr;
        check(sqlite3_prepare_v2(target, insert.constData(), -1, &insertStmt, nullptr), target);
        // Finalizes the insert statement even when check throws in the middle of a table.
        const auto finalize = qScopeGuard([&] { sqlite3_finalize(insertStmt); });
        while (StepRow(source, source.Sql())) {
            for (int i = 0; i < columns; ++i)
                check(sqlite3_bind_value(insertStmt, i + 1, source.ColumnValue(i)), target);
            check(sqlite3_step(insertStmt), target);
            // Reset is needed before the same insert can run for the next row.
            check(sqlite3_reset(insertStmt), target);
        }
    }
    const TSQLiteTable version = Query(QStringLiteral("PRAGMA user_version;"));
    if (version.RowCount() > 0)
        check(sqlite3_exec(target,
                           (QByteArray("PRAGMA user_version = ") +
                            QByteArray::number(version.Field(0).Text.toLongLong()) + ';')
                               .constData(),
                           nullptr, nullptr, nullptr),
              target);
    check(sqlite3_exec(target, "COMMIT;", nullptr, nullptr, nullptr), target);
    const int rc = sqlite3_close(target);
    // Cleared before the check so that fail does not close the handle a second time.
    target = nullptr;
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

TSQLiteDatabase::~TSQLiteDatabase() {
    Close();
}

// The cache object moves along with the connection, so the recyclers of statements already handed
// out still point at a live cache.
TSQLiteDatabase::TSQLiteDatabase(TSQLiteDatabase &&other) noexcept
    : FDb(std::exchange(other.FDb, nullptr)), FFileName(std::move(other.FFileName)),
      FCache(std::move(other.FCache)) {}

TSQLiteDatabase &TSQLiteDatabase::operator=(TSQLiteDatabase &&other) noexcept {
    if (this != &other) {
        // Whatever this object held is closed first, rolling back any open transaction.
        Close();
        FDb = std::exchange(other.FDb, nullptr);
        FFileName = std::move(other.FFileName);
        FCache = std::move(other.FCache);
    }
    return *this;
}

void TSQLiteDatabase::FinalizeCachedStatements() {
    if (!FCache)
        return;
    // Closed is set after the cache is emptied, so statements still in use are finalized when they
    // come back instead of being cached.
    for (sqlite3_stmt *stmt : std::as_const(FCache->Statements))
        sqlite3_finalize(stmt);
    FCache->Statements.clear();
    FCache->Closed = true;
}

void TSQLiteDatabase::Close() {
    // Runs even when FDb is already null, so that a later hand-back never stores a statement.
    FinalizeCachedStatements();
    if (FDb == nullptr)
        return;
    if (IsTransactionOpen())
        sqlite3_exec(FDb, "ROLLBACK;", nullptr, nullptr, nullptr);
    // sqlite3_close_v2 defers the real close while statements held elsewhere are still
    // unfinalized, instead of failing with SQLITE_BUSY.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
}

void TSQLiteDatabase::Raise(const char *message, const QString &sql, int rc) const {
    QString text = QString::fromUtf8(message);
    // Only a real SQLite error adds the statement and SQLite's message, and only such an error
    // sets a code. A layer check, called with SQLITE_OK, raises the bare message with code 0.
    if (IsError(rc))
        text += QStringLiteral(" \"") + sql + QStringLiteral("\" : ") +
                QString::fromUtf8(sqlite3_errmsg(FDb));
    throw ESQLiteException(text, IsError(rc) ? (rc & 0xff) : 0);
}

TSQLiteStatement TSQLiteDatabase::Prepare(const QString &sql, const char *prepareError) {
    if (FDb == nullptr)
        throw ESQLiteException(QStringLiteral("Database is closed"));
    TSQLiteStatement::TRecycler recycler;
    if (FCache) {
        TStatementCache *cache = FCache.get();
        recycler = [cache](sqlite3_stmt *stmt, const QString &text) {
            cache->GiveBack(stmt, text);
        };
        // take removes the statement from the cache, so a statement is never handed out twice
        // while in use.
        if (sqlite3_stmt *cached = cache->Statements.take(sql))
            return TSQLiteStatement(FDb, cached, sql, std::move(recycler));
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v2(FDb, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    // A failed or null statement is not recycled, so its holder finalizes it.
    if (rc != SQLITE_OK || stmt == nullptr)
        recycler = nullptr;
    // The statement is wrapped before Raise, so its destructor frees it when Raise throws.
    TSQLiteStatement statement(FDb, stmt, sql, std::move(recycler));
    if (rc != SQLITE_OK)
        Raise(prepareError, sql, rc);
    // SQLite returns OK with no statement for text holding no SQL, such as an empty string or a
    // lone comment; with rc OK the error carries code 0.
    if (statement.IsNull())
        Raise("Could not prepare SQL statement", sql, rc);
    return statement;
}

void TSQLiteDatabase::BindAll(TSQLiteStatement &stmt, const TSQLiteParams &params,
                              const char *bindError) {
    // SQLite parameters are numbered from 1 and are bound in list order, so the first entry fills
    // the first ?.
    int index = 1;
    for (const TSQLiteParam &param : params) {
        int rc = SQLITE_OK;
        if (const auto *number = std::get_if<qint64>(&param))
            rc = stmt.BindInteger(index, *number);
        else if (const auto *text = std::get_if<QString>(&param))
            rc = stmt.BindText(index, *text);
        else
            rc = stmt.BindBlob(index, std::get<QByteArray>(param));
        if (rc != SQLITE_OK)
            Raise(bindError, stmt.Sql(), rc);
        ++index;
    }
}

void TSQLiteDatabase::Execute(const QString &sql, const TSQLiteParams &params) {
    TSQLiteStatement stmt = Prepare(sql, "Error executing SQL");
    BindAll(stmt, params, "Error executing SQL");
    const int rc = stmt.Step();
    // A statement that yields a row gives SQLITE_ROW here; that is not an SQLite error, so it
    // raises the bare message with code 0.
    if (rc != SQLITE_DONE)
        Raise("Error executing SQL statement", sql, rc);
}

void TSQLiteDatabase::ExecuteWithBlob(const QString &sql, const TSQLiteParams &params) {
    // The test is on the text only: a ? inside a string literal would also pass.
    if (!sql.contains(QLatin1Char('?')))
        Raise("SQL must include a ? parameter", sql, SQLITE_OK);
    TSQLiteStatement stmt = Prepare(sql, "Could not prepare SQL statement");
    for (const TSQLiteParam &param : params) {
        const auto *blob = std::get_if<QByteArray>(&param);
        // Empty blobs are refused before anything is bound.
        if (blob && blob->isEmpty())
            Raise("Error getting memory to save blob", sql, SQLITE_OK);
    }
    BindAll(stmt, params, "Error binding blob to database");
    const int rc = stmt.Step();
    if (rc != SQLITE_DONE)
        Raise("Error executing SQL statement", sql, rc);
}

bool TSQLiteDatabase::StepRow(TSQLiteStatement &stmt, const QString &sql) const {
    const int rc = stmt.Step();
    if (rc == SQLITE_DONE)
        return false;
    // Busy is raised with its own message and code, without the statement text.
    if (rc == SQLITE_BUSY)
        throw ESQLiteException(QStringLiteral("Could not prepare SQL statement"), SQLITE_BUSY);
    if (rc != SQLITE_ROW)
        Raise("Could not retrieve data", sql, rc);
    return true;
}

void TSQLiteDatabase::ForEachRow(const QString &sql, const TSQLiteParams &params,
                                 const std::function<void(const TSQLiteStatement &row)> &row) {
    TSQLiteStatement stmt = Prepare(sql, "Error executing SQL");
    BindAll(stmt, params, "Error executing SQL");
    while (StepRow(stmt, sql))
        row(stmt);
}

TSQLiteTable TSQLiteDatabase::Query(const QString &sql, const TSQLiteParams &params) {
    return Read(sql, params, -1);
}

TSQLiteTable TSQLiteDatabase::QueryFirstRow(const QString &sql, const TSQLiteParams &params) {
    return Read(sql, params, 1);
}

TSQLiteTable TSQLiteDatabase::Read(const QString &sql, const TSQLiteParams &params, int maxRows) {
    TSQLiteStatement stmt = Prepare(sql, "Error executing SQL");
    BindAll(stmt, params, "Error executing SQL");
    QStringList columns;
    const int columnCount = stmt.ColumnCount();
    columns.reserve(columnCount);
    // Column names come from the prepared statement and are read before any step, so a result with
    // no rows still has its columns.
    for (int i = 0; i < columnCount; ++i)
        columns.append(stmt.ColumnName(i));
    QList<TSQLiteTable::TRow> rows;
    // The row limit is tested before StepRow, so with a limit of 1 the statement is not stepped
    // past its first row.
    while ((maxRows < 0 || rows.size() < maxRows) && StepRow(stmt, sql)) {
        TSQLiteTable::TRow row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row.append({stmt.ColumnText(i), stmt.ColumnIsNull(i)});
        rows.append(std::move(row));
    }
    return TSQLiteTable(std::move(columns), std::move(rows));
}

void TSQLiteDatabase::BeginTransaction() {
    // SQLite has no nested BEGIN, so a second call is refused before the statement runs.
    if (IsTransactionOpen())
        throw ESQLiteException(QStringLiteral("Transaction already open"));
    Execute(QStringLiteral("BEGIN TRANSACTION;"));
}

void TSQLiteDatabase::Commit() {
    // SQLite commits into a file that was deleted or replaced under it as if
    // nothing happened, and the changes vanish with the last handle: refuse,
    // with the transaction still open.
    int moved = 0;
    // The check runs before COMMIT, so on refusal the transaction stays open and the caller can
    // still roll back.
    if (FDb && sqlite3_file_control(FDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved)
        throw ESQLiteException(
            QStringLiteral("The file \"%1\" was deleted, moved or replaced while it was open.")
                .arg(FFileName),
            SQLITE_READONLY);
    Execute(QStringLiteral("COMMIT;"));
}

void TSQLiteDatabase::Rollback() {
    Execute(QStringLiteral("ROLLBACK;"));
}

bool TSQLiteDatabase::IsTransactionOpen() const {
    // SQLite's autocommit flag is 0 exactly while a transaction is open.
    return FDb != nullptr && sqlite3_get_autocommit(FDb) == 0;
}
