// SPDX-License-Identifier: GPL-3.0-or-later
// The login entry: written and removed, its state read back as the desktop
// reads it, and the written file accepted by the desktop's own validator for
// program paths with the characters an Exec key reserves.
#include "dialogs/core/Autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestAutostart : public QObject {
    Q_OBJECT

    static void Write(const QString &path, const QByteArray &text) {
        // mkpath makes the autostart folder and any missing parents first, so the entry can be
        // placed in a fresh temporary config folder. A failed open only ends this helper; the
        // calling test records the failure and keeps running.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void writesAndRemoves() {
        QTemporaryDir config;
        const QString file = config.filePath("autostart/jotwell.desktop");
        // The entry's path is the config folder plus "autostart/jotwell.desktop". No file exists
        // there yet, so the state reads as off.
        QCOMPARE(AutostartFilePath(config.path()), file);
        QVERIFY(!AutostartEnabled(config.path()));
        // The autostart folder does not exist yet: it is made.
        SetAutostart(config.path(), true, "/usr/bin/Jotwell");
        QVERIFY(QFile::exists(file));
        QVERIFY(AutostartEnabled(config.path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The group header must open the file. Each key is matched with a leading line feed, so it
        // must start a line of its own.
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nExec=/usr/bin/Jotwell\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        f.close();
        // Switching off deletes the file rather than rewriting it; the next line checks that
        // nothing is left.
        SetAutostart(config.path(), false, "/usr/bin/Jotwell");
        QVERIFY(!QFile::exists(file));
        QVERIFY(!AutostartEnabled(config.path()));
        // Removing what is not there is no error.
        SetAutostart(config.path(), false, "/usr/bin/Jotwell");
    }

    void stateAsTheDesktopReadsIt_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        // Hidden=true and X-GNOME-Autostart-enabled=false each read as off. Only keys in the
        // [Desktop Entry] group count: in the last row Hidden sits in a [Desktop Action y] group,
        // so the entry still reads as on.
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=x\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=x\nHidden=true\n") << false;
        QTest::newRow("gnome off")
            << QByteArray("[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("gnome on")
            << QByteArray("[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=true\n") << true;
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action y]\nHidden=true\n") << true;
    }
    void stateAsTheDesktopReadsIt() {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        QTemporaryDir config;
        Write(AutostartFilePath(config.path()), text);
        QCOMPARE(AutostartEnabled(config.path()), enabled);
        // Switching it on writes our own entry over a hidden one.
        SetAutostart(config.path(), true, "/opt/J/Jotwell");
        QVERIFY(AutostartEnabled(config.path()));
    }

    void execValue_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("value");
        // A blank wraps the value in double quotes, but a percent sign alone only doubles and adds
        // no quotes. Inside quotes, a quote or dollar gets two backslashes, and one backslash in
        // the path becomes four in the value, as the literals below spell out once C++ escaping is
        // removed.
        QTest::newRow("plain") << "/usr/bin/Jotwell"
                               << "/usr/bin/Jotwell";
        QTest::newRow("blank") << "/home/a b/Jotwell"
                               << "\"/home/a b/Jotwell\"";
        QTest::newRow("percent") << "/opt/100%/Jotwell"
                                 << "/opt/100%%/Jotwell";
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/Jotwell"
                                          << "\"/opt/a\\\\\"b\\\\$c/Jotwell\"";
        QTest::newRow("backslash") << "/opt/a\\b/Jotwell"
                                   << "\"/opt/a\\\\\\\\b/Jotwell\"";
    }
    void execValue() {
        QFETCH(QString, program);
        QFETCH(QString, value);
        QCOMPARE(DesktopExecValue(program), value);
    }

    void entryPassesTheValidator_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/usr/bin/Jotwell";
        // One path that holds a blank, an apostrophe, a percent sign, double quotes and a dollar
        // together.
        QTest::newRow("odd") << "/home/a b/it's 100% \"mine\" $HOME/Jotwell";
    }
    void entryPassesTheValidator() {
        QFETCH(QString, program);
        // The validator is looked up on PATH. When it is absent the test fails rather than being
        // skipped.
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QFAIL("desktop-file-validate is missing (apt-get install desktop-file-utils)");
        QTemporaryDir config;
        SetAutostart(config.path(), true, program);
        QProcess p;
        p.start(validator, {AutostartFilePath(config.path())});
        QVERIFY(p.waitForFinished());
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        // Any output fails the row, even when the exit code is 0, so warnings count too; the
        // output becomes the failure message.
        QVERIFY2(p.exitCode() == 0 && out.isEmpty(), out.constData());
    }
};

// No GUI application is made, as these tests only touch files and a child process.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
