// SPDX-License-Identifier: GPL-3.0-or-later
// The activity log file: line format, size limit and reading rules.
#include "shell/core/LogFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

// Reads and writes whole files for the tests; ReadAll returns an empty array when the file cannot
// be opened.
class TestLogFile : public QObject {
    Q_OBJECT

    static QByteArray ReadAll(const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    static void WriteAll(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void lineFormat_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("line");
        // A line is "[time]title>description"; with an empty title the first ">" directly follows
        // "]".
        QTest::newRow("plain") << ""
                               << "Restoring sessing"
                               << "[T]>Restoring sessing";
        QTest::newRow("gt in message") << ""
                                       << "a > b >> c>"
                                       << "[T]>a > b >> c>";
        // A ">" in the title is doubled, "x>y" becomes "x>>y", so the first single ">" still marks
        // where the description begins; in the description ">" is left as it is.
        QTest::newRow("gt in title") << "x>y"
                                     << "msg"
                                     << "[T]x>>y>msg";
        QTest::newRow("empty") << ""
                               << ""
                               << "[T]>";
    }
    void lineFormat() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, line);
        // Every row is also read back, and parsing must give exactly the record that was written.
        const TLogRecord record{QStringLiteral("T"), title, description};
        QCOMPARE(TLogFile::LineOf(record), line);
        // A default record is filled by ParseLine, so the comparison also shows no field is left
        // over from before.
        TLogRecord back;
        QVERIFY(TLogFile::ParseLine(line, back));
        QCOMPARE(back, record);
    }

    void readingRules_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        // A line needs a "[" and, after it, a "]"; otherwise ParseLine rejects it and the record
        // is not checked.
        QTest::newRow("no bracket") << "plain text" << false << ""
                                    << ""
                                    << "";
        QTest::newRow("no closing") << "[12:00>msg" << false << ""
                                    << ""
                                    << "";
        QTest::newRow("] before [") << "]x[y" << false << ""
                                    << ""
                                    << "";
        // Text before the "[" is dropped: "junk[t]>m" keeps time t and message m.
        QTest::newRow("text before [") << "junk[t]>m" << true << "t"
                                       << ""
                                       << "m";
        // Without a single ">" all that follows "]" is the title and the description is empty.
        QTest::newRow("no gt") << "[t]only title" << true << "t"
                               << "only title"
                               << "";
        // Pairs ">>" read as one ">" until a single ">" comes: in ">>>" the first two are a pair
        // and the third divides, so the title is "a>b>" and the description "c>d".
        QTest::newRow("pairs then gt") << "[t]a>>b>>>c>d" << true << "t"
                                       << "a>b>"
                                       << "c>d";
        // The time ends at the first "]"; the second "]" belongs to the title and the last one to
        // the description.
        QTest::newRow("second ] kept") << "[t]]>m]" << true << "t"
                                       << "]"
                                       << "m]";
    }
    void readingRules() {
        QFETCH(QString, line);
        QFETCH(bool, kept);
        TLogRecord record;
        QCOMPARE(TLogFile::ParseLine(line, record), kept);
        if (!kept)
            return;
        QTEST(record.Time, "time");
        QTEST(record.Title, "title");
        QTEST(record.Description, "description");
    }

    // 100 lines of 100 characters (CR LF included) and one more: the newest 80
    // lines reach 8000 together, so the 21 oldest go.
    void sizeLimitKeepsNewestLinesReachingTheLimit() {
        // Each line is "[" + two digits + "]" + ">" + 93 letters + CR LF = 100 bytes, so the file
        // holds 10000.
        QTemporaryDir dir;
        const QString path = dir.filePath("Jotwell.log");
        QByteArray content;
        for (int i = 0; i < 100; ++i) {
            // "[" + 2 + "]" + ">" + 93 + CR LF = 100
            content += "[" + QByteArray::number(i % 100).rightJustified(2, '0') + "]>" +
                       QByteArray(93, 'a' + i % 26) + "\r\n";
        }
        WriteAll(path, content);
        TLogFile log;
        QVERIFY(log.SetFileName(path));
        QCOMPARE(log.Records().size(), 100);
        // Reading a file over the limit neither trims nor rewrites it.
        QCOMPARE(ReadAll(path), content); // reading writes nothing

        // The time "XX" has two characters, so the new line is 100 bytes too; 101 lines are held,
        // the newest 80 make 8000, and 101 - 80 = 21 of the oldest go, leaving "21" first.
        QVERIFY(log.Add(QStringLiteral("XX"), QString(), QString(93, u'z')));
        QCOMPARE(log.Records().size(), 80);
        QCOMPARE(log.Records().first().Time, QStringLiteral("21"));
        const QByteArray written = ReadAll(path);
        QCOMPARE(written.size(), 8000);
        QVERIFY(written.startsWith("[21]>"));
        QVERIFY(written.endsWith("[XX]>" + QByteArray(93, 'z') + "\r\n"));
    }

    void sizeLimitBelowKeepsAll() {
        QList<TLogRecord> records;
        for (int i = 0; i < 79; ++i)
            records.append({QStringLiteral("00"), QString(), QString(93, u'x')});
        // 79 lines of 100 bytes are 7900, below the limit, so nothing is dropped.
        TLogFile::ApplySizeLimit(records);
        QCOMPARE(records.size(), 79); // 7900 characters
        records.append({QStringLiteral("00"), QString(), QString(93, u'x')});
        records.prepend({QStringLiteral("old"), QString(), QString()});
        // One more full line brings the newer ones to exactly 8000, and the old line "[old]>" with
        // CR LF adds 8 more; 8008 is over the limit, so it goes, while exactly 8000 is allowed.
        TLogFile::ApplySizeLimit(records);
        QCOMPARE(records.size(), 80); // exactly 8000: the older one goes
        QCOMPARE(records.first().Time, QStringLiteral("00"));
    }

    // Lines without brackets vanish at the next rewrite; ">" in messages
    // survives a write and a read back.
    void rewriteDropsBadLinesAndRoundTrips() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Jotwell.log");
        // The middle line has no brackets and ends in a bare LF; it is still split off as a line
        // of its own and then dropped.
        WriteAll(path, "[1]>first\r\nno brackets here\n[2]>second > with >> marks\r\n");
        TLogFile log;
        QVERIFY(log.SetFileName(path));
        QCOMPARE(log.Records().size(), 2);
        QVERIFY(log.Add(QStringLiteral("3"), QString(), QStringLiteral("x>y")));
        QCOMPARE(ReadAll(path),
                 QByteArray("[1]>first\r\n[2]>second > with >> marks\r\n[3]>x>y\r\n"));
        TLogFile again;
        QVERIFY(again.SetFileName(path));
        // A second reader gets the same records, so the ">" marks survive writing and reading
        // back.
        QCOMPARE(again.Records(), log.Records());
    }

    // A write that stops in the middle (a kill, a full disk; here the file
    // size limit) leaves the old contents, never an empty or cut file.
    void interruptedWriteKeepsOldContents() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Jotwell.log");
        const QByteArray old = "[1]>old line\r\n";
        WriteAll(path, old);
        TLogFile log;
        QVERIFY(log.SetFileName(path));

        rlimit saved{};
        // The file size limit is lowered to 1024 bytes so that writing a 3000-character line fails
        // half-way.
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        // SIGXFSZ is ignored, so passing the limit makes the write fail with an error instead of
        // ending the process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const bool written = log.Add(QStringLiteral("2"), QString(), QString(3000, u'n'));
        // Limit and handler are restored before any check, so a failing check does not leave later
        // writes capped.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!written);
        QCOMPARE(ReadAll(path), old);
        // The directory holds only the log afterwards, so the failed write leaves no stray file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"Jotwell.log"}));
        // The next line that fits is written whole, with the records kept.
        QVERIFY(log.Add(QStringLiteral("3"), QString(), QStringLiteral("after")));
        QVERIFY(ReadAll(path).startsWith(old));
        QVERIFY(ReadAll(path).endsWith("[3]>after\r\n"));
    }

    void unwritableFileKeepsRecords() {
        QTemporaryDir dir;
        TLogFile log;
        // The folder does not exist; setting the name still succeeds because there is nothing to
        // read yet.
        QVERIFY(log.SetFileName(dir.filePath("missing-folder/Jotwell.log")));
        // The write fails and ErrorString tells why.
        QVERIFY(!log.Add(QStringLiteral("t"), QString(), QStringLiteral("kept")));
        QVERIFY(!log.ErrorString().isEmpty());
        // The record stays in memory even though it was never written.
        QCOMPARE(log.Records().size(), 1);
    }

    void timeText() {
        const QDateTime noon(QDate(2024, 3, 5), QTime(13, 4, 5));
        const QString text = TLogFile::TimeText(noon);
        const QString date = QLocale::system().toString(noon.date(), QLocale::ShortFormat);
        // The time text begins with the system locale's short date and a space; it never contains
        // "]", which would end the time field of a line.
        QVERIFY2(text.startsWith(date + u' '), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("04:05")) || text.contains(QStringLiteral("4:05")),
                 qPrintable(text));
        QVERIFY(!text.contains(u']'));
        // At midnight only the date is given.
        QCOMPARE(TLogFile::TimeText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0))), date);
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
