// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LineList.h"

namespace linelist {

QStringList SplitLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // The line ends just before the break character, which is not kept.
        lines.append(text.mid(start, i - start));
        // CR followed by LF is one break: skipping the LF keeps "a\r\nb" to two lines, while
        // "a\r\rb" gives "a", "" and "b".
        if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break makes a final line; "a\n" gives just "a", "\n" gives one empty
    // line, and empty text gives no lines.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QString JoinLines(const QStringList &lines) {
    QString text;
    for (const QString &line : lines) {
        text += line;
        // The last line gets CR LF too, so joining split text adds a line end where the text had
        // none.
        text += QLatin1String("\r\n");
    }
    return text;
}

QString NameOf(const QString &line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line starting with "=" gives an empty name.
    return eq < 0 ? QString() : line.left(eq);
}

QString ValueOf(const QString &line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

} // namespace linelist
