// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance guard and the termination signals.
#include "shell/SignalQuit.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    // The second guard of the same folder finds the first; it can ask the first
    // to show Home. Another folder is another user's business.
    void guardAndHomeRequest() {
        QTemporaryDir dir;
        TSingleInstance first(dir.path());
        QVERIFY(!first.AnotherIsRunning());
        QCOMPARE(first.LockFilePath(), dir.filePath("Jotwell3MuteX"));
        first.Listen();
        QSignalSpy home(&first, &TSingleInstance::HomeRequested);

        TSingleInstance second(dir.path());
        QVERIFY(second.AnotherIsRunning());
        QCOMPARE(second.ServerName(), first.ServerName());
        QVERIFY(second.AskRunningToShowHome());
        QVERIFY(home.wait(2000));
        QCOMPARE(home.size(), 1);

        QTemporaryDir other;
        TSingleInstance elsewhere(other.path());
        QVERIFY(!elsewhere.AnotherIsRunning());
        QVERIFY(elsewhere.ServerName() != first.ServerName());
        QVERIFY(!elsewhere.AskRunningToShowHome(200)); // nobody listens there
    }

    // A lock left by a process that is gone is taken over.
    void staleLockTakenOver() {
        QTemporaryDir dir;
        QFile stale(dir.filePath("Jotwell3MuteX"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999999\nJotwell\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        TSingleInstance guard(dir.path());
        QVERIFY(!guard.AnotherIsRunning());
    }

    // A folder where no lock can be made: start normally.
    void noLockPossible() {
        TSingleInstance guard(QStringLiteral("/proc/no-such-folder"));
        QVERIFY(!guard.AnotherIsRunning());
    }

    void signalsArriveInTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsArriveInTheEventLoop() {
        QFETCH(int, signalNumber);
        TSignalQuit quit;
        QSignalSpy received(&quit, &TSignalQuit::Received);
        ::raise(signalNumber); // would end the process without the handler
        QVERIFY(received.wait(2000));
        QCOMPARE(received.first().first().toInt(), signalNumber);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
