// SPDX-License-Identifier: GPL-3.0-or-later
// The topic list's own copy of the store's topics: kept current from new
// topics, it must list exactly what the store lists, in the store's order.
#include "browse/core/ListedTopics.h"
#include "store/NotesStore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestListedTopics : public QObject {
    Q_OBJECT
private slots:
    // Titles that sort close together (letter case, "=", prefixes, accents)
    // added in a mixed order, some to new namespaces: after each one the
    // copy matches a fresh read of the store.
    void followsNewTopicsLikeTheStore() {
        QTemporaryDir dir;
        TNotesStore store(dir.filePath("notes.jdb"));
        const QStringList titles{
            "a",  "A b", "a=b", "a b", "ä", "Ab",       "b",   "B=",   "a1", "A",
            "a-", "Z",   "é=é", "ab=", "",  "Zoo & Co", "1.0", " 007", "1e3"};
        const QStringList namespaces{"", "Work", "work", "Ärger", "Default", "2.50"};
        TListedTopics copy;
        auto add = [&](const QString &ns, const QString &title) {
            bool create = true;
            const int id = store.GetTopicID(ns, title, create);
            if (create)
                copy.AddTopic(ns, title, id);
        };
        add("", "Home");
        copy.Load(store);
        QRandomGenerator random(7);
        for (int i = 0; i < 120; ++i) {
            add(namespaces.at(random.bounded(int(namespaces.size()))),
                titles.at(random.bounded(int(titles.size()))) + QString::number(random.bounded(3)));
            if (i % 20 != 19)
                continue;
            // A number-like title made it read the store again.
            if (!copy.IsLoaded())
                copy.Load(store);
            for (const TNotesStore::TNamespaceTopics &ns : store.ListTopicsByNamespace())
                QCOMPARE(copy.LinesOf(ns.Namespace), ns.Topics);
        }
        // The entries of the items: "Default" is the default namespace; any
        // other item names a namespace with its prefix.
        QStringList expected;
        for (const QString &line : store.ListTopics("Work", nullptr, "").value_or(QStringList()))
            expected << "Work:" + line.left(line.lastIndexOf('='));
        QCOMPARE(copy.EntriesOf("Work"), expected);
        expected.clear();
        for (const QString &line : store.ListTopics("", nullptr, "").value_or(QStringList()))
            expected << line.left(line.lastIndexOf('='));
        QCOMPARE(copy.EntriesOf("Default"), expected);
        add("", "Another");
        QVERIFY(copy.EntriesOf("Default").contains("Another"));
        copy.Invalidate();
        QVERIFY(!copy.IsLoaded());
        QCOMPARE(copy.EntriesOf("Work"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestListedTopics)
#include "tst_ListedTopics.moc"
