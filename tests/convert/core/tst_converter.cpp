// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of a pre-3.0 topic folder into a real database file: the log
// lines, the topics, positions and meta values, files that fail, and a
// database failure that must leave the target as it was.
#include "ExceptionText.h"
#include "convert/core/Converter.h"
#include "store/DatabaseLock.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace convert;

namespace {

// Makes the parent folders first, so a test can write straight into a "Pos" subfolder that does
// not exist yet; a failed open fails the running test and returns from this helper without
// writing.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Id stays -1 until read; Pos holds the store's X, Y, W and H in that order, so a test compares
// all four at once.
struct TTopic {
    int Id = -1;
    QByteArray Content;
    QList<int> Pos;
};

// A topic of the default namespace as the store reads it back.
TTopic ReadTopic(TNotesStore &store, const QString &title) {
    bool create = false;
    TTopic topic;
    topic.Id = store.GetTopicID(QString(), title, create);
    TTopicPos pos;
    topic.Content = store.GetTopic(topic.Id, pos).value_or("<none>");
    topic.Pos = {pos.X, pos.Y, pos.W, pos.H};
    return topic;
}

// Each listed line is cut before its last '=', so only the title is kept. No topics at all give an
// empty list.
QStringList TopicTitles(TNotesStore &store) {
    QStringList titles;
    for (const QString &line :
         store.ListTopics(QStringLiteral("*"), nullptr, QString()).value_or(QStringList()))
        titles << line.left(line.lastIndexOf('='));
    return titles;
}

// These two meta values are expected after every run, with or without topic files, and they
// replace whatever the database held before (see convertingTwice).
const QByteArray Session = "Home\r\nHome\r\n%\r\n";
const QByteArray Properties = "list.namespaces=Default\r\nlist.namespaces.all=true\r\nlist.tags."
                              "all=true\r\nlist.visible=true\r\n";

} // namespace

class TestConverter : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Numbers a fresh subfolder for each test function, so every case gets its own source and
    // target under the one temporary folder that lives as long as the test object.
    int FCount = 0;
    QString FSource, FTopics, FTarget;

    // The converter's log lines are collected in order. The result goes to the caller only when a
    // pointer is given, and an empty target means FTarget.
    QStringList Run(TConverter::TResult *result = nullptr, const QString &target = QString()) {
        TConverter converter(FSource, target.isEmpty() ? FTarget : target);
        QStringList log;
        converter.OnLog = [&log](const QString &line) { log << line; };
        const TConverter::TResult r = converter.Run();
        if (result)
            *result = r;
        return log;
    }

private slots:
    // Each case starts with an empty "Topics" folder under its own "old" source;
    // namesInAnyLetterCase removes it again to use "TOPICS".
    void init() {
        const QString case_ = FDir.filePath(QString::number(++FCount));
        FSource = case_ + "/old";
        FTopics = FSource + "/Topics";
        FTarget = case_ + "/notes.jdb";
        QVERIFY(QDir().mkpath(FTopics));
    }

    // Three topics, one with a position file: the log of every step in order,
    // and what each topic became.
    void convertsFolder() {
        // Content is normalised on the way in: "{\rtf1\nb}" is read back as "{\rtf1\r\nb}\r\n",
        // while "{\rtf1 Home}\r\n" stays as it is. Plan's position file has no "[Pos]" header and
        // is still read, giving {0, 0, 300, 0}. notes.txt is neither converted nor logged.
        WriteFile(FTopics + "/Home.rtf", "{\\rtf1 Home}\r\n");
        WriteFile(FTopics + "/a.b.rtf", "{\\rtf1\nb}");
        WriteFile(FTopics + "/Plan.rtf", "{\\rtf1 plan}");
        WriteFile(FTopics + "/Pos/Home.ini", "[Pos]\r\nl=10\r\nt=20\r\nw=300\r\nh=400\r\n");
        WriteFile(FTopics + "/Pos/Plan.ini", "w=300");
        WriteFile(FTopics + "/notes.txt", "not a topic");
        TConverter::TResult result;
        const QStringList log = Run(&result);
        const QString t = QDir::toNativeSeparators(FTopics);
        // Each topic logs four lines, including a "Loading pos" line even when, as for a.b, no
        // position file exists. The ids follow the processing order a.b, Home, Plan, so upper-case
        // "Home" does not come before lower-case "a.b".
        const auto topic = [&](const QString &name, int id) {
            const QString p = t + QDir::separator() + name;
            return QStringList{"  " + name, "  " + p + ": " + p,
                               "    Loading pos: " + t + QDir::separator() + "Pos" +
                                   QDir::separator() + name + ".ini",
                               "    Saving as TopicID " + QString::number(id)};
        };
        const QStringList expected =
            QStringList{"Creating NotesStore", "Transfering topics"} + topic("a.b", 1) +
            topic("Home", 2) + topic("Plan", 3) +
            QStringList{"Creating default session", "Setting default options", "Closing store",
                        "Conversion finished"};
        QCOMPARE(log, expected);
        QCOMPARE(result.Converted, 3);
        QVERIFY(result.Failed.isEmpty());

        TNotesStore store(FTarget);
        QCOMPARE(TopicTitles(store), (QStringList{"a.b", "Home", "Plan"}));
        const TTopic home = ReadTopic(store, "Home");
        QCOMPARE(home.Content, QByteArray("{\\rtf1 Home}\r\n"));
        QCOMPARE(home.Pos, (QList<int>{10, 20, 300, 400}));
        QCOMPARE(ReadTopic(store, "a.b").Content, QByteArray("{\\rtf1\r\nb}\r\n"));
        QCOMPARE(ReadTopic(store, "a.b").Pos, (QList<int>{0, 0, 0, 0}));
        QCOMPARE(ReadTopic(store, "Plan").Pos, (QList<int>{0, 0, 300, 0}));
        QCOMPARE(store.GetMetaValue("session").value_or("<none>"), Session);
        QCOMPARE(store.GetMetaValue("properties").value_or("<none>"), Properties);
        QCOMPARE(store.ListNamespaces().value_or(QStringList()), QStringList{"=1"});
    }

    // Without topic files, the store lists no topics at all (no value rather than an empty list),
    // yet the session and properties are still written.
    void noTopicFiles() {
        WriteFile(FTopics + "/readme.txt", "x");
        QCOMPARE(Run(), (QStringList{"Creating NotesStore", "Transfering topics",
                                     "Creating default session", "Setting default options",
                                     "Closing store", "Conversion finished"}));
        TNotesStore store(FTarget);
        QVERIFY(!store.ListTopics("*", nullptr, QString()).has_value());
        QCOMPARE(store.GetMetaValue("session").value_or("<none>"), Session);
        QCOMPARE(store.GetMetaValue("properties").value_or("<none>"), Properties);
    }

    // A folder copied from Windows: "TOPICS", "POS", upper-case extensions and
    // a position file whose name differs in letter case; a non-ASCII name.
    void namesInAnyLetterCase() {
        // Only the upper-case "TOPICS" folder is left. FOO.INI must match Foo.RTF and its keys L
        // and T must be read despite their letter case; the second, lower-case "pos" folder holds
        // the other topic's file.
        QVERIFY(QDir(FTopics).removeRecursively());
        const QString topics = FSource + "/TOPICS";
        WriteFile(topics + "/Foo.RTF", "foo");
        WriteFile(topics + "/POS/FOO.INI", "L=5\r\nT=6");
        WriteFile(topics + QString::fromUtf8("/Über Ärger.rtf"), "umlaut");
        WriteFile(topics + QString::fromUtf8("/pos/Über Ärger.ini"),
                  "w=1"); // a second, other-case Pos
        TConverter::TResult result;
        const QStringList log = Run(&result);
        QCOMPARE(result.Converted, 2);
        const QString pos = QDir::toNativeSeparators(topics + "/POS/FOO.INI");
        QVERIFY2(log.contains("    Loading pos: " + pos), qPrintable(log.join('\n')));
        TNotesStore store(FTarget);
        QCOMPARE(ReadTopic(store, "Foo").Content, QByteArray("foo\r\n"));
        QCOMPARE(ReadTopic(store, "Foo").Pos, (QList<int>{5, 6, 0, 0}));
        QCOMPARE(ReadTopic(store, QString::fromUtf8("Über Ärger")).Content,
                 QByteArray("umlaut\r\n"));
    }

    // Converting again keeps the ids, replaces content, position and the meta
    // values; topics already in the database stay.
    void convertingTwice() {
        // The first run gives Home id 1 and Plan id 2. Mine, added by hand, takes id 3, so New
        // gets id 4 on the second run. Plan, removed from the source folder, stays in the database
        // with its id. Home's new position file holds only h, giving {0, 0, 0, 9}.
        WriteFile(FTopics + "/Home.rtf", "one");
        WriteFile(FTopics + "/Plan.rtf", "plan");
        Run();
        {
            TNotesStore store(FTarget);
            bool create = true;
            store.SaveTopic(store.GetTopicID("", "Mine", create), "", "Mine", "mine", {});
            store.SetMetaValue("session", "Mine\r\nMine\r\n%\r\n");
            store.SetMetaValue("properties", "list.visible=false\r\n");
        }
        WriteFile(FTopics + "/Home.rtf", "two");
        WriteFile(FTopics + "/Pos/Home.ini", "h=9");
        QVERIFY(QFile::remove(FTopics + "/Plan.rtf"));
        WriteFile(FTopics + "/New.rtf", "new");
        const QStringList log = Run();
        QVERIFY(log.contains("    Saving as TopicID 1")); // Home
        QVERIFY(log.contains("    Saving as TopicID 4")); // New, after Mine
        TNotesStore store(FTarget);
        QCOMPARE(TopicTitles(store), (QStringList{"Home", "Mine", "New", "Plan"}));
        const TTopic home = ReadTopic(store, "Home");
        QCOMPARE(home.Id, 1);
        QCOMPARE(home.Content, QByteArray("two\r\n"));
        QCOMPARE(home.Pos, (QList<int>{0, 0, 0, 9}));
        QCOMPARE(ReadTopic(store, "Plan").Id, 2);
        QCOMPARE(ReadTopic(store, "New").Id, 4);
        QCOMPARE(store.GetMetaValue("session").value_or("<none>"), Session);
        QCOMPARE(store.GetMetaValue("properties").value_or("<none>"), Properties);
    }

    // A topic file that cannot be read and a position value that is not an
    // integer: each is logged with its reason and left out; the rest is
    // converted and committed.
    void failingFilesAreLeftOut() {
        // Bad.rtf itself can be read, but its position value "wide" is not an integer, so the
        // whole topic is left out.
        WriteFile(FTopics + "/Good.rtf", "good");
        WriteFile(FTopics + "/Bad.rtf", "bad");
        WriteFile(FTopics + "/Pos/Bad.ini", "w=wide");
        // A name that lists as a topic file but cannot be opened (root reads
        // files whatever their permissions say).
        QVERIFY(QFile::link(FTopics + "/nowhere", FTopics + "/Gone.rtf"));
        TConverter::TResult result;
        const QStringList log = Run(&result);
        QCOMPARE(result.Converted, 1);
        QCOMPARE(result.Failed.size(), 2);
        const QString badPos = QDir::toNativeSeparators(FTopics + "/Pos/Bad.ini");
        // Failures are recorded in processing order, Bad before Gone, each prefixed by the topic's
        // file name. Only Good is converted and committed.
        QCOMPARE(result.Failed.at(0),
                 "Bad.rtf: 'wide' is not a valid integer value in \"" + badPos + "\"");
        QVERIFY2(result.Failed.at(1).startsWith("Gone.rtf: could not read \"" +
                                                QDir::toNativeSeparators(FTopics + "/Gone.rtf") +
                                                "\": "),
                 qPrintable(result.Failed.at(1)));
        // Right after the failing "Loading pos" line comes the "Not converted" line, and then the
        // next topic starts.
        const qsizetype bad = log.indexOf("    Loading pos: " + badPos);
        QVERIFY(bad > 0);
        QCOMPARE(log.at(bad + 1),
                 "    Not converted: 'wide' is not a valid integer value in \"" + badPos + "\"");
        QCOMPARE(log.at(bad + 2), QStringLiteral("  Gone"));
        QCOMPARE(log.last(), QStringLiteral("Conversion finished"));
        QCOMPARE(TConverter::SummaryOf(result),
                 QStringLiteral("1 topics converted, 2 topic files could not be converted (the "
                                "log says which and why)."));

        TNotesStore store(FTarget);
        QCOMPARE(TopicTitles(store), QStringList{"Good"});
        QCOMPARE(store.GetMetaValue("session").value_or("<none>"), Session);
    }

    // A database that fails before the commit: nothing of the conversion is
    // kept, whether the file existed before or was made by it.
    void databaseFailureLeavesTargetAsItWas() {
        WriteFile(FTopics + "/Home.rtf", "new home");
        WriteFile(FTopics + "/Extra.rtf", "extra");
        {
            TNotesStore store(FTarget);
            bool create = true;
            // Saved directly, without the converter, so the content has no CRLF added; it must
            // read back byte for byte after the failed run.
            store.SaveTopic(store.GetTopicID("", "Home", create), "", "Home", "old home", {});
            store.SetMetaValue("session", "old session");
        }
        {
            // The existing database refuses the last write of the conversion.
            TSQLiteDatabase db(FTarget);
            // The trigger matches the upper-case name 'PROPERTIES', which is the form the insert
            // this test expects to refuse uses. It aborts that one insert, which the comment above
            // calls the conversion's last write.
            db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON meta_value WHEN "
                       "NEW.name = 'PROPERTIES' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        QStringList log;
        TConverter existing(FSource, FTarget);
        existing.OnLog = [&](const QString &line) { log << line; };
        // Each ExceptionText call runs the converter again, and both runs must fail. The text
        // before the first quote is the fixed start of the message, since the SQL text follows it.
        QCOMPARE(ExceptionText([&] { existing.Run(); }).section('"', 0, 0),
                 QStringLiteral("The conversion stopped: Error executing SQL statement "));
        QVERIFY(ExceptionText([&] { existing.Run(); })
                    .endsWith(": refused\n\nNothing of it was saved: \"" +
                              QDir::toNativeSeparators(FTarget) + "\" is as it was before."));
        // Extra was saved as id 2 before the failure, yet only the old Home remains, so the whole
        // run was one transaction that was rolled back.
        QVERIFY(log.contains("    Saving as TopicID 2")); // Extra was written, then rolled back
        QVERIFY(!log.contains("Conversion finished"));
        {
            TNotesStore store(FTarget);
            QCOMPARE(TopicTitles(store), QStringList{"Home"});
            QCOMPARE(ReadTopic(store, "Home").Content, QByteArray("old home"));
            QCOMPARE(store.GetMetaValue("session").value_or("<none>"), QByteArray("old session"));
        }

        // A new file: another connection reads from it while the conversion
        // writes its meta values, so that the commit cannot get the file.
        const QString fresh = QFileInfo(FTarget).absolutePath() + "/fresh.jdb";
        std::unique_ptr<TSQLiteDatabase> reader;
        TConverter converter(FSource, fresh);
        // The reader opens at the "Creating default session" step and keeps its read transaction
        // open after the query, so the commit cannot get the file. It is closed before the
        // existence check, so the converter itself must have removed the new file.
        converter.OnLog = [&](const QString &line) {
            if (line == QLatin1String("Creating default session")) {
                reader = std::make_unique<TSQLiteDatabase>(fresh);
                reader->BeginTransaction();
                reader->Query("SELECT count(*) FROM meta_value");
            }
        };
        const QString error = ExceptionText([&] { converter.Run(); });
        QVERIFY2(error.endsWith("\n\nNothing of it was saved, and \"" +
                                QDir::toNativeSeparators(fresh) + "\" was not created."),
                 qPrintable(error));
        reader.reset();
        QVERIFY(!QFile::exists(fresh));
    }

    // A database that Jotwell has open: said plainly, nothing logged or written.
    void targetOpenInJotwell() {
        WriteFile(FTopics + "/Home.rtf", "home");
        // While the lock is held, the converter must refuse before its first log line and must not
        // create the target file.
        TDatabaseLock jotwell(FTarget);
        TConverter converter(FSource, FTarget);
        QStringList log;
        converter.OnLog = [&](const QString &line) { log << line; };
        QCOMPARE(ExceptionText([&] { converter.Run(); }),
                 QStringLiteral("The database \"%1\" is open in Jotwell right now.\n\nQuit "
                                "Jotwell, then convert again.")
                     .arg(QDir::toNativeSeparators(FTarget)));
        QVERIFY(log.isEmpty());
        QVERIFY(!QFile::exists(FTarget));
    }

    void reportsProgress() {
        for (const char *name : {"a", "b", "c"})
            WriteFile(FTopics + "/" + name + ".rtf", "x");
        TConverter converter(FSource, FTarget);
        QList<QPair<int, int>> steps;
        // The progress callback runs once per converted topic with the count done so far and the
        // total: three files give (1,3), (2,3) and (3,3).
        converter.OnProgress = [&](int done, int total) { steps.append({done, total}); };
        converter.Run();
        QCOMPARE(steps, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    }
};

// The converter tests need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestConverter)
#include "tst_converter.moc"
