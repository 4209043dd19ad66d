// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/WebAddress.h"

#include <QRegularExpression>

namespace {

// Characters that never belong to an address.
bool EndsAddress(QChar c) {
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"';
}

// Cuts sentence punctuation and unmatched closing brackets off the end of an
// address. The brackets are counted once and the counts kept up to date as
// characters go, so that a long run of ")" costs one pass, not one per ")".
QString Trimmed(QString text) {
    qsizetype opened = text.count(u'('), closed = text.count(u')');
    qsizetype openedSquare = text.count(u'['), closedSquare = text.count(u']');
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (QStringView(u".,;:!?'").contains(last)) {
            text.chop(1);
        } else if (last == u')' && opened < closed) {
            text.chop(1);
            --closed;
        } else if (last == u']' && openedSquare < closedSquare) {
            text.chop(1);
            --closedSquare;
        } else {
            break;
        }
    }
    return text;
}

} // namespace

QList<TWebAddress> FindWebAddresses(const QString &line) {
    static const QRegularExpression re(
        QStringLiteral(R"((?<![\w@.])(?:(?:https?|ftp|file)://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TWebAddress> found;
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedLength(0) > MaxWebAddressLength)
            continue;
        const QString text = Trimmed(m.captured(0));
        // A bare scheme is no address.
        if (text.endsWith(QLatin1String("//")) || text.endsWith(QLatin1Char(':')) ||
            text.compare(QLatin1String("www."), Qt::CaseInsensitive) == 0 || text.size() < 5)
            continue;
        found.append({m.capturedStart(0), text.size(), text});
    }
    return found;
}

QString WebAddressAt(const QString &line, qsizetype pos) {
    if (pos < 0 || pos >= line.size() || EndsAddress(line.at(pos)))
        return QString();
    // An address lies within one run of characters that can belong to one;
    // only that run (and the character before it, which decides whether an
    // address may start there) is looked at, and no more than an address can
    // be long.
    qsizetype start = pos;
    while (start > 0 && !EndsAddress(line.at(start - 1))) {
        if (pos - start >= MaxWebAddressLength)
            return QString();
        --start;
    }
    qsizetype end = pos + 1;
    while (end < line.size() && !EndsAddress(line.at(end))) {
        if (end - start >= MaxWebAddressLength)
            return QString();
        ++end;
    }
    for (const TWebAddress &a : FindWebAddresses(line.mid(start, end - start)))
        if (pos - start >= a.Start && pos - start < a.Start + a.Length)
            return a.Text;
    return QString();
}

bool IsWebAddress(const QString &address) {
    for (const char *prefix : {"http://", "https://", "ftp://", "mailto:", "www."})
        if (address.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString WebAddressUrl(const QString &address) {
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + address;
    return address;
}
