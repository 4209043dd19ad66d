// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_backup;

// A copy of a database file made with SQLite's online backup, a few pages at a
// time, on connections of its own: it reads only what other connections have
// committed, and holds the file's read lock only while a step runs, so that a
// writer elsewhere waits at most one step. When another connection commits
// between two steps, SQLite starts the copy again from its first page.
// Closed (the target left unfinished) by its destructor. Failures raise
// ESQLiteException.
class TSQLiteBackup {
public:
    TSQLiteBackup(const QString &source, const QString &target);
    ~TSQLiteBackup();
    TSQLiteBackup(const TSQLiteBackup &) = delete;
    TSQLiteBackup &operator=(const TSQLiteBackup &) = delete;

    enum class TStep { Copied, Busy, Done };
    // Copies up to pages pages. Busy: the source is locked by a writer just
    // now; try again a moment later.
    TStep Step(int pages);
    // Has the system write what was copied so far to the disk. Dirty data of
    // hundreds of megabytes would otherwise be flushed all at once, and the
    // notes file's next commit would wait behind it.
    void SyncTarget();
    // Pages still to copy and pages in all, as of the last step.
    int Remaining() const;
    int PageCount() const;

private:
    void Close();

    sqlite3 *FSource = nullptr;
    sqlite3 *FTarget = nullptr;
    sqlite3_backup *FBackup = nullptr;
    QString FTargetName;
};

// PRAGMA quick_check on a file, opened read-only: "ok", or SQLite's report of
// what it found, one problem per line. Raises ESQLiteException when the file
// cannot be read at all.
QString QuickCheck(const QString &fileName);
