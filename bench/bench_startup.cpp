// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of Jotwell next to a minimal Qt Widgets program with a tray
// icon, both measured from process start until the tray icon is shown and the
// event loop is idle, as medians of several runs made in the same session.
//
//   bench_startup [runs]          prepares a database of 10,000 topics and runs
//                                 both child modes alternately
//   bench_startup --minimal       child: QApplication, a tray icon, idle
//   bench_startup --minimal-menu  child: the same with a tray menu (context figure)
//   bench_startup --minimal-window child: a tray icon and one text window shown
//                                 (context: the session opens the Home window)
//   bench_startup --jotwell DIR   child: Jotwell's start-up on DIR/Jotwell3.ini
//   bench_startup --prepare DIR   makes DIR/bench.jdb and DIR/Jotwell3.ini only
//                                 (for profiling a --jotwell child on its own)
//
// Run it in a desktop session or under Xvfb with a tray (trayer) so that the
// tray icon is real; it prints whether a tray was available.
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "store/NotesStore.h"
#include "store/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Reports "idle" once the event loop has handled what start-up queued, then
// leaves at once: the time to tear down is not part of the figure.
void ReportIdleAndExit() {
    QTimer::singleShot(0, qApp, [] {
        std::printf("idle %d\n", QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0);
        std::fflush(stdout);
        std::_Exit(0);
    });
}

int MinimalChild(int argc, char *argv[], bool withMenu, bool withWindow = false) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    if (withMenu) {
        for (int i = 0; i < 10; ++i)
            menu.addAction(QStringLiteral("Item &%1").arg(i));
        tray.setContextMenu(&menu);
    }
    tray.show();
    QTextEdit window;
    if (withWindow) {
        window.setPlainText(QStringLiteral("A topic with a few words and a link to Home."));
        window.resize(620, 374);
        window.show();
    }
    ReportIdleAndExit();
    return QApplication::exec();
}

int JotwellChild(int argc, char *argv[], const QString &dir) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Jotwell"));
    QApplication::setQuitOnLastWindowClosed(false);
    LoadSettings(dir, dir);
    TSingleInstance instance(dir);
    if (instance.AnotherIsRunning())
        return 3;
    instance.Listen();
    TfrmMain frmMain({dir, dir});
    if (frmMain.FormCreate() != TfrmMain::TStartup::Started)
        return 4;
    frmMain.frmSettings();
    ReportIdleAndExit();
    return QApplication::exec();
}

void MakeDatabase(const QString &path, int topics) {
    TNotesStore store(path);
    const QByteArray content = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 "
                               "A topic with a few words and a link to Home.\\par}";
    for (int i = 0; i < topics; ++i) {
        const QString ns = i % 10 == 0 ? QString() : QStringLiteral("Space%1").arg(i % 10);
        const QString title = i == 0 ? QStringLiteral("Home") : QStringLiteral("Topic %1").arg(i);
        bool create = true;
        const int id = store.GetTopicID(ns, title, create);
        store.SaveTopic(id, ns, title, content, TTopicPos{10, 10, 400, 300});
    }
    store.SetMetaValue(QStringLiteral("session"), "Home\r\nHome\r\n%\r\n");
    store.SetMetaValue(QStringLiteral("properties"), "list.visible=false\r\n");
    store.Checkpoint();
}

// One child run: milliseconds from the start until it reports idle, or -1.
double TimeChild(const QString &program, const QStringList &args, bool *tray) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(args);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start();
    if (!child.waitForStarted(10000))
        return -1;
    QByteArray out;
    while (!out.contains('\n')) {
        if (!child.waitForReadyRead(30000))
            return -1;
        out += child.readAllStandardOutput();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    if (tray)
        *tray = out.startsWith("idle 1");
    return out.startsWith("idle") ? ms : -1;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 2 && QByteArray(argv[1]) == "--minimal")
        return MinimalChild(argc, argv, false);
    if (argc >= 2 && QByteArray(argv[1]) == "--minimal-menu")
        return MinimalChild(argc, argv, true);
    if (argc >= 2 && QByteArray(argv[1]) == "--minimal-window")
        return MinimalChild(argc, argv, false, true);
    if (argc >= 3 && QByteArray(argv[1]) == "--jotwell")
        return JotwellChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const bool prepareOnly = argc >= 3 && QByteArray(argv[1]) == "--prepare";
    const int runs = argc >= 2 && !prepareOnly ? std::max(3, std::atoi(argv[1])) : 9;
    QTemporaryDir temporary;
    const QDir dir(prepareOnly ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    const QString db = dir.filePath(QStringLiteral("bench.jdb"));
    QElapsedTimer prepare;
    prepare.start();
    MakeDatabase(db, 10000);
    std::printf("database of 10,000 topics made in %.0f ms (%lld bytes)\n",
                prepare.nsecsElapsed() / 1e6, static_cast<long long>(QFileInfo(db).size()));
    QFile ini(dir.filePath(QStringLiteral("Jotwell3.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("database=" + db.toUtf8() + "\r\n");
    ini.close();
    // Context: the same database without a session, so that start-up opens no
    // window (the tray alone).
    const QDir bare(dir.filePath(QStringLiteral("no-session")));
    if (!QDir().mkpath(bare.path()) || !QFile::copy(db, bare.filePath(QStringLiteral("bench.jdb"))))
        return 1;
    {
        TNotesStore store(bare.filePath(QStringLiteral("bench.jdb")));
        store.SetMetaValue(QStringLiteral("session"), QByteArray());
    }
    QFile bareIni(bare.filePath(QStringLiteral("Jotwell3.ini")));
    if (!bareIni.open(QIODevice::WriteOnly))
        return 1;
    bareIni.write("database=" + bare.filePath(QStringLiteral("bench.jdb")).toUtf8() + "\r\n");
    bareIni.close();
    if (prepareOnly)
        return 0;

    const QString self = QCoreApplication::applicationFilePath();
    QList<double> minimal, withMenu, jotwell, withWindow, jotwellBare;
    bool trayMinimal = false, trayJotwell = false;
    // One warm-up run of each, not counted: the first start loads the
    // libraries from disk.
    TimeChild(self, {QStringLiteral("--minimal")}, nullptr);
    TimeChild(self, {QStringLiteral("--jotwell"), dir.path()}, nullptr);
    for (int i = 0; i < runs; ++i) {
        const double m = TimeChild(self, {QStringLiteral("--minimal")}, &trayMinimal);
        const double j = TimeChild(self, {QStringLiteral("--jotwell"), dir.path()}, &trayJotwell);
        const double w = TimeChild(self, {QStringLiteral("--minimal-menu")}, nullptr);
        const double x = TimeChild(self, {QStringLiteral("--minimal-window")}, nullptr);
        const double b = TimeChild(self, {QStringLiteral("--jotwell"), bare.path()}, nullptr);
        if (m < 0 || j < 0 || w < 0 || x < 0 || b < 0) {
            std::fprintf(stderr, "a child run failed\n");
            return 1;
        }
        minimal << m;
        withMenu << w;
        jotwell << j;
        withWindow << x;
        jotwellBare << b;
    }
    const double mm = Median(minimal), mj = Median(jotwell);
    std::printf("runs: %d each; system tray available: minimal %s, Jotwell %s\n", runs,
                trayMinimal ? "yes" : "no", trayJotwell ? "yes" : "no");
    std::printf("minimal Qt program with tray icon: median %.1f ms\n", mm);
    std::printf("Jotwell start-up, 10,000 topics:   median %.1f ms\n", mj);
    std::printf("ratio Jotwell / minimal: %.2f (goal: at most 1.30)\n", mj / mm);
    // For reading the figure: the same minimal program with a 10-item tray menu,
    // i.e. with the widget layer (style, fonts) initialised.
    const double mw = Median(withMenu);
    std::printf("minimal program with a tray menu: median %.1f ms; Jotwell / that: %.2f\n", mw,
                mj / mw);
    // The session opens the Home window: next to a minimal program that shows
    // one text window, and Jotwell on the same database without a session.
    const double mx = Median(withWindow), mb = Median(jotwellBare);
    std::printf("minimal program with tray icon and one text window: median %.1f ms; "
                "Jotwell / that: %.2f\n",
                mx, mj / mx);
    std::printf("Jotwell start-up without a session (tray only): median %.1f ms; "
                "/ minimal: %.2f\n",
                mb, mb / mm);
    return 0;
}
