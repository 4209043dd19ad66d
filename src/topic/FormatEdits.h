// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The edits behind the formatting commands of a topic window, on any text
// editor. Character edits act on the selection (or, with none, on the format
// of the text typed next); paragraph edits act on every paragraph the
// selection touches. Each edit that changes the document is one undo step.

#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>

class QTextCursor;
class QTextEdit;

namespace format {

// What the editor shows at the selection: the format of its first character,
// or the format at the insertion point when nothing is selected.
QTextCharFormat SelectionFormat(const QTextEdit *editor);

// The size of a character format in whole points, as the commands count it:
// the height in twentieths of a point, divided by 20 with the fraction
// dropped. Text without a size of its own has the document's default size.
int WholePoints(const QTextCharFormat &f, const QTextEdit *editor);

// The sizes the editor keeps and writes (RTF's half points from 2 to 3276).
inline constexpr int MinPoints = 1;
inline constexpr int MaxPoints = 1638;

// Merges the properties of merge into the selection and removes the
// properties listed in cleared from it. Without a selection, the format of
// the text typed next changes.
void WriteCharFormat(QTextEdit *editor, const QTextCharFormat &merge,
                     const QList<int> &cleared = {});

// The style flags, read as the commands read them.
bool IsBold(const QTextCharFormat &f);
// Only a single underline counts: a link's dotted underline does not.
bool IsUnderlined(const QTextCharFormat &f);

// Numbering kinds of a paragraph.
enum class TNumbering { None, Bullet, Arabic, Other };

TNumbering NumberingOf(const QTextBlock &block);

// The blocks the selection touches, in order.
QList<QTextBlock> SelectedBlocks(const QTextEdit *editor);

// The start indent of a paragraph in twips: where its first line (or a list
// item's bullet) starts, counting every kind of indentation Qt draws.
int StartIndent(const QTextBlock &block);
// The offset of a paragraph in twips: where its following lines (or a list
// item's text) start, relative to the start indent.
int Offset(const QTextBlock &block);

// The largest start indent the commands write: 22 inches, the widest page
// the rich-edit formats know. Negative start indents are not written either:
// the first line would start left of the window.
inline constexpr int MaxIndentTwips = 31680;

// Sets the numbering kind of every selected paragraph, with the offset rule of
// the rich-edit control: none sets the offset to 0; a list keeps the first
// paragraph's offset when it is 10 points or more, and sets 10 points (200
// twips) on every paragraph otherwise. Arabic numbers start at start and are
// followed by a period.
void SetNumbering(QTextEdit *editor, TNumbering kind, int start = 1);

// Writes the start indent of the first selected paragraph, in whole points,
// changed by deltaPoints, as the start indent of every selected paragraph;
// the offsets stay as they are.
void ShiftIndent(QTextEdit *editor, int deltaPoints);

} // namespace format
