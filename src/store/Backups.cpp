// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Backups.h"

#include "store/BackupRotation.h"
#include "store/SQLiteBackup.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>

namespace {

// Accepts whole numbers from 0 to MaxKept after trimming spaces: " 12 " gives 12, while "-1",
// "1000" or "x" give fallback.
int CountFrom(const QString &value, int fallback) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n >= 0 && n <= TBackupSettings::MaxKept ? n : fallback;
}

// mkpath also succeeds when the folder already exists; the probe file is removed again when it
// goes out of scope.
bool WritableFolder(const QString &folder) {
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

// How long a backup waits for a writer that keeps the file locked.
constexpr qint64 BusyLimitMs = 60000;
// How often a backup starts again after commits elsewhere before it gives up.
constexpr int MaxRestarts = 50;

} // namespace

TBackupSettings TBackupSettings::FromSettings() {
    TBackupSettings s;
    // Only the exact value "no" turns backups off; any other value leaves them on.
    s.Enabled = Settings().Value(SettingKeys::Backups) != QStringLiteral("no");
    s.Folder = Settings().Value(SettingKeys::BackupFolder);
    s.Daily = CountFrom(Settings().Value(SettingKeys::BackupDaily), DefaultDaily);
    s.Weekly = CountFrom(Settings().Value(SettingKeys::BackupWeekly), DefaultWeekly);
    return s;
}

void TBackupSettings::ToSettings() const {
    Settings().SetValue(SettingKeys::Backups,
                        Enabled ? QStringLiteral("yes") : QStringLiteral("no"));
    Settings().SetValue(SettingKeys::BackupFolder, Folder);
    // The counts are written as decimal text, the form CountFrom reads back.
    Settings().SetValue(SettingKeys::BackupDaily, QString::number(Daily));
    Settings().SetValue(SettingKeys::BackupWeekly, QString::number(Weekly));
}

bool TBackupSettings::HasAnyKey() {
    for (const QLatin1String key : {SettingKeys::Backups, SettingKeys::BackupFolder,
                                    SettingKeys::BackupDaily, SettingKeys::BackupWeekly})
        if (Settings().HasKey(key))
            return true;
    return false;
}

QString DefaultBackupFolder(const QString &databasePath) {
    // absoluteDir resolves a relative database path against the current folder.
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backups"));
}

QString BackupFolderFor(const QString &databasePath, const QString &chosenFolder,
                        const QString &dataDir) {
    // A folder the user chose is returned without the write test.
    if (!chosenFolder.isEmpty())
        return chosenFolder;
    const QString beside = DefaultBackupFolder(databasePath);
    // The test creates the folder beside the database when it is missing, even if writing into it
    // then fails.
    if (WritableFolder(beside))
        return beside;
    return QDir(dataDir).filePath(QStringLiteral("backups"));
}

TBackupResult MakeBackup(const QString &databasePath, const QString &folder, int daily, int weekly,
                         bool quickCheck, int pagesPerStep, const std::function<void()> &pause,
                         int syncEverySteps) {
    TBackupResult result;
    // The new copy is always one of those kept.
    daily = std::max(daily, 1);
    const QDir dir(folder);
    QString partial;
    try {
        if (!QDir().mkpath(folder))
            throw std::runtime_error(
                QStringLiteral("The folder \"%1\" cannot be made.").arg(folder).toStdString());
        // A name not taken yet: two backups within one second get a later second.
        QDateTime when = QDateTime::currentDateTime();
        QString name = BackupFileName(databasePath, when);
        // Steps forward one second at a time until no file of that name exists.
        while (QFileInfo::exists(dir.filePath(name))) {
            when = when.addSecs(1);
            name = BackupFileName(databasePath, when);
        }
        // The ".partial" name does not end in ".jdb", so ListBackups never counts or rotates it;
        // one left by an earlier run is removed first.
        partial = dir.filePath(name + QStringLiteral(".partial"));
        QFile::remove(partial);
        {
            // The inner scope ends the TSQLiteBackup object before the copy is checked or renamed.
            TSQLiteBackup backup(databasePath, partial);
            QElapsedTimer busySince;
            int restarts = 0;
            int steps = 0;
            // Starting at -1 means the first step is never counted as a restart.
            int remaining = -1;
            for (;;) {
                const TSQLiteBackup::TStep step = backup.Step(pagesPerStep);
                if (step == TSQLiteBackup::TStep::Done)
                    break;
                // A commit elsewhere starts the copy again; a file that
                // changes all the time is tried again at the next backup.
                if (remaining >= 0 && backup.Remaining() > remaining && ++restarts > MaxRestarts)
                    throw std::runtime_error(
                        QStringLiteral("The notes file \"%1\" changed too often while it was "
                                       "copied.")
                            .arg(databasePath)
                            .toStdString());
                remaining = backup.Remaining();
                // With syncEverySteps 32 the copy is synced after steps 32, 64, 96 and so on; 0 or
                // less never syncs.
                if (syncEverySteps > 0 && ++steps % syncEverySteps == 0)
                    backup.SyncTarget();
                // The timer starts at the first Busy step and is reset by any step that is not
                // Busy, so only an unbroken run of Busy steps longer than BusyLimitMs fails; each
                // Busy step sleeps 2 ms before trying again.
                if (step == TSQLiteBackup::TStep::Busy) {
                    if (!busySince.isValid())
                        busySince.start();
                    else if (busySince.elapsed() > BusyLimitMs)
                        throw std::runtime_error(
                            QStringLiteral("The notes file \"%1\" stayed locked by another "
                                           "program.")
                                .arg(databasePath)
                                .toStdString());
                    QThread::msleep(2);
                } else {
                    busySince.invalidate();
                }
                // pause runs after every step except the last, Done.
                if (pause)
                    pause();
            }
        }
        // The check reads the copy under its temporary name, so a damaged copy never shows up as a
        // backup.
        if (quickCheck) {
            const QString report = QuickCheck(partial);
            if (report != QStringLiteral("ok")) {
                // A faithful copy of a damaged file: the older backups are
                // worth more than it.
                result.CheckReport = report;
                QFile::remove(partial);
                return result;
            }
        }
        const QString file = dir.filePath(name);
        // The final name appears only once the copy is complete and checked.
        if (!QFile::rename(partial, file))
            throw std::runtime_error(
                QStringLiteral("The backup could not be named \"%1\".").arg(file).toStdString());
        result.File = file;
    } catch (const std::exception &e) {
        // partial is still empty when the folder could not be made, so there is nothing to remove.
        if (!partial.isEmpty())
            QFile::remove(partial);
        result.Error = QString::fromUtf8(e.what());
        return result;
    }
    // Rotation runs only after a new backup was made; a failed or damaged copy returned earlier.
    // daily is at least 1, so the newest backup of the newest day stays. Files that fail to be
    // removed are skipped and left out of Removed.
    for (const QString &old : BackupsToRemove(ListBackups(folder, databasePath), daily, weekly))
        if (QFile::remove(dir.filePath(old)))
            result.Removed.append(old);
    return result;
}
