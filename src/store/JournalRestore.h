// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class TNotesStore;
class TRecoveryJournal;

// One journal entry put back at start-up.
struct TRecoveredTopic {
    QString Title, Namespace;  // as in the journal entry
    QString RestoredAs;        // the title it was restored under
    bool IntoOriginal = false; // written into its own topic
};

// Puts back what a journal left by a run that died holds, then commits the
// store and, only once that commit succeeded, empties the journal.
//
// An entry goes into its own topic when the topic still has the entry's title
// and namespace and its stored content is the one the edit started from (its
// fingerprint equals the entry's base), keeping the stored window position; an
// entry whose content the topic already holds needs no write. Otherwise it is
// saved as a new topic "<title> (recovered <yyyy-MM-dd HH:mm>)" in the same
// namespace, the time being the entry's, so that nothing is overwritten. A
// topic that started empty and no longer exists (created in the run that died)
// is made again under its own title when no other topic of its namespace has
// that title.
// Deletions are not redone: keeping a topic loses nothing.
QList<TRecoveredTopic> RestoreFromJournal(TNotesStore &store, TRecoveryJournal &journal);

// After SQLite rolled back the store's open transaction (disk full, I/O error)
// during a run: writes back what that transaction held according to the
// journal (TRecoveryJournal::SavedEntries), by topic id with the entry's title
// and namespace, deleting again the topics deleted in it. Does not commit.
// Content typed but never saved stays in the journal only. Returns the number
// of topics written or deleted.
int WriteBackJournal(TNotesStore &store, const TRecoveryJournal &journal);
