// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

namespace rtf {

// One line per block of the document with everything an RTF round trip must
// keep: text, character formats, block formats, list membership and number,
// table position, images (by their pixels and size), opaque objects.
QStringList DescribeDocument(const QTextDocument *doc);

// The first difference between two documents in what DescribeDocument()
// covers, or an empty string when they are equal.
QString DocumentDifference(const QTextDocument *a, const QTextDocument *b);

} // namespace rtf
