// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchQuery.h"

#include "search/core/SearchFolding.h"

namespace {

// Reads a quoted phrase from pos (at the opening quote) to the closing quote
// or the end; pos ends after it. closed tells whether the quote was closed.
QString ReadQuoted(const QString &q, qsizetype &pos, bool &closed) {
    const qsizetype end = q.indexOf(QLatin1Char('"'), pos + 1);
    closed = end >= 0;
    const QString text = q.mid(pos + 1, (closed ? end : q.size()) - pos - 1);
    pos = closed ? end + 1 : q.size();
    return text;
}

bool StartsWithPrefix(const QString &word, const char *prefix) {
    return word.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

TSearchQuery ParseSearchQuery(const QString &query) {
    TSearchQuery parsed;
    const qsizetype n = query.size();
    qsizetype pos = 0;
    auto addTerm = [&parsed](const QString &text, bool titleOnly, bool prefix) {
        TSearchQuery::TTerm term;
        term.Tokens = SearchTokens(FoldForSearch(text));
        // A word of punctuation alone finds nothing and restricts nothing.
        if (term.Tokens.isEmpty())
            return;
        term.TitleOnly = titleOnly;
        term.Prefix = prefix;
        parsed.Terms.append(term);
    };
    while (pos < n) {
        if (query.at(pos).isSpace()) {
            ++pos;
            continue;
        }
        bool titleOnly = false, isNamespace = false;
        if (StartsWithPrefix(query.mid(pos, 6), "title:")) {
            titleOnly = true;
            pos += 6;
        } else if (StartsWithPrefix(query.mid(pos, 3), "ns:")) {
            isNamespace = true;
            pos += 3;
        }
        QString word;
        bool prefix = false, quoted = false;
        if (pos < n && query.at(pos) == QLatin1Char('"')) {
            bool closed = false;
            word = ReadQuoted(query, pos, closed);
            // An open quote at the end is a phrase still being typed.
            prefix = !closed;
            quoted = true;
        } else {
            // A quote inside a word is part of it (and, being no letter,
            // separates its words).
            qsizetype end = pos;
            while (end < n && !query.at(end).isSpace())
                ++end;
            word = query.mid(pos, end - pos);
            pos = end;
            prefix = pos >= n;
        }
        if (isNamespace) {
            // "ns:" alone, still being typed, restricts nothing yet.
            if (word.isEmpty() && !quoted)
                continue;
            parsed.Namespaces.append(
                word.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString()
                                                                                 : word);
            continue;
        }
        addTerm(word, titleOnly, prefix);
    }
    return parsed;
}

QString SearchMatchExpression(const TSearchQuery &query, bool titlesOnly) {
    QStringList parts;
    for (const TSearchQuery::TTerm &term : query.Terms) {
        // The words hold letters and digits only; doubling quotes keeps that
        // safe whatever the folding gives.
        QString phrase = term.Tokens.join(QLatin1Char(' '));
        phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QString part = QLatin1Char('"') + phrase + QLatin1Char('"');
        if (term.Prefix)
            part += QLatin1Char('*');
        if (titlesOnly || term.TitleOnly)
            part = QLatin1String("title : ") + part;
        parts.append(part);
    }
    return parts.join(QLatin1String(" AND "));
}
