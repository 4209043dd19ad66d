// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BackupRotation.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Every field is zero-padded, so a formatted time has exactly TimeFormat.size() characters (19),
// the length BackupTime checks for.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");
const QString Suffix = QStringLiteral(".jdb");

// completeBaseName drops only the last suffix, so "notes.v2.jdb" gives "notes.v2 "; the trailing
// space separates the name from the time.
QString Prefix(const QString &databasePath) {
    return QFileInfo(databasePath).completeBaseName() + QLatin1Char(' ');
}

// The Monday that starts the week of date.
QDate WeekOf(const QDate &date) {
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday): a Sunday goes back 6 days, and a Monday stays
    // where it is.
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

QString BackupFileName(const QString &databasePath, const QDateTime &when) {
    return Prefix(databasePath) + when.toString(TimeFormat) + Suffix;
}

std::optional<QDateTime> BackupTime(const QString &databasePath, const QString &fileName) {
    const QString prefix = Prefix(databasePath);
    // The exact length rejects files of another database whose name begins the same way: for
    // "notes", the file "notes old <time>.jdb" has the right prefix and suffix but is longer.
    if (!fileName.startsWith(prefix) || !fileName.endsWith(Suffix) ||
        fileName.size() != prefix.size() + TimeFormat.size() + Suffix.size())
        return std::nullopt;
    const QDateTime taken =
        QDateTime::fromString(fileName.mid(prefix.size(), TimeFormat.size()), TimeFormat);
    // fromString gives an invalid time for fields that cannot exist, such as month 13, so such a
    // name counts as no backup.
    if (!taken.isValid())
        return std::nullopt;
    return taken;
}

QList<TBackupFile> ListBackups(const QString &folder, const QString &databasePath) {
    QList<TBackupFile> backups;
    // The wildcard only narrows the list; BackupTime makes the exact test.
    const QStringList names = QDir(folder).entryList(
        {QFileInfo(databasePath).completeBaseName() + QStringLiteral(" *") + Suffix}, QDir::Files);
    for (const QString &name : names)
        if (const std::optional<QDateTime> taken = BackupTime(databasePath, name))
            backups.append({name, *taken});
    std::sort(backups.begin(), backups.end(),
              [](const TBackupFile &a, const TBackupFile &b) { return a.Taken > b.Taken; });
    return backups;
}

QStringList BackupsToRemove(const QList<TBackupFile> &backups, int daily, int weekly) {
    QList<TBackupFile> newestFirst = backups;
    // A stable sort keeps backups with equal times in the order given, and the first of them is
    // the one kept.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const TBackupFile &a, const TBackupFile &b) { return a.Taken > b.Taken; });
    QSet<QString> kept;
    QSet<QDate> days;
    QSet<QDate> weeks;
    // Newest first, the first backup met on a day or in a week is its newest. With daily 2 and
    // weekly 1, backups Tuesday 10:00, Tuesday 09:00, Monday 18:00 and the Sunday before at 12:00
    // keep Tuesday 10:00 (day and week) and Monday 18:00 (second day); the others go. A daily or
    // weekly of 0 or less keeps nothing by that count.
    for (const TBackupFile &backup : std::as_const(newestFirst)) {
        const QDate day = backup.Taken.date();
        if (!days.contains(day) && days.size() < daily) {
            days.insert(day);
            kept.insert(backup.FileName);
        }
        const QDate week = WeekOf(day);
        if (!weeks.contains(week) && weeks.size() < weekly) {
            weeks.insert(week);
            kept.insert(backup.FileName);
        }
    }
    // Walks the list as given so the names keep its order; names are compared, so every entry
    // carrying a kept name stays.
    QStringList removed;
    for (const TBackupFile &backup : backups)
        if (!kept.contains(backup.FileName))
            removed.append(backup.FileName);
    return removed;
}
