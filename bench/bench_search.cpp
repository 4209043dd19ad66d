// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the search index on a large database: building it from scratch
// (compared with a bare FTS5 insert of the same plain texts in the same run),
// the start-up check of an index that is up to date, queries and what links
// here. Prints topics per second, medians and the ratio ours / reference.
//
//   bench_search [topics]   (default 100000, in 1000 namespaces, 2 KB contents)
#include "rtf/core/RtfPlainText.h"
#include "search/core/SearchIndex.h"
#include "search/core/SearchSync.h"
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Namespaces = 1000;
constexpr int Repeats = 21;
// The first link written: what links here is asked for its target.
QString FirstLink;

QByteArray Word(QRandomGenerator &random) {
    // A vocabulary of some thousands of made-up words of 3 to 9 letters.
    const quint32 n = random.bounded(5000u);
    QRandomGenerator letters(n + 1);
    QByteArray w;
    const int length = 3 + int(letters.bounded(7u));
    for (int i = 0; i < length; ++i)
        w += char('a' + letters.bounded(26u));
    return w;
}

QByteArray ContentOf(int topics, QRandomGenerator &random) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green128"
                     "\\blue0;}\\f0\\fs16 ";
    int links = 0;
    while (rtf.size() < 2040) {
        if (links < 3 && random.bounded(40u) == 0) {
            // A link to a topic of another namespace, by its full name.
            const int target = int(random.bounded(quint32(topics)));
            const QByteArray name = "NS" + QByteArray::number(1 + target % Namespaces) + ":T" +
                                    QByteArray::number(target);
            rtf += "{\\cf1\\uld " + name + "} ";
            if (FirstLink.isEmpty())
                FirstLink = QString::fromLatin1(name);
            ++links;
        } else {
            rtf += Word(random) + ' ';
        }
    }
    return rtf + "\\par}";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(const std::function<void()> &body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e9;
}

double MedianMs(const std::function<void()> &body) {
    std::vector<double> times;
    for (int r = 0; r < Repeats; ++r)
        times.push_back(Seconds(body) * 1000.0);
    return Median(times);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int topics = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.jdb"));
    QRandomGenerator random(42);

    // The database: the store's schema, rows written in one transaction.
    { TNotesStore store(dbPath); }
    std::vector<QString> plainTexts;
    {
        TSQLiteDatabase db(dbPath);
        db.BeginTransaction();
        for (int n = 1; n <= Namespaces; ++n)
            db.Execute(QStringLiteral("INSERT INTO namespace(id, title) VALUES(?, ?)"),
                       {qint64(n), QStringLiteral("NS%1").arg(n)});
        for (int i = 0; i < topics; ++i) {
            const QByteArray content = ContentOf(topics, random);
            plainTexts.push_back(rtf::RtfToPlainText(content));
            db.Execute(
                QStringLiteral("INSERT INTO topic(id, title, namespace, content, x, y, w, h) "
                               "VALUES(?, ?, ?, ?, 0, 0, 0, 0)"),
                {qint64(i + 1), QStringLiteral("T%1").arg(i), qint64(1 + i % Namespaces), content});
        }
        db.Commit();
    }

    // Reference: a bare FTS5 table filled with the same plain texts.
    const double reference = Seconds([&] {
        TSQLiteDatabase db(dir.filePath(QStringLiteral("reference.fts")));
        db.Execute(QStringLiteral("CREATE VIRTUAL TABLE fts USING fts5(title, body)"));
        db.BeginTransaction();
        for (int i = 0; i < topics; ++i)
            db.Execute(QStringLiteral("INSERT INTO fts(rowid, title, body) VALUES(?, ?, ?)"),
                       {qint64(i + 1), QStringLiteral("T%1").arg(i), plainTexts[size_t(i)]});
        db.Commit();
    });

    const QString indexPath = dir.filePath(QStringLiteral("bench.search"));
    TSearchIndex index(indexPath);
    const double build = Seconds([&] { SyncSearchIndex(dbPath, index); });
    const double check = Seconds([&] { SyncSearchIndex(dbPath, index); });
    // Another program changes the last topic: every topic is read and
    // compared.
    {
        TSQLiteDatabase db(dbPath);
        db.Execute(QStringLiteral("UPDATE topic SET content = ? WHERE id = ?"),
                   {ContentOf(topics, random), qint64(topics)});
    }
    TSearchSyncResult walk;
    const double walkCheck = Seconds([&] { walk = SyncSearchIndex(dbPath, index); });

    std::printf("topics: %d in %d namespaces, 2 KB each\n", topics, Namespaces);
    std::printf("build from scratch: %.2f s, %.0f topics/s (bare FTS5 insert of the plain "
                "texts: %.2f s; ratio %.2f)\n",
                build, topics / build, reference, build / reference);
    std::printf("start-up check of an up-to-date index: %.3f s (database unchanged)\n", check);
    std::printf("start-up check after one topic changed elsewhere: %.3f s (%lld topics read, "
                "%lld indexed)\n",
                walkCheck, (long long)walk.Total, (long long)walk.Indexed);

    QRandomGenerator words(7);
    const QString one = QString::fromLatin1(Word(words)) + QLatin1Char(' ');
    const QString phrase = QLatin1Char('"') +
                           plainTexts[size_t(topics / 2)].section(QLatin1Char(' '), 3, 4) +
                           QLatin1Char('"');
    const QString prefix = one.left(3);
    // Each figure is measured before it is printed, with the count of what
    // the last run found.
    auto report = [](const char *what, const QString &query,
                     const std::function<qsizetype()> &run) {
        qsizetype found = 0;
        const double ms = MedianMs([&] { found = run(); });
        std::printf("%-10s %-26s median %.2f ms (%lld found)\n", what, qPrintable(query), ms,
                    (long long)found);
    };
    report("one word", one, [&] { return index.Search(one).size(); });
    report("phrase", phrase, [&] { return index.Search(phrase).size(); });
    report("prefix", prefix, [&] { return index.Search(prefix).size(); });
    const QString linkNs = FirstLink.section(QLatin1Char(':'), 0, 0);
    const QString linkTitle = FirstLink.section(QLatin1Char(':'), 1);
    report("links to", FirstLink, [&] { return index.LinksTo(linkNs, linkTitle).size(); });
    return 0;
}
