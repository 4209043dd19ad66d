// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a write of the recovery journal: the whole content of one topic,
// committed and fsynced, as happens after each pause in typing. Compares it
// with writing the same bytes to a plain file and fsyncing it, in the same run
// and folder. Prints medians in milliseconds as name=value lines.
//
//   bench_journal [folder]   (default: a temporary folder; give one on the disk of interest)
#include "store/RecoveryJournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Runs = 21;

QByteArray Rtf(qsizetype size, int version) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 version " +
                     QByteArray::number(version) + " ";
    while (rtf.size() < size - 1)
        rtf += "lorem ipsum dolor sit amet \\b bold\\b0\\par ";
    rtf.truncate(size - 1);
    return rtf + "}";
}

double MedianMs(const std::function<void(int run)> &body) {
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        body(run);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The journal's latest content of topic 1, written as typing goes on.
double JournalWriteMs(TRecoveryJournal &journal, qsizetype size, bool saved) {
    return MedianMs([&](int run) {
        TRecoveryJournal::TEntry entry;
        entry.TopicID = 1;
        entry.Title = QStringLiteral("Benchmark");
        entry.Content = Rtf(size, run);
        entry.BaseFingerprint = TRecoveryJournal::Fingerprint("committed");
        entry.Saved = saved;
        journal.Write(entry);
    });
}

double PlainFileWriteMs(const QString &path, qsizetype size) {
    return MedianMs([&](int run) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(Rtf(size, run)) != size || !file.flush() || ::fsync(file.handle()) != 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString database = folder + QStringLiteral("/bench_journal.jdb");
    QFile::remove(TRecoveryJournal::PathFor(database));

    constexpr qsizetype Mb = 1024 * 1024, Kb10 = 10 * 1024;
    double journal1Mb = 0, journal10Kb = 0, saved1Mb = 0;
    qint64 fileSize = 0;
    {
        TRecoveryJournal journal(database);
        journal10Kb = JournalWriteMs(journal, Kb10, false);
        journal1Mb = JournalWriteMs(journal, Mb, false);
        fileSize = QFileInfo(journal.Path()).size();
        // Typing on after a save also keeps the saved content: every other
        // write copies it once.
        saved1Mb = MedianMs([&](int run) {
            TRecoveryJournal::TEntry entry;
            entry.TopicID = 1;
            entry.Title = QStringLiteral("Benchmark");
            entry.Content = Rtf(Mb, run);
            entry.Saved = run % 2 == 0;
            journal.Write(entry);
        });
        journal.CommitSucceeded();
        journal.Remove(1);
        if (!journal.RemoveIfEmpty())
            std::fprintf(stderr, "the journal was not removed\n");
    }
    const QString plain = folder + QStringLiteral("/bench_journal.plain");
    const double plain1Mb = PlainFileWriteMs(plain, Mb);
    const double plain10Kb = PlainFileWriteMs(plain, Kb10);
    QFile::remove(plain);

    std::printf("runs=%d (medians in ms)\n", Runs);
    std::printf("journal_write_1mb_ms=%.2f\n", journal1Mb);
    std::printf("journal_write_10kb_ms=%.2f\n", journal10Kb);
    std::printf("journal_write_1mb_saved_and_typed_alternately_ms=%.2f\n", saved1Mb);
    std::printf("plain_file_write_fsync_1mb_ms=%.2f\n", plain1Mb);
    std::printf("plain_file_write_fsync_10kb_ms=%.2f\n", plain10Kb);
    std::printf("ratio_1mb=%.2f\n", journal1Mb / plain1Mb);
    std::printf("ratio_10kb=%.2f\n", journal10Kb / plain10Kb);
    std::printf("journal_file_bytes_1mb_topic=%lld\n", fileSize);
    return 0;
}
