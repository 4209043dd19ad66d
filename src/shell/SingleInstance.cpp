// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kHomeRequest = "home\n";

// The per-user runtime folder if the platform has one, else the temporary folder.
QString DefaultLockFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}
} // namespace

TSingleInstance::TSingleInstance(const QString &lockFolder, QObject *parent) : QObject(parent) {
    const QString folder = lockFolder.isEmpty() ? DefaultLockFolder() : lockFolder;
    FLockPath = QDir(folder).filePath(QString::fromLatin1(MutexName));
    // One server per lock file, so that users and separate runtime folders
    // never meet; the abstract namespace leaves no stale socket file behind.
    FServerName =
        QString::fromLatin1(MutexName) + u'-' +
        QString::fromLatin1(QCryptographicHash::hash(FLockPath.toUtf8(), QCryptographicHash::Sha1)
                                .toHex()
                                .left(16));
    FLock = std::make_unique<QLockFile>(FLockPath);
    FLock->setStaleLockTime(0); // only a dead holder's lock is taken over
    // The lock is tried without waiting; only LockFailedError means another instance holds it, and
    // other lock errors leave FAnotherRunning false.
    if (!FLock->tryLock(0))
        FAnotherRunning = FLock->error() == QLockFile::LockFailedError;
}

TSingleInstance::~TSingleInstance() = default;

void TSingleInstance::Listen() {
    // Calling Listen again does nothing.
    if (FServer)
        return;
    FServer = new QLocalServer(this);
#ifdef Q_OS_LINUX
    FServer->setSocketOptions(QLocalServer::AbstractNamespaceOption);
#else
    // A socket file or pipe that only our user may open.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    FServer->setMaxPendingConnections(MaxClients);
    // A failed listen removes any server of that name and tries once more; the result of the
    // second try is not checked.
    if (!FServer->listen(FServerName)) {
        // A socket file left by a crashed run; the lock says it is ours now.
        QLocalServer::removeServer(FServerName);
        FServer->listen(FServerName);
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        // Every pending connection is taken, not only the one that raised the signal.
        while (QLocalSocket *socket = FServer->nextPendingConnection())
            Accept(socket);
    });
}

bool TSingleInstance::PeerIsAccepted(QLocalSocket *socket) const {
#if defined(Q_OS_LINUX)
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // A failed call, or a short answer, rejects the peer.
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof peer)
        return false;
    const qint64 user = qint64(peer.uid);
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socket->socketDescriptor()), &uid, &gid) != 0)
        return false;
    const qint64 user = qint64(uid);
#else
    // The pipe admits our user only (UserAccessOption).
    Q_UNUSED(socket);
    return true;
#endif
#ifdef Q_OS_UNIX
    // The peer must be FAcceptedUser when that is set (non-negative), else the effective user of
    // this process.
    return user == (FAcceptedUser >= 0 ? FAcceptedUser : qint64(geteuid()));
#endif
}

void TSingleInstance::Accept(QLocalSocket *socket) {
    // Rejected and accepted sockets alike are deleted once they disconnect.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Beyond MaxClients connections, or from another user, the socket is cut off before it is
    // counted.
    if (FClients >= MaxClients || !PeerIsAccepted(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++FClients;
    // The count drops when the socket is destroyed, whichever way it ends.
    connect(socket, &QObject::destroyed, this, [this] { --FClients; });
    // Never more than one request line is buffered, whatever the client sends.
    socket->setReadBufferSize(MaxRequestLength);
    // A client that sends no full line within RequestTimeoutMs is cut off; the timer belongs to
    // the socket, so it dies with it.
    QTimer::singleShot(RequestTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            // A full buffer with no newline can never become a request, so the connection ends.
            if (socket->bytesAvailable() >= MaxRequestLength)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(MaxRequestLength + 1);
        // Each connection carries one request; anything other than exactly "home\n" is ignored.
        socket->abort();
        if (line == kHomeRequest)
            emit HomeRequested();
    });
}

bool TSingleInstance::AskRunningToShowHome(int timeoutMs) const {
    QLocalSocket socket;
#ifdef Q_OS_LINUX
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket.connectToServer(FServerName);
    // No connection within the timeout returns false, so the caller can fall back to its message
    // box.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kHomeRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // Waits only while the socket is still connected.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
