// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DatabaseLock.h"

#include <QDir>
#include <QLockFile>

#include <stdexcept>

TDatabaseLock::TDatabaseLock(const QString &databasePath)
    : FLock(std::make_unique<QLockFile>(LockPathFor(databasePath))) {
    // With zero, a lock's age alone never makes it stale; tryLock can take it over only when its
    // holder no longer runs.
    FLock->setStaleLockTime(0); // only a dead holder's lock is taken over
    // A timeout of 0 returns at once instead of waiting for the holder.
    if (FLock->tryLock(0))
        return;
    // Other errors (no permission, a folder that cannot hold the file) leave the object without
    // the lock, and Held() then returns false.
    if (FLock->error() != QLockFile::LockFailedError)
        return;
    qint64 pid = 0;
    QString host, application;
    FLock->getLockInfo(&pid, &host, &application);
    // No pid means the lock file's contents could not be read; the message then leaves out the
    // holder, else it adds text such as " (process 4711 on host)".
    const QString holder =
        pid > 0 ? QStringLiteral(" (process %1 on %2)").arg(pid).arg(host) : QString();
    throw std::runtime_error(
        QStringLiteral("The notes file \"%1\" is already open in another Jotwell%2.\n"
                       "Only one Jotwell at a time can use a notes file: close the other one "
                       "first, or choose another notes file.")
            .arg(QDir::toNativeSeparators(databasePath), holder)
            .toStdString());
}

TDatabaseLock::~TDatabaseLock() = default;

QString TDatabaseLock::LockPathFor(const QString &databasePath) {
    return databasePath + QStringLiteral(".lock");
}

bool TDatabaseLock::Held() const {
    return FLock->isLocked();
}
