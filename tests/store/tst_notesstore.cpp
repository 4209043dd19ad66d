// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <memory>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Events recorded in order as "event(args)".
struct TEventLog {
    QStringList Events;
    // The log's listener stays attached while this subscription is active. The lambda captures
    // this, so the log must not move while subscribed.
    TStoreSubscription Subscription;
    // Text formats each event kind as the tests expect it.
    static QString Text(const TStoreEvent &e) {
        switch (e.Kind) {
        case TStoreEvent::TKind::NewTopic:
            return QStringLiteral("topic(%1,%2)").arg(e.Title, e.Namespace);
        case TStoreEvent::TKind::DeleteTopic:
            return QStringLiteral("delete(%1,%2,%3)")
                .arg(e.Title, e.Namespace, QString::number(e.Id));
        case TStoreEvent::TKind::NewNamespace:
            return QStringLiteral("namespace(%1)").arg(e.Title);
        case TStoreEvent::TKind::NewTag:
            return QStringLiteral("tag(%1)").arg(e.Title);
        case TStoreEvent::TKind::SaveTopic:
            // Content bytes are decoded as UTF-8 so they can be compared as text.
            return QStringLiteral("save(%1,%2,%3,%4)")
                .arg(e.Title, e.Namespace, QString::number(e.Id), QString::fromUtf8(e.Content));
        case TStoreEvent::TKind::RenameTopic:
            return QStringLiteral("rename(%1,%2->%3,%4)")
                .arg(e.OldTitle, e.OldNamespace, e.Title, e.Namespace);
        }
        // This is reached only by a Kind value outside the listed cases, since the switch has no
        // default.
        return QStringLiteral("?");
    }
    void Attach(TNotesStore &store) {
        Subscription =
            store.Events().Subscribe([this](const TStoreEvent &e) { Events << Text(e); });
    }
};

class TestNotesStore : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    int FCount = 0;
    // Each call gives a fresh file, notes1.jdb, notes2.jdb and so on, in the shared temporary
    // folder.
    QString NewPath() { return FDir.filePath(QStringLiteral("notes%1.jdb").arg(++FCount)); }
    static QString Scalar(const QString &path, const QString &sql) {
        TSQLiteDatabase db(path);
        TSQLiteTable t = db.Query(sql);
        return t.RowCount() ? QString::fromUtf8(t.Field(0).Text) : QStringLiteral("<none>");
    }

private slots:
    void newFileGetsSchema() {
        const QString path = NewPath();
        {
            TNotesStore store(path);
            bool create = true;
            // The topic in the empty namespace makes that namespace id 1, so "Work" becomes 2. The
            // first tag gets 1.
            QCOMPARE(store.GetTopicID(QString(), QStringLiteral("Home"), create), 1);
            QCOMPARE(store.GetNamespaceID(QStringLiteral("Work")), 2);
            QCOMPARE(store.GetTagID(QStringLiteral("t")), 1);
        }
        TSQLiteDatabase db(path);
        // Ordering by rowid lists the schema entries in the order they were created.
        TSQLiteTable t = db.Query(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY rowid"));
        QStringList sql;
        for (; !t.Eof(); t.Next())
            sql << t.FieldAsString(QStringLiteral("sql"));
        const QStringList expected = {
            "CREATE TABLE topic(id integer primary key, title string, namespace integer, content "
            "blob, meta blob, x integer, y integer, w integer, h integer)",
            "CREATE TABLE namespace(id integer primary key, title string)",
            "CREATE TABLE tag(id integer primary key, title string)",
            "CREATE TABLE tag_link(tag_id integer, topic_id integer)",
            "CREATE TABLE meta_value(name string primary key, content blob)",
            QString(), // the primary key's automatic index
        };
        QCOMPARE(sql, expected);
        // user_version 1 marks the schema the store made.
        QCOMPARE(QString::fromUtf8(db.Query("PRAGMA user_version").Field(0).Text), "1");
    }

    void nextIdsContinueAboveHighest() {
        const QString path = NewPath();
        {
            TNotesStore store(path);
            bool create = true;
            store.GetTopicID(QString(), QStringLiteral("a"), create);
        }
        {
            TSQLiteDatabase db(path);
            // The only topic is moved to id 41, and a tag with id 7 is added behind the store's
            // back.
            db.Execute("UPDATE topic SET id = 41");
            db.Execute("INSERT INTO tag (id, title) VALUES (7, 'x')");
        }
        TNotesStore store(path);
        bool create = true;
        // New ids continue one above the highest in the table: 41 + 1 = 42 and 7 + 1 = 8.
        QCOMPARE(store.GetTopicID(QString(), QStringLiteral("b"), create), 42);
        QCOMPARE(store.GetTagID(QStringLiteral("y")), 8);
        // The default namespace (id 1) was still in use, so it was kept.
        QCOMPARE(store.GetNamespaceID(QStringLiteral("N")), 2);
    }

    void metaValues() {
        const QString path = NewPath();
        {
            TNotesStore store(path);
            QVERIFY(!store.GetMetaValue(QStringLiteral("never")).has_value());
            store.SetMetaValue(QStringLiteral("properties"), QByteArray("a=1\r\nb=2\r\n"));
            store.SetMetaValue(QStringLiteral("Empty"), QByteArray());
            store.SetMetaValue(QStringLiteral("session"), QByteArray("first"));
            // Names differing only in case are the same entry, so "second" replaces "first".
            store.SetMetaValue(QStringLiteral("SESSION"), QByteArray("second"));
            // Only ASCII letters are upper-cased.
            store.SetMetaValue(QStringLiteral("größe"), QByteArray("x"));
            QCOMPARE(*store.GetMetaValue(QStringLiteral("PROPERTIES")), "a=1\r\nb=2\r\n");
            QCOMPARE(*store.GetMetaValue(QStringLiteral("Session")), "second");
            // Checkpoint commits before the store is reopened.
            store.Checkpoint();
        }
        TNotesStore store(path);
        // A value stored empty comes back present but empty, not missing.
        const auto empty = store.GetMetaValue(QStringLiteral("empty"));
        QVERIFY(empty.has_value());
        QVERIFY(empty->isEmpty());
        QCOMPARE(*store.GetMetaValue(QStringLiteral("GRößE")), "x");
        // The empty value is stored with type text and the others as blobs. Names come back
        // upper-cased and in order.
        QCOMPARE(Scalar(path, "SELECT group_concat(name || ':' || typeof(content), ' ') FROM "
                              "(SELECT * FROM meta_value ORDER BY name)"),
                 QStringLiteral("EMPTY:text GRößE:blob PROPERTIES:blob SESSION:blob"));
    }

    void topicLifecycleAndEvents() {
        const QString path = NewPath();
        TNotesStore store(path);
        TEventLog log;
        log.Attach(store);

        // With create false, an unknown topic gives -1 and create stays false. The namespace
        // "Work" is still made, as the event shows.
        bool create = false;
        QCOMPARE(store.GetTopicID(QStringLiteral("Work"), QStringLiteral("Plan"), create), -1);
        QVERIFY(!create);
        QCOMPARE(log.Events, QStringList{"namespace(Work)"});

        create = true;
        // With create true, a new topic is made, and create stays true to say so.
        const int id = store.GetTopicID(QStringLiteral("Work"), QStringLiteral("Plan"), create);
        QVERIFY(create);
        QCOMPARE(log.Events, (QStringList{"namespace(Work)", "topic(Plan,Work)"}));
        TTopicPos pos{9, 9, 9, 9};
        // GetTopic overwrites all four position fields. A new topic has empty content and a
        // position of zeros.
        auto content = store.GetTopic(id, pos);
        QVERIFY(content.has_value() && content->isEmpty());
        QCOMPARE((QList<int>{pos.X, pos.Y, pos.W, pos.H}), (QList<int>{0, 0, 0, 0}));

        create = true;
        // For an existing topic, create is set to false and the id is returned.
        QCOMPARE(store.GetTopicID(QStringLiteral("Work"), QStringLiteral("Plan"), create), id);
        QVERIFY(!create);
        create = true;
        // Titles are case-sensitive, so "plan" is a new topic. That makes three events in all.
        QVERIFY(store.GetTopicID(QStringLiteral("Work"), QStringLiteral("plan"), create) != id);
        QCOMPARE(log.Events.size(), 3);

        store.SaveTopic(id, QStringLiteral("Work"), QStringLiteral("Plan?"), QByteArray(),
                        {-5, 10, 300, 200});
        content = store.GetTopic(id, pos);
        QVERIFY(content.has_value() && content->isEmpty());
        QCOMPARE((QList<int>{pos.X, pos.Y, pos.W, pos.H}), (QList<int>{-5, 10, 300, 200}));
        QCOMPARE(*store.ListTopics(QStringLiteral("Work"), nullptr, QString()),
                 (QStringList{"plan=2", "Plan?=1"}));

        // Saving under another namespace moves the topic.
        log.Events.clear();
        store.SaveTopic(id, QStringLiteral("Home"), QStringLiteral("Moved"), QByteArray("{\\rtf1}"),
                        {1, 2, 3, 4});
        // A move announces the new namespace first, then the rename with old and new names, then
        // the save.
        QCOMPARE(log.Events, (QStringList{"namespace(Home)", "rename(Plan?,Work->Moved,Home)",
                                          "save(Moved,Home,1,{\\rtf1})"}));
        QCOMPARE(*store.ListTopics(QStringLiteral("Work"), nullptr, QString()),
                 QStringList{"plan=2"});
        QCOMPARE(*store.GetTopic(id, pos), "{\\rtf1}");
        // Saved as it is, it is no rename; nor is a title that the column
        // stores as a number ("007" is kept as 7).
        store.SaveTopic(id, QStringLiteral("Home"), QStringLiteral("Moved"), QByteArray("{}"), {});
        create = true;
        const int numbered =
            store.GetTopicID(QStringLiteral("Home"), QStringLiteral("007"), create);
        store.SaveTopic(numbered, QStringLiteral("Home"), QStringLiteral("007"), QByteArray("{}"),
                        {});
        QStringList notSaves;
        for (const QString &e : log.Events)
            if (!e.startsWith(QStringLiteral("save(")))
                notSaves << e;
        // The three remaining events are namespace(Home), the rename, and topic(007,Home). The two
        // saves after them added no rename.
        QCOMPARE(notSaves.size(), 3);
        QCOMPARE(notSaves.last(), "topic(007,Home)");

        log.Events.clear();
        store.DeleteTopic(id);
        // The delete event carries the title, namespace and id of the removed topic.
        QCOMPARE(log.Events, QStringList{"delete(Moved,Home,1)"});
        pos = {7, 7, 7, 7};
        // A missing topic gives no value and leaves pos as it was.
        QVERIFY(!store.GetTopic(id, pos).has_value());
        QCOMPARE(pos.X, 7);
        store.DeleteTopic(999);
        // Deleting an id with no row still sends an event, with an empty title and namespace.
        QCOMPARE(log.Events.last(), "delete(,,999)");
    }

    // A listener calls back into the store while the event is being sent. The new topic must
    // already be visible: its id is 1, and it is listed.
    void eventHandlersMayCallTheStore() {
        TNotesStore store(NewPath());
        QStringList seen;
        const TStoreSubscription listening = store.Events().Subscribe([&](const TStoreEvent &e) {
            if (e.Kind != TStoreEvent::TKind::NewTopic)
                return;
            bool create = false;
            seen << QString::number(store.GetTopicID(e.Namespace, e.Title, create));
            seen << store.ListTopics(e.Namespace, nullptr, QString())->join(',');
        });
        bool create = true;
        store.GetTopicID(QStringLiteral("N"), QStringLiteral("T"), create);
        QCOMPARE(seen, (QStringList{"1", "T=1"}));
    }

    // Every listener hears every event in the order it subscribed, until its
    // subscription ends; a listener may end subscriptions while it runs, and
    // a subscription may outlive its store.
    void eventsReachEveryListener() {
        // The store is held in a unique_ptr so it can be destroyed while a subscription is still
        // active.
        auto store = std::make_unique<TNotesStore>(NewPath());
        QStringList heard;
        TStoreSubscription second, third;
        TStoreSubscription first = store->Events().Subscribe([&](const TStoreEvent &e) {
            heard << "1:" + TEventLog::Text(e);
            if (e.Title == QLatin1String("stop"))
                third.Reset(); // a later listener, before it heard the event
        });
        second = store->Events().Subscribe(
            [&](const TStoreEvent &e) { heard << "2:" + TEventLog::Text(e); });
        third = store->Events().Subscribe(
            [&](const TStoreEvent &e) { heard << "3:" + TEventLog::Text(e); });
        // All three listeners are counted, and each hears the event in the order it subscribed.
        QCOMPARE(store->Events().ListenerCount(), 3);
        store->GetTagID(QStringLiteral("red"));
        QCOMPARE(heard, (QStringList{"1:tag(red)", "2:tag(red)", "3:tag(red)"}));

        heard.clear();
        // Reset ends the second subscription at once.
        second.Reset();
        QVERIFY(!second.IsActive());
        store->GetTagID(QStringLiteral("stop"));
        // The third listener was removed by the first during the same event, so only the first
        // heard "stop". One listener is left.
        QCOMPARE(heard, QStringList{"1:tag(stop)"});
        QCOMPARE(store->Events().ListenerCount(), 1);

        // Moved, a subscription keeps listening; the moved-from one is empty.
        TStoreSubscription moved = std::move(first);
        QVERIFY(!first.IsActive());
        QVERIFY(moved.IsActive());
        heard.clear();
        store->GetTagID(QStringLiteral("blue"));
        QCOMPARE(heard, QStringList{"1:tag(blue)"});

        // The store is destroyed while moved is still active.
        store.reset();
        moved.Reset(); // the store is gone: nothing to do, nothing to crash
        QVERIFY(!moved.IsActive());
    }

    void getTopicWithInvalidIdReportsIt() {
        TNotesStore store(NewPath());
        TTopicPos pos;
        QVERIFY(!store.GetTopic(-1, pos).has_value()); // no handler: nothing shown
        QStringList messages;
        // Once a handler is set, an invalid id is reported through OnShowMessage.
        store.OnShowMessage = [&](const QString &m) { messages << m; };
        QVERIFY(!store.GetTopic(-1, pos).has_value());
        QCOMPARE(messages.size(), 1);
        // The message is split into lines so each part can be checked: heading, blank line, what
        // was wrong, its effect, blank line, where to report it.
        QCOMPARE(
            messages[0].split('\n'),
            (QStringList{"Internal Error", "", "GetTopic called with invalid ATopicID.",
                         "The topic did not exist and was not created.", "",
                         "Please report this error to the author at", "support@jotwell.example"}));
        // An id that merely has no row gives no value without a message.
        QVERIFY(!store.GetTopic(12345, pos).has_value());
        QCOMPARE(messages.size(), 1);
    }

    void closeDropsUnusedNamespaces() {
        const QString path = NewPath();
        {
            TNotesStore store(path);
            bool create = true;
            store.GetTopicID(QStringLiteral("Kept"), QStringLiteral("t"), create);
            store.GetNamespaceID(QString());
            store.GetNamespaceID(QStringLiteral("Empty"));
            // Three namespaces are live before close: "Kept", the empty one, and "Empty".
            QCOMPARE(store.ListNamespaces()->size(), 3);
        }
        // On close, only the namespace that holds a topic is kept.
        QCOMPARE(Scalar(path, "SELECT group_concat(title) FROM namespace"), "Kept");
        {
            TNotesStore store(path);
            bool create = true;
            const int id = store.GetTopicID(QStringLiteral("Kept"), QStringLiteral("t"), create);
            store.DeleteTopic(id);
        }
        // After its last topic is deleted, the last namespace is dropped on close too.
        QCOMPARE(Scalar(path, "SELECT count(*) FROM namespace"), "0");
        TNotesStore store(path);
        // With nothing in the tables, both lists give no value rather than empty lists.
        QVERIFY(!store.ListNamespaces().has_value());
        QVERIFY(!store.ListTopics(QStringLiteral("*"), nullptr, QString()).has_value());
    }

    void listNamespacesAndTopics() {
        TNotesStore store(NewPath());
        bool create = true;
        store.GetTopicID(QString(), QStringLiteral("b"), create);
        create = true;
        store.GetTopicID(QStringLiteral("Work"), QStringLiteral("A"), create);
        create = true;
        store.GetTopicID(QStringLiteral("Work"), QStringLiteral("c"), create);
        // The default namespace has an empty title, so it is listed as "=1".
        QCOMPARE(*store.ListNamespaces(), (QStringList{"=1", "Work=2"}));
        // "*" lists the topics of all namespaces.
        QCOMPARE(*store.ListTopics(QStringLiteral("*"), nullptr, QString()),
                 (QStringList{"A=2", "b=1", "c=3"}));
        QCOMPARE(*store.ListTopics(QStringLiteral("Work"), nullptr, QString()),
                 (QStringList{"A=2", "c=3"}));
        // An unknown namespace gives no value.
        QVERIFY(!store.ListTopics(QStringLiteral("Nobody"), nullptr, QString()).has_value());
    }

    void listTopicsByNamespaceMatchesListTopics() {
        // The one-pass listing gives what ListNamespaces and ListTopics give
        // namespace by namespace: order, lines, namespaces without topics left out.
        TNotesStore store(NewPath());
        // The titles include a case-only duplicate ("plan"/"Plan"), a title containing '=', and
        // the default namespace.
        const QList<QPair<QString, QString>> topics = {
            {"Work", "plan"},  {"", "Home"},   {"Work", "Plan"}, {"zeta", "x=y"},
            {"Work", "apple"}, {"Alpha", "b"}, {"", "a"},        {"Work", "Plan2"},
        };
        for (const auto &[ns, title] : topics) {
            bool create = true;
            store.GetTopicID(ns, title, create);
        }
        store.GetNamespaceID(QStringLiteral("Empty"));
        bool create = false;
        // Deleting Alpha's only topic leaves Alpha without topics. "Empty" never had any.
        store.DeleteTopic(store.GetTopicID(QStringLiteral("Alpha"), QStringLiteral("b"), create));
        QList<TNotesStore::TNamespaceTopics> expected;
        const QStringList namespaces = store.ListNamespaces().value_or(QStringList());
        for (const QString &line : namespaces) {
            // The namespace is everything before the last '=', which works because ids contain no
            // '='.
            const QString ns = line.left(line.lastIndexOf('='));
            if (const auto lines = store.ListTopics(ns, nullptr, QString()))
                expected.append({ns, *lines});
        }
        const QList<TNotesStore::TNamespaceTopics> got = store.ListTopicsByNamespace();
        QCOMPARE(got.size(), expected.size());
        // Three namespaces remain: the default one, "Work" and "zeta". "Alpha" and "Empty" are
        // left out.
        QCOMPARE(got.size(), 3);
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).Namespace, expected.at(i).Namespace);
            QCOMPARE(got.at(i).Topics, expected.at(i).Topics);
        }
        // The titles with their ids: the same namespaces in the same order,
        // and the same title=id pairs, in whatever order.
        const QList<TNotesStore::TNamespaceTitles> titles = store.ListTitlesByNamespace();
        QCOMPARE(titles.size(), got.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(titles.at(i).Namespace, got.at(i).Namespace);
            QCOMPARE(titles.at(i).Ids.size(), titles.at(i).Titles.size());
            QStringList pairs;
            for (qsizetype t = 0; t < titles.at(i).Ids.size(); ++t)
                pairs.append(titles.at(i).Titles.at(t) + '=' +
                             QString::number(titles.at(i).Ids.at(t)));
            QStringList lines = got.at(i).Topics;
            pairs.sort();
            lines.sort();
            QCOMPARE(pairs, lines);
        }
    }

    void repeatedTopicLookups() {
        // Lookups after the first are answered from an index of the table; they
        // must find what the table holds, whatever changed it.
        const QString path = NewPath();
        TNotesStore store(path);
        auto find = [&](const QString &ns, const QString &title) {
            bool create = false;
            return store.GetTopicID(ns, title, create);
        };
        auto make = [&](const QString &ns, const QString &title) {
            bool create = true;
            return store.GetTopicID(ns, title, create);
        };
        const int plan = make(QStringLiteral("Work"), QStringLiteral("Plan"));
        const int number = make(QStringLiteral("Work"), QStringLiteral("007"));
        const int home = make(QString(), QStringLiteral("Home"));
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Plan")), plan);
            QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("plan")), -1); // case counts
            QCOMPARE(find(QStringLiteral("Other"), QStringLiteral("Plan")), -1);
            QCOMPARE(find(QString(), QStringLiteral("Home")), home);
            // A title that reads as a number is compared as that number.
            QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("7")), number);
            // "7.0" also compares equal to the stored number 7.
            QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("7.0")), number);
        }
        // Renamed, moved, deleted, and a second row of the same title (the
        // first by id is found).
        TTopicPos pos;
        store.SaveTopic(plan, QStringLiteral("Work"), QStringLiteral("Budget"), "b", pos);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Plan")), -1);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Budget")), plan);
        // Saving to ids 90 and 80, which have no rows, makes rows with those ids. Each gets the
        // same title.
        store.SaveTopic(90, QStringLiteral("Work"), QStringLiteral("Budget"), "b", pos);
        store.SaveTopic(80, QStringLiteral("Work"), QStringLiteral("Budget"), "b", pos);
        // The plan row has the lowest id, so it is still the one found.
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Budget")), plan);
        store.DeleteTopic(plan);
        // With the plan row deleted, the lowest remaining id, 80, is found.
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Budget")), 80);
        store.SaveTopic(80, QStringLiteral("Home"), QStringLiteral("Budget"), "b", pos);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Budget")), 90);
        QCOMPARE(find(QStringLiteral("Home"), QStringLiteral("Budget")), 80);
        store.SaveTopic(90, QStringLiteral("Work"), QStringLiteral("12"), "b", pos);
        // Once 90 is renamed "12", no "Budget" is left in Work.
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Budget")), -1);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("12")), 90);

        // Another connection's committed change is seen.
        store.Checkpoint();
        {
            TSQLiteDatabase other(path);
            other.Execute(QStringLiteral("UPDATE topic SET title = 'Theirs' WHERE id = ?"),
                          {qint64(home)});
            other.Execute(QStringLiteral("INSERT INTO topic (id, title, namespace) VALUES "
                                         "(5, 'Home', (SELECT namespace FROM topic WHERE id = ?))"),
                          {qint64(home)});
        }
        // The other connection's rename and its new row with the old title are both seen, not
        // answers left over from earlier lookups.
        QCOMPARE(find(QString(), QStringLiteral("Theirs")), home);
        QCOMPARE(find(QString(), QStringLiteral("Home")), 5);
        // And a topic made here is found, not made twice.
        const int made = make(QStringLiteral("New"), QStringLiteral("Topic"));
        QCOMPARE(find(QStringLiteral("New"), QStringLiteral("Topic")), made);
        bool create = true;
        // The topic is found, not made twice: create comes back false.
        QCOMPARE(store.GetTopicID(QStringLiteral("New"), QStringLiteral("Topic"), create), made);
        QVERIFY(!create);
    }

    void prefetchedTopicLookups() {
        // Titles read ahead answer their lookups; other titles are still found
        // in the table, and writes after the read-ahead are seen.
        TNotesStore store(NewPath());
        auto find = [&](const QString &ns, const QString &title) {
            bool create = false;
            return store.GetTopicID(ns, title, create);
        };
        auto make = [&](const QString &ns, const QString &title) {
            bool create = true;
            return store.GetTopicID(ns, title, create);
        };
        const int a = make(QStringLiteral("Work"), QStringLiteral("A"));
        const int b = make(QStringLiteral("Work"), QStringLiteral("B"));
        const int other = make(QStringLiteral("Other"), QStringLiteral("A"));
        const int number = make(QStringLiteral("Work"), QStringLiteral("42"));
        TTopicPos pos;
        // Saving to id 70 makes a second "A" in Work, above a's id.
        store.SaveTopic(70, QStringLiteral("Work"), QStringLiteral("A"), "dup", pos);
        store.Checkpoint();
        // The list holds a duplicate and a title with no row.
        store.PrefetchTopicTitles({QStringLiteral("A"), QStringLiteral("42"), QStringLiteral("A"),
                                   QStringLiteral("Missing")});
        // Of the two "A" rows in Work, the one with the lower id is found.
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("A")), a);
        QCOMPARE(find(QStringLiteral("Other"), QStringLiteral("A")), other);
        QCOMPARE(find(QStringLiteral("Nowhere"), QStringLiteral("A")), -1);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Missing")), -1);
        // "42.0" finds the topic titled "42" through numeric comparison.
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("42.0")), number);
        // A topic made after the read-ahead is found.
        const int missing = make(QStringLiteral("Work"), QStringLiteral("Missing"));
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("Missing")), missing);
        store.SaveTopic(b, QStringLiteral("Other"), QStringLiteral("A"), "moved", pos);
        store.DeleteTopic(other);
        // After b moves in and the old "A" is deleted, b is the one found in Other.
        QCOMPARE(find(QStringLiteral("Other"), QStringLiteral("A")), b);
        store.SaveTopic(a, QStringLiteral("Work"), QStringLiteral("C"), "renamed", pos);
        // Renaming a leaves row 70 as the only "A" in Work.
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("A")), 70);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("C")), a);
        QCOMPARE(find(QStringLiteral("Work"), QStringLiteral("B")), -1);
    }

    // A pattern matches content without regard to case. '%' and '_' work as wildcards, and quotes
    // are matched as plain characters.
    void listTopicsByContent_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "apple"
                               << "one=1,two=2";
        QTest::newRow("case-insensitive") << "APPLE"
                                          << "one=1,two=2";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "two=2";
        QTest::newRow("percent is a wildcard") << "ap%e"
                                               << "one=1,two=2";
        QTest::newRow("underscore is a wildcard") << "pe_r"
                                                  << "three=3";
        QTest::newRow("single quote") << "it's"
                                      << "three=3";
        // The pattern is matched against the raw content bytes, so RTF control words can match.
        QTest::newRow("rtf control words match") << "\\b "
                                                 << "one=1";
        QTest::newRow("no match") << "zzz"
                                  << "<none>";
    }
    void listTopicsByContent() {
        // The static path makes all data rows share one file. The lookups with create true find
        // the topics the earlier rows made, so ids stay 1, 2 and 3.
        static const QString path = NewPath();
        TNotesStore store(path);
        const QList<QPair<QString, QByteArray>> topics = {
            {"one", "{\\rtf1 \\b apple}"},
            {"two", "apple; say \"hi\""},
            {"three", "it's a pear"},
        };
        for (const auto &[title, content] : topics) {
            bool create = true;
            const int id = store.GetTopicID(QString(), title, create);
            store.SaveTopic(id, QString(), title, content, {});
        }
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The empty namespace with a content pattern limits the search to the default namespace.
        const auto list = store.ListTopics(QString(), nullptr, pattern);
        QCOMPARE(list ? list->join(',') : QStringLiteral("<none>"), expected);
    }

    void tags() {
        TNotesStore store(NewPath());
        TEventLog log;
        log.Attach(store);
        bool create = true;
        const int a = store.GetTopicID(QString(), QStringLiteral("a"), create);
        create = true;
        const int b = store.GetTopicID(QString(), QStringLiteral("b"), create);
        log.Events.clear();
        store.AttachTag(a, QStringLiteral("red"));
        // Attaching the same tag again adds no new tag event, and the tag is listed once.
        store.AttachTag(a, QStringLiteral("red"));
        store.AttachTag(a, QStringLiteral("blue"));
        store.AttachTag(b, QStringLiteral("blue"));
        QCOMPARE(log.Events, (QStringList{"tag(red)", "tag(blue)"}));
        QCOMPARE(*store.ListTags(a), (QStringList{"red", "blue"}));
        // An unknown topic gives no value.
        QVERIFY(!store.ListTags(999).has_value());

        const QStringList red{"red"}, both{"red", "blue"}, missing{"green"};
        QCOMPARE(*store.ListTopics(QString(), &red, QString()), QStringList{"a=1"});
        // A topic with several of the tags is listed once per link.
        QCOMPARE(*store.ListTopics(QStringLiteral("*"), &both, QString()),
                 (QStringList{"a=1", "a=1", "b=2"}));
        // A tag no topic has gives no value.
        QVERIFY(!store.ListTopics(QStringLiteral("*"), &missing, QString()).has_value());
        const QStringList none;
        // An empty tag list filters nothing, so both topics are listed.
        QCOMPARE(store.ListTopics(QStringLiteral("*"), &none, QString())->size(), 2);

        log.Events.clear();
        // Detaching a tag that does not exist sends no event and does not make the tag. Looking it
        // up without creating gives -1.
        store.DetachTag(a, QStringLiteral("green"));
        bool lookup = false;
        QCOMPARE(store.GetTagID(QStringLiteral("green"), lookup), -1);
        store.DetachTag(a, QStringLiteral("red"));
        QCOMPARE(*store.ListTags(a), QStringList{"blue"});
        QVERIFY(log.Events.isEmpty());
        QCOMPARE(store.GetTagID(QStringLiteral("red")), 1); // the tag row stays

        store.DeleteTopic(b);
        // Deleting b also removes its tag links, so only a is left.
        QCOMPARE(*store.ListTopics(QStringLiteral("*"), &both, QString()), QStringList{"a=1"});
    }

    // Each text is used as namespace, title, tag, meta name and content, and also as the search
    // pattern.
    void oddTextsRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "it's";
        QTest::newRow("double quote") << "say \"x\"";
        QTest::newRow("question mark") << "why?";
        QTest::newRow("percent") << "100%";
        QTest::newRow("equals") << "a=b";
        QTest::newRow("colon") << "Work:Plan";
        QTest::newRow("non-ASCII") << "Über Ærø 東京 🙂";
        QTest::newRow("sql") << "x'); DROP TABLE topic; --";
        QTest::newRow("10000 chars") << QString(10000, QChar(u'é'));
    }
    void oddTextsRoundTrip() {
        QFETCH(QString, text);
        const QString path = NewPath();
        const QByteArray content = text.toUtf8();
        int id = -1;
        {
            TNotesStore store(path);
            bool create = true;
            id = store.GetTopicID(text, text, create);
            QVERIFY(create);
            store.SaveTopic(id, text, text, content, {1, 2, 3, 4});
            store.AttachTag(id, text);
            store.SetMetaValue(text, content);
            // Checkpoint commits before the store is reopened.
            store.Checkpoint();
        }
        TNotesStore store(path);
        bool create = true;
        QCOMPARE(store.GetTopicID(text, text, create), id);
        QVERIFY(!create);
        TTopicPos pos;
        QCOMPARE(*store.GetTopic(id, pos), content);
        QCOMPARE(*store.ListTags(id), QStringList{text});
        QCOMPARE(*store.ListNamespaces(), QStringList{text + "=1"});
        QCOMPARE(*store.ListTopics(text, nullptr, QString()), QStringList{text + "=1"});
        QCOMPARE(*store.GetMetaValue(text), content);
        // The text used as its own search pattern finds the topic, even when it holds '%'.
        const auto found = store.ListTopics(QStringLiteral("*"), nullptr, text);
        QVERIFY(found.has_value());
        QCOMPARE(*found, QStringList{text + "=1"});
    }

    void contentBytesSurviveExactly() {
        const QString path = NewPath();
        // The bytes include a NUL and bytes that are not valid UTF-8, and must survive unchanged.
        const QByteArray binary("a\0b\xff\xfe\r\n", 7);
        TNotesStore store(path);
        bool create = true;
        const int id = store.GetTopicID(QString(), QStringLiteral("t"), create);
        store.SaveTopic(id, QString(), QStringLiteral("t"), binary, {});
        store.SetMetaValue(QStringLiteral("m"), binary);
        TTopicPos pos;
        QCOMPARE(*store.GetTopic(id, pos), binary);
        QCOMPARE(*store.GetMetaValue(QStringLiteral("m")), binary);
        // Empty content is stored as text of length 0.
        store.SaveTopic(id, QString(), QStringLiteral("t"), QByteArray(), {});
        store.Checkpoint();
        QCOMPARE(Scalar(path, "SELECT typeof(content) || ':' || length(content) FROM topic"),
                 "text:0");
    }

    void uncheckpointedChangesAreLostWithoutClose() {
        // A second connection sees only what a checkpoint committed.
        const QString path = NewPath();
        TNotesStore store(path);
        bool create = true;
        store.GetTopicID(QString(), QStringLiteral("a"), create);
        store.Checkpoint();
        create = true;
        store.GetTopicID(QString(), QStringLiteral("b"), create);
        // "b" lies in the store's open transaction, so the other connection sees only "a" until
        // the next checkpoint.
        QCOMPARE(Scalar(path, "SELECT group_concat(title) FROM topic"), "a");
        store.Checkpoint();
        QCOMPARE(Scalar(path, "SELECT group_concat(title) FROM topic"), "a,b");
    }

    void badFiles() {
        const QString missingFolder = FDir.filePath(QStringLiteral("no/such/folder/x.jdb"));
        // A folder that does not exist makes opening fail, and no file is created.
        QCOMPARE(ExceptionText([&] { TNotesStore store(missingFolder); }),
                 QStringLiteral("Failed to open database \"%1\" : unable to open database file")
                     .arg(missingFolder));
        QVERIFY(!QFile::exists(missingFolder));

        const QString empty = NewPath();
        QFile(empty).open(QIODevice::WriteOnly);
        // An empty file opens at the SQLite level. The store's first query, for the highest topic
        // id, then fails because the file has no tables, and the file stays at 0 bytes.
        QCOMPARE(ExceptionText([&] { TNotesStore store(empty); }),
                 "Error executing SQL \"SELECT id FROM topic ORDER BY id DESC LIMIT 1\" : no "
                 "such table: topic");
        QCOMPARE(QFileInfo(empty).size(), 0);

        const QString text = NewPath();
        // About 2 KB of plain text: long enough to read as a whole file, yet no database.
        const QByteArray words =
            QByteArray("Dear diary,\r\nnothing happened today.\r\n").repeated(50);
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(words);
        }
        // A file that is no database is told in words a user can act on.
        QCOMPARE(ExceptionText([&] { TNotesStore store(text); }),
                 QStringLiteral("The database file \"%1\" is damaged (SQLite: file is not a "
                                "database). Your other notes may still be readable: Jotwell can "
                                "open your latest backup or recover what can be read.")
                     .arg(text));
        QFile f(text);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The text file is left as it was.
        QCOMPARE(f.readAll(), words);

        // A folder named like a database file cannot be opened.
        const QString folder = FDir.filePath(QStringLiteral("a-folder.jdb"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(ExceptionText([&] {
                    TNotesStore store(folder);
                }).startsWith(QStringLiteral("Failed to open database \"%1\" : ").arg(folder)));
    }

    void fileLockedByAnotherConnection() {
        const QString path = NewPath();
        {
            TNotesStore store(path);
            store.SetMetaValue(QStringLiteral("m"), "kept");
        }
        TSQLiteDatabase other(path);
        // The other connection holds an exclusive transaction with a write in it, so the store
        // cannot open the file.
        other.Execute("BEGIN EXCLUSIVE;");
        other.Execute("INSERT INTO tag (id, title) VALUES (1, 'theirs')");
        QCOMPARE(ExceptionText([&] { TNotesStore store(path); }),
                 QStringLiteral("Failed to open database \"%1\" : database is locked").arg(path));
        // After the rollback, the store opens. The other connection's tag is gone, so "mine" gets
        // id 1.
        other.Rollback();
        TNotesStore store(path);
        QCOMPARE(*store.GetMetaValue(QStringLiteral("m")), "kept");
        QCOMPARE(store.GetTagID(QStringLiteral("mine")), 1);
    }
};

QTEST_GUILESS_MAIN(TestNotesStore)
#include "tst_notesstore.moc"
