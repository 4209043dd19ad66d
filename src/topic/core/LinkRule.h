// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The wiki-link rule of the topic viewer, over the editor's plain text.
// Positions are character positions as the editor counts them, from 0.

// The letters a link may hold. Ascii: ASCII letters, digits, "_" and "-", the
// rule stored wikis were written with; every other character (blanks,
// punctuation, the colon, line breaks, any non-ASCII character) ends a link.
// Unicode: letters, combining marks and digits of every script, "_" and "-";
// a letter outside the Basic Multilingual Plane (a surrogate pair) is one
// character. The rest of the rule is the same in both.
enum class TLinkLetters { Ascii, Unicode };

// The reading of the settings key that chooses the letters
// (SettingKeys::LinkLetters): "unicode" is Unicode; anything else, the key's
// absence included, is Ascii.
TLinkLetters LinkLettersFromValue(const QString &value);
QString LinkLettersValue(TLinkLetters letters);

// Whether a link may hold the character (a code point).
bool IsLinkWordChar(char32_t c, TLinkLetters letters = TLinkLetters::Ascii);

// What a double-click turns into: the range to format as a link and the topic
// to open (Word in Namespace).
struct TLinkTarget {
    qsizetype SelStart = 0;
    qsizetype SelLength = 0;
    QString Word;
    QString Namespace;
    bool ColonSeen = false;
};

// Applies the link rule to the selection the editor made on a double-click
// (selStart, selLength into text). Returns nothing when the selection is blank:
// then nothing is formatted and nothing opens. viewerNamespace is used when no
// namespace stands next to the word and no colon was seen.
std::optional<TLinkTarget> ResolveLink(const QString &text, qsizetype selStart, qsizetype selLength,
                                       const QString &viewerNamespace,
                                       TLinkLetters letters = TLinkLetters::Ascii);

// Whether following a link asks for a new window, from the settings values
// "OpenTopic" and "NamespaceWindows", the Alt key, and the link's namespace
// compared (letter case counts) with the viewer's.
bool LinkWantsNewWindow(const QString &openTopic, const QString &namespaceWindows, bool altDown,
                        const QString &linkNamespace, const QString &viewerNamespace);

// The selection an editor makes on a double-click at pos: a run of word
// characters (letters and digits of any script, "_" and "-") around pos with the
// blanks that follow it; on a blank the run of blanks; on any other character
// that character alone. Returns start and length. With Unicode letters a
// surrogate pair is one character (the Ascii rule looks at single UTF-16
// units, as it always has).
struct TTextRange {
    qsizetype Start = 0;
    qsizetype Length = 0;
};
TTextRange DoubleClickSelection(const QString &text, qsizetype pos,
                                TLinkLetters letters = TLinkLetters::Ascii);
