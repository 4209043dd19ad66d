#pragma once

#include "store/NotesStore.h"
#include "topic/TopicOpener.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QFont>

#include <memory>
#include <vector>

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
    void TopicWindowClosed(TfrmTopic *) override {}
    void WriteJournal(const TRecoveryJournal::TEntry &entry) override {
        if (Journal)
            Journal->Write(entry);
    }
    TfrmTopic *NewWindow() {
        Windows.push_back(std::make_unique<TfrmTopic>(*this));
        return Windows.back().get();
    }
    TNotesStore Store;
    // Set to measure with the recovery journal on.
    std::unique_ptr<TRecoveryJournal> Journal;
    std::vector<std::unique_ptr<TfrmTopic>> Windows;
};
