// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The single-instance guard "Jotwell3MuteX": a lock file of that name in the
// user's runtime folder, held until the process ends (a dead holder's lock is
// taken over). The first instance also listens on a local socket so that a
// second start can ask it to come forward when the desktop has no tray.
//
// The socket is open to every local process (on Linux it is in the abstract
// namespace, which has no permissions), so a client is heard only when it runs
// as the same user, and it gets one short line: a longer one, or none within a
// second, closes it. Only a few clients are kept at once.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char *MutexName = "Jotwell3MuteX";

    // lockFolder empty: the runtime folder (temp folder as fallback).
    explicit TSingleInstance(const QString &lockFolder = QString(), QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when another live process holds the guard. When the guard could not
    // be made at all (folder not writable), this is false and we start normally.
    bool AnotherIsRunning() const { return FAnotherRunning; }

    // First instance: starts listening for requests from later starts.
    void Listen();
    // Second instance: asks the running one to run its Home action and come to
    // the front. True when the request was delivered.
    bool AskRunningToShowHome(int timeoutMs = 2000) const;

    // The most a request line may hold, the time a client has to send it, and
    // how many clients are kept at once (others are closed at once).
    static constexpr int MaxRequestLength = 64;
    static constexpr int RequestTimeoutMs = 1000;
    static constexpr int MaxClients = 8;

    // For tests: hear only clients of this user id instead of our own.
    void SetAcceptedUserForTests(qint64 uid) { FAcceptedUser = uid; }

    QString LockFilePath() const { return FLockPath; }
    QString ServerName() const { return FServerName; }

signals:
    // A later start asked us to show Home.
    void HomeRequested();

private:
    void Accept(QLocalSocket *socket);
    bool PeerIsAccepted(QLocalSocket *socket) const;

    QString FLockPath;
    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer *FServer = nullptr;
    bool FAnotherRunning = false;
    int FClients = 0;
    qint64 FAcceptedUser = -1; // -1: the user we run as
};
