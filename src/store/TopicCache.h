// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// What a database file looked like at one moment: SQLite's file change
// counter (header bytes 24 to 27, raised by every commit), the file's size and
// its modification time. Two equal identities mean no connection committed in
// between.
struct TDatabaseIdentity {
    quint32 ChangeCounter = 0;
    qint64 Size = -1;
    qint64 ModifiedMs = 0;
    bool operator==(const TDatabaseIdentity &) const = default;
    // Empty when the file cannot be read or is no SQLite file.
    static std::optional<TDatabaseIdentity> Of(const QString &fileName);
};

// The topic table's ids, titles and namespaces and the namespace table, kept
// in a file of their own beside the program's other caches, so that a start
// after a clean quit finds topics without reading the whole database. The file
// is written whole at a clean quit and read whole at the next start; it is
// only believed while the database's identity is the one it was written for.
//
// A compact binary file rather than an SQLite one: it is never updated in
// place, and reading 100,000 rows from one buffer costs a fraction of stepping
// through them with SQLite.
class TTopicCache {
public:
    // <cache folder>/jotwell/<database name>-<SHA-1 of its absolute path>.topics
    static QString FileFor(const QString &databasePath);

    // The file's contents when it was written for this identity; empty when it
    // is missing, of another format or for another identity. The rows are
    // checked when they are read (Parse).
    static QByteArray ReadIfCurrent(const QString &cacheFile, const TDatabaseIdentity &identity);

    using TNamespaceRow = std::function<void(qint64 id, QByteArrayView title)>;
    // A topic row whose namespace is an integer; isText is false when the
    // row's title is not stored as text. The views last for the call only.
    using TTopicRow = std::function<void(qint32 id, qint64 ns, QByteArrayView title, bool isText)>;
    // Hands every row of contents from ReadIfCurrent to the callbacks; false
    // (after handing over part of them, perhaps) when the contents are damaged.
    static bool Parse(const QByteArray &contents, const TNamespaceRow &onNamespace,
                      const TTopicRow &onTopic);
    // Whether the contents are whole: their length and hash, and every row.
    static bool Check(const QByteArray &contents);
    // Parse for contents already checked: the rows without the hash.
    static void Rows(const QByteArray &contents, const TNamespaceRow &onNamespace,
                     const TTopicRow &onTopic);
    // The smallest id of the topic rows of that namespace and text title, read
    // straight from checked contents: what a lookup needs before, or instead
    // of, reading every row into memory.
    static std::optional<qint32> Find(const QByteArray &contents, qint64 ns, QByteArrayView title);

    // Building the contents to write: namespaces first, then topics.
    void AddNamespace(qint64 id, const QByteArray &title);
    void AddTopic(qint32 id, qint64 ns, const QByteArray *title);
    void AddTopic(qint32 id, qint64 ns, QByteArrayView title, bool isText);
    // Every topic row of checked contents from ReadIfCurrent, as they are.
    void AddTopicsOf(const QByteArray &contents);
    // Writes the file atomically (a failure leaves the old one or none);
    // false when it could not be written.
    bool Write(const QString &cacheFile, const TDatabaseIdentity &identity) const;

private:
    QByteArray FNamespaces;
    QByteArray FTopics;
    quint32 FNamespaceCount = 0;
    quint32 FTopicCount = 0;
};
