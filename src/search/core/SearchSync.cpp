// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchSync.h"

#include "rtf/core/RtfPlainText.h"
#include "search/core/LinkTarget.h"
#include "search/core/RtfLinks.h"
#include "store/SQLiteDatabase.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QSet>

namespace {
// Topics read in one read transaction.
constexpr qint64 StepSize = 500;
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
    QHash<qint64, QByteArray> indexed = index.Stamps();
    result.Total = db.Query(QStringLiteral("SELECT count(*) AS n FROM topic"))
                       .FieldAsInteger(QStringLiteral("n"));
    qint64 done = 0;
    qint64 after = -1;
    while (true) {
        // Each with whether the index holds it already.
        QList<std::pair<TSearchIndex::TTopic, bool>> changed;
        qint64 rows = 0;
        db.ForEachRow(QStringLiteral("SELECT t.id, n.title, t.title, t.content FROM topic t LEFT "
                                     "JOIN namespace n ON n.id = t.namespace WHERE t.id > ? "
                                     "ORDER BY t.id LIMIT ?"),
                      {after, StepSize}, [&](const TSQLiteStatement &row) {
                          ++rows;
                          const qint64 id = row.ColumnInteger(0);
                          after = id;
                          const QString ns = QString::fromUtf8(row.ColumnText(1));
                          const QString title = QString::fromUtf8(row.ColumnText(2));
                          const QByteArray content = row.ColumnText(3);
                          const QByteArray stamp = TopicStamp(ns, title, content);
                          const auto it = indexed.constFind(id);
                          const bool known = it != indexed.constEnd();
                          const bool same = known && *it == stamp;
                          if (known)
                              indexed.erase(it);
                          if (same)
                              return;
                          changed.append({IndexedTopic(id, ns, title, content, letters), known});
                      });
        if (!changed.isEmpty()) {
            index.BeginBatch();
            try {
                for (const auto &[topic, known] : std::as_const(changed))
                    index.IndexTopic(topic, known);
            } catch (...) {
                index.RollbackBatch();
                throw;
            }
            index.CommitBatch();
            result.Indexed += changed.size();
        }
        done += rows;
        if (progress && !progress(done, std::max(done, result.Total))) {
            result.Stopped = true;
            return result;
        }
        if (rows < StepSize)
            break;
    }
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
    return result;
}
