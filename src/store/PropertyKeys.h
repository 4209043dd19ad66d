// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1String>

// The keys of the properties list (the "properties" meta value of a notes
// database): the user-interface state each database keeps across runs.
// Written here once; every reader and writer uses these.
namespace PropertyKeys {
// The current topic reference of the topic window active at shutdown; absent
// when none was.
inline constexpr QLatin1String ActiveWindow("active.window");
// The page the Home window shows: "0" its content, "1" the overview.
inline constexpr QLatin1String HomeTab("home.tab");
// The topic list window: shown (boolean text), its left, top, width and
// height, its namespace selection text and whether all namespaces are chosen.
inline constexpr QLatin1String ListVisible("list.visible");
inline constexpr QLatin1String ListLeft("list.l");
inline constexpr QLatin1String ListTop("list.t");
inline constexpr QLatin1String ListWidth("list.w");
inline constexpr QLatin1String ListHeight("list.h");
inline constexpr QLatin1String ListNamespaces("list.namespaces");
inline constexpr QLatin1String ListNamespacesAll("list.namespaces.all");
// The topic list's tag selection; the conversion tool sets it empty, which
// writes no line.
inline constexpr QLatin1String ListTags("list.tags");
// Written "true" by the conversion tool; read by nothing.
inline constexpr QLatin1String ListTagsAll("list.tags.all");
} // namespace PropertyKeys
