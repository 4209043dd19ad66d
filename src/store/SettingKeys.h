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
// Whether the About box's news is fetched at start-up: "no" turns it off;
// anything else, or no key, fetches it.
inline constexpr QLatin1String FetchNews("FetchNews");
} // namespace SettingKeys
