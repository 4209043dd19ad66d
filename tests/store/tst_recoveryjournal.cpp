// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"
#include "JournalVersion.h"
#include "store/JournalRestore.h"
#include "store/NotesStore.h"
#include "store/RecoveryJournal.h"
#include "store/SQLiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using TEntry = TRecoveryJournal::TEntry;

namespace {

// A fixed timestamp, so each entry reads back with a known Written value. The restore tests expect
// it as the minute-precise text "2024-03-05 14:07" inside recovered titles; the seconds and
// milliseconds are dropped there.
const QDateTime Written(QDate(2024, 3, 5), QTime(14, 7, 31, 250));

// The default base is the fingerprint of "committed", the content the restore tests save before
// journalling. So an unchanged store matches the entry's base, and only a later change makes it
// differ.
TEntry Entry(int id, const QString &title, const QByteArray &content, bool saved,
             const QByteArray &base = TRecoveryJournal::Fingerprint("committed"),
             const QString &ns = QStringLiteral("Work")) {
    TEntry e;
    e.TopicID = id;
    e.Title = title;
    e.Namespace = ns;
    e.Content = content;
    e.BaseFingerprint = base;
    e.Saved = saved;
    e.Written = Written;
    return e;
}

// A deletion is built as a saved entry with empty content, so it counts among the saved entries
// and is removed by CommitSucceeded.
TEntry Deleted(int id, const QString &title) {
    TEntry e = Entry(id, title, {}, true);
    e.Deleted = true;
    return e;
}

// "id:content" of each entry, in order.
QStringList Contents(const QList<TEntry> &entries) {
    QStringList list;
    for (const TEntry &e : entries)
        list << QStringLiteral("%1:%2").arg(e.TopicID).arg(QString::fromUtf8(e.Content));
    return list;
}

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    // A file that cannot be opened yields a marker value instead of empty bytes, so a comparison
    // with real contents, including an empty file, fails rather than matching by chance.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The stored content of a topic, or "<no topic>".
QByteArray Stored(TNotesStore &store, int id) {
    TTopicPos pos;
    // GetTopic gives an optional here; an absent topic turns into the marker text, so tests can
    // compare deletions and missing rows as plain byte arrays.
    return store.GetTopic(id, pos).value_or("<no topic>");
}

// The files of a folder whose names start with prefix.
QStringList FilesStartingWith(const QString &folder, const QString &prefix) {
    // The wildcard pattern with QDir::Files and name sorting lists the database's own file and any
    // sibling files sharing its name as prefix, in a stable order for QCOMPARE.
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
}

} // namespace

class TestRecoveryJournal : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Counts the databases handed out, so each test and each data row gets its own file
    // (notes1.jdb, notes2.jdb, …) inside the one temporary folder.
    int FCount = 0;
    QString NewDatabasePath() { return FDir.filePath(QStringLiteral("notes%1.jdb").arg(++FCount)); }

private slots:
    void writtenEntriesReadBackFromTheFile() {
        // A 1 MiB content checks that large blobs survive the round trip. With i*7 % 256, index 37
        // gives 259 % 256 = 3, for example.
        QByteArray big(1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i * 7 % 256); // every byte value, zero bytes included
        const QList<TEntry> written = {
            Entry(7, QStringLiteral("Line\nbreak\ttab"), "{\\rtf1 typed}", false),
            Entry(2, QStringLiteral("O'Brien \"quoted\" ?=1; DROP TABLE entry; --"), big, true,
                  TRecoveryJournal::Fingerprint("older"), QStringLiteral("Ünïcode 日本語")),
            Entry(1, QString(), QByteArray(), false, TRecoveryJournal::Fingerprint({}), QString()),
            Deleted(3, QStringLiteral("Gone")),
        };
        const QString db = NewDatabasePath();
        {
            TRecoveryJournal journal(db);
            // The journal lives next to the database, named by appending "-recovery" to its path.
            QCOMPARE(journal.Path(), db + QStringLiteral("-recovery"));
            // Constructing a journal must not create its file; the file appears only with the
            // first Write.
            QVERIFY(!journal.Exists()); // nothing written, nothing on disk
            QVERIFY(!journal.HasEntries());
            for (const TEntry &e : written)
                journal.Write(e);
            QVERIFY(journal.Exists());
        }
        TRecoveryJournal journal(db);
        // An empty set-aside name means the existing file was read as a valid journal, not moved
        // out of the way.
        QVERIFY(journal.SetAsideFile().isEmpty());
        QVERIFY(journal.HasEntries());
        const QList<TEntry> read = journal.Entries();
        // Entries come back ordered by topic id, not by write order: ids 1, 2, 3, 7 are
        // written[2], written[1], written[3], written[0].
        const QList<TEntry> expected = {written[2], written[1], written[3], written[0]};
        QCOMPARE(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            const TEntry &r = read[i], &x = expected[i];
            QCOMPARE(r.TopicID, x.TopicID);
            QCOMPARE(r.Title, x.Title);
            QCOMPARE(r.Namespace, x.Namespace);
            // QVERIFY with == is used for Content because QCOMPARE would try to print a 1 MiB
            // array on failure.
            QVERIFY(r.Content == x.Content);
            QCOMPARE(r.BaseFingerprint, x.BaseFingerprint);
            QCOMPARE(r.Saved, x.Saved);
            QCOMPARE(r.Deleted, x.Deleted);
            QCOMPARE(r.Written, x.Written);
        }
        // Pins the digest that Fingerprint gives for empty input, so any change of the hash behind
        // it fails here.
        QCOMPARE(TRecoveryJournal::Fingerprint(QByteArray()).toHex(),
                 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    }

    // A second write for topic 5 replaces title, content and Saved but keeps the first write's
    // base. The base describes what the store held before any of these edits, not the last
    // journalled version.
    void rewriteKeepsTheBaseOfTheFirstWrite() {
        TRecoveryJournal journal(NewDatabasePath());
        const QByteArray first = TRecoveryJournal::Fingerprint("first");
        const QByteArray second = TRecoveryJournal::Fingerprint("second");
        journal.Write(Entry(5, QStringLiteral("T"), "one", false, first));
        journal.Write(Entry(5, QStringLiteral("T renamed"), "two", true, second));
        // Only one entry exists per topic, even after two writes.
        QCOMPARE(journal.Entries().size(), 1);
        QCOMPARE(journal.Entries()[0].BaseFingerprint, first);
        QCOMPARE(journal.Entries()[0].Title, "T renamed");
        QCOMPARE(journal.Entries()[0].Content, "two");
        // Once committed the entry is gone, and the next edit has a base of its own.
        journal.CommitSucceeded();
        // After the commit dropped the saved entry, this write starts a new entry, so its own base
        // is taken.
        journal.Write(Entry(5, QStringLiteral("T"), "three", false, second));
        QCOMPARE(journal.Entries()[0].BaseFingerprint, second);
    }

    // Topics cover every mix: saved only (1), typed only (2), saved then typed (3), deleted (4)
    // and typed then saved (5).
    void commitRemovesWhatItMadeDurable() {
        TRecoveryJournal journal(NewDatabasePath());
        journal.Write(Entry(1, QStringLiteral("saved"), "s", true));
        journal.Write(Entry(2, QStringLiteral("typed"), "t", false));
        journal.Write(Entry(3, QStringLiteral("saved then typed"), "saved 3", true));
        journal.Write(Entry(3, QStringLiteral("saved then typed"), "typed 3", false));
        journal.Write(Deleted(4, QStringLiteral("deleted")));
        journal.Write(Entry(5, QStringLiteral("typed then saved"), "typed 5", false));
        journal.Write(Entry(5, QStringLiteral("typed then saved"), "saved 5", true));

        // What the store's transaction holds, by the journal.
        QCOMPARE(Contents(journal.SavedEntries()),
                 (QStringList{"1:s", "3:saved 3", "4:", "5:saved 5"}));
        // Entries shows each topic's latest version, while SavedEntries keeps topic 3's last saved
        // content beside its later typed one.
        QCOMPARE(Contents(journal.Entries()),
                 (QStringList{"1:s", "2:t", "3:typed 3", "4:", "5:saved 5"}));

        // CommitSucceeded drops every entry whose latest version was saved (1, 4, 5). Entries
        // typed after their last save (3) and unsaved ones (2) stay.
        journal.CommitSucceeded();
        QCOMPARE(Contents(journal.Entries()), (QStringList{"2:t", "3:typed 3"}));
        QCOMPARE(Contents(journal.SavedEntries()), QStringList());
        // Topic 3 now starts from the content committed for it.
        QCOMPARE(journal.Entries()[0].BaseFingerprint, TRecoveryJournal::Fingerprint("committed"));
        // Topic 3's base becomes the fingerprint of "saved 3", the content the commit just made
        // durable. Its Saved flag clears because only the typed version remains.
        QCOMPARE(journal.Entries()[1].BaseFingerprint, TRecoveryJournal::Fingerprint("saved 3"));
        QVERIFY(!journal.Entries()[1].Saved);
    }

    // Remove undoes typing only: topic 1 vanishes, and topic 2 falls back to its saved entry.
    void removeDropsOnlyWhatWasNotSaved() {
        TRecoveryJournal journal(NewDatabasePath());
        journal.Write(Entry(1, QStringLiteral("typed"), "t", false));
        journal.Write(Entry(2, QStringLiteral("saved then typed"), "saved", true));
        journal.Write(Entry(2, QStringLiteral("saved then typed"), "typed", false));
        journal.Write(Entry(3, QStringLiteral("saved"), "s", true));
        // Topic 3 keeps its saved entry, and topic 4 was never written, so Remove must ignore it.
        for (int id : {1, 2, 3, 4})
            journal.Remove(id);
        QCOMPARE(Contents(journal.Entries()), (QStringList{"2:saved", "3:s"}));
        QVERIFY(journal.Entries()[0].Saved);
        journal.CommitSucceeded();
        QVERIFY(!journal.HasEntries());
    }

    void removeIfEmptyLeavesNoFile() {
        const QString db = NewDatabasePath();
        const QString name = QFileInfo(db).fileName();
        {
            TRecoveryJournal journal(db);
            // RemoveIfEmpty reports true when no entries are left after it, including when there
            // was never a file.
            QVERIFY(journal.RemoveIfEmpty()); // never written: there was none
            journal.Write(Entry(1, QStringLiteral("a"), "typed", false));
            // With an unsaved entry present it keeps the file and returns false.
            QVERIFY(!journal.RemoveIfEmpty());
            QVERIFY(journal.Exists());
            journal.Remove(1);
            QVERIFY(journal.RemoveIfEmpty());
            // No sibling files prefixed with the database name are left, so no SQLite side files
            // linger next to the journal either.
            QCOMPARE(FilesStartingWith(FDir.path(), name), QStringList());
            // A later write makes the file again.
            journal.Write(Entry(1, QStringLiteral("a"), "typed", true));
            // The saved entry is committed, so the file stays on disk but holds no entries.
            journal.CommitSucceeded();
        }
        // After the journal closes, only the journal file exists. No store was opened, so there is
        // no database file.
        QCOMPARE(FilesStartingWith(FDir.path(), name), QStringList{name + "-recovery"});
        TRecoveryJournal reopened(db);
        QVERIFY(!reopened.HasEntries());
        // A reopened empty journal can still delete its file.
        QVERIFY(reopened.RemoveIfEmpty());
        QCOMPARE(FilesStartingWith(FDir.path(), name), QStringList());
    }

    void errorsNameTheJournal() {
        const QString db = FDir.filePath(QStringLiteral("missing folder/notes.jdb"));
        // The folder does not exist, so opening must wait until the first Write.
        TRecoveryJournal journal(db); // nothing to open yet
        QVERIFY(!journal.Exists());
        const QString prefix = QStringLiteral("Recovery journal \"%1\": ").arg(journal.Path());
        // The failure text joins the journal's own prefix with SQLite's open error, so the message
        // names the journal path twice.
        QCOMPARE(ExceptionText([&] { journal.Write(Entry(1, QStringLiteral("a"), "x", false)); }),
                 prefix + QStringLiteral("Failed to open database \"%1\" : unable to open "
                                         "database file")
                              .arg(journal.Path()));
        TRecoveryJournal other(NewDatabasePath());
        // A negative topic id is rejected before anything is stored, as HasEntries shows next.
        QCOMPARE(ExceptionText([&] { other.Write(Entry(-1, QStringLiteral("a"), "x", false)); }),
                 QStringLiteral("Recovery journal \"%1\": invalid topic id -1").arg(other.Path()));
        QVERIFY(!other.HasEntries());
    }

    void unreadableJournalIsSetAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("setAside");
        // Every kind except an empty file must be moved aside under a timestamped name. An empty
        // file is expected to be opened as a fresh journal in place.
        QTest::newRow("garbage bytes") << "garbage" << true;
        QTest::newRow("another program's SQLite file") << "foreign" << true;
        QTest::newRow("a newer journal version") << "version" << true;
        QTest::newRow("a damaged journal") << "damaged" << true;
        QTest::newRow("a damaged schema page") << "schema" << true;
        QTest::newRow("an empty file") << "empty" << false;
    }
    void unreadableJournalIsSetAside() {
        QFETCH(QString, kind);
        QFETCH(bool, setAside);
        const QString db = NewDatabasePath();
        const QString path = TRecoveryJournal::PathFor(db);
        if (kind == QStringLiteral("garbage")) {
            QByteArray bytes(3000, Qt::Uninitialized);
            // A fixed seed makes the garbage bytes the same on every run, so a failure can be
            // reproduced.
            QRandomGenerator generator(42);
            for (char &c : bytes)
                c = char(generator.bounded(256));
            WriteFile(path, bytes);
        } else if (kind == QStringLiteral("foreign")) {
            // A notes database placed at the journal's path: a readable SQLite file whose tables
            // are not a journal's.
            TNotesStore store(path);
            store.SetMetaValue(QStringLiteral("session"), "theirs");
        } else if (kind == QStringLiteral("empty")) {
            WriteFile(path, {});
        } else {
            {
                TRecoveryJournal journal(db);
                // 200000 bytes of content make the file span well past the four pages overwritten
                // below.
                journal.Write(Entry(1, QStringLiteral("a"), QByteArray(200000, 'a'), false));
            }
            if (kind == QStringLiteral("version")) {
                TSQLiteDatabase file(path);
                // Raising user_version to 2 makes the file look like a journal version this code
                // does not read.
                file.Execute(QStringLiteral("PRAGMA user_version=2;"));
            } else { // the first page after its header, or the next three pages, overwritten
                QByteArray bytes = FileBytes(path);
                const bool schema = kind == QStringLiteral("schema");
                // The ranges assume 4096-byte pages. "schema" overwrites bytes 100..4095, the
                // first page after SQLite's 100-byte file header; "damaged" overwrites bytes
                // 4096..16383, the next three pages.
                for (qsizetype i = schema ? 100 : 4096; i < (schema ? 4096 : 4096 * 4); ++i)
                    bytes[i] = char(0xA5);
                WriteFile(path, bytes);
            }
        }
        // The original bytes, to check that setting aside moves the file without changing it.
        const QByteArray before = FileBytes(path);

        TRecoveryJournal journal(db);
        QVERIFY(!journal.HasEntries());
        if (!setAside) {
            QVERIFY(journal.SetAsideFile().isEmpty());
        } else {
            const QString aside = journal.SetAsideFile();
            // The set-aside file is the journal path plus ".unreadable-" and an 8-digit date and
            // 6-digit time, matched with the path escaped for the regex.
            QVERIFY2(QRegularExpression(QStringLiteral("^%1\\.unreadable-\\d{8}-\\d{6}$")
                                            .arg(QRegularExpression::escape(path)))
                         .match(aside)
                         .hasMatch(),
                     qPrintable(aside));
            QCOMPARE(FileBytes(aside), before);
        }
        // The journal works on as a new one.
        journal.Write(Entry(1, QStringLiteral("a"), "new", false));
        // A second journal object on the same database reads only the new entry, so nothing from
        // the unreadable file leaked in.
        QCOMPARE(Contents(TRecoveryJournal(db).Entries()), QStringList{"1:new"});
        if (setAside)
            QCOMPARE(FileBytes(journal.SetAsideFile()), before);
    }

    // A writer killed at any moment leaves a journal that reads back whole: the
    // last version it reported, or the one it was writing.
    void journalOfAKilledWriterIsReadable() {
        // Twenty rounds, each killed after a random delay, try many different points in the
        // writer's work.
        for (int round = 0; round < 20; ++round) {
            const QString db = NewDatabasePath();
            QProcess child;
            // JOURNAL_HELPER is a build-time path to a helper program. In "write" mode it prints,
            // one per line, the number of each version it has finished writing.
            child.start(QStringLiteral(JOURNAL_HELPER), {QStringLiteral("write"), db});
            QVERIFY(child.waitForStarted());
            int reported = 0;
            // Waits until version 2 has been reported, so at least one even (saved) version exists
            // before the kill.
            while (reported < 2) {
                // A 20-second timeout per read keeps a stuck helper from hanging the test, and its
                // stderr goes into the failure message.
                QVERIFY2(child.waitForReadyRead(20000), qPrintable(child.readAllStandardError()));
                while (child.canReadLine())
                    reported = child.readLine().trimmed().toInt();
            }
            QTest::qSleep(QRandomGenerator::global()->bounded(20));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // Lines printed just before the kill may still be buffered, so the last one read
            // raises reported to the newest version confirmed.
            for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    reported = line.toInt();

            TRecoveryJournal journal(db);
            QCOMPARE(journal.SetAsideFile(), QString());
            const QList<TEntry> entries = journal.Entries();
            QCOMPARE(entries.size(), 1);
            // The version number is read from the content's first line past its first eight
            // characters. The next check confirms the whole content equals JournalVersion(latest).
            const int latest = entries[0].Content.split('\n').first().mid(8).toInt();
            // Either the last reported version survived, or the one being written when killed was
            // already complete. Nothing older, and no mix of the two.
            QVERIFY2(latest == reported || latest == reported + 1,
                     qPrintable(QStringLiteral("%1 after %2").arg(latest).arg(reported)));
            QVERIFY(entries[0].Content == JournalVersion(latest));
            // Even versions are written as saved, odd ones as typed.
            QCOMPARE(entries[0].Saved, latest % 2 == 0);
            // The last saved version is there beside the one typed after it.
            const QList<TEntry> saved = journal.SavedEntries();
            QCOMPARE(saved.size(), 1);
            // The last saved version is the even one at or below latest: latest 7 gives 6, latest
            // 8 gives 8.
            QVERIFY(saved[0].Content == JournalVersion(latest - latest % 2));

            TSQLiteDatabase file(journal.Path());
            // SQLite's own integrity check must pass on the file the killed writer left.
            QCOMPARE(file.Query(QStringLiteral("PRAGMA integrity_check;")).Field(0).Text, "ok");
        }
    }

    // Each case changes the store after the journal was written, as another
    // program (or the run that died) could have, then restores.
    void restorePutsEntriesBackWithoutOverwriting_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("restoredAs");
        QTest::addColumn<QByteArray>("planAfter"); // the content of topic "Plan" then
        // The recovered title is the original one with " (recovered …)" and Written cut to
        // minutes.
        const QString recovered = QStringLiteral("Plan (recovered 2024-03-05 14:07)");
        QTest::newRow("unchanged") << ""
                                   << "Plan" << QByteArray("typed");
        // The store already holds what the journal has, so its content is used as is and nothing
        // conflicts.
        QTest::newRow("content committed just before the crash") << "typed"
                                                                 << "Plan" << QByteArray("typed");
        // The store's content no longer matches the entry's base, so the typed text goes to a new
        // topic, and "Plan" keeps the other edit.
        QTest::newRow("edited elsewhere") << "edit" << recovered << QByteArray("elsewhere");
        QTest::newRow("deleted") << "delete" << recovered << QByteArray("<no topic>");
        // Rename and move both leave no topic titled "Plan" in "Work", so the text lands under the
        // recovered title.
        QTest::newRow("renamed") << "rename" << recovered << QByteArray("<no topic>");
        QTest::newRow("moved to another namespace")
            << "move" << recovered << QByteArray("<no topic>");
        QTest::newRow("recovered title taken")
            << "taken" << recovered + QStringLiteral(" (2)") << QByteArray("elsewhere");
    }
    void restorePutsEntriesBackWithoutOverwriting() {
        QFETCH(QString, change);
        QFETCH(QString, restoredAs);
        QFETCH(QByteArray, planAfter);
        const QString db = NewDatabasePath();
        const QString work = QStringLiteral("Work");
        // Ids stay -1 until the store assigns them inside the block below.
        int plan = -1, old = -1;
        {
            TNotesStore store(db);
            bool create = true;
            plan = store.GetTopicID(work, QStringLiteral("Plan"), create);
            // The saved position {10, 20, 300, 400} is checked again after an unchanged restore.
            store.SaveTopic(plan, work, QStringLiteral("Plan"), "committed", {10, 20, 300, 400});
            create = true;
            old = store.GetTopicID(work, QStringLiteral("Old"), create);
            store.SaveTopic(old, work, QStringLiteral("Old"), "kept", {});
        }
        {
            TRecoveryJournal journal(db);
            journal.Write(Entry(plan, QStringLiteral("Plan"), "typed", false));
            // Topic "Old" is journalled as deleted but is still in the store, so the restore must
            // not delete it.
            journal.Write(Deleted(old, QStringLiteral("Old")));
        }
        {
            TNotesStore store(db);
            if (change == QStringLiteral("typed") || change == QStringLiteral("edit"))
                store.SaveTopic(plan, work, QStringLiteral("Plan"),
                                change == QStringLiteral("edit") ? "elsewhere" : "typed",
                                {10, 20, 300, 400});
            if (change == QStringLiteral("delete"))
                store.DeleteTopic(plan);
            if (change == QStringLiteral("rename"))
                store.SaveTopic(plan, work, QStringLiteral("Plan B"), "committed", {});
            if (change == QStringLiteral("move"))
                store.SaveTopic(plan, QStringLiteral("Home"), QStringLiteral("Plan"), "committed",
                                {});
            if (change == QStringLiteral("taken")) {
                store.SaveTopic(plan, work, QStringLiteral("Plan"), "elsewhere", {});
                bool create = true;
                const QString title = QStringLiteral("Plan (recovered 2024-03-05 14:07)");
                const int id = store.GetTopicID(work, title, create);
                store.SaveTopic(id, work, title, "recovered before", {});
            }
        }

        TNotesStore store(db);
        TRecoveryJournal journal(db);
        const QList<TRecoveredTopic> recovered = RestoreFromJournal(store, journal);
        // The journal's deletion of "Old" is not applied, so only "Plan" is reported.
        QCOMPARE(recovered.size(), 1); // the deletion is not redone
        QCOMPARE(recovered[0].Title, "Plan");
        QCOMPARE(recovered[0].Namespace, work);
        QCOMPARE(recovered[0].RestoredAs, restoredAs);
        QCOMPARE(recovered[0].IntoOriginal, restoredAs == QStringLiteral("Plan"));
        // A successful restore commits and clears the journal.
        QVERIFY(!journal.HasEntries());

        // Read as another program would: the restore is committed.
        TSQLiteDatabase file(db);
        const auto content = [&](const QString &title) {
            TSQLiteTable t = file.Query(
                QStringLiteral("SELECT topic.content FROM topic JOIN namespace ON namespace.id = "
                               "topic.namespace WHERE topic.title = ? AND namespace.title = ?"),
                {title, work});
            // Anything other than exactly one match reads as the marker, which covers rename, move
            // and delete.
            return t.RowCount() == 1 ? t.Field(0).Text : QByteArray("<no topic>");
        };
        QCOMPARE(content(QStringLiteral("Plan")), planAfter);
        QCOMPARE(content(restoredAs), "typed");
        QCOMPARE(content(QStringLiteral("Old")), "kept");
        // When nothing changed, restoring into the original topic keeps its saved position.
        if (change.isEmpty()) {
            TSQLiteTable pos = file.Query(
                QStringLiteral("SELECT x, y, w, h FROM topic WHERE id = ?"), {qint64(plan)});
            QCOMPARE(pos.Field(0).Text + ',' + pos.Field(1).Text + ',' + pos.Field(2).Text + ',' +
                         pos.Field(3).Text,
                     "10,20,300,400");
        }
        // The topic that already held the recovered title keeps its own content.
        if (change == QStringLiteral("taken"))
            QCOMPARE(content(QStringLiteral("Plan (recovered 2024-03-05 14:07)")),
                     "recovered before");
    }

    // A topic made in the run that died (a link followed, then typed into)
    // comes back under its own title; a title taken since gets the recovered one.
    void restoreRecreatesATopicOfTheRunThatDied() {
        const QString db = NewDatabasePath();
        int fresh = -1;
        {
            TNotesStore store(db);
            bool create = true;
            // "Taken" is created, then committed by Checkpoint, so it survives the row deletion
            // below.
            store.GetTopicID(QString(), QStringLiteral("Taken"), create);
            store.Checkpoint();
            create = true;
            fresh = store.GetTopicID(QString(), QStringLiteral("Fresh"), create);
            TRecoveryJournal journal(db);
            TRecoveryJournal::TEntry entry;
            entry.TopicID = fresh;
            entry.Title = QStringLiteral("Fresh");
            entry.Content = "{\\rtf1 new words}";
            // The fingerprint of empty content as base marks each entry as a topic with nothing
            // committed before it.
            entry.BaseFingerprint = TRecoveryJournal::Fingerprint(QByteArray());
            entry.Written = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
            journal.Write(entry);
            // A second new topic whose title another topic has by now.
            entry.TopicID = fresh + 1;
            entry.Title = QStringLiteral("Taken");
            journal.Write(entry);
        }
        // The run died before its commit: the new topics' rows are not there.
        TSQLiteDatabase(db).Execute(QStringLiteral("DELETE FROM topic WHERE id >= ?"),
                                    {qint64(fresh)});
        TNotesStore store(db);
        TRecoveryJournal journal(db);
        const QList<TRecoveredTopic> recovered = RestoreFromJournal(store, journal);
        // Both entries come back, in topic id order.
        QCOMPARE(recovered.size(), 2);
        QCOMPARE(recovered[0].RestoredAs, QStringLiteral("Fresh"));
        QVERIFY(recovered[0].IntoOriginal);
        // The title "Taken" belongs to another topic, so the entry goes under the recovered name
        // built from Written.
        QCOMPARE(recovered[1].RestoredAs, QStringLiteral("Taken (recovered 2024-03-05 14:07)"));
        QVERIFY(!recovered[1].IntoOriginal);
        TTopicPos pos;
        bool create = false;
        // GetTopicID with create false finds the recreated "Fresh" by title, proving it is a real
        // topic with the journalled content.
        QCOMPARE(store.GetTopic(store.GetTopicID(QString(), QStringLiteral("Fresh"), create), pos),
                 QByteArray("{\\rtf1 new words}"));
    }

    void restoreKeepsTheJournalWhenTheCommitFails() {
        const QString db = NewDatabasePath();
        int plan = -1;
        {
            TNotesStore store(db);
            bool create = true;
            plan = store.GetTopicID(QString(), QStringLiteral("Plan"), create);
            store.SaveTopic(plan, QString(), QStringLiteral("Plan"), "committed", {});
        }
        TNotesStore store(db);
        TRecoveryJournal journal(db);
        // The journal is written while the store is open, so its entry is the only way to restore
        // the typed content.
        journal.Write(Entry(plan, QStringLiteral("Plan"), "typed", false,
                            TRecoveryJournal::Fingerprint("committed"), QString()));
        // A reader in the middle of a transaction keeps the commit from happening.
        TSQLiteDatabase reader(db);
        // An open read transaction on another connection; this is what keeps the restore's commit
        // from happening, per the comment above.
        reader.Execute(QStringLiteral("BEGIN;"));
        reader.Query(QStringLiteral("SELECT count(*) FROM topic;"));
        QVERIFY(ExceptionText([&] {
                    RestoreFromJournal(store, journal);
                }).contains(QStringLiteral("database is locked")));
        // The failed restore must not have cleared the journal, so the typed content can be
        // restored on a later try.
        QCOMPARE(Contents(journal.Entries()), QStringList{QStringLiteral("%1:typed").arg(plan)});
    }

    // SQLite rolls the store's whole transaction back when a write fails for
    // want of space (here the file size limit of the process stands in for a
    // full disk); the journal gives back what that transaction held.
    void writeBackAfterTheStoreRolledBack() {
        const QString db = NewDatabasePath();
        const QString ns;
        TNotesStore store(db);
        bool create = true;
        const int alpha = store.GetTopicID(ns, QStringLiteral("Alpha"), create);
        store.SaveTopic(alpha, ns, QStringLiteral("Alpha"), "committed", {1, 2, 3, 4});
        create = true;
        const int beta = store.GetTopicID(ns, QStringLiteral("Beta"), create);
        store.SaveTopic(beta, ns, QStringLiteral("Beta"), "committed", {});
        // Alpha and Beta are made durable here; everything after belongs to the store's open
        // transaction and the journal.
        store.Checkpoint();

        TRecoveryJournal journal(db);
        // Each save goes both to the store, with position {5, 6, 7, 8}, and to the journal as a
        // saved entry with an empty base.
        const auto save = [&](int id, const QString &title, const QByteArray &content) {
            store.SaveTopic(id, ns, title, content, {5, 6, 7, 8});
            journal.Write(Entry(id, title, content, true, {}, ns));
        };
        save(alpha, QStringLiteral("Alpha"), "saved");
        // Typing after the save replaces Alpha's latest version in the journal, but SavedEntries
        // still holds the saved one.
        journal.Write(Entry(alpha, QStringLiteral("Alpha"), "typed after saving", false, {}, ns));
        store.DeleteTopic(beta);
        journal.Write(Deleted(beta, QStringLiteral("Beta")));
        create = true;
        const int gamma = store.GetTopicID(ns, QStringLiteral("Gamma"), create);
        save(gamma, QStringLiteral("Gamma"), "new");
        create = true;
        const int delta = store.GetTopicID(ns, QStringLiteral("Delta"), create);
        // Delta gets an id from the store but is never saved, so only the journal has its content.
        journal.Write(Entry(delta, QStringLiteral("Delta"), "only typed", false, {}, ns));

        {
            rlimit normal{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &normal), 0);
            rlimit tight = normal;
            // The file size limit allows only 8 KiB beyond the file's current size, far less than
            // the 4 MiB (4 << 20 bytes) written below.
            tight.rlim_cur = QFileInfo(db).size() + 8192;
            // Ignoring SIGXFSZ makes an oversize write fail with an error instead of ending the
            // process; the old handler is put back afterwards.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
            const QString failure = ExceptionText([&] {
                create = true;
                const int big = store.GetTopicID(ns, QStringLiteral("Big"), create);
                store.SaveTopic(big, ns, QStringLiteral("Big"), QByteArray(4 << 20, 'b'), {});
            });
            // Limit and handler are restored before any check, so a failing QVERIFY cannot leave
            // the process restricted.
            setrlimit(RLIMIT_FSIZE, &normal);
            std::signal(SIGXFSZ, previous);
            // The store says it in plain words and has a transaction open again.
            QVERIFY2(
                failure.startsWith(QStringLiteral("Jotwell could not write to the notes file")),
                qPrintable(failure));
        }
        // Everything since the checkpoint is gone from the store.
        QCOMPARE(Stored(store, alpha), "committed");
        QCOMPARE(Stored(store, beta), "committed");
        QCOMPARE(Stored(store, gamma), "<no topic>");

        // Three saved entries are written back: Alpha's saved content, Beta's deletion and Gamma's
        // new topic.
        QCOMPARE(WriteBackJournal(store, journal), 3);
        QCOMPARE(Stored(store, alpha), "saved");
        TTopicPos pos;
        store.GetTopic(alpha, pos);
        // Alpha keeps the committed position 1, 2, 3, 4, not the 5, 6, 7, 8 of the rolled-back
        // save.
        QCOMPARE((QList<int>{pos.X, pos.Y, pos.W, pos.H}), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(Stored(store, beta), "<no topic>");
        QCOMPARE(Stored(store, gamma), "new");
        QCOMPARE(Stored(store, delta), "<no topic>"); // never saved: only in the journal
        create = false;
        // Gamma is recreated under the same id it had before the rollback.
        QCOMPARE(store.GetTopicID(ns, QStringLiteral("Gamma"), create), gamma);
        // Ids handed out before the failure are not handed out again.
        create = true;
        // A new topic gets an id above Delta's, even though Delta's row was rolled back.
        QVERIFY(store.GetTopicID(ns, QStringLiteral("Epsilon"), create) > delta);
        // Nothing left the journal: a commit has not happened yet.
        QCOMPARE(Contents(journal.Entries()),
                 (QStringList{QStringLiteral("%1:typed after saving").arg(alpha),
                              QStringLiteral("%1:").arg(beta), QStringLiteral("%1:new").arg(gamma),
                              QStringLiteral("%1:only typed").arg(delta)}));
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestRecoveryJournal)
#include "tst_recoveryjournal.moc"
