// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the real Jotwell executable until its Home window is painted,
// next to a bare Qt program with a tray icon and one text window, in the same
// run, over wikis of 1,000, 10,000 and 100,000 topics of 2 KB in 100
// namespaces, with the Home window alone and with a session of 5 windows of 4
// tabs; with the topic cache a clean quit leaves behind, and without it. Also
// the time from the termination signal until the program has quit (backups at
// quit turned off), and the program's peak memory (resident) with the cache.
//
//   bench_startup [runs] [folder] [home|sessions]
//                                   runs per figure (default 7); the wikis are
//                                   made once in folder (default
//                                   /tmp/jotwell-bench-startup) and reused;
//                                   only the Home rows or the session rows
//   bench_startup --bare            child: the bare program
//
// Both programs say when their window was first painted: Jotwell through
// JOTWELL_REPORT_FIRST_PAINT, the bare program by itself, in the same words.
// Run it under an X display with a tray (Xvfb with trayer).
#include "store/NotesStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Namespaces = 100;
const QByteArray PaintedLine = "jotwell: first window painted";

class TPaintReport : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !FSeen) {
            FSeen = true;
            QTimer::singleShot(0, this, [] {
                std::fprintf(stderr, "%s\n", PaintedLine.constData());
                std::fflush(stderr);
            });
        }
        return false;
    }

private:
    bool FSeen = false;
};

int BareChild(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();
    QTextEdit window;
    window.setPlainText(QStringLiteral("A topic with a few words and a link to Home."));
    window.resize(620, 374);
    TPaintReport report;
    window.viewport()->installEventFilter(&report);
    window.show();
    return QApplication::exec();
}

QByteArray ContentOf(int i) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Topic " +
                     QByteArray::number(i) + " ";
    while (rtf.size() < 2048 - 1)
        rtf += "lorem ipsum dolor sit amet \\b bold\\b0  ";
    rtf.truncate(2047);
    return rtf + "}";
}

// A wiki of that many topics with a session that opens Home, made once.
void MakeWiki(const QString &path, int topics) {
    if (QFileInfo::exists(path))
        return;
    QElapsedTimer timer;
    timer.start();
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    {
        TNotesStore store(part);
        for (int i = 0; i < topics; ++i) {
            const QString ns =
                i == 0 ? QString() : QStringLiteral("Namespace %1").arg(i % Namespaces);
            const QString title =
                i == 0 ? QStringLiteral("Home") : QStringLiteral("Topic %1").arg(i);
            bool create = true;
            const int id = store.GetTopicID(ns, title, create);
            store.SaveTopic(id, ns, title, ContentOf(i), TTopicPos{10, 10, 620, 374});
            if (i % 5000 == 4999)
                store.Checkpoint();
        }
        store.SetMetaValue(QStringLiteral("session"), "Home\r\nHome\r\n%\r\n");
        store.SetMetaValue(QStringLiteral("properties"), "list.visible=false\r\n");
        store.Close();
    }
    QFile::rename(part, path);
    std::printf("made %s (%d topics, %lld MB) in %.1f s\n", qPrintable(path), topics,
                static_cast<long long>(QFileInfo(path).size() >> 20), timer.elapsed() / 1e3);
    std::fflush(stdout);
}

struct TRun {
    double Painted = -1; // ms from start to the first painted window
    double Quit = -1;    // ms from the termination signal to the exit
    double PeakMb = -1;  // the peak resident memory until the first paint
};

// VmHWM of a running process, in MB, or -1.
double PeakMbOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the program and waits for its first paint; then ends it as a
// termination signal does and waits for it to quit.
TRun Time(const QString &program, const QStringList &args, const QProcessEnvironment &env) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(args);
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    TRun run;
    QElapsedTimer timer;
    timer.start();
    child.start();
    if (!child.waitForStarted(10000))
        return run;
    QByteArray err;
    while (!err.contains(PaintedLine)) {
        if (!child.waitForReadyRead(60000)) {
            std::fprintf(stderr, "no paint reported: %s\n", err.constData());
            child.kill();
            child.waitForFinished();
            return run;
        }
        err += child.readAllStandardError();
    }
    run.Painted = timer.nsecsElapsed() / 1e6;
    run.PeakMb = PeakMbOf(child.processId());
    timer.restart();
    child.terminate();
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.Quit = timer.nsecsElapsed() / 1e6;
    return run;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 2 && QByteArray(argv[1]) == "--bare")
        return BareChild(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(3, std::atoi(argv[1])) : 7;
    const QDir root(argc >= 3 ? QString::fromLocal8Bit(argv[2])
                              : QStringLiteral("/tmp/jotwell-bench-startup"));
    QDir().mkpath(root.path());
    const QString self = QCoreApplication::applicationFilePath();

    const QByteArray only = argc >= 4 ? QByteArray(argv[3]) : QByteArray();
    // The three sizes with a session of the Home window, then with a session
    // of 5 windows of 4 tabs each (20 topics looked up).
    for (const int size : {1000, 10000, 100000, -1000, -10000, -100000}) {
        if ((only == "home" && size < 0) || (only == "sessions" && size > 0))
            continue;
        const int topics = std::abs(size);
        QString wiki = root.filePath(QStringLiteral("wiki%1.jdb").arg(topics));
        MakeWiki(wiki, topics);
        QString label = QStringLiteral("%1 topics").arg(topics, 6);
        if (size < 0) {
            const QString sessionWiki = root.filePath(QStringLiteral("session%1.jdb").arg(topics));
            if (!QFileInfo::exists(sessionWiki)) {
                QFile::copy(wiki, sessionWiki);
                TNotesStore store(sessionWiki);
                QByteArray session;
                for (int w = 0; w < 5; ++w) {
                    QByteArrayList tabs;
                    for (int k = 0; k < 4; ++k) {
                        const int i = 101 + w * 4 + k;
                        tabs << "Namespace " + QByteArray::number(i % Namespaces) + ":Topic " +
                                    QByteArray::number(i);
                    }
                    session += tabs.first() + "\r\n" + tabs.join("\r\n") + "\r\n%\r\n";
                }
                store.SetMetaValue(QStringLiteral("session"), session);
                store.Close();
            }
            wiki = sessionWiki;
            label += QStringLiteral(", 5 windows of 4 tabs");
        }
        // The program's own folder (its settings name the wiki) and a home of
        // its own with the cache folder.
        const QDir place(root.filePath(QStringLiteral("run%1").arg(size)));
        QDir(place.path()).removeRecursively();
        for (const char *sub : {"exe", "home/Documents", "run", "cache", "config", "data"})
            QDir().mkpath(place.filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(place.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                         QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
        const QString exe = place.filePath(QStringLiteral("exe/Jotwell"));
        QFile::copy(QStringLiteral(JOTWELL_EXE), exe);
        QFile ini(place.filePath(QStringLiteral("exe/Jotwell3.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        // No backup copy at quit: the quit's figure is the program's own
        // closing, not a copy of the whole file.
        ini.write("database=" + wiki.toUtf8() + "\r\nBackups=no\r\n");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), place.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), place.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), place.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), place.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), place.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("JOTWELL_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        const QDir cacheDir(place.filePath(QStringLiteral("cache/jotwell")));
        const auto dropCache = [&cacheDir] {
            for (const QString &name : cacheDir.entryList({QStringLiteral("*.topics")}))
                QFile::remove(cacheDir.filePath(name));
        };

        // Warm-up, not counted: the libraries and the file come into memory,
        // and the quit leaves a cache.
        Time(exe, {}, env);
        Time(self, {QStringLiteral("--bare")}, env);
        QList<double> bare, cached, uncached, quitCached, quitUncached, peak;
        for (int i = 0; i < runs; ++i) {
            const TRun b = Time(self, {QStringLiteral("--bare")}, env);
            // The cache of the previous quit is there.
            const TRun c = Time(exe, {}, env);
            dropCache();
            const TRun u = Time(exe, {}, env);
            if (b.Painted < 0 || c.Painted < 0 || u.Painted < 0 || c.Quit < 0 || u.Quit < 0) {
                std::fprintf(stderr, "a run failed\n");
                return 1;
            }
            bare << b.Painted;
            cached << c.Painted;
            uncached << u.Painted;
            // The quit after a start with the cache finds the topics in it;
            // the one after a start without it reads the table.
            quitCached << c.Quit;
            quitUncached << u.Quit;
            peak << c.PeakMb;
        }
        const double mb = Median(bare), mc = Median(cached), mu = Median(uncached);
        std::printf("%s: bare %.1f ms | Jotwell with cache %.1f ms (%.2f) | without "
                    "cache %.1f ms (%.2f) | quit with cache %.1f ms, without %.1f ms | peak "
                    "%.1f MB\n",
                    qPrintable(label), mb, mc, mc / mb, mu, mu / mb, Median(quitCached),
                    Median(quitUncached), Median(peak));
        std::fflush(stdout);
    }
    std::printf("(medians of %d runs; ratios against the bare program with one window; goal at "
                "most 1.30 for the Home window with the cache)\n",
                runs);
    return 0;
}
