// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/LinkRule.h"

TLinkLetters LinkLettersFromValue(const QString &value) {
    return value == QLatin1String("unicode") ? TLinkLetters::Unicode : TLinkLetters::Ascii;
}

QString LinkLettersValue(TLinkLetters letters) {
    return letters == TLinkLetters::Unicode ? QStringLiteral("unicode") : QStringLiteral("ascii");
}

bool IsLinkWordChar(char32_t c, TLinkLetters letters) {
    if (c == U'_' || c == U'-')
        return true;
    if (letters == TLinkLetters::Unicode)
        return QChar::isLetterOrNumber(c) || QChar::isMark(c);
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

namespace {

using TCharTest = bool (*)(char32_t, TLinkLetters);

// The length in UTF-16 units of the character at pos: a surrogate pair is one
// character with Unicode letters, two with the Ascii rule.
qsizetype CharLength(const QString &text, qsizetype pos, TLinkLetters letters) {
    if (letters == TLinkLetters::Unicode && text.at(pos).isHighSurrogate() &&
        pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
        return 2;
    return 1;
}

// The length of the character at pos when it passes test, else 0 (also
// outside the text).
qsizetype LengthAt(const QString &text, qsizetype pos, TLinkLetters letters, TCharTest test) {
    if (pos < 0 || pos >= text.size())
        return 0;
    const qsizetype n = CharLength(text, pos, letters);
    const char32_t c =
        n == 2 ? QChar::surrogateToUcs4(text.at(pos), text.at(pos + 1)) : text.at(pos).unicode();
    return test(c, letters) ? n : 0;
}

// The length of the character that ends just before end when it passes test,
// else 0.
qsizetype LengthBefore(const QString &text, qsizetype end, TLinkLetters letters, TCharTest test) {
    if (end <= 0 || end > text.size())
        return 0;
    if (letters == TLinkLetters::Unicode && end >= 2 && text.at(end - 1).isLowSurrogate() &&
        text.at(end - 2).isHighSurrogate())
        return LengthAt(text, end - 2, letters, test);
    return LengthAt(text, end - 1, letters, test) == 1 ? 1 : 0;
}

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
qsizetype FirstNonWordFrom(const QString &text, qsizetype from, TLinkLetters letters) {
    qsizetype q = from;
    while (const qsizetype n = LengthAt(text, q, letters, IsLinkWordChar))
        q += n;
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
                                       const QString &viewerNamespace, TLinkLetters letters) {
    TLinkTarget r;
    r.SelStart = selStart;
    r.SelLength = selLength;
    QString ns;

    // A double-click on a colon: the word after the colon is the selection.
    if (Range(text, selStart, selStart + selLength) == QLatin1String(":")) {
        const qsizetype p = selStart;
        r.ColonSeen = true;
        // The character behind the colon is taken untested.
        const qsizetype next =
            p + 1 < text.size() ? p + 1 + CharLength(text, p + 1, letters) : p + 2;
        const qsizetype q = FirstNonWordFrom(text, next, letters);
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
    for (qsizetype j = from; j < selected.size();) {
        const qsizetype n = LengthAt(selected, j, letters, IsLinkWordChar);
        if (n == 0) {
            selected.truncate(j);
            break;
        }
        j += n;
    }
    r.SelLength = selected.size();
    r.Word = selected;

    // A namespace word and a colon in front of the word.
    const qsizetype s = r.SelStart;
    if (s > 0 && s - 1 < text.size() && text.at(s - 1) == QLatin1Char(':')) {
        r.ColonSeen = true;
        qsizetype b = s - 1;
        while (const qsizetype n = LengthBefore(text, b, letters, IsLinkWordChar))
            b -= n;
        ns = Range(text, b, s - 1);
        r.SelStart = b;
        r.SelLength = ns.size() + 1 + r.Word.size();
    }

    // A colon and a title word behind it: what was the word is the namespace.
    const qsizetype e = r.SelStart + r.SelLength;
    if (e >= 0 && e < text.size() && text.at(e) == QLatin1Char(':')) {
        const qsizetype k = FirstNonWordFrom(text, e + 1, letters);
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
bool IsSelectionWordChar(char32_t c, TLinkLetters) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_' || c == U'-';
}
bool IsTrailingBlank(char32_t c, TLinkLetters) {
    return c == U' ' || c == U'\t';
}
} // namespace

TTextRange DoubleClickSelection(const QString &text, qsizetype pos, TLinkLetters letters) {
    if (text.isEmpty())
        return {0, 0};
    if (pos < 0)
        pos = 0;
    if (pos >= text.size())
        pos = text.size() - 1;
    // A click on the second half of a surrogate pair is a click on the pair.
    if (letters == TLinkLetters::Unicode && pos > 0 && text.at(pos).isLowSurrogate() &&
        text.at(pos - 1).isHighSurrogate())
        --pos;
    qsizetype start = pos;
    qsizetype end = pos + CharLength(text, pos, letters);
    const auto extend = [&](TCharTest test) {
        while (const qsizetype n = LengthBefore(text, start, letters, test))
            start -= n;
        while (const qsizetype n = LengthAt(text, end, letters, test))
            end += n;
    };
    if (LengthAt(text, pos, letters, IsSelectionWordChar) > 0) {
        extend(IsSelectionWordChar);
        while (const qsizetype n = LengthAt(text, end, letters, IsTrailingBlank))
            end += n;
    } else if (LengthAt(text, pos, letters, IsTrailingBlank) > 0) {
        extend(IsTrailingBlank);
    }
    return {start, end - start};
}
