// SPDX-License-Identifier: GPL-3.0-or-later
// The Home window's overview over stores of 1,000, 10,000 and 100,000 topics
// of 2 KB each in 100 namespaces: the time to show it (the Visualizer tab
// chosen: the store read, the boxes laid out and painted), the time one new
// topic takes while it is shown (the store's event, the new layout and the
// repaint), and the memory the overview adds. Each size runs in a store of its
// own; times are medians of several runs.
#include "TestOpener.h"
#include "browse/NamespaceVisualizer.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Namespaces = 100;
constexpr int Runs = 5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1 where there is none.
long StatusKb(const char *name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

QByteArray Content(int topic) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; rtf.size() < 2000; ++i)
        rtf += "Words of topic " + QByteArray::number(topic) + " line " + QByteArray::number(i) +
               "\\par ";
    return rtf + "}";
}

void Paint(TNamespaceVisualizer *v) {
    QApplication::processEvents();
    v->viewport()->repaint();
}

void RunSize(int topics) {
    QTemporaryDir dir;
    TTestOpener opener(dir.filePath(QStringLiteral("bench.jdb")));
    TNotesStore &store = *opener.Store;
    QElapsedTimer filling;
    filling.start();
    for (int t = 0; t < topics; ++t) {
        const int n = t % Namespaces;
        const QString ns =
            n == 0 ? QString() : QStringLiteral("Namespace %1").arg(n, 3, 10, QChar('0'));
        const QString title = QStringLiteral("Topic %1 of the wiki").arg(t);
        bool create = true;
        const int id = store.GetTopicID(ns, title, create);
        store.SaveTopic(id, ns, title, Content(t), TTopicPos{});
    }
    opener.CommitStore();
    const double fillSeconds = filling.nsecsElapsed() / 1e9;

    // Context: the store's part of showing it, the titles by namespace.
    std::vector<double> read;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const auto byNamespace = store.ListTitlesByNamespace();
        read.push_back(t.nsecsElapsed() / 1e6);
    }

    std::vector<double> show, added;
    long rssBefore = 0, rssShown = 0, firstAdded = -1;
    for (int run = 0; run < Runs; ++run) {
        opener.OpenReference(QStringLiteral("Home"), QString(), false);
        TfrmTopic *home = TopicRegistry().WindowByTopic(QStringLiteral("HOME"));
        home->resize(900, 700);
        home->show();
        if (!QTest::qWaitForWindowExposed(home))
            std::printf("the Home window was not shown\n");
        QApplication::processEvents();
        TNamespaceVisualizer *v = home->Visualizer();
        rssBefore = StatusKb("VmRSS:");

        QElapsedTimer t;
        t.start();
        home->tsHomeTabs->setCurrentIndex(1);
        Paint(v);
        show.push_back(t.nsecsElapsed() / 1e6);
        rssShown = StatusKb("VmRSS:");
        // The first showing in this store: later ones reuse memory freed since.
        if (firstAdded < 0)
            firstAdded = rssShown - rssBefore;

        t.start();
        bool create = true;
        store.GetTopicID(QStringLiteral("Namespace 042"), QStringLiteral("A new topic %1").arg(run),
                         create);
        Paint(v);
        added.push_back(t.nsecsElapsed() / 1e6);

        home->tsHomeTabs->setCurrentIndex(0);
        home->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::printf(
        "%6d topics (store made in %.1f s): show the overview %8.2f ms; a new topic while "
        "shown %7.2f ms; memory added %6.1f MB (resident, first showing), process peak %6.1f MB; "
        "the store's part: titles by namespace %7.2f ms\n",
        topics, fillSeconds, Median(show), Median(added), firstAdded / 1024.0,
        StatusKb("VmHWM:") / 1024.0, Median(read));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    CreateProperties();
    std::printf("goals at 100,000 topics: show under 150 ms, a new topic under 20 ms, under 40 MB "
                "added\n");
    // One size only when asked (for profiling): bench_overview 100000.
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    for (int topics : {1000, 10000, 100000})
        if (only == 0 || only == topics)
            RunSize(topics);
    return 0;
}
