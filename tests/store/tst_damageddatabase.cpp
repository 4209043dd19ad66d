// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"
#include "NotesFixture.h"
#include "store/DamagedDatabase.h"
#include "store/NotesStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDamagedDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    int FCount = 0;
    // NewPath gives each case its own folder holding a file named Notes.jdb, so the files that
    // recovery sets aside next to the database (".damaged", ".damaged-2") cannot clash between
    // cases. The pre-increment makes the first folder case1.
    QString NewPath() {
        const QString folder = FDir.filePath(QStringLiteral("case%1").arg(++FCount));
        QDir().mkpath(folder);
        return QDir(folder).filePath(QStringLiteral("Notes.jdb"));
    }
    // An unreadable or missing file gives an empty array, so a comparison against it fails instead
    // of throwing.
    static QByteArray Bytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList TopicRows(const QString &path) {
        return fixture::TRawDb(path).Rows(
            "SELECT id, title, namespace, content, x, y, w, h FROM topic ORDER BY id");
    }

private slots:
    // Damaging the first, a middle or the last leaf page covers three cases. Only the last leaves
    // no readable id after the lost rows.
    void recoveryKeepsEveryReadableTopic_data() {
        QTest::addColumn<QString>("page"); // which leaf page of the topic table
        QTest::newRow("middle") << "middle";
        QTest::newRow("first") << "first";
        QTest::newRow("last") << "last";
    }

    void recoveryKeepsEveryReadableTopic() {
        QFETCH(QString, page);
        const QString db = NewPath();
        const int topics = 200;
        fixture::MakeNotes(db, topics);
        const QStringList before = TopicRows(db);
        const QList<fixture::TPage> pages = fixture::LeafPages(db, QStringLiteral("topic"));
        QVERIFY(pages.size() > 10);
        // With 12 pages, for example, "first" picks index 0, "last" picks 11 and "middle" picks 12
        // / 2 = 6.
        const int index = page == "first"  ? 0
                          : page == "last" ? pages.size() - 1
                                           : pages.size() / 2;
        const fixture::TPage hit = pages.at(index);
        // After the page is damaged, its hit.Cells rows are the ones recovery cannot read.
        fixture::FlipPageType(db, hit.Number);
        // These bytes are taken before recovery so they can be compared with the file it sets
        // aside.
        const QByteArray damagedBytes = Bytes(db);

        const TRecoveredDatabase recovered = ReplaceWithRecovered(db);
        const TRecoveryReport &report = recovered.Report;
        // With 200 topics and a damaged page of 9 cells, 191 topics are saved.
        QCOMPARE(report.Topics.Saved, qint64(topics - hit.Cells));
        // Ids run 1, 2, 3...: what lies between the readable ones is exact.
        QCOMPARE(report.Topics.Lost, page == "last" ? 0 : qint64(hit.Cells));
        // When the last page is lost, no readable id follows the gap, so its size is unknown. Lost
        // stays 0 and TailLost flags the loss instead.
        QCOMPARE(report.Topics.TailLost, page == "last");
        QCOMPARE(report.Namespaces.Saved, 2);
        QCOMPARE(report.Tags.Saved, 1);
        // The fixture makes one tag link per ten topics, 20 here. How they split between saved and
        // lost depends on the damaged page.
        QCOMPARE(report.TagLinks.Saved + report.TagLinks.Lost, topics / 10);
        QCOMPARE(report.MetaValues.Saved, 2);
        QCOMPARE(report.NamespacesRecreated, 0);

        // The new file is a sound notes file holding exactly the readable rows.
        QCOMPARE(fixture::TRawDb(db).Rows("PRAGMA integrity_check"), QStringList{"ok"});
        const QStringList after = TopicRows(db);
        QCOMPARE(after.size(), topics - hit.Cells);
        // No tag_link row may point at a topic that did not survive.
        QCOMPARE(fixture::TRawDb(db).Rows("SELECT count(*) FROM tag_link WHERE topic_id NOT IN "
                                          "(SELECT id FROM topic)"),
                 QStringList{"0"});
        QCOMPARE(fixture::TRawDb(db).Rows("SELECT count(*) FROM tag_link"),
                 QStringList{QString::number(report.TagLinks.Saved)});
        // Each surviving row must equal one from before, column for column. Only its first 40
        // characters are printed on failure.
        for (const QString &row : after)
            QVERIFY2(before.contains(row), qPrintable(row.left(40)));
        {
            // The scope closes the store before the damaged file is examined.
            TNotesStore store(db);
            QCOMPARE(store.ListTopics(QStringLiteral("*"), nullptr, QString())->size(),
                     after.size());
            QVERIFY(store.GetMetaValue(QStringLiteral("session")).has_value());
            bool create = true;
            // after is ordered by id, so its last row holds the highest id. If the last page lost
            // 9 rows, the highest id is 191 and the new topic must get 192.
            const int next = after.last().section(QLatin1Char('|'), 0, 0).toInt() + 1;
            QCOMPARE(store.GetTopicID(QString(), QStringLiteral("New"), create), next);
        }
        // The damaged file is kept as it was.
        QCOMPARE(recovered.DamagedAside, db + QStringLiteral(".damaged"));
        QCOMPARE(Bytes(recovered.DamagedAside), damagedBytes);
    }

    // The 'Work' namespace row is deleted while topics still refer to its id. Recovery must make
    // up a row for it, listed after the default namespace's empty title.
    void lostNamespaceRowGetsOneMadeUp() {
        const QString db = NewPath();
        fixture::MakeNotes(db, 30);
        {
            // The raw read-write connection is closed at the end of the scope, before recovery
            // touches the file.
            fixture::TRawDb raw(db, SQLITE_OPEN_READWRITE);
            raw.Rows("DELETE FROM namespace WHERE title = 'Work'");
        }
        const TRecoveredDatabase recovered = ReplaceWithRecovered(db);
        QCOMPARE(recovered.Report.NamespacesRecreated, 1);
        QCOMPARE(fixture::TRawDb(db).Rows("SELECT title FROM namespace ORDER BY id"),
                 (QStringList{"", "Recovered 2"}));
    }

    void notADatabase() {
        const QString db = NewPath();
        fixture::MakeNotes(db, 5);
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Writing at position 0 overwrites the start of the file's header without truncating
            // the rest.
            f.write("Not a database at all");
        }
        // At opening, the message offers the backup or recovery, since Jotwell can still act on
        // it.
        QCOMPARE(ExceptionText([&] { TNotesStore store(db); }),
                 QStringLiteral("The database file \"%1\" is damaged (SQLite: file is not a "
                                "database). Your other notes may still be readable: Jotwell can "
                                "open your latest backup or recover what can be read.")
                     .arg(db));
        // What SQLite said stays with the error, for the log.
        try {
            // The store is opened again only to inspect the exception itself.
            TNotesStore store(db);
        } catch (const ESQLiteException &e) {
            QVERIFY(e.IsDamagedFile());
            QVERIFY2(e.Detail().contains(QStringLiteral("PRAGMA SYNCHRONOUS")),
                     qPrintable(e.Detail()));
        }
        const TRecoveredDatabase recovered = ReplaceWithRecovered(db);
        // With the header unreadable, no topic can be read at all, and Unreadable says so.
        QVERIFY(recovered.Report.Topics.Unreadable);
        QCOMPARE(recovered.Report.Topics.Saved, 0);
        TNotesStore store(db);
        // The recovered file opens, but holds no topic, so ListTopics gives no value rather than
        // an empty list.
        QVERIFY(!store.ListTopics(QStringLiteral("*"), nullptr, QString()));
    }

    void damageFoundWhileRunningIsPutInWords() {
        const QString db = NewPath();
        fixture::MakeNotes(db, 200);
        const QList<fixture::TPage> pages = fixture::LeafPages(db, QStringLiteral("topic"));
        fixture::FlipPageType(db, pages.at(pages.size() / 2).Number);
        TNotesStore store(db); // the pages read at opening are whole
        QStringList told;
        // OnDamaged records the detail of each damage error the store meets.
        store.OnDamaged = [&](const ESQLiteException &e) { told << e.Detail(); };
        // Unlike the message at opening, this one asks the user to quit and restart, because the
        // store is already running.
        const QString expected =
            QStringLiteral("The database file \"%1\" is damaged (SQLite: database disk image is "
                           "malformed). Your other notes may still be readable: quit Jotwell and "
                           "start it again to open your latest backup or to recover what can be "
                           "read.")
                .arg(db);
        QCOMPARE(ExceptionText([&] { store.ListTopics(QStringLiteral("*"), nullptr, QString()); }),
                 expected);
        // GetTopicID runs GetNamespaceID inside it: told once, in words once.
        told.clear();
        QCOMPARE(ExceptionText([&] {
                     bool create = true;
                     store.GetTopicID(QString(), QStringLiteral("Topic 199"), create);
                     create = true;
                     store.GetTopicID(QString(), QStringLiteral("Topic 200"), create);
                 }),
                 expected);
        // One report for the whole call shows that the failure inside the nested GetNamespaceID is
        // not told a second time.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("malformed")), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QStringLiteral("SELECT")), qPrintable(told.first()));
    }

    // SQLite refuses to commit a transaction in which it met a damaged page:
    // the store rolls it back at once and asks for a write-back, so that the
    // writes after it, and closing, still reach the file.
    void writesGoOnAfterDamage() {
        const QString db = NewPath();
        fixture::MakeNotes(db, 200);
        const QList<fixture::TPage> pages = fixture::LeafPages(db, QStringLiteral("topic"));
        // A middle page is damaged, so opening still succeeds and the damage is met later.
        fixture::FlipPageType(db, pages.at(pages.size() / 2).Number);
        {
            TNotesStore store(db);
            int writeBacks = 0;
            // OnTransactionLost must write something back. That value has to reach the file even
            // though the transaction around it was lost.
            store.OnTransactionLost = [&](int, const QString &) {
                ++writeBacks;
                store.SetMetaValue(QStringLiteral("written back"), "yes");
            };
            // This value is written in the transaction that the damage rolls back, so it is
            // missing from the final list.
            store.SetMetaValue(QStringLiteral("before"), "lost with the transaction");
            QVERIFY(ExceptionText([&] {
                        store.ListTopics(QStringLiteral("*"), nullptr, QString());
                    }).contains(QStringLiteral("is damaged")));
            QCOMPARE(writeBacks, 1);
            store.SetMetaValue(QStringLiteral("after"), "kept");
            // Checkpoint commits "after". "at close" must instead reach the file through Close.
            store.Checkpoint();
            store.SetMetaValue(QStringLiteral("at close"), "kept");
            store.Close();
        }
        const QStringList meta =
            fixture::TRawDb(db).Rows("SELECT name, content FROM meta_value ORDER BY name");
        // Names are stored upper-cased. PROPERTIES and SESSION come from the fixture, and BEFORE
        // is absent.
        QCOMPARE(meta, (QStringList{"AFTER|kept", "AT CLOSE|kept", "PROPERTIES|home.tab=0\r\n",
                                    "SESSION|Home\r\nHome\r\n%\r\n", "WRITTEN BACK|yes"}));
    }

    // Each row sets the four counts of a report and the first sentence it must produce.
    void reportText_data() {
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<qint64>("lost");
        QTest::addColumn<bool>("tailLost");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("first");
        QTest::newRow("some lost") << qint64(193) << qint64(7) << false << false
                                   << "Jotwell recovered 193 topics. 7 topics could not be read.";
        // Counts of one take the singular "topic".
        QTest::newRow("one each") << qint64(1) << qint64(1) << false << false
                                  << "Jotwell recovered 1 topic. 1 topic could not be read.";
        // A lost tail with nothing counted gives "Some". A counted loss plus a lost tail gives "N
        // or more".
        QTest::newRow("the end lost") << qint64(198) << qint64(0) << true << false
                                      << "Jotwell recovered 198 topics. Some topics could not be "
                                         "read.";
        QTest::newRow("a stretch and the end lost")
            << qint64(190) << qint64(4) << true << false
            << "Jotwell recovered 190 topics. 4 or more topics could not be read.";
        // When nothing was readable, the count of lost topics is not told.
        QTest::newRow("nothing readable") << qint64(0) << qint64(0) << true << true
                                          << "Jotwell recovered 0 topics. No topic could be read.";
    }

    void reportText() {
        QFETCH(qint64, saved);
        QFETCH(qint64, lost);
        QFETCH(bool, tailLost);
        QFETCH(bool, unreadable);
        QFETCH(QString, first);
        TRecoveredDatabase recovered;
        // The brace order follows the fields: Saved, Lost, TailLost, Unreadable.
        recovered.Report.Topics = {saved, lost, tailLost, unreadable};
        recovered.DamagedAside = QStringLiteral("/n/Notes.jdb.damaged");
        // The report is the first sentence, a blank line, then the path of the damaged file.
        QCOMPARE(RecoveryReportText(recovered),
                 first + "\n\nThe damaged file is kept as \"/n/Notes.jdb.damaged\".");
    }

    void backupCopyTakesThePlace() {
        const QString db = NewPath();
        fixture::MakeNotes(db, 20);
        const QString backup = db + QStringLiteral(".backup-copy");
        QVERIFY(QFile::copy(db, backup));
        QFile::setPermissions(backup, QFileDevice::ReadOwner);
        const QByteArray backupBytes = Bytes(backup);
        // In the second round, ".damaged" already exists, so the damaged file is kept under
        // ".damaged-2" instead of being overwritten.
        for (const QString &suffix : {QStringLiteral(".damaged"), QStringLiteral(".damaged-2")}) {
            // Truncating to 100 bytes damages the file.
            QVERIFY(QFile(db).resize(100));
            const QByteArray damaged = Bytes(db);
            QCOMPARE(ReplaceWithBackupCopy(db, backup), db + suffix);
            QCOMPARE(Bytes(db + suffix), damaged);
            QCOMPARE(Bytes(db), backupBytes);
            // The backup itself is left unchanged.
            QCOMPARE(Bytes(backup), backupBytes);
            TNotesStore store(db); // the copy is writable
            store.SetMetaValue(QStringLiteral("m"), "x");
        }
        QVERIFY(ExceptionText([&] {
                    ReplaceWithBackupCopy(db, db + QStringLiteral(".missing"));
                }).contains(QStringLiteral("could not be copied")));
        QVERIFY(QFile::exists(db));
    }
};

QTEST_GUILESS_MAIN(TestDamagedDatabase)
#include "tst_damageddatabase.moc"
