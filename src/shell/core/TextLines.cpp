/*
 * Splits text in one pass, cutting a line at each CR, at each LF, and at each CR LF pair, which
 * counts as a single break.
 */
#include "shell/core/TextLines.h"

QStringList SplitTextLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // Only text after the last break adds a line, so "a\r\n" gives one line and an empty text
    // gives none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
