#pragma once

#include "store/NotesStore.h"
#include "topic/TopicOpener.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QFont>

#include <memory>

// The main form's part for the topic benchmarks: a store on a file, windows
// made on request, and nothing else (no log, no opening of other topics).
class TBenchOpener : public ITopicOpener {
public:
    explicit TBenchOpener(const QString &path) : Store(path) {}
    void OpenReference(const QString &, const QString &, bool) override {}
    TNotesStore &NotesStore() override { return Store; }
    void CommitStore() override { Store.Checkpoint(); }
    void LogMessage(const QString &) override {}
    QFont MainFormFont() const override { return QApplication::font(); }
    void WriteJournal(const TRecoveryJournal::TEntry &entry) override {
        if (Journal)
            Journal->Write(entry);
    }
    ~TBenchOpener() { Registry.reset(); } // windows before the store
    TfrmTopic *NewWindow() { return Registry->NewWindow(*this); }
    TNotesStore Store;
    // Set to measure with the recovery journal on.
    std::unique_ptr<TRecoveryJournal> Journal;
    std::unique_ptr<TTopicRegistry> Registry = std::make_unique<TTopicRegistry>();
};
