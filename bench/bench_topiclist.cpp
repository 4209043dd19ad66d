// SPDX-License-Identifier: GPL-3.0-or-later
// The topic list with 100,000 topics in 1,000 namespaces: the time to open it
// in All mode (made, shown, refreshed and painted) the first time in a run,
// when it reads every topic, and to show it again later; to refresh it after
// one new topic (the store's event, the refresh and the repaint); and to
// narrow it by one keystroke in its filter line. Each is printed next to a plain QListView
// over a QStringListModel of the same 100,000 strings doing the same in the
// same run (the keystroke through a QSortFilterProxyModel), as a ratio.
// Figures are medians of several runs.
#include "TestOpener.h"
#include "browse/frmTopicsList.h"
#include "store/NotesStore.h"
#include "store/Properties.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int Namespaces = 1000;
constexpr int TopicsPerNamespace = 100;
constexpr int Runs = 7;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds a step takes, median of several runs; prepare runs untimed first.
double Measure(const std::function<void()> &prepare, const std::function<void()> &step) {
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(ms);
}

void Report(const char *what, double ours, double plain) {
    std::printf("%-34s topic list %7.2f ms   plain view %7.2f ms   ratio %.2f\n", what, ours, plain,
                plain > 0 ? ours / plain : 0.0);
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CreateProperties();
    TTestOpener opener(dir.filePath(QStringLiteral("bench.jdb")));
    TNotesStore &store = *opener.Store;

    QElapsedTimer filling;
    filling.start();
    for (int n = 0; n < Namespaces; ++n) {
        const QString ns =
            n == 0 ? QString() : QStringLiteral("Namespace %1").arg(n, 4, 10, QChar('0'));
        for (int t = 0; t < TopicsPerNamespace; ++t) {
            bool create = true;
            store.GetTopicID(ns, QStringLiteral("Topic %1 of %2").arg(t).arg(n), create);
        }
    }
    opener.CommitStore();
    std::printf("store: %d topics in %d namespaces, made in %.1f s\n",
                Namespaces * TopicsPerNamespace, Namespaces, filling.nsecsElapsed() / 1e9);

    // One read of every topic, as the list's first refresh makes it.
    const double storeRead = Measure([] {}, [&] { store.ListTopicsByNamespace(); });

    // The topic list: opened fresh each run, in All mode as a first showing
    // with nothing chosen gives.
    std::unique_ptr<TfrmTopicsList> list;
    const double openList = Measure([&] { list.reset(); },
                                    [&] {
                                        list = std::make_unique<TfrmTopicsList>(opener);
                                        list->show();
                                        list->RefreshList(); // what its activation runs
                                        list->repaint();
                                    });
    const QStringList entries = list->Entries();
    if (entries.size() != Namespaces * TopicsPerNamespace || !list->AllMode()) {
        std::fprintf(stderr, "the list holds %lld entries\n", qint64(entries.size()));
        return 1;
    }

    // Hidden and shown again, as Ctrl+T does: its activation refreshes it.
    const double showAgain = Measure([&] { list->hide(); },
                                     [&] {
                                         list->show();
                                         list->RefreshList();
                                         list->repaint();
                                     });

    std::unique_ptr<QListView> plainView;
    std::unique_ptr<QStringListModel> plainModel;
    const double openPlain = Measure(
        [&] {
            plainView.reset();
            plainModel.reset();
        },
        [&] {
            plainModel = std::make_unique<QStringListModel>();
            plainModel->setStringList(entries);
            plainView = std::make_unique<QListView>();
            plainView->setUniformItemSizes(true);
            plainView->setModel(plainModel.get());
            plainView->resize(list->lbTopics->size());
            plainView->show();
            plainView->repaint();
        });

    // One new topic while the list is shown: the store tells the list, which
    // refreshes itself.
    int added = 0;
    const double refreshList =
        Measure([] {},
                [&] {
                    bool create = true;
                    store.GetTopicID(QStringLiteral("Namespace 0500"),
                                     QStringLiteral("New %1").arg(added++), create);
                    list->repaint();
                });
    if (list->Entries().size() != Namespaces * TopicsPerNamespace + added) {
        std::fprintf(stderr, "the list did not follow the new topics\n");
        return 1;
    }
    QStringList grown = entries;
    const double refreshPlain =
        Measure([] {},
                [&] {
                    grown.insert(50000, QStringLiteral("Namespace 0500:New"));
                    plainModel->setStringList(grown);
                    plainView->repaint();
                });

    // One keystroke in the filter line ("7" after "Topic ", which all hold).
    const double keyList = Measure(
        [&] {
            list->eTypeFilter->setText(QStringLiteral("Topic "));
            list->repaint();
        },
        [&] {
            QTest::keyClick(list->eTypeFilter, Qt::Key_7);
            list->repaint();
        });
    const qsizetype shown = list->ShownEntries().size();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(plainModel.get());
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    plainView->setModel(&proxy);
    const double keyPlain = Measure(
        [&] {
            proxy.setFilterFixedString(QStringLiteral("Topic "));
            plainView->repaint();
        },
        [&] {
            proxy.setFilterFixedString(QStringLiteral("Topic 7"));
            plainView->repaint();
        });

    std::printf("entries: %lld; after typing \"Topic 7\": %lld shown\n", qint64(entries.size()),
                qint64(shown));
    std::printf("reading every topic from the store: %.2f ms\n", storeRead);
    Report("open in All mode, first in a run", openList, openPlain);
    Report("open in All mode, shown again", showAgain, openPlain);
    Report("refresh after one new topic", refreshList, refreshPlain);
    Report("one filter keystroke", keyList, keyPlain);
    std::printf("goal: each at most 1.5 times the plain view, and under 100 ms\n");
    std::fflush(stdout);
    return 0;
}
