// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1String>

// The keys of the settings file ("Jotwell3.ini"), which Jotwell and
// JotwellConvert share. Written here once; every reader and writer uses these.
namespace SettingKeys {
// The path of the user's notes database.
inline constexpr QLatin1String Database("database");
// Where a link opens its topic: "window" or "tab".
inline constexpr QLatin1String OpenTopic("OpenTopic");
// Whether a topic opens in its namespace's window when one is open: "yes" or "no".
inline constexpr QLatin1String NamespaceWindows("NamespaceWindows");
// The letters a link may hold: "unicode", or anything else for ASCII.
inline constexpr QLatin1String LinkLetters("LinkLetters");
// Whether Jotwell keeps daily backup copies of the notes: "no" turns them off.
inline constexpr QLatin1String Backups("Backups");
// The folder the backups go to; absent or empty: beside the database.
inline constexpr QLatin1String BackupFolder("BackupFolder");
// How many daily and how many weekly backups are kept (decimal numbers).
inline constexpr QLatin1String BackupDaily("BackupDaily");
inline constexpr QLatin1String BackupWeekly("BackupWeekly");
// The database file found damaged while Jotwell ran: its next start offers
// the choices it offers for a file that does not open.
inline constexpr QLatin1String DamagedDatabase("DamagedDatabase");
// Whether the About box's news is fetched at start-up: "no" turns it off;
// anything else, or no key, fetches it.
inline constexpr QLatin1String FetchNews("FetchNews");
} // namespace SettingKeys
