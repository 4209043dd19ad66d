// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion tool's log file: where it goes, and that it always holds
// every line logged so far.
#include "convert/core/ToolLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using convert::TToolLog;

class TestToolLog : public QObject {
    Q_OBJECT

    static QByteArray FileBytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void path() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("exe"));
        QCOMPARE(TToolLog::PathFor(dir.filePath("exe/JotwellConvert"), dir.filePath("data")),
                 dir.filePath("exe/JotwellConvert.log"));
        QCOMPARE(TToolLog::PathFor(dir.filePath("exe/JotwellConvert.exe"), dir.filePath("data")),
                 dir.filePath("exe/JotwellConvert.log"));
        // A folder where nothing can be written: the data folder, made.
        QCOMPARE(TToolLog::PathFor(dir.filePath("gone/JotwellConvert"), dir.filePath("data")),
                 dir.filePath("data/JotwellConvert.log"));
        QVERIFY(QFileInfo(dir.filePath("data")).isDir());
    }

    // The same folder as Jotwell's own log falls back to, whatever this
    // program is called.
    void jotwellDataFolder() {
        QCoreApplication::setApplicationName("Jotwell");
        const QString jotwell =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QCoreApplication::setApplicationName("Jotwell Conversion");
        QCOMPARE(TToolLog::JotwellDataFolder(), jotwell);
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Jotwell Conversion"));
    }

    void holdsEveryLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("JotwellConvert.log");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("from an earlier run, longer than what follows\r\n");
        old.close();
        TToolLog log(path);
        QVERIFY(log.Add("Creating NotesStore"));
        QCOMPARE(FileBytes(path), QByteArray("Creating NotesStore\r\n"));
        QVERIFY(log.Add(QString::fromUtf8("  Über")));
        QCOMPARE(FileBytes(path), QByteArray("Creating NotesStore\r\n  \xc3\x9c"
                                             "ber\r\n"));
        QVERIFY(log.Add("END"));
        QCOMPARE(FileBytes(path), QByteArray("Creating NotesStore\r\n  \xc3\x9c"
                                             "ber\r\nEND\r\n"));
    }

    // With an interval, lines wait until it has passed, or until Flush().
    void flushInterval() {
        QTemporaryDir dir;
        const QString path = dir.filePath("JotwellConvert.log");
        {
            TToolLog log(path);
            log.SetFlushInterval(60000);
            QVERIFY(log.Add("one"));
            QVERIFY(log.Add("two"));
            QCOMPARE(FileBytes(path), QByteArray("one\r\n"));
            QVERIFY(log.Flush());
            QCOMPARE(FileBytes(path), QByteArray("one\r\ntwo\r\n"));
            QVERIFY(log.Add("three"));
        }
        QCOMPARE(FileBytes(path), QByteArray("one\r\ntwo\r\nthree\r\n"));
    }

    // A file that could not be written gets the whole text once it can.
    void writableAgain() {
        QTemporaryDir dir;
        const QString path = dir.filePath("later/JotwellConvert.log");
        TToolLog log(path);
        QVERIFY(!log.Add("first"));
        QVERIFY(!log.ErrorString().isEmpty());
        QVERIFY(QDir().mkpath(dir.filePath("later")));
        QVERIFY(log.Add("second"));
        QVERIFY(log.ErrorString().isEmpty());
        QCOMPARE(FileBytes(path), QByteArray("first\r\nsecond\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestToolLog)
#include "tst_toollog.moc"
