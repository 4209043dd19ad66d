// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with a session of 5 windows of 4 tabs each, measured on the real
// Jotwell executable over wikis of 1,000, 10,000 and 100,000 topics, next to
// the bare Qt program: the session rows of bench_startup, which this runs.
//
//   bench_session [runs] [folder]   as bench_startup (same default folder, so
//                                   the wikis made by either are reused)
//
// Run it under an X display with a tray (Xvfb with trayer).
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char *argv[]) {
    const std::string runs = argc >= 2 ? argv[1] : "7";
    const std::string folder = argc >= 3 ? argv[2] : "/tmp/jotwell-bench-startup";
    const char *startup = JOTWELL_BENCH_STARTUP_EXE;
    execl(startup, startup, runs.c_str(), folder.c_str(), "sessions", static_cast<char *>(nullptr));
    std::perror(startup);
    return 1;
}
