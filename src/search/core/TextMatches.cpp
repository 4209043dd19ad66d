// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/TextMatches.h"

#include <algorithm>

// Matches come in ascending order and never overlap, because the search goes on after the whole
// match: "aa" in "aaaa" gives 0 and 2. An empty needle gives none.
QList<TTextMatch> FindTextMatches(const QString &text, const QString &needle,
                                  Qt::CaseSensitivity cs) {
    QList<TTextMatch> matches;
    if (needle.isEmpty())
        return matches;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(needle, from, cs);
        if (at < 0)
            break;
        matches.append({at, needle.size()});
        from = at + needle.size();
    }
    return matches;
}

// This is the first match starting at or after pos, wrapping to 0 past the last one, and -1
// without matches. Starts 0, 2, 5: pos 3 gives 2, pos 6 gives 0.
qsizetype NextMatchIndex(const QList<TTextMatch> &matches, qsizetype pos) {
    if (matches.isEmpty())
        return -1;
    const auto it = std::lower_bound(matches.cbegin(), matches.cend(), pos,
                                     [](const TTextMatch &m, qsizetype p) { return m.Start < p; });
    return it == matches.cend() ? 0 : it - matches.cbegin();
}

// This is the last match starting before pos, wrapping to the last. Starts 0, 2, 5: pos 2 gives 0,
// pos 0 gives 2.
qsizetype PreviousMatchIndex(const QList<TTextMatch> &matches, qsizetype pos) {
    if (matches.isEmpty())
        return -1;
    const auto it = std::lower_bound(matches.cbegin(), matches.cend(), pos,
                                     [](const TTextMatch &m, qsizetype p) { return m.Start < p; });
    return it == matches.cbegin() ? matches.size() - 1 : (it - matches.cbegin()) - 1;
}

// The result is -1 unless some match has exactly this start and length.
qsizetype MatchIndexAt(const QList<TTextMatch> &matches, qsizetype start, qsizetype length) {
    const auto it = std::lower_bound(matches.cbegin(), matches.cend(), start,
                                     [](const TTextMatch &m, qsizetype p) { return m.Start < p; });
    if (it == matches.cend() || it->Start != start || it->Length != length)
        return -1;
    return it - matches.cbegin();
}

// The index is counted from zero but shown from one: index 2 of 7 reads "3 of 7". A negative index
// shows only the count.
QString MatchCountText(qsizetype currentIndex, qsizetype count, bool searching) {
    if (!searching)
        return QString();
    if (count == 0)
        return QStringLiteral("No matches");
    if (currentIndex < 0)
        return count == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(count);
    return QStringLiteral("%1 of %2").arg(currentIndex + 1).arg(count);
}
