// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered by the event
// loop (self-pipe and QSocketNotifier), so that `kill` or a closing terminal
// runs the program's normal shutdown instead of ending it mid-write.
// One instance per process; elsewhere than on Unix it does nothing.
class TSignalQuit : public QObject {
    Q_OBJECT
public:
    explicit TSignalQuit(QObject *parent = nullptr);
    ~TSignalQuit() override;

signals:
    void Received(int signalNumber);

private:
    void ReadPipe();

    std::unique_ptr<QSocketNotifier> FNotifier;
};
