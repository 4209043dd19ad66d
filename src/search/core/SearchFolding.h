// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Text as the search index holds it and queries are compared with it: letter
// case folded fully ("GRÜSSE" and "grüße" both become "grusse"), accents and
// other combining marks dropped after compatibility decomposition ("café" ->
// "cafe", "ﬁ" -> "fi", full-width letters -> ASCII), and each Chinese or
// Japanese character (Han, Hiragana, Katakana) set apart by blanks, so that the
// index holds one token per character and a query for a word of such text is
// a phrase of its characters: scripts written without blanks are then found
// by any word in them, whatever its length.
struct TFoldedText {
    QString Text;
    // For each character of Text, the index in the source of the character it
    // came from; one more entry at the end holds the source's length.
    QList<qsizetype> Origin;
};

TFoldedText FoldForSearchWithOrigin(const QString &text);
// The folded text alone (no origins): what the index stores.
QString FoldForSearch(const QString &text);

// The words of folded text as the index's tokenizer cuts it: runs of letters
// and digits.
QStringList SearchTokens(const QString &folded);
