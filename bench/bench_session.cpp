// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with a session of 5 windows of 4 tabs each over a database of
// 10,000 topics: open the store, restore the session, run the event loop until
// it is idle. Next to it, a minimal Qt program that shows 5 QTextEdit windows.
// Each run is a child process of this program; wall time and peak memory
// (maximum resident set size) are medians of the runs.
//   bench_session               the comparison
//   bench_session prepare DB    makes the database only, for profiling
//   bench_session jotwell DB    child: the session restore on DB
//   bench_session minimal       child: the minimal program
#include "TestOpener.h"
#include "rtf/Rtf.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "topic/Session.h"
#include "topic/TopicOpener.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
QByteArray TopicContent(int i) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int p = 0; p < 12; ++p) {
        c.insertText(QStringLiteral("Topic %1, paragraph %2: ").arg(i).arg(p));
        c.insertText(QStringLiteral("some bold words"), bold);
        c.insertText(QStringLiteral(" and a plain sentence after them.\n"), QTextCharFormat());
    }
    return rtf::WriteRtf(&doc);
}

QString Title(int i) {
    return QStringLiteral("Topic%1").arg(i);
}
QString Namespace(int i) {
    return QStringLiteral("Space%1").arg(i % 10);
}

// The database and its session; returns the bytes of the contents the session loads.
qint64 Prepare(const QString &path) {
    TNotesStore store(path);
    for (int i = 0; i < 10000; ++i) {
        bool create = true;
        const int id = store.GetTopicID(Namespace(i), Title(i), create);
        store.SaveTopic(id, Namespace(i), Title(i), TopicContent(i), TTopicPos{});
    }
    QString session;
    qint64 loaded = 0;
    for (int w = 0; w < 5; ++w) {
        QStringList tabs;
        for (int t = 0; t < 4; ++t) {
            const int i = w * 1000 + t * 10 + w; // four topics of one namespace
            tabs.append(Namespace(i) + QLatin1Char(':') + Title(i));
            loaded += TopicContent(i).size();
        }
        session += tabs.at(1) + QStringLiteral("\r\n") + tabs.join(QStringLiteral("\r\n")) +
                   QStringLiteral("\r\n%\r\n");
    }
    store.SetMetaValue(QStringLiteral("session"), session.toUtf8());
    store.Checkpoint();
    return loaded;
}

int RunJotwell(const QString &path) {
    CreateProperties();
    TTestOpener opener(path);
    const auto session = opener.Store->GetMetaValue(QStringLiteral("session"));
    RestoreSession(
        QString::fromUtf8(session.value_or(QByteArray())), [&] { return opener.NewWindow(); },
        opener.Store.get());
    QTimer::singleShot(0, qApp, &QApplication::quit);
    return QApplication::exec();
}

int RunMinimal() {
    std::vector<std::unique_ptr<QTextEdit>> windows;
    for (int i = 0; i < 5; ++i) {
        windows.push_back(std::make_unique<QTextEdit>());
        windows.back()->resize(620, 374);
        windows.back()->show();
    }
    QTimer::singleShot(0, qApp, &QApplication::quit);
    return QApplication::exec();
}

struct TRun {
    double Ms;
    double PeakMb;
};

TRun RunChild(const QStringList &args) {
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<QByteArray> bytes;
        bytes.push_back(QCoreApplication::applicationFilePath().toLocal8Bit());
        for (const QString &a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {t.nsecsElapsed() / 1e6, usage.ru_maxrss / 1024.0};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 2 && qstrcmp(argv[1], "jotwell") == 0) {
        QApplication app(argc, argv);
        return RunJotwell(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 3 && qstrcmp(argv[1], "prepare") == 0) { // for profiling a child on its own
        QApplication app(argc, argv);
        Prepare(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc >= 2 && qstrcmp(argv[1], "minimal") == 0) {
        QApplication app(argc, argv);
        return RunMinimal();
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("session.jdb"));
    const qint64 loaded = Prepare(db);
    const int runs = 5;
    std::vector<double> ms, mb, refMs, refMb;
    for (int i = 0; i < runs; ++i) {
        const TRun j = RunChild({QStringLiteral("jotwell"), db});
        const TRun m = RunChild({QStringLiteral("minimal")});
        ms.push_back(j.Ms);
        mb.push_back(j.PeakMb);
        refMs.push_back(m.Ms);
        refMb.push_back(m.PeakMb);
    }
    const double loadedMb = loaded / (1024.0 * 1024.0);
    std::printf("start-up with 5 windows x 4 tabs, 10,000 topics (median of %d): %.1f ms, "
                "peak %.1f MB\n",
                runs, Median(ms), Median(mb));
    std::printf("minimal program with 5 QTextEdit windows: %.1f ms, peak %.1f MB\n", Median(refMs),
                Median(refMb));
    std::printf("time ratio: %.2f (goal: at most 1.5)\n", Median(ms) / Median(refMs));
    std::printf("memory: %.1f MB against a limit of 1.5 x %.1f + %.2f MB of loaded contents = "
                "%.1f MB\n",
                Median(mb), Median(refMb), loadedMb, 1.5 * Median(refMb) + loadedMb);
    return 0;
}
