// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SignalQuit.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int gPipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes one byte and restores errno; both are async-signal-safe, and errno stays
// as the interrupted code left it.
extern "C" void WriteSignalToPipe(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}
} // namespace
#endif

TSignalQuit::TSignalQuit(QObject *parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action; the destructor then sees -1 and does nothing.
    if (::pipe(gPipe) != 0)
        return;
    for (int fd : gPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TSignalQuit::ReadPipe);
    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by one of these signals are resumed rather than failing.
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
#endif
}

TSignalQuit::~TSignalQuit() {
#ifdef Q_OS_UNIX
    if (gPipe[0] < 0)
        return;
    // Default actions come back before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    for (int s : kSignals)
        ::signal(s, SIG_DFL);
    FNotifier.reset();
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
#endif
}

void TSignalQuit::ReadPipe() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    // Drains every pending byte, emitting Received once per signal received.
    while (::read(gPipe[0], &byte, 1) == 1)
        emit Received(byte);
#endif
}
