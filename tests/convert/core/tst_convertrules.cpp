// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of reading a pre-3.0 topic folder, and the tool's command line.
#include "ExceptionText.h"
#include "convert/core/CommandLine.h"
#include "convert/core/ConvertRules.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace convert;

// Table-driven tests for the pure conversion rules: each *_data slot supplies rows, and the slot
// of the same name without the suffix runs once per row through QFETCH.
class TestConvertRules : public QObject {
    Q_OBJECT

private slots:
    // Every line end, whether LF, CR or CRLF, is expected to come out as CRLF, and a last line
    // without one gains one; an empty file stays empty.
    void topicContent_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        QTest::newRow("last line without break")
            << QByteArray("{\\rtf1 a}") << QByteArray("{\\rtf1 a}\r\n");
        QTest::newRow("LF ends") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR ends") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
        // Traced: "a\r\n" is one line and the next "\r\n" an empty one; "b\n" ends b, then the
        // lone "\r" is a break of its own, so "\n\r" yields an empty line before "c", which gains
        // a final CRLF.
        QTest::newRow("mixed and empty lines")
            << QByteArray("a\r\n\r\nb\n\rc") << QByteArray("a\r\n\r\nb\r\n\r\nc\r\n");
        QTest::newRow("only a break") << QByteArray("\n") << QByteArray("\r\n");
        // Bytes above 0x7F pass through untouched, so no text decoding is expected.
        QTest::newRow("8-bit bytes kept") << QByteArray("caf\xe9\r\n") << QByteArray("caf\xe9\r\n");
    }
    void topicContent() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, content);
        QCOMPARE(TopicContentOf(file), content);
    }

    // xywh lists X, Y, W, H as filled from the l, t, w and h keys; an empty list marks a row that
    // must throw instead.
    void position_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("xywh");
        QTest::newRow("empty") << QByteArray() << QList<int>{0, 0, 0, 0};
        // A key that is absent leaves its field at 0.
        QTest::newRow("only w") << QByteArray("w=300") << QList<int>{0, 0, 300, 0};
        QTest::newRow("all four, section header ignored")
            << QByteArray("[Pos]\r\nl=10\r\nt=-20\r\nw=300\r\nh=400\r\n")
            << QList<int>{10, -20, 300, 400};
        // Key names ignore case and the first line for a key wins: L=1 sets X to 1, the later l=2
        // is ignored, and H=7 sets H.
        QTest::newRow("names in any case, first line counts")
            << QByteArray("L=1\nl=2\nH=7\n") << QList<int>{1, 0, 0, 7};
        QTest::newRow("blanks around the value") << QByteArray("t= 5 \r") << QList<int>{0, 5, 0, 0};
        // Only the single-letter keys count, and a line with no '=' at all, like the last "w", is
        // skipped without error.
        QTest::newRow("other names ignored")
            << QByteArray("left=9\nx=3\nw") << QList<int>{0, 0, 0, 0};
        // The name ends at the first '=', so the value of "h==4" is "=4", which is not an integer.
        QTest::newRow("text after the first =") << QByteArray("h==4") << QList<int>{};
    }
    void position() {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, xywh);
        if (xywh.isEmpty()) {
            QCOMPARE(ExceptionText([&] { PositionOf(file); }),
                     QStringLiteral("'=4' is not a valid integer value"));
            return;
        }
        // Packing the four fields into one list makes a failure print all of them side by side.
        const TTopicPos pos = PositionOf(file);
        QCOMPARE((QList<int>{pos.X, pos.Y, pos.W, pos.H}), xywh);
    }

    // A key that is present with a bad value throws, unlike an absent key: empty text, trailing
    // letters, a decimal point and a number too large for int all fail, with the value quoted in
    // the message.
    void badPositionValues() {
        for (const char *value : {"abc", "", "12x", "99999999999", "1.5"}) {
            const QByteArray file = QByteArray("w=") + value;
            QCOMPARE(ExceptionText([&] { PositionOf(file); }),
                     QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(value)));
        }
    }

    // Only the final ".rtf" is cut, in any letter case, so "a.b.rtf" keeps its inner dot and
    // ".rtf" alone leaves an empty name.
    void topicName() {
        QCOMPARE(TopicNameOf(QStringLiteral("a.b.rtf")), QStringLiteral("a.b"));
        QCOMPARE(TopicNameOf(QStringLiteral("Home.RTF")), QStringLiteral("Home"));
        QCOMPARE(TopicNameOf(QStringLiteral(".rtf")), QString());
    }

    // The folder is everything before the last separator, except that a file at the root keeps
    // "/"; a bare name or an empty path has no folder.
    void targetFolder_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("folder");
        QTest::newRow("path") << "/home/me/notes/x.jdb"
                              << "/home/me/notes";
        QTest::newRow("root keeps its separator") << "/x.jdb"
                                                  << "/";
        QTest::newRow("bare name") << "x.jdb"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("relative") << "notes/x.jdb"
                                  << "notes";
    }
    void targetFolder() {
        QFETCH(QString, target);
        QFETCH(QString, folder);
        QCOMPARE(TargetFolderOf(target), folder);
    }

    // The two messages, exactly; a source or target that is fine gives none.
    void messages() {
        // A fresh temporary folder has no Topics folder inside, so it is not a valid source and
        // the message ends with its path.
        QTemporaryDir dir;
        const QString source = dir.path();
        QCOMPARE(SourceDirProblem(source).value_or("<none>"),
                 QStringLiteral("This is not a valid path for a pre-3.0\nJotwell installation. "
                                "Please check the path:\n\n") +
                     source);
        // With an empty path the message is just the fixed text.
        QCOMPARE(SourceDirProblem(QString()).value_or("<none>"),
                 QStringLiteral("This is not a valid path for a pre-3.0\nJotwell installation. "
                                "Please check the path:\n\n"));
        // "Topics" as a file is no folder; in another letter case it is one.
        QFile file(dir.filePath("Topics"));
        // A plain file named Topics must not count as the Topics folder.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(SourceDirProblem(source).has_value());
        QVERIFY(file.remove());
        // The Topics folder is found in any letter case, and TopicsFolderOf returns the name as it
        // is on disk, not "Topics".
        QVERIFY(QDir(source).mkdir("tOPICS"));
        QVERIFY(!SourceDirProblem(source).has_value());
        QCOMPARE(TopicsFolderOf(source).value_or("<none>"), dir.filePath("tOPICS"));

        // The target message ends with the missing folder, not the file path; a bare name or an
        // empty path, which have no folder, get the fixed text alone.
        const QString missing = dir.filePath("nowhere");
        const QString prefix = QStringLiteral(
            "The file selected for output is in a \nnonexistent folder. Please select a file in a "
            "valid folder.\n\n");
        QCOMPARE(TargetFileProblem(missing + "/x.jdb").value_or("<none>"), prefix + missing);
        QCOMPARE(TargetFileProblem("x.jdb").value_or("<none>"), prefix);
        QCOMPARE(TargetFileProblem("").value_or("<none>"), prefix);
        QVERIFY(!TargetFileProblem(dir.filePath("x.jdb")).has_value());
    }

    // The parsed column is the six fields joined by spaces, with an empty source and target
    // leaving a run of spaces: "1 0   1 1" means window on, no help, both paths empty and both
    // options on. A leading '|' marks a row whose expected error text follows it.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("parsed"); // window help source target setdb launch | error
        QTest::newRow("none: the window") << QStringList{} << "1 0   1 1";
        QTest::newRow("both values")
            << QStringList{"--source", "/old", "--target", "/n.jdb"} << "0 0 /old /n.jdb 1 1";
        // Values may follow '=' and may hold spaces, options may come in any order, and each --no-
        // flag clears its field.
        QTest::newRow("= form and options")
            << QStringList{"--target=/n.jdb", "--no-launch", "--source=/o d", "--no-set-user-db"}
            << "0 0 /o d /n.jdb 0 0";
        // --help needs no source or target and gives no window.
        QTest::newRow("help") << QStringList{"--help"} << "0 1   1 1";
        QTest::newRow("missing target")
            << QStringList{"--source", "/old"} << "|--target is missing";
        QTest::newRow("missing source") << QStringList{"--target", "/n"} << "|--source is missing";
        QTest::newRow("value missing") << QStringList{"--source"} << "|--source needs a value";
        // An unknown argument is an error even when both required values are given.
        QTest::newRow("unknown") << QStringList{"--source", "a", "--target", "b", "-x"}
                                 << "|unknown argument \"-x\"";
        QTest::newRow("value on a flag")
            << QStringList{"--no-launch=1"} << "|--no-launch takes no value";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, parsed);
        const TCommandLine line = TCommandLine::Parse(args);
        if (parsed.startsWith('|')) {
            QCOMPARE(line.Error, parsed.mid(1));
            return;
        }
        QCOMPARE(line.Error, QString());
        // The two-argument arg() fills %3 and %4 with source and target at once, and the next
        // calls fill %5 and %6.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(int(line.Window))
                     .arg(int(line.Help))
                     .arg(line.Source, line.Target)
                     .arg(int(line.SetUserDB))
                     .arg(int(line.Launch)),
                 parsed);
    }
};

// A core application is enough here, since no widget is created.
QTEST_GUILESS_MAIN(TestConvertRules)
#include "tst_convertrules.moc"
