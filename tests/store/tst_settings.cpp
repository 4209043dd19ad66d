// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"
#include "store/Properties.h"
#include "store/Settings.h"
#include "store/Utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file, the name=value lists and the small utilities.
class TestSettings : public QObject {
    Q_OBJECT

    static void Write(const QString &path, const QByteArray &bytes) {
        // QVERIFY inside this helper only returns from the helper; the failure is still recorded
        // against the running test. WriteOnly truncates, so the file holds exactly these bytes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString &path) {
        QFile f(path);
        // A missing or unreadable file yields a marker that no expected content equals, so the
        // QCOMPARE fails visibly instead of matching an empty expectation.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

private slots:
    // Runs after every test function and clears the global settings and properties, so each test
    // starts with nothing loaded and Properties() null again.
    void cleanup() {
        ResetSettingsForTests();
        ResetPropertiesForTests();
    }

    void settingsListLines() {
        TSettingsList list;
        // LF, CRLF and a lone CR all end a line, blank lines are kept, and only the first '='
        // splits key from value, so "key=a=b" has the value "a=b".
        list.SetText(QStringLiteral("[Section]\nOpenTopic=tab\r\n\r\nopentopic=window\rkey=a=b"));
        QCOMPARE(list.Lines(),
                 (QStringList{"[Section]", "OpenTopic=tab", "", "opentopic=window", "key=a=b"}));
        QVERIFY(list.HasKey(QStringLiteral("OPENTOPIC")));
        // Keys are matched without regard to letter case, so "opentopic" finds the "OpenTopic"
        // line before the later "opentopic" one.
        QCOMPARE(list.Value(QStringLiteral("opentopic")), "tab"); // the first line wins
        QCOMPARE(list.Value(QStringLiteral("KEY")), "a=b");
        // A line without '=', such as a section header, is kept in the text but is never a key.
        QVERIFY(!list.HasKey(QStringLiteral("[Section]")));
        QCOMPARE(list.Value(QStringLiteral("missing")), "");
        // Setting an existing key rewrites its first line in place; new keys are appended at the
        // end, and an empty value still writes "empty=" and keeps the key.
        list.SetValue(QStringLiteral("OpenTopic"), QStringLiteral("Window"));
        list.SetValue(QStringLiteral("database"), QStringLiteral("/home/ü/n.jdb"));
        list.SetValue(QStringLiteral("empty"), QString());
        // Text ends every line with CRLF, including the last, whatever line ends the input had.
        QCOMPARE(list.Text(), "[Section]\r\nOpenTopic=Window\r\n\r\nopentopic=window\r\nkey=a=b\r\n"
                              "database=/home/ü/n.jdb\r\nempty=\r\n");
        QVERIFY(list.HasKey(QStringLiteral("empty")));
    }

    // When both folders hold the file, the executable folder wins, and the save goes back only to
    // the path that load chose.
    void loadPrefersTheExecutableFolder() {
        QTemporaryDir exe, docs;
        Write(exe.filePath("Jotwell3.ini"), "OpenTopic=window\r\n");
        Write(docs.filePath("Jotwell3.ini"), "OpenTopic=tab\r\n");
        LoadSettings(exe.path(), docs.path());
        QCOMPARE(SettingsPath(), exe.filePath("Jotwell3.ini"));
        QCOMPARE(Settings().Value("OpenTopic"), "window");
        Settings().SetValue("database", "/x.jdb");
        SaveSettings();
        // NamespaceWindows=yes is a default that load appends when the file lacks it, so it comes
        // before "database", which is set after loading.
        QCOMPARE(Read(exe.filePath("Jotwell3.ini")),
                 "OpenTopic=window\r\nNamespaceWindows=yes\r\ndatabase=/x.jdb\r\n");
        // The file in the documents folder is left untouched.
        QCOMPARE(Read(docs.filePath("Jotwell3.ini")), "OpenTopic=tab\r\n");
    }

    void loadFromDocumentsOrDefaults() {
        QTemporaryDir exe, docs;
        Write(docs.filePath("Jotwell3.ini"), "NamespaceWindows=no\nforeign line\n");
        LoadSettings(exe.path(), docs.path());
        QCOMPARE(SettingsPath(), docs.filePath("Jotwell3.ini"));
        // The unknown line is kept verbatim, LF becomes CRLF, and the missing OpenTopic default is
        // appended with the value "tab".
        QCOMPARE(Settings().Text(), "NamespaceWindows=no\r\nforeign line\r\nOpenTopic=tab\r\n");

        // Neither file: defaults, and the file goes to the documents folder,
        // which a fresh account may not have yet.
        const QString newDocs = docs.filePath("Documents");
        // This folder does not exist yet and holds no file, so defaults are used.
        LoadSettings(exe.path(), newDocs);
        // The defaults, in order, are OpenTopic=tab and NamespaceWindows=yes; no database key is
        // added.
        QCOMPARE(Settings().Text(), "OpenTopic=tab\r\nNamespaceWindows=yes\r\n");
        QVERIFY(!Settings().HasKey("database"));
        // Saving creates the missing documents folder before writing the file there.
        SaveSettings();
        QCOMPARE(Read(QDir(newDocs).filePath("Jotwell3.ini")),
                 "OpenTopic=tab\r\nNamespaceWindows=yes\r\n");
        // Nothing is written to the executable folder when the file was not found there.
        QVERIFY(!QFile::exists(exe.filePath("Jotwell3.ini")));
    }

    // Each row gives the raw file bytes and the two values expected after load. In these rows
    // "Window" with a capital, a trailing blank and an empty value all fall back to the defaults,
    // lower-case keys are still found, and a UTF-8 byte order mark does not hide the first key.
    void repairAtLoad_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("openTopic");
        QTest::addColumn<QString>("namespaceWindows");
        QTest::newRow("capital W is repaired") << QByteArray("OpenTopic=Window") << "tab"
                                               << "yes";
        QTest::newRow("lower-case key is found")
            << QByteArray("opentopic=window\r\nnamespacewindows=no") << "window"
            << "no";
        QTest::newRow("blank after value")
            << QByteArray("OpenTopic=window \r\nNamespaceWindows=") << "tab"
            << "yes";
        QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbfOpenTopic=window") << "window"
                                   << "yes";
    }
    void repairAtLoad() {
        QFETCH(QByteArray, file);
        QFETCH(QString, openTopic);
        QFETCH(QString, namespaceWindows);
        QTemporaryDir exe, docs;
        Write(exe.filePath("Jotwell3.ini"), file);
        LoadSettings(exe.path(), docs.path());
        QCOMPARE(Settings().Value("OpenTopic"), openTopic);
        QCOMPARE(Settings().Value("NamespaceWindows"), namespaceWindows);
    }

    // The lone 0xF6 byte is not valid UTF-8, yet it is expected to read as "ö", so such a file is
    // decoded with a single-byte code page.
    void windowsFileIsReadAsAnsi() {
        QTemporaryDir exe, docs;
        Write(exe.filePath("Jotwell3.ini"), "database=C:\\Users\\J\xf6rg\\n.jdb\r\n");
        LoadSettings(exe.path(), docs.path());
        QCOMPARE(Settings().Value("database"), QStringLiteral("C:\\Users\\Jörg\\n.jdb"));
    }

    // A folder at the file's path makes both reading and replacing the file fail.
    void unreadableOrUnwritableFile() {
        QTemporaryDir exe, docs;
        // A folder where the file should be: it can be neither read nor replaced.
        QVERIFY(QDir().mkpath(exe.filePath("Jotwell3.ini")));
        // Load throws a message that names the full path and carries the system's reason after the
        // colon.
        QVERIFY(ExceptionText([&] { LoadSettings(exe.path(), docs.path()); })
                    .startsWith(QStringLiteral("Could not read the settings file \"%1\": ")
                                    .arg(exe.filePath("Jotwell3.ini"))));
        // Save reports the same path, so the failed load still recorded which file it meant to
        // use.
        QVERIFY(ExceptionText([] { SaveSettings(); })
                    .startsWith(QStringLiteral("Could not save the settings file \"%1\": ")
                                    .arg(exe.filePath("Jotwell3.ini"))));
        // The failed save leaves the folder in place.
        QVERIFY(QFileInfo(exe.filePath("Jotwell3.ini")).isDir());
    }

    void propertiesList() {
        // There are no properties until CreateProperties makes them.
        QVERIFY(Properties() == nullptr);
        TPropertiesList &p = CreateProperties();
        QCOMPARE(Properties(), &p);
        // As with settings, keys ignore case and the first matching line wins, so "300" is found,
        // not "999".
        p.SetText(QStringLiteral("a=1\r\nList.Width=300\nfree text\nLIST.width=999\n"));
        QCOMPARE(p.Value("list.WIDTH"), "300");
        QVERIFY(p.HasKey("A"));
        QVERIFY(!p.HasKey("free text"));
        // Unlike the settings list, an empty value removes the key's line.
        p.SetValue("a", "");
        QVERIFY(!p.HasKey("a"));
        QCOMPARE(p.Value("list.width"), "300"); // lookup still right after a removal
        // Replacing a value rewrites the whole line with the key spelled as passed, turning
        // "List.Width=300" into "LIST.WIDTH=310".
        p.SetValue("LIST.WIDTH", "310");
        p.SetValue("new", "x=y");
        // An empty value for a key that is not there adds nothing.
        p.SetValue("absent", "");
        QCOMPARE(p.Value("NEW"), "x=y");
        // "a=1" is gone, the line without '=' stays, and "new" is appended with its value "x=y"
        // intact.
        QCOMPARE(p.Text(), "LIST.WIDTH=310\r\nfree text\r\nLIST.width=999\r\nnew=x=y\r\n");
        p.SetValue("list.width", "");
        QCOMPARE(p.Value("list.width"), "999"); // the next line of that name
        // Creating again replaces the list with an empty one that Properties() now returns.
        CreateProperties();
        QVERIFY(Properties()->Text().isEmpty());
    }

    // WordCount counts maximal runs of characters other than ASCII letters, digits and underscore:
    // "two words\r\n" has the runs " " and "\r\n", giving 2, and "naïve café" has "ï", " " and
    // "é", giving 3.
    void wordCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one word") << "word" << 0;
        QTest::newRow("two words") << "two words" << 1;
        QTest::newRow("two words and CR LF") << "two words\r\n" << 2;
        QTest::newRow("comma and blank") << "two, words" << 1;
        QTest::newRow("leading blank") << " two words" << 2;
        QTest::newRow("hyphen separates") << "well-known" << 1;
        QTest::newRow("underscore and digits") << "snake_case 42" << 1;
        QTest::newRow("non-ASCII separates") << "naïve café" << 3;
        QTest::newRow("tabs and form feed") << "a\t\f\tb\n" << 2;
    }
    void wordCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(WordCount(text), count);
    }

    // ReaderWordCount counts words as a reader would: letters of any script, combining marks and
    // letters outside the BMP stay inside a word, as do an inner apostrophe or a single hyphen,
    // while "--" splits. A dot or comma joins digits ("3.14", "1,000") but splits letters, so "a/b
    // a.b a,b" gives 6, and runs of punctuation alone give 0.
    void readerWordCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks only") << " \t\r\n " << 0;
        QTest::newRow("one word") << "word" << 1;
        QTest::newRow("one word between blanks") << "  word\r\n" << 1;
        QTest::newRow("sentence") << "Two words, then three." << 4;
        QTest::newRow("Russian sentence") << QString::fromUtf8("Привет, как дела?") << 3;
        QTest::newRow("accented letters") << QString::fromUtf8("naïve café") << 2;
        QTest::newRow("combining mark") << QString::fromUtf8("cafe\u0301 au lait") << 3;
        QTest::newRow("Japanese without blanks") << QString::fromUtf8("日本語のテキスト。") << 1;
        QTest::newRow("letter outside the BMP") << QString::fromUtf8("\U00020000x y") << 2;
        QTest::newRow("apostrophe") << "don't stop" << 2;
        QTest::newRow("typographic apostrophe") << QString::fromUtf8("don\u2019t") << 1;
        QTest::newRow("hyphenated") << "a well-known fact" << 3;
        QTest::newRow("hyphens around a word") << "-x-" << 1;
        QTest::newRow("dash between words") << "rock -- roll" << 2;
        QTest::newRow("double hyphen") << "rock--roll" << 2;
        QTest::newRow("quoted") << "'quoted' words" << 2;
        QTest::newRow("numbers") << "3.14 and 1,000 or 42" << 5;
        QTest::newRow("full stop after a number") << "It was 42. Then" << 4;
        QTest::newRow("underscores") << "snake_case _x_" << 2;
        QTest::newRow("punctuation runs") << "!!! ... ?? -- ''" << 0;
        QTest::newRow("joined by punctuation") << "a/b a.b a,b" << 6;
    }
    void readerWordCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(ReaderWordCount(text), count);
    }

    void volumeSerialAndFolders() {
        QTemporaryDir dir;
        // For an existing folder the serial is eight upper-case hex digits; a path that does not
        // exist, or an empty one, gives an empty string.
        const QString serial = VolumeSerial(dir.path());
        QVERIFY2(QRegularExpression("^[0-9A-F]{8}$").match(serial).hasMatch(), qPrintable(serial));
        QCOMPARE(VolumeSerial(dir.filePath("x/y")), QString());
        QCOMPARE(VolumeSerial(QString()), QString());
        QVERIFY(!DocumentsFolderPath().isEmpty());
        QCOMPARE(Larger(-3, 2), 2);
        QCOMPARE(Smaller(-3, 2), -3);
        QCOMPARE(Larger(INT_MIN, INT_MAX), INT_MAX);
    }
};

// Builds main on a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
