// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// One occurrence of the text looked for, as a range of character positions.
struct TTextMatch {
    qsizetype Start = 0;
    qsizetype Length = 0;
    friend bool operator==(const TTextMatch &, const TTextMatch &) = default;
};

// Every occurrence of needle in text, in order and without overlaps ("aa" is
// found twice in "aaaaa"). Without case sensitivity each character is compared
// by its simple case folding, one for one, so a match is always exactly as long
// as needle and its positions are those of text (the find bar selects it in
// the editor by them). An empty needle has no matches.
QList<TTextMatch> FindTextMatches(const QString &text, const QString &needle,
                                  Qt::CaseSensitivity cs);

// The index of the match that a search forward from position pos reaches: the
// first that starts at pos or after it, else (wrapping round) the first of
// all. -1 when there are none.
qsizetype NextMatchIndex(const QList<TTextMatch> &matches, qsizetype pos);

// The index of the match that a search backward from position pos reaches:
// the last that starts before pos, else (wrapping round) the last of all. -1
// when there are none.
qsizetype PreviousMatchIndex(const QList<TTextMatch> &matches, qsizetype pos);

// The index of the match that covers exactly the range start..start+length, or
// -1.
qsizetype MatchIndexAt(const QList<TTextMatch> &matches, qsizetype start, qsizetype length);

// What the find bar says about the matches: "3 of 17" while match 3 (counted
// from 1) is the current one, "17 matches" while none is, "No matches" when
// the text holds none, and nothing when nothing is looked for.
QString MatchCountText(qsizetype currentIndex, qsizetype count, bool searching);
