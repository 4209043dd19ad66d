// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/WebAddress.h"

#include <QRegularExpression>

QList<TWebAddress> FindWebAddresses(const QString &line) {
    static const QRegularExpression re(
        QStringLiteral(R"((?<![\w@.])(?:(?:https?|ftp|file)://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TWebAddress> found;
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        QString text = m.captured(0);
        for (;;) {
            if (text.isEmpty())
                break;
            const QChar last = text.back();
            if (QStringLiteral(".,;:!?'").contains(last)) {
                text.chop(1);
            } else if (last == QLatin1Char(')') &&
                       text.count(QLatin1Char('(')) < text.count(last)) {
                text.chop(1);
            } else if (last == QLatin1Char(']') &&
                       text.count(QLatin1Char('[')) < text.count(last)) {
                text.chop(1);
            } else {
                break;
            }
        }
        // A bare scheme is no address.
        if (text.endsWith(QLatin1String("//")) || text.endsWith(QLatin1Char(':')) ||
            text.compare(QLatin1String("www."), Qt::CaseInsensitive) == 0 || text.size() < 5)
            continue;
        found.append({m.capturedStart(0), text.size(), text});
    }
    return found;
}

QString WebAddressAt(const QString &line, qsizetype pos) {
    for (const TWebAddress &a : FindWebAddresses(line))
        if (pos >= a.Start && pos < a.Start + a.Length)
            return a.Text;
    return QString();
}

QString WebAddressUrl(const QString &address) {
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + address;
    return address;
}
