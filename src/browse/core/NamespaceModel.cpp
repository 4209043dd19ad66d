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
    for (const QString &t : titles)
        if (t.compare(title, Qt::CaseInsensitive) == 0)
            return;
    const auto at = std::lower_bound(
        titles.begin(), titles.end(), title,
        [](const QString &a, const QString &b) { return CompareTextIgnoringCase(a, b) < 0; });
    titles.insert(at, title);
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
