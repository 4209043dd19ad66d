// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a backup of a large notes file while the window goes on: the
// backup runs as the program runs it (TBackupWorker: SQLite's online backup on
// a thread of its own, then quick_check of the copy and the rotation), and the
// user-interface thread meanwhile handles a 1 ms timer, saves a topic every
// 20 ms like typing does, and commits once like a checkpoint or Save (which
// starts SQLite's copy again from its first page). Prints the
// total time, the longest pause of the user-interface thread (the longest gap
// between two timer ticks, with the same gap measured without a backup as the
// reference), the longest commit (with a commit without a backup as the
// reference), and a plain file copy of the same file as the reference for the
// total. A last case leaves out the syncs of the copy during the backup, to
// show what they are for.
//
//   bench_backup [topics]   (default 100000 topics of 1 to 2.4 KB, about 227 MB)
#include "store/BackupWorker.h"
#include "store/Backups.h"
#include "store/NotesStore.h"
#include "store/SQLiteBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int Namespaces = 100;
constexpr int Repeats = 5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Check(int rc, sqlite3 *db, const char *what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Topics of 1 to 2.4 KB of RTF.
QByteArray ContentOf(int i) {
    const int size = 1024 + int((qint64(i) * 7919) % 1400);
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Topic " +
                     QByteArray::number(i) + " ";
    while (rtf.size() < size - 1)
        rtf += "lorem ipsum dolor sit amet \\b bold\\b0  ";
    rtf.truncate(size - 1);
    return rtf + "}";
}

// The notes file: the store's schema, then the rows the store would write.
void MakeNotes(const QString &path, int topics) {
    { TNotesStore schema(path); }
    sqlite3 *db = nullptr;
    Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    Check(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *ns = nullptr, *topic = nullptr;
    Check(
        sqlite3_prepare_v2(db, "INSERT INTO namespace (id, title) VALUES(?, ?)", -1, &ns, nullptr),
        db, "prepare");
    for (int n = 1; n <= Namespaces; ++n) {
        const QByteArray title = "Namespace " + QByteArray::number(n);
        sqlite3_bind_int(ns, 1, n);
        sqlite3_bind_text(ns, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(ns), db, "namespace");
        sqlite3_reset(ns);
    }
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO topic (id, title, namespace, content, x, y, w, h) "
                             "VALUES(?, ?, ?, ?, 10, 20, 300, 200)",
                             -1, &topic, nullptr),
          db, "prepare");
    for (int i = 1; i <= topics; ++i) {
        const QByteArray title = "Topic " + QByteArray::number(i);
        const QByteArray content = ContentOf(i);
        sqlite3_bind_int(topic, 1, i);
        sqlite3_bind_text(topic, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(topic, 3, i % Namespaces + 1);
        sqlite3_bind_blob(topic, 4, content.constData(), int(content.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(topic), db, "topic");
        sqlite3_reset(topic);
    }
    sqlite3_finalize(ns);
    sqlite3_finalize(topic);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

double Ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

struct TRun {
    double TotalMs = 0;
    double LongestGapMs = 0;
    double LongestCommitMs = 0;
    double LongestSaveMs = 0;
    int Saves = 0;
    int Commits = 0;
    QString Error;
};

// Runs the event loop for as long as body says, with a 1 ms timer whose
// longest gap between ticks is the longest pause; every 20 ms a topic is
// saved, and at commitAtMs (0: never) a commit is made once.
TRun RunLoop(TNotesStore &store, int topics, int commitAtMs, const std::function<bool()> &running) {
    TRun run;
    QElapsedTimer total, sinceTick, sinceSave, sinceCommit;
    total.start();
    sinceTick.start();
    sinceSave.start();
    sinceCommit.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    int next = 1;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The gap includes the work of the tick before: a slow save or commit
        // is a pause the window sees.
        run.LongestGapMs = std::max(run.LongestGapMs, Ms(sinceTick));
        sinceTick.restart();
        if (sinceSave.elapsed() >= 20) {
            next = next % topics + 7919 % topics;
            QElapsedTimer save;
            save.start();
            store.SaveTopic(next, QStringLiteral("Namespace %1").arg(next % Namespaces + 1),
                            QStringLiteral("Topic %1").arg(next), ContentOf(next) + " typed",
                            {10, 20, 300, 200});
            run.LongestSaveMs = std::max(run.LongestSaveMs, Ms(save));
            ++run.Saves;
            sinceSave.restart();
        }
        if (commitAtMs > 0 && run.Commits == 0 && sinceCommit.elapsed() >= commitAtMs) {
            QElapsedTimer commit;
            commit.start();
            store.Checkpoint();
            run.LongestCommitMs = std::max(run.LongestCommitMs, Ms(commit));
            ++run.Commits;
            sinceCommit.restart();
        }
        if (!running())
            QCoreApplication::quit();
    });
    tick.start();
    QCoreApplication::exec();
    run.TotalMs = Ms(total);
    return run;
}

void Print(const char *what, const TRun &run) {
    std::printf("%-44s total %6.0f ms, longest UI pause %6.2f ms, longest save %6.2f ms, "
                "longest commit %6.2f ms (%d saves, %d commits)%s%s\n",
                what, run.TotalMs, run.LongestGapMs, run.LongestSaveMs, run.LongestCommitMs,
                run.Saves, run.Commits,
                run.Error.isEmpty() ? "" : "   ERROR: ", qPrintable(run.Error));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int topics = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Notes.jdb"));
    QElapsedTimer made;
    made.start();
    MakeNotes(db, topics);
    std::printf("notes file: %d topics, %.1f MB (made in %.1f s)\n", topics,
                double(QFileInfo(db).size()) / 1e6, double(made.elapsed()) / 1e3);

    // Reference: a plain copy of the same file (which a file in use must never get).
    QElapsedTimer copy;
    copy.start();
    QFile::copy(db, dir.filePath(QStringLiteral("plain-copy.jdb")));
    const double copyMs = Ms(copy);
    QFile::remove(dir.filePath(QStringLiteral("plain-copy.jdb")));
    std::printf("reference: plain file copy %.0f ms\n", copyMs);

    TNotesStore store(db);
    store.Checkpoint();

    // The user-interface thread on its own, for the pause it has anyway.
    QElapsedTimer idle;
    idle.start();
    const TRun quiet = RunLoop(store, topics, 500, [&] { return idle.elapsed() < 5000; });
    Print("no backup (reference, 5 s, a commit after 0.5 s)", quiet);
    store.Checkpoint();

    // Copy alone and the check alone, as the worker runs them, for the split.
    {
        // The longest step is the longest a commit can wait for the file.
        QElapsedTimer t, step;
        t.start();
        step.start();
        double longestStep = 0;
        const TBackupResult plain = MakeBackup(db, dir.filePath(QStringLiteral("split")), 7, 8,
                                               false, DefaultPagesPerStep, [&] {
                                                   longestStep = std::max(longestStep, Ms(step));
                                                   step.restart();
                                               });
        const double copyOnly = Ms(t);
        std::printf("longest step of %d pages: %.2f ms\n", DefaultPagesPerStep, longestStep);
        t.restart();
        const QString check = QuickCheck(plain.File);
        std::printf("online backup alone %.0f ms (%.2f x the plain copy), quick_check of the "
                    "copy %.0f ms (%s)\n",
                    copyOnly, copyOnly / copyMs, Ms(t), qPrintable(check));
        QDir(dir.filePath(QStringLiteral("split"))).removeRecursively();
    }

    // Each case five times: the machine's own noise shows in the spread.
    struct TCase {
        const char *Name;
        int CommitAt;
        int SyncEverySteps;
    };
    const TCase cases[] = {
        {"backup + check, typing, no commit", 0, DefaultSyncEverySteps},
        {"backup + check, typing, a commit after 0.5 s", 500, DefaultSyncEverySteps},
        {"the same, the copy never synced until its end", 500, 0},
    };
    for (const TCase &c : cases) {
        const int commitAt = c.CommitAt;
        std::vector<double> totals, gaps, commits;
        for (int repeat = 0; repeat < Repeats; ++repeat) {
            TBackupWorker worker;
            TBackupResult result;
            bool done = false;
            worker.OnFinished = [&](const TBackupWorker::TRequest &, const TBackupResult &r) {
                result = r;
                done = true;
            };
            worker.Start(
                {db, dir.filePath(QStringLiteral("backups")), 7, 8, true, c.SyncEverySteps});
            TRun run = RunLoop(store, topics, commitAt, [&] { return !done; });
            run.Error = result.Error + (result.Damaged() ? QStringLiteral("damaged") : QString());
            Print(c.Name, run);
            totals.push_back(run.TotalMs);
            gaps.push_back(run.LongestGapMs);
            commits.push_back(run.LongestCommitMs);
            store.Checkpoint();
        }
        std::printf("  median of %d: total %.0f ms (%.2f x the plain copy), longest UI pause "
                    "%.2f ms (worst %.2f ms)",
                    Repeats, Median(totals), Median(totals) / copyMs, Median(gaps),
                    *std::max_element(gaps.begin(), gaps.end()));
        if (commitAt)
            std::printf(", commit %.2f ms (worst %.2f ms)", Median(commits),
                        *std::max_element(commits.begin(), commits.end()));
        std::printf("\n");
    }
    return 0;
}
