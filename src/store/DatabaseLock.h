// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a second program from opening the same notes file: a lock file beside
// the database ("<file>.lock") held while the store is open. A lock left by a
// process that no longer runs is taken over.
class TDatabaseLock {
public:
    // Takes the lock. Throws std::runtime_error with a message that names the
    // file when another live program holds it. A folder where no lock file can
    // be made (read-only, missing) is left to the store to report.
    explicit TDatabaseLock(const QString &databasePath);
    ~TDatabaseLock();
    TDatabaseLock(const TDatabaseLock &) = delete;
    TDatabaseLock &operator=(const TDatabaseLock &) = delete;

    static QString LockPathFor(const QString &databasePath);
    bool Held() const;

private:
    std::unique_ptr<QLockFile> FLock;
};
