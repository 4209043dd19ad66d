// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/NotesStore.h"

#include "Product.h"
#include "store/SQLiteDatabase.h"
#include "store/TopicCache.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <bitset>
#include <vector>

namespace {

const char *const SchemaStatements[] = {
    "CREATE TABLE topic(id integer primary key, title string, namespace integer, content blob, "
    "meta blob, x integer, y integer, w integer, h integer);",
    "CREATE TABLE namespace(id integer primary key, title string);",
    "CREATE TABLE tag(id integer primary key, title string);",
    "CREATE TABLE tag_link(tag_id integer, topic_id integer);",
    "CREATE TABLE meta_value(name string primary key, content blob);",
    "PRAGMA user_version = 1;",
};

const QString SupportAddress = QString::fromLatin1(product::SupportAddress);

qint32 NextIdAfter(TSQLiteDatabase &db, const QString &sql) {
    TSQLiteTable table = db.Query(sql);
    return table.RowCount() == 0 ? 1 : qint32(table.FieldAsInteger(QStringLiteral("id")) + 1);
}

} // namespace

// The topic table's rows by namespace id and title, so that repeated lookups
// (a session opening many topics) do not each scan the table: the schema has
// no index on these columns, and must keep it that way.
//
// A title column compares by SQLite's NUMERIC affinity: a bound text that reads
// as a number is compared as that number. Only titles that cannot read as a
// number (a character outside digits, signs, points, blanks and the letters of
// exponents, "inf" and "nan") are looked up here; they are stored as text and
// compared byte for byte. The index holds every row whose title is text and
// whose namespace is an integer, by ascending id (the table's order), and the
// namespace of every row whose namespace is an integer (what the closing tidy
// of the namespaces needs, once the index holds the whole table). Writes of
// this store keep it current; a change committed by another connection (PRAGMA
// data_version) has it read again.
struct TNotesStore::TTopicIndex {
    using TKey = std::pair<qint64, QByteArray>;
    qint64 DataVersion = 0;
    // The titles whose rows it holds, all of them when unset (a session's
    // titles are read ahead in one pass over the table).
    std::optional<QSet<QByteArray>> Titles;
    QHash<TKey, QList<int>> Ids;
    QHash<int, TKey> KeyOf;
    QHash<int, qint64> NamespaceOf;
    // The titles, as text, of the rows with an integer namespace whose title
    // is not stored as text (a number, a blob, NULL as empty).
    QHash<int, QByteArray> OtherTitles;
    // Read from the topic cache rather than from the table.
    bool FromCache = false;

    bool Covers(const QByteArray &title) const { return !Titles || Titles->contains(title); }
    void Reserve(qsizetype rows) {
        Ids.reserve(rows);
        KeyOf.reserve(rows);
        NamespaceOf.reserve(rows);
    }
    void AddRow(const TSQLiteStatement &row) {
        using T = TSQLiteStatement::TColumnType;
        if (row.ColumnType(0) != T::Integer || row.ColumnType(1) != T::Integer)
            return;
        const int id = int(row.ColumnInteger(0));
        NamespaceOf.insert(id, row.ColumnInteger(1));
        if (row.ColumnType(2) == T::Text)
            Add(id, {row.ColumnInteger(1), row.ColumnText(2)});
        else
            OtherTitles.insert(id, row.ColumnText(2));
    }

    void Add(int id, const TKey &key) {
        QList<int> &ids = Ids[key];
        ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
        KeyOf.insert(id, key);
    }
    void Remove(int id) {
        NamespaceOf.remove(id);
        OtherTitles.remove(id);
        const auto it = KeyOf.constFind(id);
        if (it == KeyOf.constEnd())
            return;
        const auto ids = Ids.find(it.value());
        if (ids != Ids.end()) {
            ids->removeOne(id);
            if (ids->isEmpty())
                Ids.erase(ids);
        }
        KeyOf.erase(it);
    }
};

namespace {

bool MayReadAsNumber(const QString &title) {
    static const QString numberCharacters =
        QStringLiteral("0123456789+-.eExXiInNfFaAtTyY \t\n\r\f\v");
    for (const QChar c : title)
        if (!numberCharacters.contains(c))
            return false;
    return true;
}

qint64 DataVersion(TSQLiteDatabase &db) {
    TSQLiteTable table = db.Query(QStringLiteral("PRAGMA data_version;"));
    return table.RowCount() ? qint64(table.Field(0).Text.toLongLong()) : -1;
}

} // namespace

// Runs a public operation. SQLite rolls back the whole open transaction on
// some failures (a full disk, an I/O error); the store then begins a new one at
// once, so that it keeps its promise of an open transaction, lets the program
// write back what the lost transaction held (OnTransactionLost), and reports
// the failure in words a user can act on. A failure that left the transaction
// open passes through unchanged.
template <class F> auto TNotesStore::Guard(F &&body) -> decltype(body()) {
    // Operations call one another: only the outermost one puts a damaged file
    // in words.
    ++FGuardDepth;
    const auto leave = qScopeGuard([this] { --FGuardDepth; });
    try {
        return GuardTransaction(body);
    } catch (const ESQLiteException &e) {
        if (!e.IsDamagedFile() || FGuardDepth > 1)
            throw;
        if (OnDamaged)
            OnDamaged(e);
        throw ESQLiteException(DamagedFileMessage(FileName(), e.Code(), true), e.Code(),
                               e.Detail());
    }
}

template <class F> auto TNotesStore::GuardTransaction(F &&body) -> decltype(body()) {
    try {
        return body();
    } catch (const ESQLiteException &e) {
        if (e.IsDamagedFile() && FDatabase->IsOpen()) {
            // Once SQLite has met a damaged page, the open transaction can no
            // longer be committed: roll it back now, and let the program
            // write back what it held, into a transaction that can.
            FDamageSeen = true;
            if (FDatabase->IsTransactionOpen()) {
                try {
                    FDatabase->Rollback();
                } catch (const ESQLiteException &) {
                    // Closing the transaction is all that matters here.
                }
            }
        }
        if (!FDatabase->IsOpen() || FDatabase->IsTransactionOpen())
            throw;
        FTopicIndex.reset();
        FPendingTopicCache.clear();
        FDatabase->BeginTransaction();
        const QString detail = QString::fromUtf8(e.what());
        // A write-back that fails the same way is not written back again from
        // inside itself: the program tries again before its next commit.
        if (OnTransactionLost && !FWritingBack) {
            const QScopedValueRollback<bool> writingBack(FWritingBack, true);
            try {
                OnTransactionLost(e.Code(), detail);
            } catch (const std::exception &writeBack) {
                // What could not be written back is still in the program's
                // hands; the error the user sees stays the first one.
                qWarning("Writing back after a rolled-back transaction failed: %s",
                         writeBack.what());
            }
        }
        throw ESQLiteException(TransactionLostMessage(e.Code(), FileName()), e.Code(), e.Detail());
    }
}

QString TNotesStore::DamagedFileMessage(const QString &fileName, int code, bool running) {
    const QString damaged = QStringLiteral("The database file \"%1\" is damaged (SQLite: %2).")
                                .arg(fileName, TSQLiteDatabase::ResultText(code));
    return damaged + (running ? QStringLiteral(" Your other notes may still be readable: quit "
                                               "Jotwell and start it again to open your latest "
                                               "backup or to recover what can be read.")
                              : QStringLiteral(" Your other notes may still be readable: Jotwell "
                                               "can open your latest backup or recover what can "
                                               "be read."));
}

QString TNotesStore::TransactionLostMessage(int code, const QString &fileName) {
    if (code == ESQLiteException::Full)
        return QStringLiteral(
            "The disk is full. Your changes are kept and will be saved when there is space.");
    return QStringLiteral("Jotwell could not write to the notes file \"%1\". Your changes are "
                          "kept and will be saved when the file can be written again.")
        .arg(fileName);
}

void TNotesStore::Notify(TStoreEvent::TKind kind, const QString &title, const QString &ns,
                         qint64 id, const QByteArray &content) {
    // The row is written by now: a listener that fails (a view re-reading
    // the store) must not turn the operation into a failure, nor keep the
    // other listeners from hearing of it.
    FEvents.Deliver({kind, title, ns, id, content, {}, {}}, [this](const std::exception &e) {
        if (OnShowMessage)
            OnShowMessage(QString::fromUtf8(e.what()));
        else
            qWarning("A listener of the notes store failed: %s", e.what());
    });
}

void TNotesStore::NotifyRename(const QString &oldNs, const QString &oldTitle, const QString &ns,
                               const QString &title) {
    TStoreEvent event;
    event.Kind = TStoreEvent::TKind::RenameTopic;
    event.Title = title;
    event.Namespace = ns;
    event.OldTitle = oldTitle;
    event.OldNamespace = oldNs;
    FEvents.Deliver(event, [this](const std::exception &e) {
        if (OnShowMessage)
            OnShowMessage(QString::fromUtf8(e.what()));
        else
            qWarning("A listener of the notes store failed: %s", e.what());
    });
}

bool TNotesStore::TopicIndexUsable() {
    // Without the store's transaction open, a failure has rolled back writes
    // the index holds: the table alone knows. Another connection's commit
    // makes the index out of date.
    if (!FDatabase->IsTransactionOpen()) {
        FTopicIndex.reset();
        return false;
    }
    if (FTopicIndex && FTopicIndex->DataVersion != DataVersion(*FDatabase))
        FTopicIndex.reset();
    return true;
}

std::optional<int> TNotesStore::FindTopicID(qint64 namespaceId, const QString &title) {
    const QByteArray bytes = title.toUtf8();
    const bool indexable = !MayReadAsNumber(title) && TopicIndexUsable();
    // The cache read at opening answers the first lookups straight from its
    // rows (a pass over them costs a millisecond or two at 100,000 topics);
    // once they repeat, its rows are read into the index.
    if (indexable && !(FTopicIndex && FTopicIndex->Covers(bytes)) && PendingTopicCacheUsable()) {
        if (++FPendingTopicCacheLookups <= 8) {
            if (const std::optional<qint32> id =
                    TTopicCache::Find(FPendingTopicCache, namespaceId, bytes))
                return int(*id);
            return std::nullopt;
        }
        TakeTopicCache();
    }
    // The first lookup of a run reads the one row it needs; the whole table is
    // indexed from the second on, unless the index already covers the title.
    if (indexable && !(FTopicIndex && FTopicIndex->Covers(bytes)) && ++FTopicLookups >= 2)
        FTopicIndex = ScanTopicTable();
    if (!indexable || !FTopicIndex || !FTopicIndex->Covers(bytes)) {
        TSQLiteTable found = FDatabase->QueryFirstRow(
            QStringLiteral("SELECT id FROM topic WHERE title = ? AND namespace = ?"),
            {title, namespaceId});
        if (found.RowCount() == 0)
            return std::nullopt;
        return int(found.FieldAsInteger(QStringLiteral("id")));
    }
    const auto it = FTopicIndex->Ids.constFind({namespaceId, bytes});
    if (it == FTopicIndex->Ids.constEnd())
        return std::nullopt;
    return it->first();
}

void TNotesStore::PrefetchTopicTitles(const QStringList &titles) {
    Guard([&] {
        QList<TSQLiteParam> values;
        QSet<QByteArray> wanted;
        for (const QString &title : titles) {
            if (MayReadAsNumber(title) || wanted.contains(title.toUtf8()))
                continue;
            wanted.insert(title.toUtf8());
            values.append(title);
        }
        if (values.isEmpty() || values.size() > 500 || !TopicIndexUsable() || FTopicIndex)
            return;
        auto index = std::make_unique<TTopicIndex>();
        index->DataVersion = DataVersion(*FDatabase);
        index->Titles = wanted;
        if (PendingTopicCacheUsable()) {
            // The titles' rows from the cache, which stays for the lookups of
            // other titles.
            index->FromCache = true;
            // Most rows differ from every wanted title in length or first
            // byte: those are passed over without hashing their titles.
            std::bitset<256> lengths, firstBytes;
            bool longTitle = false;
            for (const QByteArray &title : std::as_const(wanted)) {
                if (title.size() < 256)
                    lengths.set(size_t(title.size()));
                else
                    longTitle = true;
                if (!title.isEmpty())
                    firstBytes.set(quint8(title.front()));
            }
            const bool emptyTitle = wanted.contains(QByteArray());
            TTopicCache::Rows(
                FPendingTopicCache, nullptr,
                [&](qint32 id, qint64 ns, QByteArrayView title, bool isText) {
                    if (!isText)
                        return;
                    if (title.size() < 256 ? !lengths.test(size_t(title.size())) : !longTitle)
                        return;
                    if (title.isEmpty() ? !emptyTitle : !firstBytes.test(quint8(title.front())))
                        return;
                    // A view of the row's bytes for the look-up: no copy.
                    if (wanted.contains(QByteArray::fromRawData(title.data(), title.size())))
                        index->Add(id, {ns, title.toByteArray()});
                });
            FTopicIndex = std::move(index);
            return;
        }
        ++FTopicTableScans;
        QString sql = QStringLiteral("SELECT id, namespace, title FROM topic WHERE title IN (?");
        sql += QStringLiteral(",?").repeated(values.size() - 1) + QLatin1Char(')');
        FDatabase->ForEachRow(sql, values,
                              [&](const TSQLiteStatement &row) { index->AddRow(row); });
        FTopicIndex = std::move(index);
    });
}

std::unique_ptr<TNotesStore::TTopicIndex> TNotesStore::ScanTopicTable() {
    ++FTopicTableScans;
    auto index = std::make_unique<TTopicIndex>();
    index->DataVersion = DataVersion(*FDatabase);
    FDatabase->ForEachRow(QStringLiteral("SELECT id, namespace, title FROM topic"), {},
                          [&](const TSQLiteStatement &row) { index->AddRow(row); });
    return index;
}

void TNotesStore::LoadTopicCache(const QString &fileName) {
    // The file's identity before and after the transaction has begun reading:
    // a commit by another connection in between would be missed by the data
    // version the cache is checked against later.
    const std::optional<TDatabaseIdentity> before = TDatabaseIdentity::Of(fileName);
    if (!before)
        return;
    QByteArray contents = TTopicCache::ReadIfCurrent(FTopicCacheFile, *before);
    if (contents.isEmpty())
        return;
    const qint64 version = DataVersion(*FDatabase);
    if (TDatabaseIdentity::Of(fileName) != before)
        return;
    FPendingTopicCache = std::move(contents);
    FPendingTopicCacheVersion = version;
}

bool TNotesStore::PendingTopicCacheUsable() {
    if (FPendingTopicCache.isEmpty())
        return false;
    // Another connection's commit since opening, or a lost transaction, make
    // the cache no longer the table; damaged contents are no cache at all.
    if (!FDatabase->IsTransactionOpen() || DataVersion(*FDatabase) != FPendingTopicCacheVersion ||
        (!FPendingTopicCacheChecked && !TTopicCache::Check(FPendingTopicCache))) {
        FPendingTopicCache.clear();
        return false;
    }
    FPendingTopicCacheChecked = true;
    return true;
}

void TNotesStore::TakeTopicCache() {
    if (!PendingTopicCacheUsable())
        return;
    const QByteArray contents = std::exchange(FPendingTopicCache, QByteArray());
    // An index of a few titles read from the cache gives way to the whole.
    if (FTopicIndex && !FTopicIndex->Titles)
        return;
    auto index = std::make_unique<TTopicIndex>();
    index->DataVersion = FPendingTopicCacheVersion;
    index->FromCache = true;
    index->Reserve(qsizetype(contents.size() / 32));
    TTopicCache::Rows(contents, nullptr,
                      [&](qint32 id, qint64 ns, QByteArrayView title, bool isText) {
                          index->NamespaceOf.insert(id, ns);
                          if (isText)
                              index->Add(id, {ns, title.toByteArray()});
                          else
                              index->OtherTitles.insert(id, title.toByteArray());
                      });
    FTopicIndex = std::move(index);
}

bool TNotesStore::TopicCacheInUse() const {
    return !FPendingTopicCache.isEmpty() || (FTopicIndex && FTopicIndex->FromCache);
}

void TNotesStore::TopicRowWritten(int topicId, qint64 namespaceId, const QString &title) {
    // A cache not yet read must see the write too.
    TakeTopicCache();
    if (!FTopicIndex)
        return;
    FTopicIndex->Remove(topicId);
    FTopicIndex->NamespaceOf.insert(topicId, namespaceId);
    // A title that may read as a number may be stored as one: such rows are
    // never looked up through the index.
    const QByteArray bytes = title.toUtf8();
    if (!MayReadAsNumber(title)) {
        if (FTopicIndex->Covers(bytes))
            FTopicIndex->Add(topicId, {namespaceId, bytes});
    } else if (!FTopicIndex->Titles) {
        // The whole table's index keeps every row's title as stored: read it
        // back (a title that reads as a number is stored as that number).
        FDatabase->ForEachRow(QStringLiteral("SELECT title FROM topic WHERE id = ?"),
                              {qint64(topicId)}, [&](const TSQLiteStatement &row) {
                                  if (row.ColumnType(0) == TSQLiteStatement::TColumnType::Text)
                                      FTopicIndex->Add(topicId, {namespaceId, row.ColumnText(0)});
                                  else
                                      FTopicIndex->OtherTitles.insert(topicId, row.ColumnText(0));
                              });
    }
}

void TNotesStore::TopicRowDeleted(int topicId) {
    TakeTopicCache();
    if (FTopicIndex)
        FTopicIndex->Remove(topicId);
}

TNotesStore::TNotesStore(const QString &fileName, const QString &topicCacheFile)
    : FTopicCacheFile(topicCacheFile) {
    try {
        Open(fileName);
    } catch (const ESQLiteException &e) {
        if (!e.IsDamagedFile())
            throw;
        throw ESQLiteException(DamagedFileMessage(fileName, e.Code(), false), e.Code(), e.Detail());
    }
}

void TNotesStore::Open(const QString &fileName) {
    const bool existed = QFileInfo::exists(fileName);
    auto db = std::make_unique<TSQLiteDatabase>(fileName);
    if (!existed) {
        try {
            db->BeginTransaction();
            for (const char *statement : SchemaStatements)
                db->Execute(QString::fromUtf8(statement));
            db->Commit();
        } catch (...) {
            // Leave no file without a schema behind: it could never be opened again.
            db->Close();
            QFile::remove(fileName);
            throw;
        }
    }
    FNextTopicID =
        NextIdAfter(*db, QStringLiteral("SELECT id FROM topic ORDER BY id DESC LIMIT 1"));
    FNextNamespaceID =
        NextIdAfter(*db, QStringLiteral("SELECT id FROM namespace ORDER BY id DESC LIMIT 1"));
    FNextTagID = NextIdAfter(*db, QStringLiteral("SELECT id FROM tag ORDER BY id DESC LIMIT 1"));
    db->BeginTransaction();
    FDatabase = std::move(db);
    if (!FTopicCacheFile.isEmpty() && existed)
        LoadTopicCache(fileName);
}

TNotesStore::~TNotesStore() {
    if (!FDatabase->IsOpen())
        return;
    try {
        DropUnusedNamespacesAndCommit();
    } catch (const std::exception &e) {
        qWarning("Closing the notes store \"%s\" failed: %s", qUtf8Printable(FDatabase->FileName()),
                 e.what());
    }
    FDatabase->Close();
}

void TNotesStore::DropUnusedNamespacesAndCommit(TTopicCache *cache) {
    // The tidying reads the whole topic table: on a file known to be damaged
    // it would only fail the commit, and it can wait.
    if (!FDamageSeen && cache) {
        // The namespaces no topic row refers to, found from the cache read at
        // opening when no topic has been written since, else from the
        // in-memory index (read from the cache or from the table, or now).
        QSet<qint64> used;
        const bool unchanged = TopicIndexUsable() && PendingTopicCacheUsable();
        if (unchanged) {
            TTopicCache::Rows(FPendingTopicCache, nullptr,
                              [&](qint32, qint64 ns, QByteArrayView, bool) { used.insert(ns); });
            cache->AddTopicsOf(FPendingTopicCache);
        } else {
            TakeTopicCache();
            if (!TopicIndexUsable() || !FTopicIndex || FTopicIndex->Titles)
                FTopicIndex = ScanTopicTable();
            for (const qint64 ns : std::as_const(FTopicIndex->NamespaceOf))
                used.insert(ns);
        }
        QList<std::pair<qint64, QByteArray>> namespaces;
        FDatabase->ForEachRow(QStringLiteral("SELECT id, title FROM namespace"), {},
                              [&](const TSQLiteStatement &row) {
                                  namespaces.append({row.ColumnInteger(0), row.ColumnText(1)});
                              });
        for (const auto &[id, title] : std::as_const(namespaces)) {
            if (used.contains(id))
                cache->AddNamespace(id, title);
            else
                FDatabase->Execute(QStringLiteral("DELETE FROM namespace WHERE id = ?"), {id});
        }
        if (!unchanged) {
            const TTopicIndex &index = *FTopicIndex;
            for (auto it = index.NamespaceOf.cbegin(); it != index.NamespaceOf.cend(); ++it) {
                const auto key = index.KeyOf.constFind(it.key());
                if (key != index.KeyOf.cend())
                    cache->AddTopic(it.key(), it.value(), key->second, true);
                else
                    cache->AddTopic(it.key(), it.value(), index.OtherTitles.value(it.key()), false);
            }
        }
    } else if (!FDamageSeen) {
        TSQLiteTable unused = FDatabase->Query(QStringLiteral(
            "select id from namespace except select distinct namespace.id from namespace join "
            "topic where namespace.id = topic.namespace;"));
        for (; !unused.Eof(); unused.Next())
            FDatabase->Execute(QStringLiteral("DELETE FROM namespace WHERE id = ?"),
                               {unused.FieldAsInteger(QStringLiteral("id"))});
    }
    FDatabase->Commit();
}

void TNotesStore::Close() {
    if (!FDatabase->IsOpen())
        return;
    // A commit that fails leaves the store open with its transaction, so that
    // a later Close can still make the changes durable.
    // The topic cache is written once the file is closed as it will stay:
    // its identity is the one the next start checks.
    std::optional<TTopicCache> cache;
    if (!FTopicCacheFile.isEmpty())
        cache.emplace();
    try {
        Guard([&] { DropUnusedNamespacesAndCommit(cache ? &*cache : nullptr); });
    } catch (const ESQLiteException &e) {
        // The tidying met the damage first: commit without it.
        if (!e.IsDamagedFile())
            throw;
        cache.reset();
        Guard([&] { DropUnusedNamespacesAndCommit(); });
    }
    const QString fileName = FDatabase->FileName();
    FDatabase->Close();
    if (cache && !FDamageSeen) {
        if (const std::optional<TDatabaseIdentity> identity = TDatabaseIdentity::Of(fileName))
            cache->Write(FTopicCacheFile, *identity);
    }
}

void TNotesStore::CloseWithoutSaving() {
    FTopicIndex.reset();
    FPendingTopicCache.clear();
    FDatabase->Close(); // rolls the open transaction back
}

bool TNotesStore::IsOpen() const {
    return FDatabase->IsOpen();
}

void TNotesStore::SaveCopyAs(const QString &fileName) {
    FDatabase->CopyTo(fileName);
}

void TNotesStore::Checkpoint() {
    Guard([&] {
        FDatabase->Commit();
        FDatabase->BeginTransaction();
    });
}

QString TNotesStore::FileName() const {
    return FDatabase->FileName();
}

QString TNotesStore::MetaName(const QString &name) {
    QString upper = name;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

std::optional<QByteArray> TNotesStore::GetMetaValue(const QString &name) {
    return Guard([&]() -> std::optional<QByteArray> {
        TSQLiteTable table = FDatabase->Query(
            QStringLiteral("SELECT content FROM meta_value WHERE name = ?"), {MetaName(name)});
        if (table.RowCount() == 0)
            return std::nullopt;
        return table.FieldAsBytes(QStringLiteral("content"));
    });
}

void TNotesStore::SetMetaValue(const QString &name, const QByteArray &content) {
    Guard([&] {
        const QString sql =
            QStringLiteral("INSERT OR REPLACE INTO meta_value (name, content) VALUES(?, ?);");
        if (!content.isEmpty())
            FDatabase->ExecuteWithBlob(sql, {MetaName(name), content});
        else // an empty text value, never an empty blob
            FDatabase->Execute(sql, {MetaName(name), QStringLiteral("")});
    });
}

int TNotesStore::GetID(const char *table, const QString &title, bool &create, int &nextId) {
    const QString tableName = QString::fromLatin1(table);
    int id = -1;
    {
        TSQLiteTable found = FDatabase->QueryFirstRow(
            QStringLiteral("SELECT id FROM %1 WHERE title = ?;").arg(tableName), {title});
        if (found.RowCount() > 0) {
            id = int(found.FieldAsInteger(QStringLiteral("id")));
            create = false;
        }
    }
    if (id < 0 && create) {
        FDatabase->Execute(
            QStringLiteral("INSERT INTO %1 (id, title) VALUES(?, ?);").arg(tableName),
            {qint64(nextId), title});
        id = nextId++;
    }
    return id;
}

int TNotesStore::GetNamespaceID(const QString &title) {
    bool create = true;
    return GetNamespaceID(title, create);
}

int TNotesStore::GetNamespaceID(const QString &title, bool &create) {
    return Guard([&]() -> int {
        const int id = GetID("namespace", title, create, FNextNamespaceID);
        if (create)
            Notify(TStoreEvent::TKind::NewNamespace, title);
        return id;
    });
}

int TNotesStore::GetTagID(const QString &title) {
    bool create = true;
    return GetTagID(title, create);
}

int TNotesStore::GetTagID(const QString &title, bool &create) {
    return Guard([&]() -> int {
        const int id = GetID("tag", title, create, FNextTagID);
        if (create)
            Notify(TStoreEvent::TKind::NewTag, title);
        return id;
    });
}

int TNotesStore::GetTopicID(const QString &ns, const QString &title, bool &create) {
    return Guard([&]() -> int {
        const int namespaceId = GetNamespaceID(ns);
        int id = -1;
        if (const std::optional<int> found = FindTopicID(namespaceId, title)) {
            id = *found;
            create = false;
        }
        if (id < 0 && create) {
            FDatabase->Execute(
                QStringLiteral("INSERT INTO topic (id, title, namespace) VALUES(?, ?, ?);"),
                {qint64(FNextTopicID), title, qint64(namespaceId)});
            id = FNextTopicID++;
            TopicRowWritten(id, namespaceId, title);
        }
        if (create)
            Notify(TStoreEvent::TKind::NewTopic, title, ns, id);
        return id;
    });
}

QString TNotesStore::InvalidTopicIdMessage() {
    return QStringLiteral("Internal Error\n\nGetTopic called with invalid ATopicID.\n"
                          "The topic did not exist and was not created.\n\n"
                          "Please report this error to the author at\n") +
           SupportAddress;
}

std::optional<QByteArray> TNotesStore::GetTopic(int topicId, TTopicPos &pos) {
    return Guard([&]() -> std::optional<QByteArray> {
        if (topicId == -1) {
            if (OnShowMessage)
                OnShowMessage(InvalidTopicIdMessage());
            return std::nullopt;
        }
        TSQLiteTable table = FDatabase->Query(
            QStringLiteral("SELECT content,x,y,w,h FROM topic WHERE id = ?"), {qint64(topicId)});
        if (table.RowCount() == 0)
            return std::nullopt;
        pos.X = qint32(table.FieldAsInteger(QStringLiteral("x")));
        pos.Y = qint32(table.FieldAsInteger(QStringLiteral("y")));
        pos.W = qint32(table.FieldAsInteger(QStringLiteral("w")));
        pos.H = qint32(table.FieldAsInteger(QStringLiteral("h")));
        return table.FieldAsBytes(QStringLiteral("content"));
    });
}

void TNotesStore::SaveTopic(int topicId, const QString &ns, const QString &title,
                            const QByteArray &content, const TTopicPos &pos) {
    Guard([&] {
        const int namespaceId = GetNamespaceID(ns);
        // The row as it is: a save under another title or namespace is a
        // rename. The title is compared as the column stores the new one (a
        // title that reads as a number is stored as that number).
        std::optional<std::pair<QString, QString>> renamedFrom;
        bool existed = false;
        {
            TSQLiteTable old = FDatabase->Query(
                QStringLiteral("SELECT topic.title = ? AS same, topic.namespace AS nsid, "
                               "topic.title AS title, namespace.title AS ns FROM topic LEFT JOIN "
                               "namespace ON namespace.id = topic.namespace WHERE topic.id = ?"),
                {title, qint64(topicId)});
            existed = old.RowCount() > 0;
            if (existed &&
                (old.FieldAsString(QStringLiteral("same")) != u"1" ||
                 old.FieldAsString(QStringLiteral("nsid")) != QString::number(namespaceId)))
                renamedFrom.emplace(old.FieldAsString(QStringLiteral("ns")),
                                    old.FieldAsString(QStringLiteral("title")));
        }
        const QString sql =
            QStringLiteral("INSERT OR REPLACE INTO topic (content, namespace, title, "
                           "x, y, w, h, id) VALUES(?, ?,?,?,?,?,?,?)");
        const qint64 nsId = namespaceId, x = pos.X, y = pos.Y, w = pos.W, h = pos.H, id = topicId;
        if (!content.isEmpty())
            FDatabase->ExecuteWithBlob(sql, {content, nsId, title, x, y, w, h, id});
        else // an empty text value, never an empty blob
            FDatabase->Execute(sql, {QStringLiteral(""), nsId, title, x, y, w, h, id});
        // A row saved under its own title and namespace leaves the lookups as
        // they were (and the topic cache as read at opening).
        if (!existed || renamedFrom)
            TopicRowWritten(topicId, nsId, title);
        // A row written back by id after a rollback never gets its id handed
        // out again.
        FNextTopicID = std::max(FNextTopicID, topicId + 1);
        if (renamedFrom)
            NotifyRename(renamedFrom->first, renamedFrom->second, ns, title);
        Notify(TStoreEvent::TKind::SaveTopic, title, ns, topicId, content);
    });
}

void TNotesStore::DeleteTopic(int topicId) {
    Guard([&] {
        QString title, ns;
        {
            TSQLiteTable table = FDatabase->Query(
                QStringLiteral(
                    "SELECT topic.title AS topic, namespace.title AS namespace  FROM topic "
                    "JOIN namespace WHERE topic.id = ? AND namespace.id = topic.namespace;"),
                {qint64(topicId)});
            if (table.RowCount() > 0) {
                title = table.FieldAsString(QStringLiteral("topic"));
                ns = table.FieldAsString(QStringLiteral("namespace"));
            }
        }
        FDatabase->Execute(QStringLiteral("DELETE FROM topic WHERE id = ?"), {qint64(topicId)});
        TopicRowDeleted(topicId);
        FDatabase->Execute(QStringLiteral("DELETE FROM tag_link WHERE topic_id = ?"),
                           {qint64(topicId)});
        Notify(TStoreEvent::TKind::DeleteTopic, title, ns, topicId);
    });
}

void TNotesStore::AttachTag(int topicId, const QString &tag) {
    Guard([&] {
        const int tagId = GetTagID(tag);
        const bool linked =
            FDatabase
                ->QueryFirstRow(
                    QStringLiteral(
                        "SELECT topic_id FROM tag_link WHERE tag_id = ? AND topic_id = ?"),
                    {qint64(tagId), qint64(topicId)})
                .RowCount() > 0;
        if (!linked)
            FDatabase->Execute(
                QStringLiteral("INSERT INTO tag_link (tag_id, topic_id) VALUES(?, ?);"),
                {qint64(tagId), qint64(topicId)});
    });
}

void TNotesStore::DetachTag(int topicId, const QString &tag) {
    Guard([&] {
        qint64 tagId = -1;
        {
            TSQLiteTable table = FDatabase->QueryFirstRow(
                QStringLiteral("SELECT id FROM tag WHERE title = ?;"), {tag});
            if (table.RowCount() == 0)
                return;
            tagId = table.FieldAsInteger(QStringLiteral("id"));
        }
        FDatabase->Execute(
            QStringLiteral("DELETE FROM tag_link WHERE tag_id = ? AND topic_id = ?;"),
            {tagId, qint64(topicId)});
    });
}

std::optional<QStringList> TNotesStore::ListTags(int topicId) {
    return Guard([&]() -> std::optional<QStringList> {
        TSQLiteTable table = FDatabase->Query(
            QStringLiteral(
                "SELECT tag.title AS title FROM tag JOIN tag_link WHERE tag_link.topic_id "
                "= ? AND tag.id = tag_link.tag_id;"),
            {qint64(topicId)});
        if (table.RowCount() == 0)
            return std::nullopt;
        QStringList titles;
        for (; !table.Eof(); table.Next())
            titles.append(table.FieldAsString(QStringLiteral("title")));
        return titles;
    });
}

namespace {
void SortTitleIdLines(QStringList &lines) {
    // Comparing without regard to case folds every character of both texts
    // at each comparison: fold each line once and compare the folded texts,
    // which orders them the same way.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.emplace_back(lines.at(i).toCaseFolded(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList sorted;
    sorted.reserve(lines.size());
    for (const auto &key : keys)
        sorted.append(std::move(lines[key.second]));
    lines = std::move(sorted);
}
} // namespace

QStringList TNotesStore::SortedTitleIdList(TSQLiteTable &table) {
    QStringList lines;
    lines.reserve(table.RowCount());
    for (; !table.Eof(); table.Next())
        lines.append(table.FieldAsString(QStringLiteral("title")) + QLatin1Char('=') +
                     table.FieldAsString(QStringLiteral("id")));
    SortTitleIdLines(lines);
    return lines;
}

QList<TNotesStore::TNamespaceTitles> TNotesStore::ListTitlesByNamespace() {
    return Guard([&]() -> QList<TNotesStore::TNamespaceTitles> {
        // ListTopics(ns) finds the namespace's id as GetNamespaceID does (the first
        // row of that title) and lists that id's topics; namespaces come in the
        // order of their title=id lines sorted.
        TSQLiteTable namespaces =
            FDatabase->Query(QStringLiteral("SELECT id, title FROM namespace"));
        QStringList nsLines;
        QHash<QString, qint64> idOfTitle;
        for (; !namespaces.Eof(); namespaces.Next()) {
            const QString title = QString::fromUtf8(namespaces.Field(1).Text);
            const QString id = QString::fromUtf8(namespaces.Field(0).Text);
            nsLines.append(title + QLatin1Char('=') + id);
            if (!namespaces.Field(1).IsNull && !idOfTitle.contains(title))
                idOfTitle.insert(title, id.toLongLong());
        }
        SortTitleIdLines(nsLines);

        QHash<qint64, TNamespaceTitles> rowsOf;
        const auto add = [&rowsOf](qint64 ns, qint32 id, QString title) {
            TNamespaceTitles &rows = rowsOf[ns];
            rows.Ids.append(id);
            rows.Titles.append(std::move(title));
        };
        // The cache read at opening, or the index of the whole table, holds
        // every row with an integer namespace, and the title of each as text:
        // the rows come from memory. Rows whose namespace is text or a blob
        // read as namespace 0, which they can then only be listed under when a
        // namespace has that id: the table is read then.
        const bool fromCache =
            !idOfTitle.values().contains(0) && TopicIndexUsable() && PendingTopicCacheUsable();
        const bool fromIndex = !fromCache && !idOfTitle.values().contains(0) &&
                               TopicIndexUsable() && FTopicIndex && !FTopicIndex->Titles;
        if (fromCache) {
            TTopicCache::Rows(FPendingTopicCache, nullptr,
                              [&](qint32 id, qint64 ns, QByteArrayView title, bool) {
                                  add(ns, id, QString::fromUtf8(title));
                              });
        } else if (fromIndex) {
            const TTopicIndex &index = *FTopicIndex;
            for (auto it = index.NamespaceOf.cbegin(); it != index.NamespaceOf.cend(); ++it) {
                const auto key = index.KeyOf.constFind(it.key());
                add(it.value(), it.key(),
                    QString::fromUtf8(key != index.KeyOf.cend()
                                          ? key->second
                                          : index.OtherTitles.value(it.key())));
            }
        } else {
            // Row by row: a table of 100,000 topics is not held in memory twice.
            FDatabase->ForEachRow(QStringLiteral("SELECT id, title, namespace FROM topic"), {},
                                  [&](const TSQLiteStatement &row) {
                                      if (row.ColumnIsNull(2))
                                          return;
                                      add(row.ColumnText(2).toLongLong(),
                                          qint32(row.ColumnText(0).toLongLong()),
                                          QString::fromUtf8(row.ColumnText(1)));
                                  });
        }

        QList<TNamespaceTitles> result;
        for (const QString &line : std::as_const(nsLines)) {
            const QString title = line.left(line.lastIndexOf(QLatin1Char('=')));
            const auto id = idOfTitle.constFind(title);
            if (id == idOfTitle.constEnd())
                continue;
            const auto found = rowsOf.constFind(*id);
            if (found == rowsOf.constEnd())
                continue;
            result.append({title, found->Ids, found->Titles});
        }
        return result;
    });
}

QList<TNotesStore::TNamespaceTopics> TNotesStore::ListTopicsByNamespace() {
    QList<TNamespaceTopics> result;
    for (const TNamespaceTitles &ns : ListTitlesByNamespace()) {
        // Ids give the table order, in which lines equal ignoring case stay.
        std::vector<qsizetype> order(size_t(ns.Ids.size()));
        for (qsizetype i = 0; i < ns.Ids.size(); ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(),
                  [&ns](qsizetype a, qsizetype b) { return ns.Ids.at(a) < ns.Ids.at(b); });
        QStringList lines;
        lines.reserve(ns.Ids.size());
        for (const qsizetype i : order)
            lines.append(ns.Titles.at(i) + QLatin1Char('=') + QString::number(ns.Ids.at(i)));
        SortTitleIdLines(lines);
        result.append({ns.Namespace, lines});
    }
    return result;
}

std::optional<QStringList> TNotesStore::ListNamespaces() {
    return Guard([&]() -> std::optional<QStringList> {
        TSQLiteTable table = FDatabase->Query(QStringLiteral("SELECT * FROM namespace"));
        if (table.RowCount() == 0)
            return std::nullopt;
        return SortedTitleIdList(table);
    });
}

std::optional<QStringList> TNotesStore::ListTopics(const QString &ns, const QStringList *tags,
                                                   const QString &content) {
    return Guard([&]() -> std::optional<QStringList> {
        const bool join = tags != nullptr && !tags->isEmpty();
        QString sql = QStringLiteral("SELECT id,title FROM topic");
        if (join)
            sql += QStringLiteral(" JOIN tag_link");
        // Up to three kinds of values are bound in order: namespace, pattern, tags.
        QList<TSQLiteParam> values;
        if (ns == QStringLiteral("*")) {
            sql += QStringLiteral(" WHERE 1");
        } else {
            sql += QStringLiteral(" WHERE namespace = ?");
            values.append(qint64(GetNamespaceID(ns)));
        }
        if (!content.isEmpty()) {
            // The content is mostly a blob, and SQLite may be built so that LIKE never
            // matches a blob: compare its text.
            sql += QStringLiteral(" AND CAST(content AS TEXT) LIKE ?");
            values.append(QLatin1Char('%') + content + QLatin1Char('%'));
        }
        if (join) {
            sql += QStringLiteral(" AND id = tag_link.topic_id AND (0");
            for (const QString &tag : *tags) {
                bool create = false;
                const int tagId = GetTagID(tag, create);
                if (tagId >= 0) {
                    sql += QStringLiteral(" OR tag_link.tag_id = ?");
                    values.append(qint64(tagId));
                }
            }
            sql += QLatin1Char(')');
        }
        TSQLiteTable table = FDatabase->Query(sql, values);
        if (table.RowCount() == 0)
            return std::nullopt;
        return SortedTitleIdList(table);
    });
}
