#include "topic/core/LinkRule.h"

bool IsLinkWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-';
}

bool IsLinkWordCharAt(const QString &text, qsizetype pos) {
    return pos >= 0 && pos < text.size() && IsLinkWordChar(text.at(pos));
}

namespace {

// Blanks and control characters, as a trim removes them.
bool IsBlankOrControl(QChar c) {
    return c.unicode() <= ' ';
}

bool IsBlankText(const QString &s) {
    for (QChar c : s)
        if (!IsBlankOrControl(c))
            return false;
    return true;
}

// First position >= from whose character is not a word character (the end of
// the text counts as such).
qsizetype FirstNonWordFrom(const QString &text, qsizetype from) {
    qsizetype q = from;
    while (IsLinkWordCharAt(text, q))
        ++q;
    return q;
}

QString Range(const QString &text, qsizetype from, qsizetype to) {
    if (from < 0)
        from = 0;
    if (to > text.size())
        to = text.size();
    if (to <= from)
        return QString();
    return text.mid(from, to - from);
}

} // namespace

std::optional<TLinkTarget> ResolveLink(const QString &text, qsizetype selStart, qsizetype selLength,
                                       const QString &viewerNamespace) {
    TLinkTarget r;
    r.SelStart = selStart;
    r.SelLength = selLength;
    QString ns;

    // A double-click on a colon: the word after the colon is the selection.
    if (Range(text, selStart, selStart + selLength) == QLatin1String(":")) {
        const qsizetype p = selStart;
        r.ColonSeen = true;
        const qsizetype q = FirstNonWordFrom(text, p + 2);
        r.SelStart = p + 1;
        r.SelLength = q - (p + 1);
    }

    QString selected = Range(text, r.SelStart, r.SelStart + r.SelLength);
    if (IsBlankText(selected))
        return std::nullopt;

    // Cut the selection down to one word (a leading colon is kept).
    qsizetype from = 0;
    if (selected.startsWith(QLatin1Char(':'))) {
        from = 1;
        r.ColonSeen = true;
    }
    for (qsizetype j = from; j < selected.size(); ++j) {
        if (!IsLinkWordChar(selected.at(j))) {
            selected.truncate(j);
            break;
        }
    }
    r.SelLength = selected.size();
    r.Word = selected;

    // A namespace word and a colon in front of the word.
    const qsizetype s = r.SelStart;
    if (s > 0 && s - 1 < text.size() && text.at(s - 1) == QLatin1Char(':')) {
        r.ColonSeen = true;
        qsizetype b = s - 2;
        while (IsLinkWordCharAt(text, b))
            --b;
        b += 1;
        ns = Range(text, b, s - 1);
        r.SelStart = b;
        r.SelLength = ns.size() + 1 + r.Word.size();
    }

    // A colon and a title word behind it: what was the word is the namespace.
    const qsizetype e = r.SelStart + r.SelLength;
    if (e >= 0 && e < text.size() && text.at(e) == QLatin1Char(':')) {
        const qsizetype k = FirstNonWordFrom(text, e + 1);
        ns = r.Word;
        r.Word = Range(text, e + 1, k);
        r.SelLength = k - r.SelStart;
    }

    if (ns.endsWith(QLatin1Char(':')))
        ns.chop(1);
    if (ns.isEmpty() && !r.ColonSeen)
        ns = viewerNamespace;
    r.Namespace = ns;

    // The editor clamps a selection to its text; so do we.
    if (r.SelStart > text.size())
        r.SelStart = text.size();
    if (r.SelStart + r.SelLength > text.size())
        r.SelLength = text.size() - r.SelStart;
    return r;
}

bool LinkWantsNewWindow(const QString &openTopic, const QString &namespaceWindows, bool altDown,
                        const QString &linkNamespace, const QString &viewerNamespace) {
    if (openTopic == QLatin1String("window") && !altDown)
        return true;
    if (openTopic == QLatin1String("tab") && altDown)
        return true;
    return openTopic == QLatin1String("tab") && !altDown &&
           namespaceWindows == QLatin1String("yes") && linkNamespace != viewerNamespace;
}

namespace {
bool IsSelectionWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_') || c == QLatin1Char('-');
}
bool IsTrailingBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

TTextRange DoubleClickSelection(const QString &text, qsizetype pos) {
    if (text.isEmpty())
        return {0, 0};
    if (pos < 0)
        pos = 0;
    if (pos >= text.size())
        pos = text.size() - 1;
    qsizetype start = pos;
    qsizetype end = pos + 1;
    if (IsSelectionWordChar(text.at(pos))) {
        while (start > 0 && IsSelectionWordChar(text.at(start - 1)))
            --start;
        while (end < text.size() && IsSelectionWordChar(text.at(end)))
            ++end;
        while (end < text.size() && IsTrailingBlank(text.at(end)))
            ++end;
    } else if (IsTrailingBlank(text.at(pos))) {
        while (start > 0 && IsTrailingBlank(text.at(start - 1)))
            --start;
        while (end < text.size() && IsTrailingBlank(text.at(end)))
            ++end;
    }
    return {start, end - start};
}
