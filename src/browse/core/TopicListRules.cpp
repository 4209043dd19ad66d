// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/TopicListRules.h"

#include "shell/core/StartupRules.h"

#include <stdexcept>

QString DefaultNamespaceItem() {
    return QStringLiteral("Default");
}

bool SelectionMeansAll(const QString &text) {
    // Any occurrence counts, even inside a word: "small" or "Tally" also mean all.
    return text.contains(QLatin1String("ALL"), Qt::CaseInsensitive);
}

// upperText must already be upper-cased, as items are upper-cased and matched as substrings: item
// "an" is named in "BANANA". An empty item is named in any non-empty text.
QList<qsizetype> ItemsNamedIn(const QStringList &items, const QString &upperText) {
    QList<qsizetype> named;
    if (upperText.isEmpty())
        return named;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (upperText.contains(items.at(i).toUpper()))
            named.append(i);
    return named;
}

namespace {
bool NeedsQuotes(const QString &item) {
    for (QChar c : item)
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('"') ||
            c.unicode() < 0x20)
            return true;
    return false;
}
} // namespace

QString CommaText(const QStringList &items) {
    QString line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        const QString &item = items.at(i);
        if (NeedsQuotes(item)) {
            QString quoted = item;
            // Inner quotes are doubled inside the outer pair: a"b becomes "a""b". An empty item is
            // written as an empty field, unquoted.
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            line += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            line += item;
        }
    }
    return line;
}

QString ListOptionsLogLine(const QStringList &items) {
    return QStringLiteral("ListOptions ") + CommaText(items);
}

QString CheckOptionsLogLine(const QString &upperText) {
    return QStringLiteral("CheckOptions ") + upperText;
}

TNamespaceListing NamespaceListing(const QString &item) {
    // The default item lists the store's empty namespace with no prefix; any other item, say
    // "Work", gets prefix "Work:" and store name "Work".
    if (item == DefaultNamespaceItem())
        return {QString(), QString()};
    return {item + QLatin1Char(':'), item};
}

bool ListOpensNewWindow(const QString &openTopic, bool altDown) {
    // The comparison is exact and case-sensitive; any other setting never opens a window.
    return (openTopic == QLatin1String("window") && !altDown) ||
           (openTopic == QLatin1String("tab") && altDown);
}

int ReadIntegerValue(const QString &value) {
    bool ok = false;
    // Fails on text that is not an integer and on values outside int's range, such as
    // "3000000000".
    const int number = value.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value").arg(value).toStdString());
    return number;
}

bool ReadBooleanValue(const QString &value) {
    // The same reading as start-up gives "list.visible".
    return ReadBooleanText(value);
}

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsBlankSelection(const QString &text) {
    // Empty text, or text of only spaces and control characters, counts as blank.
    for (QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

QString TitleOfLine(const QString &line) {
    // The last "=" splits, so "a=b=7" gives title "a=b"; a line without "=" is returned whole.
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}
