#pragma once

#include <QString>
#include <QStringList>

// Splits a text into lines the way the program's line lists read text: a line
// ends at CR LF, at a lone CR or at a lone LF. A line break at the very end
// does not start another (empty) line, so "a\r\n" is the one line "a".
QStringList SplitTextLines(const QString &text);
