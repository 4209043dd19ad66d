// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/SearchIndex.h"

#include "search/core/SearchFolding.h"
#include "search/core/SearchQuery.h"
#include "search/core/SearchSnippet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

void TSearchIndex::DeleteFiles(const QString &fileName) {
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(fileName + QLatin1String(suffix));
}

QString TSearchIndex::CacheFileFor(const QString &databasePath) {
    const QString absolute = QDir::cleanPath(QFileInfo(databasePath).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/jotwell");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QFileInfo(databasePath).completeBaseName() +
           QLatin1Char('-') + QString::fromLatin1(hash) + QStringLiteral(".search");
}

TSearchIndex::TSearchIndex(const QString &fileName, TRole role)
    : FFileName(fileName), FDb([&fileName, role] {
          if (role == TRole::Reader)
              return TSQLiteDatabase(fileName);
          // A file SQLite cannot even open is no index: make a new one.
          try {
              return TSQLiteDatabase(fileName);
          } catch (const ESQLiteException &) {
              DeleteFiles(fileName);
              return TSQLiteDatabase(fileName);
          }
      }()) {
    if (role == TRole::Reader) {
        FDb.SetBusyTimeout(TSQLiteDatabase::DefaultBusyTimeoutMs);
        return;
    }
    try {
        Open();
    } catch (const ESQLiteException &) {
        FDb.Close();
        DeleteFiles(FFileName);
        FDb = TSQLiteDatabase(FFileName);
        Open();
        FRebuilt = true;
    }
}

void TSearchIndex::Open() {
    FDb.SetBusyTimeout(TSQLiteDatabase::DefaultBusyTimeoutMs);
    // Building the index merges its full-text segments over and over: a
    // larger page cache (32 MB) keeps them off the disk.
    FDb.Query(QStringLiteral("PRAGMA cache_size = -32768"));
    // In WAL mode a commit that does not wait for the disk still leaves the
    // file whole after a crash; at worst the last commits are lost, which
    // the next start-up check finds and indexes again.
    FDb.Query(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Reading the schema is the first thing that fails on a damaged file.
    const qint64 tables = FDb.Query(QStringLiteral("SELECT count(*) AS n FROM sqlite_master"))
                              .FieldAsInteger(QStringLiteral("n"));
    const qint64 version = FDb.Query(QStringLiteral("PRAGMA user_version"))
                               .FieldAsInteger(QStringLiteral("user_version"));
    if (tables == 0) {
        CreateSchema();
        FRebuilt = true;
        return;
    }
    if (version != Version)
        throw ESQLiteException(QStringLiteral("The search index is of another version."));
    // A page the schema did not touch may still be damaged.
    const QString check = FDb.Query(QStringLiteral("PRAGMA quick_check"))
                              .FieldAsString(QStringLiteral("quick_check"));
    if (check != QLatin1String("ok"))
        throw ESQLiteException(QStringLiteral("The search index is damaged."));
}

void TSearchIndex::CreateSchema() {
    // A reader (the search window) and the worker that brings the index up to
    // date go on side by side.
    FDb.Query(QStringLiteral("PRAGMA journal_mode=WAL"));
    FDb.BeginTransaction();
    FDb.Execute(QStringLiteral("CREATE TABLE topic(id INTEGER PRIMARY KEY, namespace TEXT NOT "
                               "NULL, nskey TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT "
                               "NULL, stamp BLOB)"));
    FDb.Execute(QStringLiteral("CREATE INDEX topic_name ON topic(namespace, title)"));
    FDb.Execute(QStringLiteral("CREATE TABLE link(source INTEGER NOT NULL, namespace TEXT NOT "
                               "NULL, title TEXT NOT NULL)"));
    FDb.Execute(QStringLiteral("CREATE INDEX link_target ON link(namespace, title)"));
    FDb.Execute(QStringLiteral("CREATE INDEX link_source ON link(source)"));
    // The index holds folded text (SearchFolding), one token per Chinese or
    // Japanese character; the words are cut by letters and digits. It keeps
    // no copy of the text (the topic table has the original, from which the
    // folded text is made again to take a topic out).
    FDb.Execute(QStringLiteral("CREATE VIRTUAL TABLE fts USING fts5(title, body, content = '', "
                               "tokenize = 'unicode61 remove_diacritics 0')"));
    FDb.Execute(QStringLiteral("CREATE TABLE source(identity BLOB NOT NULL, topics INTEGER "
                               "NOT NULL)"));
    FDb.Execute(QStringLiteral("PRAGMA user_version = %1").arg(Version));
    FDb.Commit();
}

void TSearchIndex::BeginBatch() {
    FDb.BeginTransaction();
    FInBatch = true;
}

void TSearchIndex::CommitBatch() {
    FInBatch = false;
    FDb.Commit();
}

void TSearchIndex::RollbackBatch() {
    FInBatch = false;
    // A forgotten mark may come back with what is rolled back.
    FMarked = true;
    FDb.Rollback();
}

TSearchIndex::TFoldedTopic TSearchIndex::Folded(TTopic topic) {
    TFoldedTopic folded;
    folded.Title = FoldForSearch(topic.Title);
    folded.Text = FoldForSearch(topic.Text);
    folded.Topic = std::move(topic);
    return folded;
}

void TSearchIndex::IndexTopic(const TTopic &topic, bool replaces) {
    IndexFoldedTopic(Folded(topic), replaces);
}

template <class F> void TSearchIndex::Change(F &&body) {
    // Inside a batch the batch's transaction holds the change; alone, it is a
    // transaction of its own. A failure leaves the source mark unknown.
    const bool own = !FInBatch;
    if (own)
        FDb.BeginTransaction();
    try {
        ForgetSourceMark();
        body();
    } catch (...) {
        if (own) {
            FMarked = true;
            FDb.Rollback();
        }
        throw;
    }
    if (own)
        FDb.Commit();
}

void TSearchIndex::IndexFoldedTopic(const TFoldedTopic &folded, bool replaces) {
    const TTopic &topic = folded.Topic;
    Change([&] {
        // The row is deleted and inserted anew rather than replaced: an
        // INSERT OR REPLACE on a table with an index opens a statement
        // journal, and the full-text table writes what it has gathered in
        // memory to disk at every such statement, one small segment per
        // topic to be merged over and over.
        if (replaces)
            DeleteRows(topic.Id);
        FDb.Execute(QStringLiteral("INSERT INTO topic(id, namespace, nskey, title, "
                                   "body, stamp) VALUES(?, ?, ?, ?, ?, ?)"),
                    {topic.Id, topic.Namespace, topic.Namespace.toUpper(), topic.Title, topic.Text,
                     topic.Stamp});
        FDb.Execute(QStringLiteral("INSERT INTO fts(rowid, title, body) VALUES(?, ?, ?)"),
                    {topic.Id, folded.Title, folded.Text});
        for (const TLink &link : topic.Links)
            FDb.Execute(
                QStringLiteral("INSERT INTO link(source, namespace, title) VALUES(?, ?, ?)"),
                {topic.Id, link.Namespace, link.Title});
    });
}

void TSearchIndex::RemoveFromFullText(qint64 id) {
    // A table without content forgets a row by being told what it held.
    const TSQLiteTable old =
        FDb.QueryFirstRow(QStringLiteral("SELECT title, body FROM topic WHERE id = ?"), {id});
    if (old.RowCount() == 0)
        return;
    FDb.Execute(
        QStringLiteral("INSERT INTO fts(fts, rowid, title, body) VALUES('delete', ?, ?, ?)"),
        {id, FoldForSearch(old.FieldAsString(QStringLiteral("title"))),
         FoldForSearch(old.FieldAsString(QStringLiteral("body")))});
}

void TSearchIndex::DeleteRows(qint64 id) {
    RemoveFromFullText(id);
    FDb.Execute(QStringLiteral("DELETE FROM link WHERE source = ?"), {id});
    FDb.Execute(QStringLiteral("DELETE FROM topic WHERE id = ?"), {id});
}

void TSearchIndex::RemoveTopic(qint64 id) {
    Change([&] { DeleteRows(id); });
}

void TSearchIndex::ForgetSourceMark() {
    // Once per connection and mark: the DELETE costs nothing after that.
    if (!FMarked)
        return;
    FDb.Execute(QStringLiteral("DELETE FROM source"));
    FMarked = false;
}

TSearchIndex::TSourceMark TSearchIndex::SourceMark() {
    const TSQLiteTable table =
        FDb.QueryFirstRow(QStringLiteral("SELECT identity, topics FROM source"));
    if (table.RowCount() == 0)
        return {};
    return {table.FieldAsBytes(QStringLiteral("identity")),
            table.FieldAsInteger(QStringLiteral("topics"))};
}

void TSearchIndex::SetSourceMark(const TSourceMark &mark) {
    Change([&] {
        FDb.Execute(QStringLiteral("DELETE FROM source"));
        FDb.Execute(QStringLiteral("INSERT INTO source(identity, topics) VALUES(?, ?)"),
                    {mark.Identity, mark.Topics});
    });
    FMarked = true;
}

QHash<qint64, QByteArray> TSearchIndex::Stamps() {
    QHash<qint64, QByteArray> stamps;
    FDb.ForEachRow(QStringLiteral("SELECT id, stamp FROM topic"), {},
                   [&stamps](const TSQLiteStatement &row) {
                       stamps.insert(row.ColumnInteger(0), row.ColumnText(1));
                   });
    return stamps;
}

QByteArray TSearchIndex::StampOf(qint64 id) {
    const TSQLiteTable table =
        FDb.QueryFirstRow(QStringLiteral("SELECT stamp FROM topic WHERE id = ?"), {id});
    return table.RowCount() ? table.FieldAsBytes(QStringLiteral("stamp")) : QByteArray();
}

QList<TSearchIndex::TResult> TSearchIndex::Search(const QString &query, int limit) {
    QList<TResult> results;
    const TSearchQuery parsed = ParseSearchQuery(query);
    if (parsed.IsEmpty())
        return results;
    QString sql = QStringLiteral("SELECT t.id, t.namespace, t.title, t.body, "
                                 "t.id IN (SELECT rowid FROM fts WHERE fts MATCH ?) AS in_title "
                                 "FROM fts JOIN topic t ON t.id = fts.rowid WHERE fts MATCH ?");
    TSQLiteParams params{SearchMatchExpression(parsed, true), SearchMatchExpression(parsed)};
    if (!parsed.Namespaces.isEmpty()) {
        QStringList marks;
        for (const QString &ns : parsed.Namespaces) {
            marks.append(QStringLiteral("?"));
            params.append(ns.toUpper());
        }
        sql +=
            QStringLiteral(" AND t.nskey IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Titles first; then bm25, where a word in the title weighs more.
    sql += QStringLiteral(" ORDER BY in_title DESC, bm25(fts, 10.0, 1.0) LIMIT ?");
    params.append(qint64(limit));
    FDb.ForEachRow(sql, params, [&](const TSQLiteStatement &row) {
        TResult r;
        r.Id = row.ColumnInteger(0);
        r.Namespace = QString::fromUtf8(row.ColumnText(1));
        r.Title = QString::fromUtf8(row.ColumnText(2));
        r.Snippet = SearchSnippet(QString::fromUtf8(row.ColumnText(3)), parsed);
        r.TitleMatch = row.ColumnInteger(4) != 0;
        results.append(r);
    });
    return results;
}

QList<TSearchIndex::TTopicName> TSearchIndex::LinksTo(const QString &ns, const QString &title) {
    QList<TTopicName> names;
    FDb.ForEachRow(QStringLiteral("SELECT DISTINCT t.id, t.namespace, t.title FROM link l JOIN "
                                  "topic t ON t.id = l.source WHERE l.namespace = ? AND l.title "
                                  "= ? ORDER BY t.nskey, t.title"),
                   {ns, title}, [&names](const TSQLiteStatement &row) {
                       names.append({row.ColumnInteger(0), QString::fromUtf8(row.ColumnText(1)),
                                     QString::fromUtf8(row.ColumnText(2))});
                   });
    return names;
}

QList<TSearchIndex::TTopicName> TSearchIndex::MissingLinkTargets() {
    QList<TTopicName> names;
    FDb.ForEachRow(QStringLiteral("SELECT DISTINCT l.namespace, l.title FROM link l WHERE NOT "
                                  "EXISTS (SELECT 1 FROM topic t WHERE t.namespace = l.namespace "
                                  "AND t.title = l.title) ORDER BY upper(l.namespace), l.title"),
                   {}, [&names](const TSQLiteStatement &row) {
                       names.append({-1, QString::fromUtf8(row.ColumnText(0)),
                                     QString::fromUtf8(row.ColumnText(1))});
                   });
    return names;
}
