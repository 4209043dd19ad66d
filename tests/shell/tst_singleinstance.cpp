// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance guard and the termination signals.
#include "shell/SignalQuit.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <unistd.h>

namespace {

// A client of the running instance's socket, connected.
std::unique_ptr<QLocalSocket> Client(const TSingleInstance &server) {
    auto socket = std::make_unique<QLocalSocket>();
#ifdef Q_OS_LINUX
    socket->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket->connectToServer(server.ServerName());
    if (!socket->waitForConnected(2000))
        return nullptr;
    return socket;
}

// True when the server closes the client within the time given.
bool ClosedWithin(QLocalSocket *socket, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (socket->state() != QLocalSocket::UnconnectedState && timer.elapsed() < ms) {
        socket->waitForReadyRead(50);
        socket->readAll();
        QCoreApplication::processEvents();
    }
    return socket->state() == QLocalSocket::UnconnectedState;
}

} // namespace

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

    // The socket is open to every local process: a client is heard only when
    // it runs as our user, and it may send one short line, promptly.
    void clientsAreHeardWithinLimits() {
        QTemporaryDir dir;
        TSingleInstance first(dir.path());
        first.Listen();
        QSignalSpy home(&first, &TSingleInstance::HomeRequested);

        // Silent: closed after a second, and a request after that goes nowhere.
        std::unique_ptr<QLocalSocket> silent = Client(first);
        QVERIFY(silent);
        QVERIFY(ClosedWithin(silent.get(), 3 * TSingleInstance::RequestTimeoutMs));
        QCOMPARE(home.size(), 0);

        // A flood without a line end: closed once the short line is full.
        std::unique_ptr<QLocalSocket> flood = Client(first);
        QVERIFY(flood);
        flood->write(QByteArray(1 << 20, 'x'));
        flood->flush();
        QVERIFY(ClosedWithin(flood.get(), 3 * TSingleInstance::RequestTimeoutMs));
        QCOMPARE(home.size(), 0);

        // Another user's request is not heard.
        first.SetAcceptedUserForTests(qint64(geteuid()) + 1);
        std::unique_ptr<QLocalSocket> stranger = Client(first);
        QVERIFY(stranger);
        stranger->write("home\n");
        stranger->flush();
        QVERIFY(ClosedWithin(stranger.get(), 3 * TSingleInstance::RequestTimeoutMs));
        QCOMPARE(home.size(), 0);

        // Our own user's request still is.
        first.SetAcceptedUserForTests(-1);
        TSingleInstance second(dir.path());
        QVERIFY(second.AskRunningToShowHome());
        QVERIFY(home.wait(2000));
        QCOMPARE(home.size(), 1);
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
