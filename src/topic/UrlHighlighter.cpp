#include "topic/UrlHighlighter.h"

#include "topic/core/WebAddress.h"

#include <QTextCharFormat>

TUrlHighlighter::TUrlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void TUrlHighlighter::highlightBlock(const QString &text) {
    // Cheap test first: most blocks hold no address.
    if (!text.contains(QLatin1Char(':')) &&
        !text.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return;
    QTextCharFormat link;
    link.setForeground(QColor(0, 0, 255));
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    for (const TWebAddress &a : FindWebAddresses(text))
        setFormat(int(a.Start), int(a.Length), link);
}
