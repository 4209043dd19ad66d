// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/core/SearchIndex.h"
#include "topic/core/LinkRule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// What a topic's record held when it was indexed: changes when its title,
// namespace or content changes, by Jotwell or behind its back.
QByteArray TopicStamp(const QString &ns, const QString &title, QByteArrayView content);

struct TSearchSyncResult {
    qint64 Total = 0;   // topics in the database
    qint64 Indexed = 0; // new or changed, indexed now
    qint64 Removed = 0; // gone from the database, taken out of the index
    bool Stopped = false;
    // The database file was as at the last complete check: no topic was read.
    bool Unchanged = false;
};

// Brings the index up to date with what the database file holds (committed),
// comparing each topic's stamp with the one indexed: new and changed topics
// are indexed, topics no longer there are removed. A file that is as it was
// at the last complete check (its identity, kept in the index, is the same)
// is not read at all. Reads through a connection of its own in short read
// transactions, a few hundred topics each, so that the program's own
// connection is never kept from committing for long; never writes the
// database. progress hears how many topics were looked at of how many, after
// each step, and stops the work by returning false. A missing database file
// is an error, never created. Links are read by the link rule with the
// letters the user chose.
TSearchSyncResult
SyncSearchIndex(const QString &databasePath, TSearchIndex &index,
                const std::function<bool(qint64 done, qint64 total)> &progress = {},
                TLinkLetters letters = TLinkLetters::Ascii);

// A topic as the index holds it, read from its stored record.
TSearchIndex::TTopic IndexedTopic(qint64 id, const QString &ns, const QString &title,
                                  const QByteArray &content,
                                  TLinkLetters letters = TLinkLetters::Ascii);
