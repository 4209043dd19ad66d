// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A query of the search window, read. Words must all occur, in any order;
// "quoted phrases" must occur as written; title:word and title:"a phrase"
// look in titles only; ns:Name keeps topics of that namespace (ns:Default the
// default namespace; several ns: keep topics of any of them). The last word is
// a prefix while the user is still typing it (no blank after it). Every other
// character is text: nothing the user types is taken as the index's own
// query syntax.
struct TSearchQuery {
    struct TTerm {
        // Folded words (SearchFolding) that must follow one another.
        QStringList Tokens;
        bool TitleOnly = false;
        bool Prefix = false;
    };
    QList<TTerm> Terms;
    // As typed; the empty name is the default namespace.
    QStringList Namespaces;

    bool IsEmpty() const { return Terms.isEmpty(); }
};

TSearchQuery ParseSearchQuery(const QString &query);

// The full-text expression for the index: each term a quoted phrase of its
// words, joined by AND; title-only terms, or all of them with titlesOnly, in
// the title column. Empty for a query without terms.
QString SearchMatchExpression(const TSearchQuery &query, bool titlesOnly = false);
