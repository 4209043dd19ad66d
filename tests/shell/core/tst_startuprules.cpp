// SPDX-License-Identifier: GPL-3.0-or-later
// Widget-free start-up rules: session text layout, database choice, shipped
// files, log file place, boolean text.
#include "ExceptionText.h"
#include "shell/core/StartupRules.h"
#include "topic/core/SessionText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStartupRules : public QObject {
    Q_OBJECT

    static void Touch(const QString &path) {
        // Opening the path write-only creates an empty file; a failed QVERIFY here returns from
        // Touch only, and the test is still marked failed.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void sessionBuild() {
        const QList<TSessionBlock> blocks{
            {QStringLiteral("Work:Ideas"), {QStringLiteral("Home"), QStringLiteral("Work:Ideas")}},
            {QStringLiteral("Lonely"), {}}};
        // Each block is written as its reference line, then one line per tab, then a line holding
        // only "%", every line ending in CRLF; a block without tabs is just its reference and "%".
        QCOMPARE(BuildSessionText(blocks),
                 QStringLiteral("Work:Ideas\r\nHome\r\nWork:Ideas\r\n%\r\nLonely\r\n%\r\n"));
        // No blocks give an empty text, not a lone "%".
        QCOMPARE(BuildSessionText({}), QString());
        // Building and then parsing gives back equal blocks, so the two functions agree on the
        // layout.
        QCOMPARE(ParseSessionText(BuildSessionText(blocks)), blocks);
    }

    void sessionParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<TSessionBlock>>("blocks");
        using L = QList<TSessionBlock>;
        QTest::newRow("empty") << "" << L{};
        QTest::newRow("converter default") << "Home\r\nHome\r\n%\r\n"
                                           << L{{"Home", {"Home"}, true}};
        // A bare LF also ends a line, and a final "%" without a line break still closes the block.
        QTest::newRow("lf only, no final break") << "a\nb\nc\n%" << L{{"a", {"b", "c"}, true}};
        QTest::newRow("no tabs") << "a\r\n%\r\nb\r\n%\r\n" << L{{"a", {}, true}, {"b", {}, true}};
        // Text that ends before a "%" line gives a last block whose third value is false.
        QTest::newRow("last block open") << "a\r\n%\r\nb\r\nx\r\n"
                                         << L{{"a", {}, true}, {"b", {"x"}, false}};
        // The line after a "%" is always the next block's reference, even when it is empty.
        QTest::newRow("empty line starts a window") << "a\r\n%\r\n\r\nx\r\n%\r\n"
                                                    << L{{"a", {}, true}, {"", {"x"}, true}};
        // A block's first line is its reference even when it reads "%"; only a later "%" line
        // closes the block.
        QTest::newRow("percent first is a ref") << "%\r\n%\r\n" << L{{"%", {}, true}};
        // Only a line that is exactly "%" closes a block, so "%x" and " %" are kept as tabs.
        QTest::newRow("near percent is a tab") << "a\r\n%x\r\n %\r\n%\r\n"
                                               << L{{"a", {"%x", " %"}, true}};
    }
    void sessionParse() {
        QFETCH(QString, text);
        // QTEST compares the result with the "blocks" column of the current row.
        QTEST(ParseSessionText(text), "blocks");
    }

    void databaseChoice() {
        QTemporaryDir exe;
        // No file beside the executable: the settings key, even for a missing file.
        TDatabaseChoice c = ChooseDatabase(exe.path(), QStringLiteral("/nowhere/x.jdb"));
        QCOMPARE(c.Source, TDatabaseSource::SettingsKey);
        QCOMPARE(c.Path, QStringLiteral("/nowhere/x.jdb"));
        // An empty value is no value.
        QCOMPARE(ChooseDatabase(exe.path(), QString()).Source, TDatabaseSource::FirstLaunch);
        // The first-launch choice carries no path.
        QVERIFY(ChooseDatabase(exe.path(), QString()).Path.isEmpty());
        // A database beside the executable wins.
        Touch(exe.filePath("Jotwell.jdb"));
        c = ChooseDatabase(exe.path(), QStringLiteral("/nowhere/x.jdb"));
        QCOMPARE(c.Source, TDatabaseSource::BesideExecutable);
        QCOMPARE(c.Path, exe.filePath("Jotwell.jdb"));
    }

    void shippedFile() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        QVERIFY(QDir(prefix.path()).mkpath("share/jotwell"));
        const QString bin = prefix.filePath("bin");
        // With neither file present, the result still names the file in the bin folder.
        QCOMPARE(ShippedFilePath(bin, "Default.jdb"), bin + "/Default.jdb");
        Touch(prefix.filePath("share/jotwell/Default.jdb"));
        // With only the copy under share/jotwell, that copy is chosen.
        QCOMPARE(ShippedFilePath(bin, "Default.jdb"), prefix.filePath("share/jotwell/Default.jdb"));
        Touch(bin + "/Default.jdb");
        // Once both exist, the file in the bin folder wins again.
        QCOMPARE(ShippedFilePath(bin, "Default.jdb"), bin + "/Default.jdb");
    }

    void logFilePlace() {
        QTemporaryDir exe;
        QTemporaryDir data;
        // The executable's folder can be written, so the log goes there and the data folder "d" is
        // not needed.
        QCOMPARE(LogFilePath(exe.path(), data.filePath("d")), exe.filePath("Jotwell.log"));
        QVERIFY(!QFileInfo::exists(exe.filePath("Jotwell.log"))); // the probe leaves nothing
#ifdef Q_OS_LINUX
        // A folder nobody can create files in, root included.
        QCOMPARE(LogFilePath("/proc", data.filePath("d")), data.filePath("d/Jotwell.log"));
        // Falling back to the data folder creates "d", which did not exist before.
        QVERIFY(QFileInfo(data.filePath("d")).isDir());
#endif
    }

    void volumeRoot() {
        QTemporaryDir dir;
        // The path need not exist: for a missing nested file the result is the temporary folder
        // itself, the same as for an existing file directly inside it.
        QCOMPARE(VolumeRootOf(dir.filePath("a/b/c.jdb")), dir.path());
        Touch(dir.filePath("x.jdb"));
        QCOMPARE(VolumeRootOf(dir.filePath("x.jdb")), dir.path());
    }

    void booleanText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: not boolean
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("FALSE") << "FALSE" << 0;
        QTest::newRow("0") << "0" << 0;
        // "-1" reads as true, "0" as false.
        QTest::newRow("-1") << "-1" << 1;
        QTest::newRow("yes") << "yes" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void booleanText() {
        QFETCH(QString, text);
        QFETCH(int, value);
        // Rows with 0 or 1 check the value; rows with -1 expect an exception instead.
        if (value >= 0) {
            QCOMPARE(ReadBooleanText(text), value == 1);
            return;
        }
        // The message quotes the input as given, so empty input gives "'' is not a valid boolean
        // value".
        QCOMPARE(ExceptionText([&] { ReadBooleanText(text); }),
                 QStringLiteral("'%1' is not a valid boolean value").arg(text));
    }
};

QTEST_GUILESS_MAIN(TestStartupRules)
#include "tst_startuprules.moc"
