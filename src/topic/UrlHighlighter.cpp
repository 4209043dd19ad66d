// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/UrlHighlighter.h"

#include "search/core/TextMatches.h"
#include "topic/core/WebAddress.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QWidget>

namespace {
// The editor a document belongs to: an editor's own document is owned by its
// text control, which the editor owns. Nullptr for a document of no widget.
QWidget *ViewOf(QObject *document) {
    for (QObject *o = document; o; o = o->parent())
        if (auto *widget = qobject_cast<QWidget *>(o))
            return widget;
    return nullptr;
}
} // namespace

TUrlHighlighter::TUrlHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document), FView(ViewOf(document)) {
    if (FView)
        FView->installEventFilter(this);
}

bool TUrlHighlighter::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FView && event->type() == QEvent::PaletteChange)
        rehighlight();
    return QSyntaxHighlighter::eventFilter(watched, event);
}

void TUrlHighlighter::SetFindText(const QString &needle, Qt::CaseSensitivity cs) {
    if (needle == FFindText && (needle.isEmpty() || cs == FFindCase))
        return;
    FFindText = needle;
    FFindCase = cs;
    rehighlight();
}

QColor TUrlHighlighter::FindBackground() {
    return QColor(255, 225, 90);
}

QColor TUrlHighlighter::FindForeground() {
    // Dark text on the light marker whatever the palette's text colour.
    return QColor(0, 0, 0);
}

void TUrlHighlighter::highlightBlock(const QString &text) {
    HighlightWebAddresses(text);
    HighlightFindText(text);
}

void TUrlHighlighter::HighlightWebAddresses(const QString &text) {
    // Cheap test first: most blocks hold no address.
    if (!text.contains(QLatin1Char(':')) &&
        !text.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return;
    QTextCharFormat link;
    link.setForeground(
        (FView ? FView->palette() : QGuiApplication::palette()).color(QPalette::Link));
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    for (const TWebAddress &a : FindWebAddresses(text))
        setFormat(int(a.Start), int(a.Length), link);
}

void TUrlHighlighter::HighlightFindText(const QString &text) {
    if (FFindText.isEmpty())
        return;
    // A block's text never holds a paragraph break, and neither does what the
    // find bar looks for, so every occurrence lies within one block.
    for (const TTextMatch &m : FindTextMatches(text, FFindText, FFindCase)) {
        // Character by character, so that an address inside the occurrence
        // keeps its underline.
        for (qsizetype i = m.Start; i < m.Start + m.Length; ++i) {
            QTextCharFormat marked = format(int(i));
            marked.setBackground(FindBackground());
            marked.setForeground(FindForeground());
            setFormat(int(i), 1, marked);
        }
    }
}
