// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the database comes from at start-up.
enum class TDatabaseSource {
    BesideExecutable, // "Jotwell.jdb" in the executable's folder; settings untouched
    SettingsKey,      // the settings key "database", whether or not the file exists
    FirstLaunch,      // neither: the First Launch dialog asks
};

struct TDatabaseChoice {
    TDatabaseSource Source;
    QString Path; // empty for FirstLaunch
};

// Picks the database file. settingsDatabase is the value of the settings key
// "database"; an empty value counts as no value, since start-up needs a path.
TDatabaseChoice ChooseDatabase(const QString &exeDir, const QString &settingsDatabase);

// A data file that ships with the program ("Default.jdb", "ReleaseNotes.html"):
// the one in the executable's folder, else the one of an installed build
// (<prefix>/share/jotwell beside <prefix>/bin). When neither exists, the path
// in the executable's folder.
QString ShippedFilePath(const QString &exeDir, const QString &name);

// The activity log's file: "Jotwell.log" in the executable's folder when that
// file can be written there, otherwise in dataDir (the user's data folder of
// an installed build, created when missing).
QString LogFilePath(const QString &exeDir, const QString &dataDir);
// The same rule for a log file of another name (the conversion tool's).
QString LogFilePathNamed(const QString &exeDir, const QString &dataDir, const QString &name);

// The path whose volume serial start-up logs: the drive root ("C:\") on
// Windows, else the nearest existing folder that holds the path.
QString VolumeRootOf(const QString &path);

// Reads boolean text the way the properties are read: "true" or "false" in any
// letter case, or a whole number (0 is false). Throws std::runtime_error with
// "'<text>' is not a valid boolean value" for anything else.
bool ReadBooleanText(const QString &text);
