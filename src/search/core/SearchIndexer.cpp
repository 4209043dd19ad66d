// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchIndexer.h"

#include "search/core/SearchSync.h"
#include "store/NotesStore.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QThread>

namespace {
// Failures in a row after which the worker stops building the index again:
// a database it cannot read or a cache folder it cannot write stays so.
constexpr int MaxFailuresInARow = 3;
} // namespace

// The store's events become jobs on a queue, and a low-priority thread runs Work for this object's
// whole life, first bringing the cache up to date and then applying queued jobs.
TSearchIndexer::TSearchIndexer(TNotesStore &store, const QString &cacheFile, TLinkLetters letters,
                               TLog log, QObject *parent)
    : QObject(parent), FDatabasePath(store.FileName()), FCacheFile(cacheFile), FLetters(letters),
      FLog(std::move(log)) {
    FEvents = store.Events().Subscribe([this](const TStoreEvent &event) { StoreEvent(event); });
    FThread.reset(QThread::create([this] { Work(); }));
    FThread->setObjectName(QStringLiteral("SearchIndexer"));
    FThread->start(QThread::LowPriority);
}

// The order matters: unsubscribing first stops new jobs, setting FStop under the mutex and waking
// lets the worker leave its wait, and the thread is joined before members that Work uses are
// destroyed.
TSearchIndexer::~TSearchIndexer() {
    FEvents.Reset();
    {
        const QMutexLocker lock(&FMutex);
        FStop = true;
        FWake.wakeAll();
    }
    FThread->wait();
}

// Empty once the index is complete.
QString TSearchIndexer::ProgressText() const {
    return IsComplete() ? QString() : ProgressText(Done(), Total());
}

// For example, 1234 and 5000 give "Indexing... 1,234 of 5,000" under any locale.
QString TSearchIndexer::ProgressText(qint64 done, qint64 total) {
    // Grouped the same way whatever the desktop's language.
    const QLocale english(QLocale::English);
    return QStringLiteral("Indexing... %1 of %2")
        .arg(english.toString(done), english.toString(total));
}

void TSearchIndexer::StoreEvent(const TStoreEvent &event) {
    switch (event.Kind) {
    case TStoreEvent::TKind::NewTopic:
        // A new row holds no text yet: its title is what there is to find.
        Post({TJob::TKind::Save, event.Id, event.Namespace, event.Title, QByteArray()});
        break;
    case TStoreEvent::TKind::SaveTopic:
        Post({TJob::TKind::Save, event.Id, event.Namespace, event.Title, event.Content});
        break;
    case TStoreEvent::TKind::DeleteTopic:
        // A removal needs only the id.
        Post({TJob::TKind::Remove, event.Id, {}, {}, {}});
        break;
    case TStoreEvent::TKind::RenameTopic:
        // The save that follows a rename carries the new title and namespace.
    case TStoreEvent::TKind::NewNamespace:
    case TStoreEvent::TKind::NewTag:
        break;
    }
}

// Jobs other than Rebuild with a negative id are dropped.
void TSearchIndexer::Post(TJob job) {
    if (job.Kind != TJob::TKind::Rebuild && job.Id < 0)
        return;
    const QMutexLocker lock(&FMutex);
    FQueue.append(std::move(job));
    FWake.wakeAll();
}

// Returns true once the worker has no job in hand and the queue is empty, and false when the
// deadline passes first; FBusy is needed because the queue is already empty while the last job
// runs.
bool TSearchIndexer::WaitUntilIdle(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    const QMutexLocker lock(&FMutex);
    while (FBusy || !FQueue.isEmpty())
        if (!FIdle.wait(&FMutex, deadline))
            return false;
    return true;
}

// FLog is run on this object's thread through a queued call, never on the worker.
void TSearchIndexer::Log(const QString &line) {
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            if (FLog)
                FLog(line);
        },
        Qt::QueuedConnection);
}

// ---- The worker thread ----------------------------------------------------------

void TSearchIndexer::Work() {
    std::unique_ptr<TSearchIndex> index;
    bool discard = false;
    int failures = 0;
    while (!FStop) {
        try {
            OpenAndCheck(index, discard);
            // Only a successful open and sync resets these, so failures counts failures in a row.
            discard = false;
            failures = 0;
            while (true) {
                TJob job;
                {
                    const QMutexLocker lock(&FMutex);
                    // FBusy is cleared and waiters are woken before sleeping, which is what
                    // WaitUntilIdle waits for.
                    while (FQueue.isEmpty() && !FStop) {
                        FBusy = false;
                        FIdle.wakeAll();
                        FWake.wait(&FMutex);
                    }
                    // Leaves the job loop; the outer loop then sees FStop and ends.
                    if (FStop)
                        break;
                    FBusy = true;
                    job = FQueue.takeFirst();
                }
                // A rebuild returns to the outer loop with discard set, so the file is deleted and
                // the whole database is synced again.
                if (job.Kind == TJob::TKind::Rebuild) {
                    discard = true;
                    break;
                }
                Apply(*index, job);
                // Changed is emitted only when no job is left, so a burst of saves gives one
                // signal.
                bool drained = false;
                {
                    const QMutexLocker lock(&FMutex);
                    drained = FQueue.isEmpty();
                }
                if (drained)
                    emit Changed();
            }
        } catch (const std::exception &e) {
            // The index is dropped and its file is deleted on the next attempt; the first two
            // failures rebuild, and the third in a row ends the worker.
            index.reset();
            discard = true;
            if (++failures >= MaxFailuresInARow) {
                Log(QStringLiteral("Search index failed again, search is off until the next "
                                   "start: ") +
                    QString::fromUtf8(e.what()));
                break;
            }
            Log(QStringLiteral("Search index failed, building it again: ") +
                QString::fromUtf8(e.what()));
        }
    }
    // Nothing is done from here on: whoever waits for the worker goes on.
    const QMutexLocker lock(&FMutex);
    // Clears the queue and wakes waiters, so WaitUntilIdle returns true after the worker ends.
    FQueue.clear();
    FBusy = false;
    FIdle.wakeAll();
}

void TSearchIndexer::OpenAndCheck(std::unique_ptr<TSearchIndex> &index, bool discard) {
    // The old connection is closed before its files may be deleted, and progress starts again from
    // zero.
    index.reset();
    FComplete = false;
    FDone = 0;
    if (discard)
        TSearchIndex::DeleteFiles(FCacheFile);
    // A first start makes the file without a word in the log; one that was
    // there and is of no use is told of.
    const bool existed = QFileInfo::exists(FCacheFile);
    index = std::make_unique<TSearchIndex>(FCacheFile);
    if (existed && index->WasRebuilt())
        Log(QStringLiteral("Search index damaged or of another version, building it anew: ") +
            FCacheFile);
    // Raised once the new file is open; Read compares it to reopen its reader, and 0 means no
    // index has been opened yet.
    ++FGeneration;
    const TSearchSyncResult result = SyncSearchIndex(
        FDatabasePath, *index,
        [this](qint64 done, qint64 total) {
            FDone = done;
            FTotal = total;
            emit Progress(done, total);
            // Returning false asks the sync to stop when the object is being destroyed.
            return !FStop.load();
        },
        FLetters);
    // A stopped sync leaves FComplete false and emits nothing.
    if (result.Stopped)
        return;
    FDone = result.Total;
    FTotal = result.Total;
    FComplete = true;
    emit Progress(result.Total, result.Total);
    emit Changed();
}

// A removal always runs; a save is skipped when the indexed stamp already equals the stamp of the
// same namespace, title and content.
void TSearchIndexer::Apply(TSearchIndex &index, const TJob &job) {
    if (job.Kind == TJob::TKind::Remove) {
        index.RemoveTopic(job.Id);
        return;
    }
    // Every checkpoint saves the open topics, changed or not.
    if (index.StampOf(job.Id) == TopicStamp(job.Namespace, job.Title, job.Content))
        return;
    // Replaces whatever was indexed under the id.
    index.IndexTopic(IndexedTopic(job.Id, job.Namespace, job.Title, job.Content, FLetters));
}

// ---- Queries, on this object's thread --------------------------------------------

template <class T, class F> T TSearchIndexer::Read(F &&query) {
    // Read once, so the check and the reader's recorded generation agree.
    const int generation = FGeneration.load();
    if (generation == 0)
        return T();
    try {
        // A new generation may mean the file was deleted and made anew, so the old reader
        // connection is replaced.
        if (!FReader || FReaderGeneration != generation) {
            FReader.reset();
            FReader = std::make_unique<TSearchIndex>(FCacheFile, TSearchIndex::TRole::Reader);
            FReaderGeneration = generation;
        }
        return query(*FReader);
    } catch (const std::exception &e) {
        // On failure the reader is dropped, the message is logged directly on this thread, a
        // rebuild is queued, and an empty result is returned.
        FReader.reset();
        if (FLog)
            FLog(QStringLiteral("Search index failed, building it again: ") +
                 QString::fromUtf8(e.what()));
        Post({TJob::TKind::Rebuild, -1, {}, {}, {}});
        return T();
    }
}

QList<TSearchIndex::TResult> TSearchIndexer::Search(const QString &query, int limit) {
    return Read<QList<TSearchIndex::TResult>>(
        [&](TSearchIndex &index) { return index.Search(query, limit); });
}

QList<TSearchIndex::TTopicName> TSearchIndexer::LinksTo(const QString &ns, const QString &title) {
    return Read<QList<TSearchIndex::TTopicName>>(
        [&](TSearchIndex &index) { return index.LinksTo(ns, title); });
}

QList<TSearchIndex::TTopicName> TSearchIndexer::MissingLinkTargets() {
    return Read<QList<TSearchIndex::TTopicName>>(
        [](TSearchIndex &index) { return index.MissingLinkTargets(); });
}
