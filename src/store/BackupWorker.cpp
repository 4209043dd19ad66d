// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BackupWorker.h"

#include <QThread>

TBackupWorker::TBackupWorker(QObject *parent) : QObject(parent) {}

TBackupWorker::~TBackupWorker() {
    if (FThread)
        FThread->wait();
}

bool TBackupWorker::Start(const TRequest &request) {
    if (Running())
        return false;
    FRequest = request;
    FResult = {};
    FThread.reset(QThread::create([this] {
        FResult = MakeBackup(FRequest.Database, FRequest.Folder, FRequest.Daily, FRequest.Weekly,
                             FRequest.QuickCheck);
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
    // The thread object goes once the loop is back: this may run inside its
    // own finished signal.
    FThread.release()->deleteLater();
    const TRequest request = FRequest;
    const TBackupResult result = FResult;
    if (OnFinished)
        OnFinished(request, result);
}
