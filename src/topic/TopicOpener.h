// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecoveryJournal.h"

#include <QFont>
#include <QString>

class QAction;
class TNotesStore;
class TSearchIndexer;
class TfrmInsertChar;
class TfrmNew;
class TfrmRename;

// What topic windows, viewers and the overview need of the program's main
// form, which implements it and owns the store and the topic window registry.
class ITopicOpener {
public:
    // Opens a topic by reference: selects its tab where it is open, otherwise
    // opens it in its namespace's window or a new one.
    virtual void OpenReference(const QString &ref, const QString &ns, bool newWindow) = 0;
    // The one store every read and write of notes goes through.
    virtual TNotesStore &NotesStore() = 0;
    // Commits the store's open transaction (the Save command): what the
    // windows saved into it becomes durable. Raises the store's error.
    virtual void CommitStore() = 0;
    // Appends a line to the activity log.
    virtual void LogMessage(const QString &message) = 0;
    // The font the overview measures its titles with and shows its page in.
    virtual QFont MainFormFont() const = 0;
    // Keeps what a viewer holds that is not committed yet in the recovery
    // journal. Failures are the opener's to report; without a journal it does
    // nothing.
    virtual void WriteJournal(const TRecoveryJournal::TEntry &entry) { Q_UNUSED(entry); }
    // The main form's About command, shown last on every window's toolbar.
    virtual QAction *AboutAction() { return nullptr; }
    // The Insert Character dialog of the run; without one the command does nothing.
    virtual TfrmInsertChar *InsertCharDialog() { return nullptr; }
    // The New Note and Rename / Move dialogs of the run; without them the
    // commands do nothing.
    virtual TfrmNew *NewNoteDialog() { return nullptr; }
    virtual TfrmRename *RenameDialog() { return nullptr; }
    // The store's topics changed in a way its events do not tell (a rename):
    // the topic list reads them again, at once when it is shown.
    virtual void RefreshVisibleTopicList() {}
    // The search index of the run; without one the commands that need it
    // find nothing.
    virtual TSearchIndexer *SearchIndexer() { return nullptr; }

protected:
    ~ITopicOpener() = default;
};
