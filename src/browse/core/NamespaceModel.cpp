// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/NamespaceModel.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <vector>

int CompareTextIgnoringCase(const QString &a, const QString &b) {
    const int c = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    if (c != 0)
        return c;
    return QString::compare(a, b, Qt::CaseInsensitive);
}

qsizetype TNamespaceModel::IndexOf(const QString &ns) const {
    for (qsizetype i = 0; i < FNamespaces.size(); ++i)
        if (FNamespaces.at(i).Name.compare(ns, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TNamespaceModel::AddTopic(const QString &ns, const QString &title) {
    qsizetype i = IndexOf(ns);
    if (i < 0) {
        FNamespaces.append({ns, {}});
        i = FNamespaces.size() - 1;
    }
    QStringList &titles = FNamespaces[i].Titles;
    // The list is sorted, and titles equal ignoring case compare equal in that
    // order: an equal title can only sit where the new one would go.
    const auto at = std::lower_bound(
        titles.begin(), titles.end(), title,
        [](const QString &a, const QString &b) { return CompareTextIgnoringCase(a, b) < 0; });
    if (at != titles.end() && at->compare(title, Qt::CaseInsensitive) == 0)
        return;
    titles.insert(at, title);
}

void TNamespaceModel::AddTopics(const QString &ns, const QStringList &titles) {
    QList<qint64> ranks(titles.size());
    std::iota(ranks.begin(), ranks.end(), 0);
    AddRanked(ns, titles, ranks);
}

namespace {
// A number whose order is that of the id's decimal text ("-5" < "12" < "2"),
// the order in which title=id lines of titles equal ignoring case sort.
qint64 DecimalTextRank(qint32 id) {
    qint64 magnitude = id < 0 ? -qint64(id) : qint64(id);
    int digits = 1;
    for (qint64 rest = magnitude / 10; rest != 0; rest /= 10)
        ++digits;
    // Left-aligned to ten digits, then the shorter text first.
    for (int i = digits; i < 10; ++i)
        magnitude *= 10;
    const qint64 rank = magnitude * 16 + digits;
    return id < 0 ? rank : (qint64(1) << 40) + rank;
}
} // namespace

void TNamespaceModel::AddTopics(const QString &ns, const QStringList &titles,
                                const QList<qint32> &ids) {
    QList<qint64> ranks;
    ranks.reserve(ids.size());
    for (const qint32 id : ids)
        ranks.append(DecimalTextRank(id));
    AddRanked(ns, titles, ranks);
}

void TNamespaceModel::AddRanked(const QString &ns, const QStringList &titles,
                                const QList<qint64> &ranks) {
    if (titles.isEmpty())
        return;
    qsizetype i = IndexOf(ns);
    if (i >= 0 && !FNamespaces.at(i).Titles.isEmpty()) {
        std::vector<qsizetype> order(size_t(titles.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&ranks](qsizetype a, qsizetype b) { return ranks.at(a) < ranks.at(b); });
        for (const qsizetype t : order)
            AddTopic(ns, titles.at(t));
        return;
    }
    if (i < 0) {
        FNamespaces.append({ns, {}});
        i = FNamespaces.size() - 1;
    }
    // CompareTextIgnoringCase with each title folded once instead of at every
    // comparison. Of titles equal ignoring case the lowest rank comes first,
    // and that one is kept, as adding them one by one in rank order would.
    struct TKey {
        QString Title;
        QString Folded;
        qint64 Rank;
    };
    const auto before = [](const TKey &a, const TKey &b) {
        int c = QString::localeAwareCompare(a.Folded, b.Folded);
        if (c == 0)
            c = QString::compare(a.Title, b.Title, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Rank < b.Rank;
    };
    // Sorted first by the collation's sort keys, made once per title, which
    // costs far less than collating at every comparison. The result is then
    // checked pair by pair with the comparison itself: a list in order pair
    // by pair is in order, and where the keys disagree the list is sorted
    // again the slow way.
    struct TSortable {
        TKey Key;
        QCollatorSortKey Collation;
    };
    std::vector<TSortable> sortable;
    sortable.reserve(size_t(titles.size()));
    for (qsizetype t = 0; t < titles.size(); ++t) {
        QString folded = titles.at(t).toCaseFolded();
        QCollatorSortKey collation = QCollator::defaultSortKey(folded);
        sortable.push_back({{titles.at(t), std::move(folded), ranks.at(t)}, std::move(collation)});
    }
    std::sort(sortable.begin(), sortable.end(), [](const TSortable &a, const TSortable &b) {
        int c = a.Collation.compare(b.Collation);
        if (c == 0)
            c = QString::compare(a.Key.Title, b.Key.Title, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Key.Rank < b.Key.Rank;
    });
    QList<TKey> keys;
    keys.reserve(titles.size());
    for (TSortable &s : sortable)
        keys.append(std::move(s.Key));
    sortable.clear();
    for (qsizetype k = 1; k < keys.size(); ++k)
        if (before(keys.at(k), keys.at(k - 1))) {
            std::sort(keys.begin(), keys.end(), before);
            break;
        }
    QStringList &sorted = FNamespaces[i].Titles;
    sorted.reserve(keys.size());
    for (const TKey &key : keys)
        if (sorted.isEmpty() || sorted.last().compare(key.Title, Qt::CaseInsensitive) != 0)
            sorted.append(key.Title);
}

void TNamespaceModel::RemoveTopic(const QString &ns, const QString &title) {
    const qsizetype i = IndexOf(ns);
    if (i < 0)
        return;
    QStringList &titles = FNamespaces[i].Titles;
    for (qsizetype j = 0; j < titles.size(); ++j) {
        if (titles.at(j).compare(title, Qt::CaseInsensitive) == 0) {
            titles.removeAt(j);
            break;
        }
    }
    if (titles.isEmpty())
        FNamespaces.removeAt(i);
}
