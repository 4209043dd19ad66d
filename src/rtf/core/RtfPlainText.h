// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain text of RTF, without building a document: what a reader sees,
// one line per paragraph (table cells are paragraphs, in reading order; a line
// break starts a new line). It is the text rtf::ReadRtf() followed by
// QTextDocument::toPlainText() gives, for full-text search, word counts and
// the importer, at a fraction of the cost. Content that does not begin with
// "{\rtf" is plain text, as ReadRtf() takes it.

#include <QByteArrayView>
#include <QString>

namespace rtf {

struct TPlainTextOptions {
    // The labels of list items as the file's writer drew them ({\pntext},
    // {\listtext}) before their text.
    bool listLabels = false;
    // U+FFFC where the document has a picture, an object or a run of hidden
    // text, as toPlainText() gives them; without it they leave nothing.
    bool objectMarks = false;
};

QString RtfToPlainText(QByteArrayView content, const TPlainTextOptions &options = {});

// Content that is not RTF as the rich-edit control loads it: UTF-8 (or UTF-16
// after its byte order mark), else Windows-1252; lines end with '\n', and
// control characters other than tab and line end are dropped.
QString DecodePlainText(QByteArrayView content);

} // namespace rtf
