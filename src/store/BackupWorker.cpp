// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BackupWorker.h"

#include <QScopeGuard>
#include <QThread>

TBackupWorker::TBackupWorker(QObject *parent) : QObject(parent) {}

TBackupWorker::~TBackupWorker() {
    if (FThread)
        FThread->wait();
}

bool TBackupWorker::Start(const TRequest &request) {
    if (Running())
        return false;
    if (!FDelivering)
        FEnded.clear();
    FRequest = request;
    FResult = {};
    FThread.reset(QThread::create([this] {
        FResult = MakeBackup(FRequest.Database, FRequest.Folder, FRequest.Daily, FRequest.Weekly,
                             FRequest.QuickCheck, DefaultPagesPerStep, {}, FRequest.SyncEverySteps);
    }));
    FThread->setObjectName(QStringLiteral("Backup"));
    // finished is queued to this object's thread: the result is read there,
    // once the thread no longer touches it.
    // A finished signal still queued after Wait() has reported belongs to a
    // thread that is gone: it is told apart by its address.
    QThread *thread = FThread.get();
    connect(thread, &QThread::finished, this, [this, thread] {
        if (FThread.get() == thread)
            Deliver();
    });
    FThread->start(QThread::LowPriority);
    return true;
}

bool TBackupWorker::Running() const {
    return FThread != nullptr;
}

void TBackupWorker::Wait() {
    if (!FThread)
        return;
    FThread->wait();
    Deliver();
}

void TBackupWorker::Deliver() {
    FThread->wait();
    FEnded.push_back(std::move(FThread));
    const TRequest request = FRequest;
    const TBackupResult result = FResult;
    FDelivering = true;
    const auto delivered = qScopeGuard([this] { FDelivering = false; });
    if (OnFinished)
        OnFinished(request, result);
}
