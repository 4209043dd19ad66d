// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DamagedDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// toStdString encodes as UTF-8, which is how the callers' catch blocks read what() back.
[[noreturn]] void Fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

// A name beside the database that is free now, for a file made before the
// swap.
QString FreeName(const QString &databasePath, const QString &suffix) {
    // For "notes.jdb" and ".damaged": "notes.jdb.damaged", then "notes.jdb.damaged-2", "-3" and so
    // on; the name is free only at the moment it is checked.
    QString name = databasePath + suffix;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = databasePath + suffix + QStringLiteral("-%1").arg(n);
    return name;
}

// Moves the damaged file aside, with the rollback journal SQLite may have left
// beside it (it belongs to that file), and puts ready in its place.
QString SwapIn(const QString &databasePath, const QString &ready) {
    const QString aside = DamagedAsideName(databasePath);
    // When the damaged file cannot be moved, the prepared file is removed and the database stays
    // as it was.
    if (!QFile::rename(databasePath, aside)) {
        QFile::remove(ready);
        Fail(QStringLiteral("The damaged file \"%1\" could not be renamed to \"%2\".")
                 .arg(databasePath, aside));
    }
    // The journal is moved only when present, and a failed move of it is not reported.
    const QString journal = databasePath + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, aside + QStringLiteral("-journal"));
    // On this failure no file is left at the database path; the message names where both files are
    // now.
    if (!QFile::rename(ready, databasePath))
        Fail(QStringLiteral("The file \"%1\" could not be renamed to \"%2\"; the damaged file is "
                            "now \"%3\".")
                 .arg(ready, databasePath, aside));
    return aside;
}

} // namespace

QString DamagedAsideName(const QString &databasePath) {
    return FreeName(databasePath, QStringLiteral(".damaged"));
}

QString ReplaceWithBackupCopy(const QString &databasePath, const QString &backupPath) {
    // QFile::copy does not overwrite, so the target is a name that is still free.
    const QString copy = FreeName(databasePath, QStringLiteral(".restoring"));
    if (!QFile::copy(backupPath, copy))
        Fail(QStringLiteral("The backup \"%1\" could not be copied to \"%2\".")
                 .arg(backupPath, copy));
    // A backup may be read-only; the copy is the user's notes file now.
    QFile(copy).setPermissions(QFile(copy).permissions() | QFileDevice::WriteOwner);
    return SwapIn(databasePath, copy);
}

TRecoveredDatabase ReplaceWithRecovered(const QString &databasePath) {
    const QString rebuilt = FreeName(databasePath, QStringLiteral(".recovered"));
    TRecoveredDatabase result;
    try {
        // A failed recovery removes its partly built file and passes the exception on; the damaged
        // file is not moved.
        result.Report = RecoverDatabase(databasePath, rebuilt);
    } catch (...) {
        QFile::remove(rebuilt);
        throw;
    }
    // The swap happens only once recovery returned a report.
    result.DamagedAside = SwapIn(databasePath, rebuilt);
    return result;
}

QString RecoveryReportText(const TRecoveredDatabase &recovered) {
    const TRecoveredTable &topics = recovered.Report.Topics;
    QString lost;
    // The cases are tried in order: Unreadable first, then a lost tail with no count ("Some
    // topics"), a lost tail with a count, say 3 ("3 or more topics"), then the exact count.
    if (topics.Unreadable)
        lost = QStringLiteral("No topic could be read.");
    else if (topics.TailLost && topics.Lost == 0)
        lost = QStringLiteral("Some topics could not be read.");
    else if (topics.TailLost)
        lost = QStringLiteral("%1 or more topics could not be read.").arg(topics.Lost);
    else if (topics.Lost == 1)
        lost = QStringLiteral("1 topic could not be read.");
    else
        lost = QStringLiteral("%1 topics could not be read.").arg(topics.Lost);
    const QString saved = topics.Saved == 1
                              ? QStringLiteral("Jotwell recovered 1 topic.")
                              : QStringLiteral("Jotwell recovered %1 topics.").arg(topics.Saved);
    // For Saved 12 and Lost 1: "Jotwell recovered 12 topics. 1 topic could not be read." followed
    // by a blank line and the name the damaged file was moved to.
    return saved + QLatin1Char(' ') + lost +
           QStringLiteral("\n\nThe damaged file is kept as \"%1\".").arg(recovered.DamagedAside);
}
