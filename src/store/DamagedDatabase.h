// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/DatabaseRecovery.h"

#include <QString>

// The ways out of a damaged notes file. Neither deletes anything: the damaged
// file is renamed with a ".damaged" suffix (".damaged-2", ... when that name is
// taken) and stays beside the new one. Both raise std::runtime_error, with
// the file where it was, when they cannot finish.

// The name the damaged file is moved to.
QString DamagedAsideName(const QString &databasePath);

// Puts a copy of the backup in the damaged file's place; the backup itself is
// left as it is. Returns where the damaged file went.
QString ReplaceWithBackupCopy(const QString &databasePath, const QString &backupPath);

struct TRecoveredDatabase {
    TRecoveryReport Report;
    QString DamagedAside;
};
// Builds a new file from what can be read of the damaged one and puts it in
// the damaged file's place.
TRecoveredDatabase ReplaceWithRecovered(const QString &databasePath);

// What a user is told after a recovery: topics saved and lost, and where the
// damaged file went.
QString RecoveryReportText(const TRecoveredDatabase &recovered);
