// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchSnippet.h"

#include "search/core/SearchFolding.h"

#include <algorithm>

namespace {

// A half-open range of source text, from Start up to but not including End.
struct TRange {
    qsizetype Start;
    qsizetype End;
};

// A token counts only where a word starts, so "art" is found in "art show" but not inside "cart".
bool StartsWord(const QString &folded, qsizetype at) {
    return at == 0 || !folded.at(at - 1).isLetterOrNumber();
}

// Where the query's words occur in the folded text, as ranges of the source.
QList<TRange> Occurrences(const QString &text, const TFoldedText &folded,
                          const TSearchQuery &query) {
    QList<TRange> found;
    for (const TSearchQuery::TTerm &term : query.Terms) {
        for (const QString &token : term.Tokens) {
            // Searching again from at + 1 also finds overlapping occurrences; each term's tokens
            // are searched apart, so ranges may overlap.
            for (qsizetype at = folded.Text.indexOf(token); at >= 0;
                 at = folded.Text.indexOf(token, at + 1)) {
                if (!StartsWord(folded.Text, at))
                    continue;
                // The end is that of the source character the token's last
                // unit came from (a folding may be longer than its source).
                const qsizetype last = folded.Origin.at(at + token.size() - 1);
                // Origin maps each folded unit to its source index; a high surrogate there means
                // the character spans two units.
                found.append(
                    {folded.Origin.at(at), last + (text.at(last).isHighSurrogate() ? 2 : 1)});
            }
        }
    }
    // Sorting by start lets the snippet loop walk the text once, left to right.
    std::sort(found.begin(), found.end(),
              [](const TRange &a, const TRange &b) { return a.Start < b.Start; });
    return found;
}

// Newlines become blanks so that the snippet stays on one line.
QString Escaped(const QString &text) {
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return plain.toHtmlEscaped();
}

} // namespace

QString SearchSnippet(const QString &text, const TSearchQuery &query, qsizetype around) {
    const TFoldedText folded = FoldForSearchWithOrigin(text);
    const QList<TRange> found = Occurrences(text, folded, query);
    // Without any occurrence, first is 0 and the piece is the beginning of the text.
    const qsizetype first = found.isEmpty() ? 0 : found.first().Start;
    // With around 40 and a first occurrence at 100, the piece runs from 60 to 220: 40 units
    // before, 120 after.
    qsizetype from = std::max<qsizetype>(0, first - around);
    qsizetype to = std::min(text.size(), first + 3 * around);
    // Cut at blanks where there are any near the edges.
    if (from > 0) {
        // Only a blank before the first occurrence is used, so that the occurrence itself is never
        // cut off.
        const qsizetype blank = text.indexOf(QLatin1Char(' '), from);
        if (blank >= 0 && blank < first)
            from = blank + 1;
    }
    if (to < text.size()) {
        // The blank searched backwards from to must lie past the first occurrence.
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), to);
        if (blank > first)
            to = blank;
    }
    QString html;
    if (from > 0)
        html += QStringLiteral("\u2026");
    qsizetype pos = from;
    for (const TRange &r : found) {
        // A range starting before pos overlaps one already in bold, and one ending past to would
        // be cut; both stay plain text.
        if (r.Start < pos || r.End > to)
            continue;
        html += Escaped(text.mid(pos, r.Start - pos));
        html += QStringLiteral("<b>") + Escaped(text.mid(r.Start, r.End - r.Start)) +
                QStringLiteral("</b>");
        pos = r.End;
    }
    html += Escaped(text.mid(pos, to - pos));
    if (to < text.size())
        html += QStringLiteral("\u2026");
    return html;
}
