// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/ListedTopics.h"

#include "browse/core/TopicListRules.h"

#include <algorithm>
#include <utility>

namespace {
// The store's order of "title=id" lines.
bool LineBefore(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The store keeps a title that reads as a number as that number ("1.0" comes
// back as "1"): such a title is not listed as it was given. Any title made
// only of what a number may hold counts.
bool MayBeStoredAsNumber(const QString &title) {
    static const QString numberChars = QStringLiteral("0123456789+-. \t\r\neEiInNfFaAtTyY");
    for (QChar c : title)
        if (!numberChars.contains(c))
            return false;
    return true;
}

QString DisplayItemOf(const QString &ns) {
    return ns.isEmpty() ? DefaultNamespaceItem() : ns;
}
} // namespace

void TListedTopics::Load(TNotesStore &store) {
    FLines.clear();
    FEntries.clear();
    for (TNotesStore::TNamespaceTopics &ns : store.ListTopicsByNamespace())
        FLines.insert(ns.Namespace, std::move(ns.Topics));
    FLoaded = true;
}

void TListedTopics::Invalidate() {
    FLoaded = false;
    FLines.clear();
    FEntries.clear();
}

void TListedTopics::AddTopic(const QString &ns, const QString &title, int id) {
    if (!FLoaded)
        return;
    if (id < 0 || MayBeStoredAsNumber(title) || (!ns.isEmpty() && MayBeStoredAsNumber(ns))) {
        Invalidate();
        return;
    }
    QStringList &lines = FLines[ns];
    const QString line = title + QLatin1Char('=') + QString::number(id);
    // No two lines are equal (the ids differ), so the new one has one place.
    lines.insert(std::upper_bound(lines.begin(), lines.end(), line, LineBefore), line);
    FEntries.remove(DisplayItemOf(ns));
}

const QStringList &TListedTopics::EntriesOf(const QString &item) {
    auto found = FEntries.find(item);
    if (found != FEntries.end())
        return *found;
    const TNamespaceListing listing = NamespaceListing(item);
    QStringList entries;
    const auto lines = FLines.constFind(listing.StoreName);
    if (lines != FLines.constEnd()) {
        entries.reserve(lines->size());
        for (const QString &line : *lines) {
            const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
            QString entry;
            entry.reserve(listing.Prefix.size() + eq);
            entry += listing.Prefix;
            entry += QStringView(line).left(eq);
            entries.append(std::move(entry));
        }
    }
    return *FEntries.insert(item, std::move(entries));
}
