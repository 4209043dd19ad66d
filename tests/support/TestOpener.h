// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/NotesStore.h"
#include "store/RecoveryJournal.h"
#include "store/StoreSubscription.h"
#include "topic/TopicOpener.h"
#include "topic/TopicRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TfrmInsertChar;
class TfrmNew;
class TfrmRename;
class TfrmTopic;
class TfrmTopicsList;

// A stand-in for the program's main form in widget tests and benchmarks: it
// owns a real store on a file and the topic window registry, opens topics with
// the program's own open-topic operation, and records what the windows asked
// of it.
class TTestOpener : public ITopicOpener {
public:
    struct TCall {
        QString Ref, Ns;
        bool NewWindow;
    };

    explicit TTestOpener(const QString &dbPath);
    // The windows go before the store they save into.
    ~TTestOpener();

    void OpenReference(const QString &ref, const QString &ns, bool newWindow) override;
    TNotesStore &NotesStore() override { return *Store; }
    void CommitStore() override { Store->Checkpoint(); }
    void LogMessage(const QString &message) override { Log.append(message); }
    QFont MainFormFont() const override;
    void WriteJournal(const TRecoveryJournal::TEntry &entry) override;
    TfrmInsertChar *InsertCharDialog() override { return InsertChar; }
    TfrmNew *NewNoteDialog() override { return NewNote; }
    TfrmRename *RenameDialog() override { return Rename; }
    void RefreshVisibleTopicList() override;

    TfrmTopic *NewWindow() { return Registry->NewWindow(*this); }
    // The window list: the open windows in the order they were made.
    QList<TfrmTopic *> WindowList() const { return Registry->AllTopicWindows(); }

    std::unique_ptr<TNotesStore> Store;
    // The program's own registry, made and owned here as the main form does.
    std::unique_ptr<TTopicRegistry> Registry;
    // Set to write the viewers' changes to a recovery journal.
    std::unique_ptr<TRecoveryJournal> Journal;
    // Set by tests of the Insert Character command.
    TfrmInsertChar *InsertChar = nullptr;
    // Set by tests of the New Note and Rename / Move commands and the topic list.
    TfrmNew *NewNote = nullptr;
    TfrmRename *Rename = nullptr;
    TfrmTopicsList *TopicsList = nullptr;
    int ListRefreshRequests = 0;
    QList<TCall> Calls;
    QStringList Log;
    // The store's events as "namespace:title", heard as one listener among
    // others (the overview subscribes on its own).
    QStringList NewTopics;
    QStringList DeletedTopics;

private:
    TStoreSubscription FStoreEvents;
};

// Settings, properties and message hooks as a fresh program has them.
void ResetProgramState();
