// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/NotesStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the topic list knows of the store's topics: every namespace's topics
// in the order the store lists them ("title=id" lines sorted without regard to
// letter case), read in one pass and then kept current from the store's new
// topics, so that a refresh after a new topic does not read 100,000 rows
// again. Anything the events do not say exactly (a deleted topic, a rename)
// makes it read everything again.
class TListedTopics {
public:
    bool IsLoaded() const { return FLoaded; }
    // Reads every namespace's topics from the store.
    void Load(TNotesStore &store);
    // Forgets everything; the next use reads the store again.
    void Invalidate();
    // A topic the store has just made (its id the largest so far): goes where
    // the store's sorting puts it. A title the store may keep as a number, or
    // an unknown id, makes it read everything again instead.
    void AddTopic(const QString &ns, const QString &title, int id);

    // The entries a selector item lists: its prefix and each title, in order.
    const QStringList &EntriesOf(const QString &item);
    // The "title=id" lines of a namespace, as the store lists them.
    QStringList LinesOf(const QString &ns) const { return FLines.value(ns); }

private:
    bool FLoaded = false;
    QHash<QString, QStringList> FLines;
    // Built from the lines when first asked for, by item name.
    QHash<QString, QStringList> FEntries;
};
