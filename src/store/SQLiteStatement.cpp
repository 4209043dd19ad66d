// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SQLiteStatement.h"

#include <sqlite3.h>
#include <utility>

// Takes ownership of stmt. With a recycler, the statement is handed back on release; without one,
// it is finalized.
TSQLiteStatement::TSQLiteStatement(sqlite3 *db, sqlite3_stmt *stmt, QString sql, TRecycler recycler)
    : FDb(db), FStmt(stmt), FSql(std::move(sql)), FRecycler(std::move(recycler)) {}

TSQLiteStatement::~TSQLiteStatement() {
    Release();
}

void TSQLiteStatement::Release() {
    // Reset and cleared bindings make a recycled statement ready for its next user with nothing
    // left over from this one.
    if (FStmt && FRecycler) {
        // Ends any scan (and the lock it holds) and forgets the values bound.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        // exchange nulls FStmt, so a second Release, as in a moved-from object's destructor, does
        // nothing.
        FRecycler(std::exchange(FStmt, nullptr), FSql);
    } else {
        sqlite3_finalize(std::exchange(FStmt, nullptr));
    }
}

TSQLiteStatement::TSQLiteStatement(TSQLiteStatement &&other) noexcept
    : FDb(std::exchange(other.FDb, nullptr)), FStmt(std::exchange(other.FStmt, nullptr)),
      FSql(std::move(other.FSql)), FRecycler(std::move(other.FRecycler)) {}

TSQLiteStatement &TSQLiteStatement::operator=(TSQLiteStatement &&other) noexcept {
    if (this != &other) {
        // The current statement is released first, so it is recycled or finalized and not leaked.
        Release();
        FDb = std::exchange(other.FDb, nullptr);
        FStmt = std::exchange(other.FStmt, nullptr);
        FSql = std::move(other.FSql);
        FRecycler = std::move(other.FRecycler);
    }
    return *this;
}

int TSQLiteStatement::BindInteger(int index, qint64 value) {
    return sqlite3_bind_int64(FStmt, index, value);
}

int TSQLiteStatement::BindText(int index, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // An empty QByteArray may have a null data pointer, which would bind NULL.
    return sqlite3_bind_text64(FStmt, index, utf8.isEmpty() ? "" : utf8.constData(),
                               sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int TSQLiteStatement::BindBlob(int index, const QByteArray &blob) {
    // Copied for the same reason as text, since the caller's array may change or go away after
    // binding.
    return sqlite3_bind_blob64(FStmt, index, blob.constData(), sqlite3_uint64(blob.size()),
                               SQLITE_TRANSIENT);
}

int TSQLiteStatement::Step() {
    return sqlite3_step(FStmt);
}

int TSQLiteStatement::ColumnCount() const {
    return sqlite3_column_count(FStmt);
}

QString TSQLiteStatement::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(FStmt, column));
}

bool TSQLiteStatement::ColumnIsNull(int column) const {
    return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

sqlite3_value *TSQLiteStatement::ColumnValue(int column) const {
    return sqlite3_column_value(FStmt, column);
}

QByteArray TSQLiteStatement::ColumnText(int column) const {
    // sqlite3_column_text must come before sqlite3_column_bytes; a blob comes
    // back unchanged, whatever bytes it holds.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, column));
    const int size = sqlite3_column_bytes(FStmt, column);
    // A NULL column gives a null pointer and so an empty QByteArray; ColumnIsNull tells it apart
    // from an empty text.
    return text ? QByteArray(text, size) : QByteArray();
}

qint64 TSQLiteStatement::ColumnInteger(int column) const {
    return sqlite3_column_int64(FStmt, column);
}

TSQLiteStatement::TColumnType TSQLiteStatement::ColumnType(int column) const {
    // Any type code other than the four listed reads as Null.
    switch (sqlite3_column_type(FStmt, column)) {
    case SQLITE_INTEGER:
        return TColumnType::Integer;
    case SQLITE_FLOAT:
        return TColumnType::Float;
    case SQLITE_TEXT:
        return TColumnType::Text;
    case SQLITE_BLOB:
        return TColumnType::Blob;
    default:
        return TColumnType::Null;
    }
}
