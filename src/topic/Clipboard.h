// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a topic viewer puts on the clipboard and takes from it. A copy offers
// RTF (our writer's, so that other rich-text editors keep the formatting),
// HTML and plain text. A paste takes, in this order, RTF (our reader), HTML,
// a picture, or plain text. Pasted HTML keeps only the pictures it carries
// itself ("data:" addresses); one that it names by a file or web address is
// never loaded, and its alternative text takes its place. A picture beyond
// TPictureFile::MaxPixels stops the paste with a message.

#include <memory>

class QMimeData;
class QTextCursor;
class QTextDocument;

namespace clipboard {

// The selection as a document of its own, pictures included.
std::unique_ptr<QTextDocument> SelectionDocument(const QTextCursor &selection);

// The clipboard forms of the selection.
QMimeData *MimeDataFromSelection(const QTextCursor &selection);

bool CanInsert(const QMimeData *source);

// Replaces the cursor's selection with what source holds, as one undo step.
// False when it holds nothing that can be pasted.
bool Insert(const QMimeData *source, QTextCursor &cursor);

// Inserts a whole document at the cursor (replacing its selection), with the
// pictures it shows.
void InsertDocument(const QTextDocument *from, QTextCursor &cursor);

} // namespace clipboard
