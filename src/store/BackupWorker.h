// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Backups.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

// Runs MakeBackup on a thread of its own, so that copying a large file never
// holds up the window: the copy reads the file through connections of its
// own, and the store's connection on the user-interface thread waits at most
// one short step for the file's lock. The result comes back on the thread
// that owns the worker.
class TBackupWorker : public QObject {
    Q_OBJECT
public:
    struct TRequest {
        QString Database;
        QString Folder;
        int Daily = TBackupSettings::DefaultDaily;
        int Weekly = TBackupSettings::DefaultWeekly;
        bool QuickCheck = false;
        int SyncEverySteps = DefaultSyncEverySteps;
    };

    explicit TBackupWorker(QObject *parent = nullptr);
    // Waits for a backup that still runs; its result is not reported.
    ~TBackupWorker() override;

    // Starts a backup; false when one is running already.
    bool Start(const TRequest &request);
    bool Running() const;
    // Waits until the running backup ends and reports its result now.
    void Wait();

    // Told the result of every backup, on the owner's thread.
    std::function<void(const TRequest &request, const TBackupResult &result)> OnFinished;

private:
    void Deliver();

    std::unique_ptr<QThread> FThread;
    // Threads that have ended, kept until no signal of theirs can be running:
    // Deliver() may run inside one's finished signal.
    std::vector<std::unique_ptr<QThread>> FEnded;
    bool FDelivering = false;
    TRequest FRequest;
    TBackupResult FResult;
};
