// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTextFormat>

class QTextDocument;

// Checks that the document reads back unchanged from the RTF our writer makes
// of it: what a save and a reopen would show. Fails the running test when not.
void CheckRoundTrip(const QTextDocument *doc);

// The pictures of a document, in text order.
QList<QTextImageFormat> Images(const QTextDocument *doc);
