// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the topic list window that need no widget.

// The name under which the namespace selector lists the default namespace.
QString DefaultNamespaceItem();

// A selection text that holds "ALL" anywhere (letter case ignored) reads "All".
bool SelectionMeansAll(const QString &text);

// The items a stored selection checks back: those whose name, in upper case,
// occurs anywhere in upperText (already in upper case). A selection
// "DEFAULT,WORK" thus checks "or" as well.
QList<qsizetype> ItemsNamedIn(const QStringList &items, const QString &upperText);

// The items as one comma-separated line; an item holding a blank, a comma, a
// double quote or a control character is enclosed in double quotes, inner
// double quotes doubled.
QString CommaText(const QStringList &items);

// The log lines of the topic list: the items it lists, the selection it checks.
QString ListOptionsLogLine(const QStringList &items);
QString CheckOptionsLogLine(const QString &upperText);

// How the entries of a selector item are listed: the prefix before each title
// and the namespace name the store is asked for. Only the item named exactly
// "Default" stands for the default namespace.
struct TNamespaceListing {
    QString Prefix;
    QString StoreName;
};
TNamespaceListing NamespaceListing(const QString &item);

// Whether a double-click in the list asks for a new window: "OpenTopic" is
// "window" and Alt is not held, or it is "tab" and Alt is held.
bool ListOpensNewWindow(const QString &openTopic, bool altDown);

// The stored values of the window's keys. Raise std::runtime_error with
// "'<value>' is not a valid integer value" or "... boolean value".
int ReadIntegerValue(const QString &value);
bool ReadBooleanValue(const QString &value);
// Boolean text as the window writes it: "True" or "False".
QString BooleanText(bool value);

// A selection text that holds nothing but blanks and control characters.
bool IsBlankSelection(const QString &text);

// The title of a "title=id" line of the store's lists.
QString TitleOfLine(const QString &line);
