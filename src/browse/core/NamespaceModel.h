// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The overview's model: namespaces (by display name, "Default" for the default
// namespace) with their titles. Names are matched without regard to letter case;
// each title list stays sorted without regard to letter case and holds a title
// (ignoring case) at most once.
class TNamespaceModel {
public:
    struct TNamespaceEntry {
        QString Name;
        QStringList Titles;
    };

    void AddTopic(const QString &ns, const QString &title);
    // The same as AddTopic for each title in turn, sorting once: for filling
    // the model with a whole namespace.
    void AddTopics(const QString &ns, const QStringList &titles);
    // The same for titles read from the store with their topics' ids (ids[i]
    // is the id of titles[i]), in any order: of titles equal ignoring case the
    // one kept is the one whose title=id line sorts first, as when the titles
    // come in the order of the store's sorted title=id lines.
    void AddTopics(const QString &ns, const QStringList &titles, const QList<qint32> &ids);
    void RemoveTopic(const QString &ns, const QString &title);
    void Clear() { FNamespaces.clear(); }

    // In the order namespaces were first added.
    const QList<TNamespaceEntry> &Namespaces() const { return FNamespaces; }
    bool IsEmpty() const { return FNamespaces.isEmpty(); }

private:
    qsizetype IndexOf(const QString &ns) const;
    // AddTopics with, for each title, a rank that orders titles equal ignoring
    // case (lowest first, the one kept).
    void AddRanked(const QString &ns, const QStringList &titles, const QList<qint64> &ranks);
    QList<TNamespaceEntry> FNamespaces;
};

// Text order without regard to letter case, in the locale's order.
int CompareTextIgnoringCase(const QString &a, const QString &b);
