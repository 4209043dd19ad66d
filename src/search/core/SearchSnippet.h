// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/core/SearchQuery.h"

#include <QString>

// A piece of a topic's text around the first place a query's words occur, as
// rich text: the text escaped, every occurrence of a query word in it in
// bold, "…" where the piece is cut. Words are found as the index finds them
// (folded, at the start of a word); a text without them gives its beginning.
QString SearchSnippet(const QString &text, const TSearchQuery &query, qsizetype around = 40);
