// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SQLiteBackup.h"

#include "store/SQLiteException.h"

#include <QStringList>

#include <sqlite3.h>

namespace {

// Builds the message from the connection's last error when a handle is given, otherwise from
// SQLite's text for rc. The code kept is rc & 0xff, the primary result code: an extended code such
// as SQLITE_BUSY_SNAPSHOT (517) becomes 5, SQLITE_BUSY.
[[noreturn]] void Fail(const QString &what, const QString &file, sqlite3 *db, int rc) {
    const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    throw ESQLiteException(QStringLiteral("%1 \"%2\" : %3").arg(what, file, reason), rc & 0xff);
}

sqlite3 *Open(const QString &file, int flags) {
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is read for its
    // message and then closed before the throw.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw ESQLiteException(
            QStringLiteral("Failed to open database \"%1\" : %2").arg(file, reason), rc & 0xff);
    }
    return db;
}

} // namespace

TSQLiteBackup::TSQLiteBackup(const QString &source, const QString &target) : FTargetName(target) {
    try {
        // The source is opened read-only and the target is created when absent. Any failure here
        // or below lands in the catch, which closes whatever was opened so far, since the fields
        // start as nullptr.
        FSource = Open(source, SQLITE_OPEN_READONLY);
        FTarget = Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // sqlite3_backup_init returns NULL on failure and leaves the error on the target
        // connection, which is why Fail reads FTarget.
        FBackup = sqlite3_backup_init(FTarget, "main", FSource, "main");
        if (FBackup == nullptr)
            Fail(QStringLiteral("Could not start a backup into"), target, FTarget,
                 sqlite3_errcode(FTarget));
    } catch (...) {
        Close();
        throw;
    }
}

TSQLiteBackup::~TSQLiteBackup() {
    Close();
}

// The backup must be finished before either connection is closed, because it uses both. Calling
// Close again is harmless: every pointer is reset to nullptr, and closing nullptr does nothing.
void TSQLiteBackup::Close() {
    if (FBackup)
        sqlite3_backup_finish(FBackup);
    FBackup = nullptr;
    sqlite3_close(FTarget);
    FTarget = nullptr;
    sqlite3_close(FSource);
    FSource = nullptr;
}

TSQLiteBackup::TStep TSQLiteBackup::Step(int pages) {
    // Once the copy has finished, FBackup is nullptr, so later calls keep reporting Done.
    if (FBackup == nullptr)
        return TStep::Done;
    // A negative page count asks SQLite to copy all remaining pages in this one step.
    const int rc = sqlite3_backup_step(FBackup, pages);
    switch (rc) {
    case SQLITE_OK:
        return TStep::Copied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TStep::Busy;
    case SQLITE_DONE: {
        // finish() reports the error of the whole copy, if one happened.
        const int finished = sqlite3_backup_finish(FBackup);
        // Cleared before the result is checked, so that Close, Remaining and PageCount never touch
        // a finished backup object.
        FBackup = nullptr;
        if (finished != SQLITE_OK)
            Fail(QStringLiteral("Could not finish the backup"), FTargetName, FTarget, finished);
        return TStep::Done;
    }
    default:
        Fail(QStringLiteral("Could not copy the database to"), FTargetName, FTarget, rc);
    }
}

void TSQLiteBackup::SyncTarget() {
    // Reaches the operating system file behind the target's main database. Nothing is synced when
    // the target is closed or that file is not open, in which case pMethods is null.
    sqlite3_file *file = nullptr;
    if (FTarget &&
        sqlite3_file_control(FTarget, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
        file && file->pMethods)
        file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

int TSQLiteBackup::Remaining() const {
    // Both counts read 0 once the copy has finished, or when no backup is running.
    return FBackup ? sqlite3_backup_remaining(FBackup) : 0;
}

int TSQLiteBackup::PageCount() const {
    return FBackup ? sqlite3_backup_pagecount(FBackup) : 0;
}

QString QuickCheck(const QString &fileName) {
    // A file that cannot be opened raises ESQLiteException from Open; nothing has been gathered at
    // that point.
    sqlite3 *db = Open(fileName, SQLITE_OPEN_READONLY);
    QStringList lines;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        // Each row is one finding; a healthy file yields the single row "ok". If prepare failed,
        // rc keeps its error, and finalizing a null statement does nothing.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            lines.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        // A file too damaged to be checked is damaged: say what SQLite said.
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
            // The message is read before the handle is closed, because it belongs to the handle.
            const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return reason;
        }
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw ESQLiteException(
            QStringLiteral("Could not check the database \"%1\" : %2").arg(fileName, reason),
            rc & 0xff);
    }
    sqlite3_close(db);
    return lines.join(QLatin1Char('\n'));
}
