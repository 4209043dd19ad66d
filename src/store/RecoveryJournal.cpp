// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecoveryJournal.h"

#include "store/SQLiteDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// "JOTR" in the file header: tells our journal from any other SQLite file.
constexpr qint64 ApplicationId = 0x4A4F5452;
constexpr qint64 SchemaVersion = 1;

// The topic's latest content, and the content saved into the store's open
// transaction before the topic was typed on again.
const char *const SchemaStatements[] = {
    "CREATE TABLE entry(topic_id INTEGER PRIMARY KEY, title TEXT NOT NULL, namespace TEXT NOT "
    "NULL, content BLOB, base_fingerprint BLOB, saved INTEGER NOT NULL, deleted INTEGER NOT NULL, "
    "written TEXT NOT NULL)",
    "CREATE TABLE saved_entry(topic_id INTEGER PRIMARY KEY, title TEXT NOT NULL, namespace TEXT "
    "NOT NULL, content BLOB, deleted INTEGER NOT NULL, written TEXT NOT NULL)",
};

// Column order of the entry table: ReadEntries reads fields by these positions and Write binds its
// eight values in the same order.
const QString EntryColumns = QStringLiteral(
    "topic_id, title, namespace, content, base_fingerprint, saved, deleted, written");

// SQLite's side files of a database in rollback-journal or WAL mode.
const char *const SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

// Text of the first column of the first row, or a null string when the query yields no rows.
QString Scalar(TSQLiteDatabase &db, const QString &sql) {
    TSQLiteTable table = db.Query(sql);
    return table.RowCount() ? QString::fromUtf8(table.Field(0).Text) : QString();
}

// Expects rows in EntryColumns order; flags that are not numbers read as 0 (false), and a written
// text that is not ISO date-time gives an invalid QDateTime.
QList<TRecoveryJournal::TEntry> ReadEntries(TSQLiteDatabase &db, const QString &sql) {
    QList<TRecoveryJournal::TEntry> entries;
    TSQLiteTable table = db.Query(sql);
    for (; !table.Eof(); table.Next()) {
        TRecoveryJournal::TEntry e;
        e.TopicID = int(table.Field(0).Text.toLongLong());
        e.Title = QString::fromUtf8(table.Field(1).Text);
        e.Namespace = QString::fromUtf8(table.Field(2).Text);
        e.Content = table.Field(3).Text;
        e.BaseFingerprint = table.Field(4).Text;
        e.Saved = table.Field(5).Text.toLongLong() != 0;
        e.Deleted = table.Field(6).Text.toLongLong() != 0;
        e.Written =
            QDateTime::fromString(QString::fromUtf8(table.Field(7).Text), Qt::ISODateWithMs);
        entries.append(std::move(e));
    }
    return entries;
}

// A transaction on the journal that rolls back unless committed.
class TJournalTransaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer makes this constructor
    // fail, after the busy timeout, before any statement runs.
    explicit TJournalTransaction(TSQLiteDatabase &db) : FDb(db) {
        FDb.Execute(QStringLiteral("BEGIN IMMEDIATE;"));
    }
    // Reached without Commit when an exception left the scope; a failed rollback is only logged,
    // since a destructor must not throw.
    ~TJournalTransaction() {
        if (FDb.IsTransactionOpen()) {
            try {
                FDb.Rollback();
            } catch (const std::exception &e) {
                qWarning("Rolling back the recovery journal \"%s\" failed: %s",
                         qUtf8Printable(FDb.FileName()), e.what());
            }
        }
    }
    TJournalTransaction(const TJournalTransaction &) = delete;
    TJournalTransaction &operator=(const TJournalTransaction &) = delete;
    void Commit() { FDb.Commit(); }

private:
    TSQLiteDatabase &FDb;
};

} // namespace

// For "notes.db" this gives "notes.db-recovery".
QString TRecoveryJournal::PathFor(const QString &databasePath) {
    return databasePath + QStringLiteral("-recovery");
}

QByteArray TRecoveryJournal::Fingerprint(const QByteArray &storedContent) {
    return QCryptographicHash::hash(storedContent, QCryptographicHash::Sha256);
}

// A file that fails the checks is renamed aside, leaving no connection; Database() then creates a
// fresh file on the first write.
TRecoveryJournal::TRecoveryJournal(const QString &databasePath) : FPath(PathFor(databasePath)) {
    if (!QFileInfo::exists(FPath))
        return; // created on the first write
    if (!OpenExisting())
        SetAside();
}

TRecoveryJournal::~TRecoveryJournal() = default;

bool TRecoveryJournal::Exists() const {
    return QFileInfo::exists(FPath);
}

QString TRecoveryJournal::Path() const {
    return FPath;
}

QString TRecoveryJournal::SetAsideFile() const {
    return FSetAsideFile;
}

// Adds the journal path to any error so the caller sees which file failed; never returns.
void TRecoveryJournal::Raise(const std::exception &e) const {
    throw ESQLiteException(
        QStringLiteral("Recovery journal \"%1\": %2").arg(FPath, QString::fromUtf8(e.what())));
}

namespace {

// Every write is durable when its call returns; a file of a few entries needs
// no more than a rollback journal.
void Configure(TSQLiteDatabase &db) {
    db.Execute(QStringLiteral("PRAGMA synchronous=FULL;"));
    // Waits out a moment's lock rather than failing at once.
    db.Query(QStringLiteral("PRAGMA busy_timeout=2000;"));
}

// A lock held by another connection shows up as one of these texts; they make OpenExisting raise
// instead of moving aside a file that is in use.
bool IsBusy(const std::exception &e) {
    const QString text = QString::fromUtf8(e.what());
    return text.contains(QStringLiteral("database is locked")) ||
           text == QStringLiteral("Could not prepare SQL statement");
}

} // namespace

bool TRecoveryJournal::OpenExisting() {
    // Whatever keeps the file from being read as our journal (another kind of
    // file, damage, no permission to open it) has it moved aside, except a lock
    // held by another connection, which passes.
    try {
        // The checks run in order (identity, version, integrity, columns); any exception lands in
        // the catch below.
        auto db = std::make_unique<TSQLiteDatabase>(FPath);
        Configure(*db);
        const qint64 appId = Scalar(*db, QStringLiteral("PRAGMA application_id;")).toLongLong();
        const qint64 version = Scalar(*db, QStringLiteral("PRAGMA user_version;")).toLongLong();
        const qint64 tables =
            Scalar(*db, QStringLiteral("SELECT count(*) FROM sqlite_schema;")).toLongLong();
        // The connection is owned by the member before the checks so CreateSchema and the queries
        // use it; a false return leaves it set, and SetAside, run next by both callers, resets it.
        FDatabase = std::move(db);
        if (appId == 0 && version == 0 && tables == 0) {
            // An empty file (the process died while creating it): nothing to read.
            CreateSchema();
            return true;
        }
        // For example a file with tables but application_id 0 is another SQLite database and is
        // treated as foreign.
        if (appId != ApplicationId || version != SchemaVersion)
            return false;
        // quick_check returns the single row "ok" when it finds no damage; any other text counts
        // as unreadable.
        if (Scalar(*FDatabase, QStringLiteral("PRAGMA quick_check;")) != QStringLiteral("ok"))
            return false;
        // Reads every column, so that a schema of the same version but other
        // columns counts as foreign.
        FDatabase->Query(QStringLiteral("SELECT %1 FROM entry LIMIT 0;").arg(EntryColumns));
        FDatabase->Query(QStringLiteral("SELECT topic_id, title, namespace, content, deleted, "
                                        "written FROM saved_entry LIMIT 0;"));
        return true;
    } catch (const std::exception &e) {
        // A busy journal is raised to the caller and never moved; every other failure returns
        // false so the caller sets the file aside.
        FDatabase.reset();
        if (IsBusy(e))
            Raise(e);
        return false;
    }
}

void TRecoveryJournal::CreateSchema() {
    TJournalTransaction transaction(*FDatabase);
    FDatabase->Execute(QStringLiteral("PRAGMA application_id=%1;").arg(ApplicationId));
    FDatabase->Execute(QStringLiteral("PRAGMA user_version=%1;").arg(SchemaVersion));
    for (const char *statement : SchemaStatements)
        FDatabase->Execute(QString::fromUtf8(statement));
    transaction.Commit();
}

// The connection is closed first so the file is not held open while it is renamed.
void TRecoveryJournal::SetAside() {
    FDatabase.reset();
    // When the stamped name is taken, "-2", "-3" and so on are appended until a free name is
    // found.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = FPath + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = FPath + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(FPath, target))
        throw ESQLiteException(
            QStringLiteral("The recovery journal \"%1\" cannot be read and could not be moved "
                           "aside to \"%2\"")
                .arg(FPath, target));
    // A side file belongs to the file it was made for: keep them together.
    for (const char *suffix : SideFileSuffixes) {
        const QString side = FPath + QString::fromLatin1(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QString::fromLatin1(suffix));
    }
    // Only the latest set-aside name is kept for SetAsideFile().
    FSetAsideFile = target;
}

// Opens lazily: the connection already held, else a file that appeared since construction (checked
// and possibly set aside), else a new file with the schema.
TSQLiteDatabase &TRecoveryJournal::Database() {
    if (FDatabase)
        return *FDatabase;
    if (QFileInfo::exists(FPath)) {
        // Made by someone else since we looked: check it as at start.
        if (!OpenExisting())
            SetAside();
        if (FDatabase)
            return *FDatabase;
    }
    FDatabase = std::make_unique<TSQLiteDatabase>(FPath);
    try {
        Configure(*FDatabase);
        CreateSchema();
    } catch (...) {
        // Leave no half-made file behind.
        FDatabase.reset();
        QFile::remove(FPath);
        throw;
    }
    return *FDatabase;
}

// Negative ids are rejected before Database() runs, so an invalid write creates no journal file.
void TRecoveryJournal::Write(const TEntry &entry) {
    try {
        if (entry.TopicID < 0)
            throw ESQLiteException(QStringLiteral("invalid topic id %1").arg(entry.TopicID));
        TSQLiteDatabase &db = Database();
        const qint64 id = entry.TopicID;
        // A deletion is stored as saved even when Saved is false, as the header's rule requires.
        const bool saved = entry.Saved || entry.Deleted;
        TJournalTransaction transaction(db);
        // When saved, the entry itself is what the store's transaction holds, so an older saved
        // copy is dropped. When typing on, the entry is copied only if it is marked saved: after
        // saving A then typing B, saved_entry holds A; typing C copies nothing and A stays.
        if (saved) {
            db.Execute(QStringLiteral("DELETE FROM saved_entry WHERE topic_id = ?;"), {id});
        } else {
            // Typing on after a save: the saved content is what the store's
            // transaction holds; keep it until a commit.
            db.Execute(
                QStringLiteral(
                    "INSERT OR REPLACE INTO saved_entry (topic_id, title, namespace, "
                    "content, deleted, written) SELECT topic_id, title, namespace, "
                    "content, deleted, written FROM entry WHERE topic_id = ? AND saved = 1;"),
                {id});
        }
        const QByteArray content = entry.Deleted ? QByteArray() : entry.Content;
        // On conflict every column except base_fingerprint is replaced, so an existing entry keeps
        // the base its edit started from; the BaseFingerprint passed in is stored only for a new
        // entry. An invalid Written becomes the current local time.
        db.Execute(QStringLiteral("INSERT INTO entry (%1) VALUES(?, ?, ?, ?, ?, ?, ?, ?) "
                                  "ON CONFLICT(topic_id) DO UPDATE SET title = excluded.title, "
                                  "namespace = excluded.namespace, content = excluded.content, "
                                  "saved = excluded.saved, deleted = excluded.deleted, "
                                  "written = excluded.written;")
                       .arg(EntryColumns),
                   {id, entry.Title, entry.Namespace, content, entry.BaseFingerprint, qint64(saved),
                    qint64(entry.Deleted),
                    (entry.Written.isValid() ? entry.Written : QDateTime::currentDateTime())
                        .toString(Qt::ISODateWithMs)});
        transaction.Commit();
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// With no connection open, nothing is opened or created and the list is empty.
QList<TRecoveryJournal::TEntry> TRecoveryJournal::Entries() const {
    if (!FDatabase)
        return {};
    try {
        return ReadEntries(
            *FDatabase,
            QStringLiteral("SELECT %1 FROM entry ORDER BY topic_id;").arg(EntryColumns));
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// The second SELECT supplies the saved copy of each topic typed on after its save, with saved
// forced to 1 and the entry's base; ORDER BY 1 sorts the whole union by topic id. Write drops the
// copy whenever it stores a saved entry, so a topic comes from one branch at most.
QList<TRecoveryJournal::TEntry> TRecoveryJournal::SavedEntries() const {
    if (!FDatabase)
        return {};
    try {
        return ReadEntries(
            *FDatabase,
            QStringLiteral("SELECT %1 FROM entry WHERE saved = 1 UNION ALL "
                           "SELECT s.topic_id, s.title, s.namespace, s.content, "
                           "e.base_fingerprint, 1, s.deleted, s.written FROM saved_entry s JOIN "
                           "entry e ON e.topic_id = s.topic_id ORDER BY 1;")
                .arg(EntryColumns));
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// LIMIT 1 makes this test only whether any row exists.
bool TRecoveryJournal::HasEntries() const {
    if (!FDatabase)
        return false;
    try {
        return FDatabase->QueryFirstRow(QStringLiteral("SELECT 1 FROM entry LIMIT 1;")).RowCount() >
               0;
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// Order matters: saved entries go first, then each remaining entry's base becomes the fingerprint
// of its saved copy, the content just committed, and only then are the copies deleted. After
// saving A, typing B and committing, the entry holds B with base Fingerprint(A) and no saved copy
// remains.
void TRecoveryJournal::CommitSucceeded() {
    if (!FDatabase)
        return;
    try {
        TJournalTransaction transaction(*FDatabase);
        FDatabase->Execute(QStringLiteral("DELETE FROM entry WHERE saved = 1;"));
        // A topic typed on after its save now starts from the saved content.
        QList<std::pair<qint64, QByteArray>> bases;
        FDatabase->ForEachRow(
            QStringLiteral("SELECT topic_id, content FROM saved_entry;"), {},
            [&](const TSQLiteStatement &row) {
                bases.append({row.ColumnInteger(0), Fingerprint(row.ColumnText(1))});
            });
        for (const auto &[id, base] : std::as_const(bases))
            FDatabase->Execute(
                QStringLiteral("UPDATE entry SET base_fingerprint = ? WHERE topic_id = ?;"),
                {base, id});
        FDatabase->Execute(QStringLiteral("DELETE FROM saved_entry;"));
        transaction.Commit();
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// With a saved copy, that copy becomes the entry again as saved, keeping the entry's base: after
// saving A and typing B, Remove leaves entry A saved. Without one, an unsaved entry is deleted and
// a saved entry stays.
void TRecoveryJournal::Remove(int topicId) {
    if (!FDatabase)
        return;
    try {
        const qint64 id = topicId;
        TJournalTransaction transaction(*FDatabase);
        // The content saved before the discarded typing becomes the entry again.
        FDatabase->Execute(
            QStringLiteral("INSERT OR REPLACE INTO entry (%1) SELECT s.topic_id, s.title, "
                           "s.namespace, s.content, e.base_fingerprint, 1, s.deleted, s.written "
                           "FROM saved_entry s JOIN entry e ON e.topic_id = s.topic_id "
                           "WHERE s.topic_id = ?;")
                .arg(EntryColumns),
            {id});
        FDatabase->Execute(QStringLiteral("DELETE FROM saved_entry WHERE topic_id = ?;"), {id});
        // Runs after the restore above, so the restored row, now saved = 1, survives.
        FDatabase->Execute(QStringLiteral("DELETE FROM entry WHERE topic_id = ? AND saved = 0;"),
                           {id});
        transaction.Commit();
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// The file stays with empty tables; RemoveIfEmpty deletes it.
void TRecoveryJournal::Clear() {
    if (!FDatabase)
        return;
    try {
        TJournalTransaction transaction(*FDatabase);
        FDatabase->Execute(QStringLiteral("DELETE FROM saved_entry;"));
        FDatabase->Execute(QStringLiteral("DELETE FROM entry;"));
        transaction.Commit();
    } catch (const ESQLiteException &e) {
        Raise(e);
    }
}

// Failures of QFile::remove are not raised; the result reports them through Exists(). With no
// connection open nothing is deleted, and the result only tells whether a file is there.
bool TRecoveryJournal::RemoveIfEmpty() {
    if (FDatabase) {
        if (HasEntries())
            return false;
        FDatabase.reset();
        QFile::remove(FPath);
        for (const char *suffix : SideFileSuffixes)
            QFile::remove(FPath + QString::fromLatin1(suffix));
    }
    return !Exists();
}
