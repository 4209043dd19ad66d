// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/FieldInstruction.h"

#include <QStringList>

namespace rtf {

std::optional<TSymbolField> ParseSymbolField(const QString &instruction) {
    // Most fields are others: told apart without splitting their instruction.
    if (!QStringView(instruction)
             .trimmed()
             .startsWith(QLatin1String("SYMBOL"), Qt::CaseInsensitive))
        return std::nullopt;
    // simplified collapses each run of whitespace into one space, so split gives one word per
    // token; the exact first-word check also rejects words such as SYMBOLS that passed the prefix
    // test.
    const QStringList words = instruction.simplified().split(QLatin1Char(' '));
    if (words.size() < 2 || words.at(0).toUpper() != QLatin1String("SYMBOL"))
        return std::nullopt;
    bool ok = false;
    const QString codeText = words.at(1);
    TSymbolField field;
    // Both 0x41 and 65 give 65; a code that is not a number, or is zero, negative or above 0xFFFF,
    // makes the whole field unreadable.
    field.code = codeText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                     ? codeText.mid(2).toInt(&ok, 16)
                     : codeText.toInt(&ok);
    if (!ok || field.code <= 0 || field.code > 0xFFFF)
        return std::nullopt;
    // Switches are matched in lower case. \s and \f consume the word after them, and any other
    // switch, such as \a, \j or \h, is passed over.
    for (qsizetype k = 2; k < words.size(); ++k) {
        const QString w = words.at(k).toLower();
        if (w == QLatin1String("\\u")) {
            field.unicode = true;
        } else if (w == QLatin1String("\\s") && k + 1 < words.size()) {
            const double pt = words.at(++k).toDouble(&ok);
            // Points become half points: \s 10.5 gives sizeHp 21. A size that is not a number, not
            // positive, or 1600 points or more leaves sizeHp at 0.
            if (ok && pt > 0 && pt < 1600)
                field.sizeHp = int(pt * 2);
        } else if (w == QLatin1String("\\f") && k + 1 < words.size()) {
            // The name may be quoted and hold spaces: "Wingdings 2".
            QString name = words.at(++k);
            // A quoted name is rebuilt word by word until a word ends in a quote or the words run
            // out; then every quote is removed.
            if (name.startsWith(QLatin1Char('"')))
                while (!name.endsWith(QLatin1Char('"')) && k + 1 < words.size())
                    name += QLatin1Char(' ') + words.at(++k);
            name.remove(QLatin1Char('"'));
            field.font = name;
            field.hasFont = true;
        }
    }
    return field;
}

std::optional<QString> HyperlinkTarget(const QString &instruction) {
    const QString inst = instruction.trimmed();
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return std::nullopt;
    // 9 is the length of HYPERLINK. The prefix test is case-insensitive, so the keyword may be in
    // any case.
    const QString rest = inst.mid(9);
    QString target, anchor;
    qsizetype k = 0;
    auto token = [&]() {
        while (k < rest.size() && rest.at(k).isSpace())
            ++k;
        QString t;
        if (k < rest.size() && rest.at(k) == QLatin1Char('"')) {
            ++k;
            while (k < rest.size() && rest.at(k) != QLatin1Char('"')) {
                if (rest.at(k) == QLatin1Char('\\') && k + 1 < rest.size() &&
                    (rest.at(k + 1) == QLatin1Char('\\') || rest.at(k + 1) == QLatin1Char('"')))
                    ++k;
                t += rest.at(k++);
            }
            ++k;
        } else {
            while (k < rest.size() && !rest.at(k).isSpace())
                t += rest.at(k++);
        }
        return t;
    };
    while (k < rest.size()) {
        // Decided before token() moves k: a quoted token is never a switch, so "\l" in quotes
        // counts as a target.
        const bool quoted = [&] {
            qsizetype j = k;
            while (j < rest.size() && rest.at(j).isSpace())
                ++j;
            return j < rest.size() && rest.at(j) == QLatin1Char('"');
        }();
        const QString t = token();
        // Empty tokens come from trailing spaces or "". token() always moves k forward, so
        // skipping them still ends the loop.
        if (t.isEmpty())
            continue;
        // \l takes the next token as the anchor. \o and \t take theirs and throw it away. Any
        // other switch is skipped alone, without a token after it.
        if (!quoted && t.startsWith(QLatin1Char('\\'))) {
            if (t == QLatin1String("\\l"))
                anchor = token();
            else if (t == QLatin1String("\\o") || t == QLatin1String("\\t"))
                token();
            continue;
        }
        // Only the first plain token becomes the target: HYPERLINK "a.html" \l "top" gives
        // "a.html#top", and HYPERLINK \l "top" gives "#top".
        if (target.isEmpty())
            target = t;
    }
    if (!anchor.isEmpty())
        target += QLatin1Char('#') + anchor;
    return target;
}

QString ButtonText(const QString &instruction) {
    const QStringList words = instruction.simplified().split(QLatin1Char(' '));
    // Needs the kind, a target and at least one word of text: GOTOBUTTON _Toc1 Chapter 3 gives
    // "Chapter 3", and the target _Toc1 is dropped.
    if (words.size() < 3)
        return QString();
    const QString kind = words.at(0).toUpper();
    if (kind != QLatin1String("GOTOBUTTON") && kind != QLatin1String("MACROBUTTON"))
        return QString();
    return words.mid(2).join(QLatin1Char(' '));
}

} // namespace rtf
