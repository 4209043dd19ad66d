// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SQLiteException.h"
#include "store/StoreEvents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TSQLiteDatabase;
class TSQLiteTable;
class TTopicCache;

// The remembered window of a topic: left, top, width and height.
struct TTopicPos {
    qint32 X = 0, Y = 0, W = 0, H = 0;
};

// The notes database. Keeps one transaction open at all times: changes become
// durable at Checkpoint() and when the store is destroyed. Every failure of the
// database raises ESQLiteException; "not found" is -1 or an empty optional.
// Text goes in and out as UTF-8.
class TNotesStore {
public:
    // Opens the file, creating it with the schema when it does not exist, and
    // begins the transaction. With a topic cache file (TTopicCache), topics are
    // found from it while it matches the file, and it is written at Close.
    explicit TNotesStore(const QString &fileName, const QString &topicCacheFile = QString());
    // Drops the namespaces no topic uses, commits and closes. Errors cannot
    // leave a destructor; call Checkpoint() first to see them.
    virtual ~TNotesStore();
    TNotesStore(const TNotesStore &) = delete;
    TNotesStore &operator=(const TNotesStore &) = delete;

    void Checkpoint();
    // Drops the namespaces no topic uses, commits and closes the file, then
    // writes the topic cache (when the store has one) for the file as closed.
    // When the commit fails the error is raised and the store stays open with
    // its transaction, so that nothing is lost and a later Close can succeed.
    void Close();
    bool IsOpen() const;
    // Closes the file without committing: everything written since the last
    // checkpoint is rolled back, so that the file is left as it was then (an
    // abandoned import, or a file found damaged, which must stay as it is).
    void CloseWithoutSaving();
    // Copies the database with everything written so far, committed or not,
    // into another file: the way out when the file itself can no longer be
    // written.
    void SaveCopyAs(const QString &fileName);
    // The database file the store was opened on.
    QString FileName() const;

    // Meta values: names are upper-cased (ASCII letters only) before use.
    std::optional<QByteArray> GetMetaValue(const QString &name);
    void SetMetaValue(const QString &name, const QByteArray &content);

    int GetNamespaceID(const QString &title);
    int GetNamespaceID(const QString &title, bool &create);
    int GetTagID(const QString &title);
    int GetTagID(const QString &title, bool &create);
    // Always creates the namespace; creates the topic when create is true.
    // create comes back true exactly when a topic row was made.
    int GetTopicID(const QString &ns, const QString &title, bool &create);
    std::optional<QByteArray> GetTopic(int topicId, TTopicPos &pos);
    void SaveTopic(int topicId, const QString &ns, const QString &title, const QByteArray &content,
                   const TTopicPos &pos);
    void DeleteTopic(int topicId);
    void AttachTag(int topicId, const QString &tag);
    void DetachTag(int topicId, const QString &tag);
    std::optional<QStringList> ListTags(int topicId);
    // title=id lines sorted without regard to letter case.
    std::optional<QStringList> ListNamespaces();
    // ns "*" lists every namespace. content is matched with LIKE '%content%'.
    std::optional<QStringList> ListTopics(const QString &ns, const QStringList *tags,
                                          const QString &content);
    // Every namespace with its topics, read in one pass: for each line of
    // ListNamespaces() in order, the namespace's title and the lines
    // ListTopics(title, nullptr, "") gives. Namespaces without topics are left out.
    struct TNamespaceTopics {
        QString Namespace;
        QStringList Topics;
    };
    QList<TNamespaceTopics> ListTopicsByNamespace();
    // The same namespaces in the same order, each with the ids and titles of
    // its topics in no particular order (Ids[i] is the id of Titles[i]): for
    // a reader that sorts them its own way and needs no title=id lines.
    struct TNamespaceTitles {
        QString Namespace;
        QList<qint32> Ids;
        QStringList Titles;
    };
    QList<TNamespaceTitles> ListTitlesByNamespace();

    // Reads ahead, in one pass over the table, what GetTopicID needs to find
    // topics of these titles (a session about to open them): their lookups then
    // cost no pass of their own. Changes nothing that is stored.
    void PrefetchTopicTitles(const QStringList &titles);

    // True while lookups are served from the topic cache read at opening (or
    // will be at the first one); false when there was none, it did not match
    // the file or was damaged, or another connection has changed the file.
    bool TopicCacheInUse() const;
    // How many times the store has read the whole topic table to find topics
    // or to tidy the namespaces: the work the topic cache saves.
    int TopicTableScans() const { return FTopicTableScans; }

    // The text GetTopic(-1) reports through OnShowMessage.
    static QString InvalidTopicIdMessage();

    // New topics, namespaces and tags, deleted topics, topics saved under
    // another title or namespace, and saved topics, told to every listener
    // once the row is written. A listener that fails does not make the
    // operation fail: its error goes to OnShowMessage.
    TStoreEvents &Events() { return FEvents; }
    // Set by the program to show a message box.
    std::function<void(const QString &message)> OnShowMessage;
    // SQLite rolled back the open transaction after a failure (code: SQLite's
    // result code, detail: the access layer's message). A new transaction is
    // open when it is called: the program writes back what the lost one held.
    std::function<void(int code, const QString &detail)> OnTransactionLost;
    // The plain words a user is shown when the transaction was lost.
    static QString TransactionLostMessage(int code, const QString &fileName);

    // The file turned out damaged (SQLite's "database disk image is
    // malformed" or "file is not a database"). The error raised then says so
    // in plain words; SQLite's own message, statement included, is its
    // Detail(), and is told here first (the program logs it and offers the
    // way out at its next start).
    std::function<void(const ESQLiteException &error)> OnDamaged;
    // The plain words for a damaged file: opening (running false) or in use.
    static QString DamagedFileMessage(const QString &fileName, int code, bool running);

private:
    struct TTopicIndex;
    void Open(const QString &fileName);
    template <class F> auto Guard(F &&body) -> decltype(body());
    template <class F> auto GuardTransaction(F &&body) -> decltype(body());
    void Notify(TStoreEvent::TKind kind, const QString &title, const QString &ns = QString(),
                qint64 id = -1, const QByteArray &content = QByteArray());
    void NotifyRename(const QString &oldNs, const QString &oldTitle, const QString &ns,
                      const QString &title);
    // With cache, the namespaces are tidied from the in-memory index of the
    // topic table (read once if need be) and the rows to cache are collected.
    void DropUnusedNamespacesAndCommit(TTopicCache *cache = nullptr);
    void LoadTopicCache(const QString &fileName);
    // Turns the topic cache read at opening into the in-memory index, once.
    void TakeTopicCache();
    // Whether the cache read at opening still is the table (checked whole the
    // first time); drops it when not.
    bool PendingTopicCacheUsable();
    std::unique_ptr<TTopicIndex> ScanTopicTable();
    // The id of the first topic row (in table order) of that namespace id and
    // title: what "SELECT id FROM topic WHERE title = ? AND namespace = ?"
    // finds, from an in-memory index of the table once lookups repeat.
    std::optional<int> FindTopicID(qint64 namespaceId, const QString &title);
    // Drops an index that may no longer match the table; false when lookups
    // must read the table (no transaction open).
    bool TopicIndexUsable();
    void TopicRowWritten(int topicId, qint64 namespaceId, const QString &title);
    void TopicRowDeleted(int topicId);
    int GetID(const char *table, const QString &title, bool &create, int &nextId);
    static QString MetaName(const QString &name);
    static QStringList SortedTitleIdList(TSQLiteTable &table);

    TStoreEvents FEvents;
    std::unique_ptr<TSQLiteDatabase> FDatabase;
    std::unique_ptr<TTopicIndex> FTopicIndex;
    int FTopicLookups = 0;
    QString FTopicCacheFile;
    // The cache file's contents, read at opening, until the first lookup or
    // write needs them; and the data version they are current for.
    QByteArray FPendingTopicCache;
    qint64 FPendingTopicCacheVersion = 0;
    bool FPendingTopicCacheChecked = false;
    int FPendingTopicCacheLookups = 0;
    int FTopicTableScans = 0;
    bool FWritingBack = false;
    int FGuardDepth = 0;
    // A damaged page was met: closing skips what would read the whole file.
    bool FDamageSeen = false;
    qint32 FNextTopicID = 1;
    qint32 FNextNamespaceID = 1;
    qint32 FNextTagID = 1;
};
