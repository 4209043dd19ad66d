// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SQLiteException.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class TSQLiteDatabase;

// What the user typed since the last commit of the notes store, kept on disk so
// that a crash, a kill or a power cut loses at most the last moments of typing.
//
// The journal is a small SQLite file of its own beside the database
// ("<database>-recovery"), on a connection of its own with SYNCHRONOUS=FULL:
// every change is one transaction, committed and fsynced before the call
// returns, so a write cut short by a crash leaves the previous state intact.
// The file is created on the first write; a run that changes nothing leaves
// none.
//
// One entry per topic holds its latest content. When a topic is typed on after
// its content was saved into the store's open transaction, the saved content is
// kept beside the entry until a commit makes it durable, so that a rolled-back
// transaction can be written again exactly as it stood.
//
// Every failure raises ESQLiteException naming the journal file.
class TRecoveryJournal {
public:
    struct TEntry {
        int TopicID = -1;
        QString Title, Namespace;
        QByteArray Content; // RTF as it would be saved
        // Fingerprint() of the committed content the edit started from: of the
        // bytes TNotesStore::GetTopic gave, or of the content last saved and
        // committed.
        QByteArray BaseFingerprint;
        bool Saved = false;   // this content was also written into the store's open transaction
        bool Deleted = false; // the topic was deleted in the open transaction (Content empty)
        QDateTime Written;    // local time of the write
    };

    // "<databasePath>-recovery".
    static QString PathFor(const QString &databasePath);
    // SHA-256 of the bytes; empty content has a fingerprint too.
    static QByteArray Fingerprint(const QByteArray &storedContent);

    // Opens the journal beside the database when there is one. An existing file
    // that cannot be read as a journal of ours (not SQLite, another schema or
    // version, damaged, not permitted) is renamed to
    // "<path>.unreadable-<yyyyMMdd-HHmmss>" with its side files, never deleted,
    // and the journal starts empty; SetAsideFile() names it. Raises when such a
    // file cannot be moved aside (a folder it may not write), or when another
    // connection keeps the journal locked.
    explicit TRecoveryJournal(const QString &databasePath);
    ~TRecoveryJournal();
    TRecoveryJournal(const TRecoveryJournal &) = delete;
    TRecoveryJournal &operator=(const TRecoveryJournal &) = delete;

    bool Exists() const;
    QString Path() const;
    // The name an unreadable journal was moved to, or empty.
    QString SetAsideFile() const;

    // Stores the entry in place of the topic's earlier one, committed and
    // fsynced before returning. An entry already there keeps its
    // BaseFingerprint: the edit still started from that committed content. A
    // Deleted entry is always Saved (a deletion goes straight into the store)
    // and holds no content.
    void Write(const TEntry &entry);
    // The latest entry of every topic, ordered by topic id.
    QList<TEntry> Entries() const;
    // What the store's open transaction holds for each topic, ordered by topic
    // id: the entry itself when it is Saved, or the content saved before the
    // topic was typed on again. Topics only typed on are not listed.
    QList<TEntry> SavedEntries() const;
    bool HasEntries() const;

    // After a successful commit of the store: the saved contents are durable
    // now. Removes every Saved entry; an entry typed on after its save stays,
    // with the committed content as its new base.
    void CommitSucceeded();
    // Drops what was typed but not saved for the topic (its changes were
    // discarded). Content already saved into the open transaction stays until
    // a commit, as the topic's entry.
    void Remove(int topicId);
    // Removes every entry (their contents are committed by other means, as
    // after a restore at start-up).
    void Clear();
    // After a clean shutdown: when no entry is left, closes and deletes the
    // file and SQLite's side files. True when no journal remains on disk.
    bool RemoveIfEmpty();

private:
    TSQLiteDatabase &Database();
    // Opens an existing file, checking that it is ours; false when it is not.
    bool OpenExisting();
    void CreateSchema();
    void SetAside();
    [[noreturn]] void Raise(const std::exception &e) const;

    QString FPath;
    QString FSetAsideFile;
    std::unique_ptr<TSQLiteDatabase> FDatabase;
};
