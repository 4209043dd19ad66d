// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1String>

// The meta values of a notes database that the program reads and writes.
namespace MetaNames {
// The open topic windows and their tabs, for the next start.
inline constexpr QLatin1String Session("session");
// The properties list's text (see PropertyKeys).
inline constexpr QLatin1String Properties("properties");
} // namespace MetaNames
