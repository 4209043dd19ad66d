// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RTF <-> QTextDocument. The document model the reader builds (and the writer
// expects) is described in rtf/RtfFormat.h.

#include <QByteArray>
#include <QStringList>

class QTextDocument;

namespace rtf {

// Reads RTF (or plain text when it does not begin with "{\rtf") into doc, replacing its content.
// Never throws on bad input; what was skipped is appended to warnings when given.
void ReadRtf(const QByteArray &content, QTextDocument *doc, QStringList *warnings = nullptr);

// Writes the document as rich-edit style RTF. Deterministic.
QByteArray WriteRtf(const QTextDocument *doc);

} // namespace rtf
