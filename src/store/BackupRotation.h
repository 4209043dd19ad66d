// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One backup file: its name (no folder) and when it was taken.
struct TBackupFile {
    QString FileName;
    QDateTime Taken;
};

// The name of a backup of the database at databasePath taken at when:
// "<database name> yyyy-MM-dd HH.mm.ss.jdb", so that the folder lists them in
// the order they were taken.
QString BackupFileName(const QString &databasePath, const QDateTime &when);
// When a backup of that database with this name was taken; nothing for a file
// that is no such backup.
std::optional<QDateTime> BackupTime(const QString &databasePath, const QString &fileName);
// The backups of that database in folder, newest first.
QList<TBackupFile> ListBackups(const QString &folder, const QString &databasePath);

// Which backups go, given all of them: kept are the newest backup of each of
// the `daily` latest days that have one, and the newest of each of the
// `weekly` latest weeks (Monday to Sunday) that have one. Counting days and
// weeks that have backups, not the calendar, means that a time away from the
// computer never costs the copies made before it. Names in the order given.
QStringList BackupsToRemove(const QList<TBackupFile> &backups, int daily, int weekly);
