// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchFolding.h"

#include <QChar>

namespace {

bool IsUnspacedScript(char32_t c) {
    // The iteration mark and the prolonged sound marks belong to no script of
    // their own but stand inside Japanese words.
    if (c == 0x3005 || c == 0x30FC || c == 0xFF70)
        return true;
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

// Appends the folding of one code point (not ASCII) to out.
void FoldCodePoint(char32_t c, QString &out) {
    // Upper case first gives the full folding of letters that grow ("ß" ->
    // "SS"), which lower case alone does not.
    const QString upper = QString::fromUcs4(&c, 1).toUpper();
    const QString decomposed = upper.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar ch : decomposed)
        if (!ch.isMark())
            kept.append(ch);
    const bool apart = IsUnspacedScript(c);
    if (apart)
        out.append(QLatin1Char(' '));
    // Composed again, so that what decomposition split without marks (Korean
    // syllables into their letters) is whole.
    out.append(kept.toLower().normalized(QString::NormalizationForm_C));
    if (apart)
        out.append(QLatin1Char(' '));
}

template <typename OnUnit> QString Fold(const QString &text, OnUnit onUnits) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out.append(QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u));
            onUnits(i, 1);
            ++i;
            continue;
        }
        char32_t c = u;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
            width = 2;
        }
        const qsizetype before = out.size();
        FoldCodePoint(c, out);
        onUnits(i, out.size() - before);
        i += width;
    }
    return out;
}

} // namespace

TFoldedText FoldForSearchWithOrigin(const QString &text) {
    TFoldedText folded;
    folded.Origin.reserve(text.size() + 1);
    folded.Text = Fold(text, [&folded](qsizetype source, qsizetype units) {
        for (qsizetype k = 0; k < units; ++k)
            folded.Origin.append(source);
    });
    folded.Origin.append(text.size());
    return folded;
}

QString FoldForSearch(const QString &text) {
    return Fold(text, [](qsizetype, qsizetype) {});
}

QStringList SearchTokens(const QString &folded) {
    QStringList tokens;
    qsizetype start = -1;
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = folded.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && folded.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), folded.at(i + 1).unicode());
            width = 2;
        }
        if (QChar::isLetterOrNumber(c)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            tokens.append(folded.mid(start, i - start));
            start = -1;
        }
        i += width;
    }
    if (start >= 0)
        tokens.append(folded.mid(start));
    return tokens;
}
