// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/core/SearchIndex.h"
#include "store/StoreSubscription.h"
#include "topic/core/LinkRule.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class TNotesStore;
struct TStoreEvent;

// Keeps the search index of one database current and answers queries from
// it. A worker thread of its own, with its own connections (the database
// read-only, the index), first brings the index up to date with what the
// database file holds, then indexes what the store tells of: saved, new and
// deleted topics. The user-interface thread never waits for it; its queries
// read the index through a connection of their own while the worker writes.
// An index that fails while in use is deleted and built again, and the
// failure is logged, never shown in a box.
class TSearchIndexer : public QObject {
    Q_OBJECT
public:
    using TLog = std::function<void(const QString &line)>;
    // Starts the worker at once. log hears, on this object's thread, what went
    // wrong with the index.
    TSearchIndexer(TNotesStore &store, const QString &cacheFile, TLinkLetters letters, TLog log,
                   QObject *parent = nullptr);
    // Stops the worker between two steps and waits for it.
    ~TSearchIndexer() override;

    // The start-up check has looked at Done() of Total() topics; complete once
    // it has looked at all of them.
    bool IsComplete() const { return FComplete.load(); }
    qint64 Done() const { return FDone.load(); }
    qint64 Total() const { return FTotal.load(); }
    // "Indexing... 4,512 of 100,000" while the check runs; empty once complete.
    QString ProgressText() const;
    static QString ProgressText(qint64 done, qint64 total);

    // The queries of TSearchIndex, on the index as far as it is built; nothing
    // before the worker has opened it. A failure is logged and finds nothing.
    QList<TSearchIndex::TResult> Search(const QString &query, int limit = 200);
    QList<TSearchIndex::TTopicName> LinksTo(const QString &ns, const QString &title);
    QList<TSearchIndex::TTopicName> MissingLinkTargets();

    // Blocks until the worker has nothing left to do (tests, benchmarks).
    // False when it is not so within the time.
    bool WaitUntilIdle(int milliseconds = 30000);

signals:
    // The start-up check moved on (done of total topics).
    void Progress(qint64 done, qint64 total);
    // What the index holds changed: the start-up check finished, or what the
    // store told of was indexed.
    void Changed();

private:
    struct TJob {
        enum class TKind { Save, Remove, Rebuild } Kind = TKind::Save;
        qint64 Id = -1;
        QString Namespace;
        QString Title;
        QByteArray Content;
    };
    void StoreEvent(const TStoreEvent &event);
    void Post(TJob job);
    // The worker thread's body and steps.
    void Work();
    void OpenAndCheck(std::unique_ptr<TSearchIndex> &index, bool discard);
    void Apply(TSearchIndex &index, const TJob &job);
    void Log(const QString &line);
    // Runs a query on the reader connection; a failure is logged and asks the
    // worker for a new index.
    template <class T, class F> T Read(F &&query);

    const QString FDatabasePath;
    const QString FCacheFile;
    const TLinkLetters FLetters;
    TLog FLog;
    TStoreSubscription FEvents;
    std::unique_ptr<TSearchIndex> FReader;

    QMutex FMutex;
    QWaitCondition FWake;
    QWaitCondition FIdle;
    QList<TJob> FQueue;
    bool FBusy = true;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FComplete{false};
    std::atomic<qint64> FDone{0};
    std::atomic<qint64> FTotal{0};
    // Counts the index files the worker opened: the reader opens the newest.
    std::atomic<int> FGeneration{0};
    int FReaderGeneration = 0;
    std::unique_ptr<QThread> FThread;
};
