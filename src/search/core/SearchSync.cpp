// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchSync.h"

#include "rtf/core/RtfPlainText.h"
#include "search/core/LinkTarget.h"
#include "search/core/RtfLinks.h"
#include "store/SQLiteDatabase.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSet>

#include <sqlite3.h>

#include <future>
#include <memory>

namespace {
// Topics read in one read transaction.
constexpr qint64 StepSize = 500;
// Topics written in one transaction while the index is built from nothing.
constexpr qint64 FreshCommitSize = 5000;

// The database file as one read transaction sees it.
struct TDatabaseState {
    // Tells any committed change apart; empty when the file cannot tell.
    QByteArray Identity;
    qint64 Topics = 0;
};

template <typename T> void AppendRaw(QByteArray &out, T value) {
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Reads the file's identity under a shared lock (no commit can happen while
// it is held), and the number of topics unless the identity is the known one.
// The identity is the change counter of the file's header, which every
// commit in rollback-journal mode raises, with the file's size and time of
// change (a writer that would not raise the counter still changes these
// mostly) and the link letters. A database in WAL mode commits into its side
// file without raising the counter: it has no identity, and neither has one
// that cannot be read so. The header is read through SQLite's own file
// handle: opening the file a second time and closing it would drop the
// process's locks on it, those of the program's own connection too.
TDatabaseState ReadDatabaseState(const QString &path, const QByteArray &known,
                                 TLinkLetters letters) {
    sqlite3 *raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK)
        throw ESQLiteException(QStringLiteral("The database cannot be opened: ") + path);
    sqlite3_busy_timeout(raw, TSQLiteDatabase::DefaultBusyTimeoutMs);
    auto scalar = [raw, &path](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        qint64 value = 0;
        int rc = sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw ESQLiteException(QString::fromUtf8(sqlite3_errmsg(raw)) + QStringLiteral(": ") +
                                   path);
        return value;
    };
    // Ends the read transaction however the reading ends.
    struct TEnd {
        sqlite3 *Db;
        ~TEnd() { sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr); }
    };
    if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ESQLiteException(QString::fromUtf8(sqlite3_errmsg(raw)) + QStringLiteral(": ") +
                               path);
    const TEnd end{raw};
    // The first read takes the shared lock, kept to the end.
    scalar("SELECT count(*) FROM sqlite_master");

    TDatabaseState state;
    sqlite3_file *file = nullptr;
    unsigned char header[100];
    const bool read =
        sqlite3_file_control(raw, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods && file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK;
    // Bytes 18 and 19 are 1 in rollback-journal mode, 2 in WAL mode.
    const bool rollbackJournal = read && header[18] == 1 && header[19] == 1 &&
                                 !QFileInfo::exists(path + QStringLiteral("-wal"));
    if (rollbackJournal) {
        const QFileInfo info(path);
        state.Identity = QByteArrayLiteral("db1");
        state.Identity.append(reinterpret_cast<const char *>(header + 24), 4);
        AppendRaw(state.Identity, qint64(info.size()));
        AppendRaw(state.Identity,
                  info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
        AppendRaw(state.Identity, qint32(letters));
    }
    if (state.Identity.isEmpty() || state.Identity != known)
        state.Topics = scalar("SELECT count(*) FROM topic");
    return state;
}
} // namespace

QByteArray TopicStamp(const QString &ns, const QString &title, QByteArrayView content) {
    // A fingerprint to tell a change, not a proof against forgery: Qt's fast
    // hash of the bytes with fixed seeds (the same on one machine and Qt
    // build; another one only costs indexing again), with the length. The
    // start-up check reads every topic, so this is what it costs per byte.
    const size_t name = qHashMulti(0, ns, title);
    const size_t first = qHashBits(content.data(), size_t(content.size()), 0);
    const size_t second = qHashBits(content.data(), size_t(content.size()), 0x9e3779b9);
    QByteArray stamp;
    stamp.reserve(4 * int(sizeof(quint64)));
    for (const quint64 part :
         {quint64(name), quint64(first), quint64(second), quint64(content.size())})
        stamp.append(reinterpret_cast<const char *>(&part), sizeof part);
    return stamp;
}

TSearchIndex::TTopic IndexedTopic(qint64 id, const QString &ns, const QString &title,
                                  const QByteArray &content, TLinkLetters letters) {
    TSearchIndex::TTopic topic;
    topic.Id = id;
    topic.Namespace = ns;
    topic.Title = title;
    topic.Text = rtf::RtfToPlainText(content);
    for (const QString &run : LinkRunsOfRtf(content))
        if (const std::optional<TLinkTargetName> target = LinkTargetOf(run, ns, letters))
            topic.Links.append({target->Namespace, target->Title});
    topic.Stamp = TopicStamp(ns, title, content);
    return topic;
}

TSearchSyncResult SyncSearchIndex(const QString &databasePath, TSearchIndex &index,
                                  const std::function<bool(qint64, qint64)> &progress,
                                  TLinkLetters letters) {
    // Opening a missing file would create it.
    if (!QFileInfo(databasePath).isFile())
        throw ESQLiteException(QStringLiteral("The database file is not there: ") + databasePath);
    TSQLiteDatabase db(databasePath, TSQLiteDatabase::TAccess::ReadOnly);
    db.SetBusyTimeout(TSQLiteDatabase::DefaultBusyTimeoutMs);

    TSearchSyncResult result;
    // The file as it was when the index was last found to hold all of it:
    // no topic need be read.
    const TSearchIndex::TSourceMark mark = index.SourceMark();
    const TDatabaseState state = ReadDatabaseState(databasePath, mark.Identity, letters);
    if (!state.Identity.isEmpty() && state.Identity == mark.Identity) {
        result.Total = mark.Topics;
        result.Unchanged = true;
        return result;
    }
    QHash<qint64, QByteArray> indexed = index.Stamps();
    // What is committed after this is read into the index too, or found at
    // the next start by the identity, which it changes.
    result.Total = state.Topics;
    // A step's topics, each with whether the index holds it already.
    using TChanged = QList<std::pair<TSearchIndex::TFoldedTopic, bool>>;
    // An index built from nothing commits a few thousand topics at a time:
    // every commit makes the full-text table write out what it gathered as a
    // segment of its own, merged with the others later. One that is brought
    // up to date commits every step, so its readers see each step soon.
    const qint64 commitEvery = indexed.isEmpty() ? FreshCommitSize : StepSize;
    qint64 uncommitted = 0;
    auto commit = [&index, &uncommitted] {
        if (index.InBatch())
            index.CommitBatch();
        uncommitted = 0;
    };
    auto write = [&](const TChanged &changed) {
        if (changed.isEmpty())
            return;
        if (!index.InBatch())
            index.BeginBatch();
        try {
            for (const auto &[topic, known] : changed)
                index.IndexFoldedTopic(topic, known);
        } catch (...) {
            index.RollbackBatch();
            throw;
        }
        result.Indexed += changed.size();
        uncommitted += changed.size();
        if (uncommitted >= commitEvery)
            commit();
    };
    // The RTF of a step is read on a thread of its own while the step before
    // is written to the index: building the index anew takes about as long
    // for either.
    std::future<TChanged> pending;
    auto writePending = [&pending, &write] {
        if (pending.valid())
            write(pending.get());
    };
    // Whatever ends the walk early rolls back what was not committed.
    struct TRollback {
        TSearchIndex &Index;
        ~TRollback() {
            try {
                if (Index.InBatch())
                    Index.RollbackBatch();
            } catch (const std::exception &) {
                // The connection's failure is what is thrown already.
            }
        }
    } const rollback{index};
    struct TRecord {
        qint64 Id;
        QString Namespace;
        QString Title;
        QByteArray Content;
        bool Known;
    };
    qint64 done = 0;
    qint64 after = -1;
    while (true) {
        QList<TRecord> records;
        qint64 rows = 0;
        db.ForEachRow(
            QStringLiteral("SELECT t.id, n.title, t.title, t.content FROM topic t LEFT "
                           "JOIN namespace n ON n.id = t.namespace WHERE t.id > ? "
                           "ORDER BY t.id LIMIT ?"),
            {after, StepSize}, [&](const TSQLiteStatement &row) {
                ++rows;
                const qint64 id = row.ColumnInteger(0);
                after = id;
                QString ns = QString::fromUtf8(row.ColumnText(1));
                QString title = QString::fromUtf8(row.ColumnText(2));
                QByteArray content = row.ColumnText(3);
                const QByteArray stamp = TopicStamp(ns, title, content);
                const auto it = indexed.constFind(id);
                const bool known = it != indexed.constEnd();
                const bool same = known && *it == stamp;
                if (known)
                    indexed.erase(it);
                if (same)
                    return;
                records.append({id, std::move(ns), std::move(title), std::move(content), known});
            });
        std::future<TChanged> next;
        if (!records.isEmpty())
            next = std::async(std::launch::async, [records = std::move(records), letters] {
                TChanged changed;
                changed.reserve(records.size());
                for (const TRecord &r : records)
                    changed.append({TSearchIndex::Folded(IndexedTopic(r.Id, r.Namespace, r.Title,
                                                                      r.Content, letters)),
                                    r.Known});
                return changed;
            });
        writePending();
        pending = std::move(next);
        done += rows;
        if (progress && !progress(done, std::max(done, result.Total))) {
            writePending();
            commit();
            result.Stopped = true;
            return result;
        }
        if (rows < StepSize)
            break;
    }
    writePending();
    commit();
    // What is left was indexed but is no longer in the database.
    if (!indexed.isEmpty()) {
        index.BeginBatch();
        try {
            for (auto it = indexed.cbegin(); it != indexed.cend(); ++it)
                index.RemoveTopic(it.key());
        } catch (...) {
            index.RollbackBatch();
            throw;
        }
        index.CommitBatch();
        result.Removed = indexed.size();
    }
    if (!state.Identity.isEmpty())
        index.SetSourceMark({state.Identity, state.Topics});
    return result;
}
