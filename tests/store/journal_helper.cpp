// SPDX-License-Identifier: GPL-3.0-or-later
// A journal writer for the recovery journal tests, killed while it writes.
//   journal_helper write <database>  writes topic 1 over and over, version 1, 2,
//                                    ...: saved at even versions, typed at odd
//                                    ones; prints each version once it is written
#include "JournalVersion.h"
#include "store/RecoveryJournal.h"

#include <cstdio>
#include <cstring>

namespace {

int Write(const char *path) {
    TRecoveryJournal journal(QString::fromLocal8Bit(path));
    const QByteArray base = TRecoveryJournal::Fingerprint("committed");
    for (int n = 1;; ++n) {
        TRecoveryJournal::TEntry entry;
        entry.TopicID = 1;
        entry.Title = QStringLiteral("Alpha");
        entry.Content = JournalVersion(n);
        entry.BaseFingerprint = base;
        entry.Saved = n % 2 == 0;
        journal.Write(entry);
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return Write(argv[2]);
    std::fputs("usage: journal_helper write <database>\n", stderr);
    return 2;
}
