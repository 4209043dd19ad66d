// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/NamespaceModel.h"

#include <algorithm>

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
    if (titles.isEmpty())
        return;
    qsizetype i = IndexOf(ns);
    if (i >= 0 && !FNamespaces.at(i).Titles.isEmpty()) {
        for (const QString &title : titles)
            AddTopic(ns, title);
        return;
    }
    if (i < 0) {
        FNamespaces.append({ns, {}});
        i = FNamespaces.size() - 1;
    }
    // CompareTextIgnoringCase with each title folded once instead of at every
    // comparison. A stable sort keeps the first of titles equal ignoring case
    // first, and that one is kept, as adding them one by one would.
    struct TKey {
        QString Title;
        QString Folded;
    };
    QList<TKey> keys;
    keys.reserve(titles.size());
    for (const QString &title : titles)
        keys.append({title, title.toCaseFolded()});
    std::stable_sort(keys.begin(), keys.end(), [](const TKey &a, const TKey &b) {
        const int c = QString::localeAwareCompare(a.Folded, b.Folded);
        if (c != 0)
            return c < 0;
        return QString::compare(a.Title, b.Title, Qt::CaseInsensitive) < 0;
    });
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
