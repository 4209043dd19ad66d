// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The user's backup choices, as the settings file holds them.
struct TBackupSettings {
    bool Enabled = true;
    QString Folder; // empty: the default place
    int Daily = DefaultDaily;
    int Weekly = DefaultWeekly;

    static constexpr int DefaultDaily = 7;
    static constexpr int DefaultWeekly = 8;
    static constexpr int MaxKept = 999;
    // Read from the program's settings list; missing or odd values give the
    // defaults.
    static TBackupSettings FromSettings();
    // Writes every value into the program's settings list.
    void ToSettings() const;
    // Whether the settings list holds any of the backup keys.
    static bool HasAnyKey();
};

// The folder "backups" beside the database.
QString DefaultBackupFolder(const QString &databasePath);
// Where the backups of that database go: the folder the user chose, else the
// folder beside the database when it exists or can be made and is writable,
// else "backups" in the user's data folder (dataDir).
QString BackupFolderFor(const QString &databasePath, const QString &chosenFolder,
                        const QString &dataDir);

// Pages a backup copies per step: a quarter of a megabyte with SQLite's
// default page size.
inline constexpr int DefaultPagesPerStep = 64;
// Steps between two syncs of the copy (8 MB): the copy's data goes to the disk
// as it is made, so that a commit of the notes file, which waits for the disk,
// does not wait behind hundreds of megabytes (bench_backup: a commit during a
// backup takes 6 ms instead of 120 ms).
inline constexpr int DefaultSyncEverySteps = 32;

struct TBackupResult {
    QString File;        // the new backup, full path; empty when none was made
    QString Error;       // why the backup failed; empty on success
    QString CheckReport; // PRAGMA quick_check's findings; empty when fine or not run
    QStringList Removed; // older backups removed by the rotation
    bool Damaged() const { return !CheckReport.isEmpty(); }
};

// Copies the database into folder with SQLite's online backup, pagesPerStep
// pages at a time; between steps it calls pause (a moment for the writers of
// the file), and every syncEverySteps steps (0: never) it syncs the copy. The copy is made under a
// temporary name and renamed when complete. With quickCheck, the copy (a page-for-page image of the
// file) is checked: a damaged copy is removed and the older backups are left alone. Then the older
// backups are rotated (BackupsToRemove). Never raises: a failure is in the result's Error.
TBackupResult MakeBackup(const QString &databasePath, const QString &folder, int daily, int weekly,
                         bool quickCheck, int pagesPerStep = DefaultPagesPerStep,
                         const std::function<void()> &pause = {},
                         int syncEverySteps = DefaultSyncEverySteps);
