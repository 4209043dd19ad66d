// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SQLiteDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The full-text index of every topic's text, title, namespace and outgoing
// links, kept in a cache file of its own beside nothing: the database is never
// written by it. It can be thrown away at any time: a cache file that cannot
// be read, is damaged or was written by another version of the index is
// deleted and made anew (empty; the caller then indexes every topic). One
// object is one connection; a worker thread has its own object on the same
// file.
class TSearchIndex {
public:
    // Raised when the layout of the cache changes: older files are rebuilt.
    static constexpr int Version = 4;

    // The cache file for a database: under the user's cache folder, named from
    // the database's absolute path, so that two databases never share one.
    static QString CacheFileFor(const QString &databasePath);

    // A Writer checks the file and makes it anew when it is no usable index;
    // a Reader (beside a writer on the same file) opens it as it is.
    enum class TRole { Writer, Reader };
    explicit TSearchIndex(const QString &fileName, TRole role = TRole::Writer);
    // Deletes the cache file and what SQLite keeps beside it.
    static void DeleteFiles(const QString &fileName);

    // True when opening found no usable index and made an empty one.
    bool WasRebuilt() const { return FRebuilt; }
    const QString &FileName() const { return FFileName; }

    // A link of a topic, resolved by the link rule: the topic it opens.
    struct TLink {
        QString Namespace;
        QString Title;
    };
    struct TTopic {
        qint64 Id = -1;
        QString Namespace;
        QString Title;
        QString Text;
        QList<TLink> Links;
        // What the database held when the topic was indexed (a fingerprint
        // the caller makes), to tell at start-up which topics changed.
        QByteArray Stamp;
    };
    // Adds the topic or replaces what was indexed under its id. Without
    // replaces the caller knows that nothing is indexed under the id (building
    // the index), and nothing is looked for to take out.
    void IndexTopic(const TTopic &topic, bool replaces = true);
    // A topic with its title and text folded for the index already
    // (FoldForSearch): folding can then be done on another thread than the
    // one that writes.
    struct TFoldedTopic {
        TTopic Topic;
        QString Title;
        QString Text;
    };
    static TFoldedTopic Folded(TTopic topic);
    void IndexFoldedTopic(const TFoldedTopic &topic, bool replaces = true);
    void RemoveTopic(qint64 id);
    // Every indexed id with its stamp.
    QHash<qint64, QByteArray> Stamps();
    // The stamp indexed for the topic; empty when it is not indexed.
    QByteArray StampOf(qint64 id);

    // What the database file was (an identity the caller makes) when the
    // index was last found to hold all of it, with its number of topics; a
    // start that finds the file the same need not read its topics. Any
    // change to the index forgets it: the caller sets it again after a
    // complete check.
    struct TSourceMark {
        QByteArray Identity;
        qint64 Topics = 0;
    };
    // Empty identity when none is kept.
    TSourceMark SourceMark();
    void SetSourceMark(const TSourceMark &mark);

    // Many changes in one transaction (building the index): much faster than
    // one transaction each.
    void BeginBatch();
    void CommitBatch();
    void RollbackBatch();
    bool InBatch() const { return FInBatch; }

    struct TResult {
        qint64 Id = -1;
        QString Namespace;
        QString Title;
        // Rich text: the text around the match, the match in bold.
        QString Snippet;
        bool TitleMatch = false;
    };
    // The topics the query finds (SearchQuery), those whose title it matches
    // first, then by relevance. A query that holds no word finds nothing.
    QList<TResult> Search(const QString &query, int limit = 200);

    struct TTopicName {
        qint64 Id = -1;
        QString Namespace;
        QString Title;
        friend bool operator==(const TTopicName &, const TTopicName &) = default;
    };
    // The topics whose text links to the topic (namespace and title exactly
    // as stored), sorted by namespace and title.
    QList<TTopicName> LinksTo(const QString &ns, const QString &title);
    // The topics that links name but that are not indexed (do not exist yet),
    // with no id, sorted.
    QList<TTopicName> MissingLinkTargets();

private:
    void Open();
    void CreateSchema();
    // Takes what the topic table holds for the id out of the full-text index.
    void RemoveFromFullText(qint64 id);
    // Forgets the source mark before the index is changed.
    void ForgetSourceMark();
    // Runs a change of the index: in the open batch, or in a transaction of
    // its own.
    template <class F> void Change(F &&body);
    // Deletes the topic's rows: full text, links and topic.
    void DeleteRows(qint64 id);

    QString FFileName;
    TSQLiteDatabase FDb;
    bool FRebuilt = false;
    bool FInBatch = false;
    // Whether a source mark may be kept (unknown on opening).
    bool FMarked = true;
};
