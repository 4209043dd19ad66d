// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
const QByteArray kHomeRequest = "home\n";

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
    if (!FLock->tryLock(0))
        FAnotherRunning = FLock->error() == QLockFile::LockFailedError;
}

TSingleInstance::~TSingleInstance() = default;

void TSingleInstance::Listen() {
    if (FServer)
        return;
    FServer = new QLocalServer(this);
#ifdef Q_OS_LINUX
    FServer->setSocketOptions(QLocalServer::AbstractNamespaceOption);
#endif
    if (!FServer->listen(FServerName)) {
        // A socket file left by a crashed run; the lock says it is ours now.
        QLocalServer::removeServer(FServerName);
        FServer->listen(FServerName);
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kHomeRequest)
                    emit HomeRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool TSingleInstance::AskRunningToShowHome(int timeoutMs) const {
    QLocalSocket socket;
#ifdef Q_OS_LINUX
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kHomeRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
