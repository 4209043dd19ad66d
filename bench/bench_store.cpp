// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the notes store on a large database and compares it with a minimal
// hand-written sqlite3 program doing the same inserts and lookups on the same
// schema in the same run. Prints medians and the ratio ours / reference.
//
//   bench_store [topics] [--full]   (default 100000, in 100 namespaces, 2 KB contents)
//
// Every creation of a topic looks its title up first, and the title column has
// no index, so creating topic n scans n rows: building 100,000 topics through
// the store takes hours. By default the store's creation rate is therefore
// measured on a sample of creations at the middle of the build (the median of
// the per-batch rates of a full build, since the rate only falls as the table
// grows) and at its end; the rows in between are written with the store's own
// statements, without the lookups, so that the file has the same layout.
// --full creates every topic through the store (for small counts).
// After the steady figures: the first and second lookup after opening and the
// quit, with and without the topic cache, next to the reference.
#include "store/NotesStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int Namespaces = 100;
constexpr int Batch = 1000;
constexpr int Repeats = 21;

QString NamespaceOf(int i) {
    return QStringLiteral("Namespace %1").arg(i % Namespaces);
}
QString TitleOf(int i) {
    return QStringLiteral("Topic %1").arg(i);
}
QByteArray ContentOf(int i) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Topic " +
                     QByteArray::number(i) + " ";
    while (rtf.size() < 2048 - 1)
        rtf += "lorem ipsum dolor sit amet \\b bold\\b0  ";
    rtf.truncate(2047);
    return rtf + "}";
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

void Check(int rc, sqlite3 *db, const char *what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "reference: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void Exec(sqlite3 *db, const char *sql) {
    Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

std::vector<int> Sample(int topics, int count) {
    QRandomGenerator random(42);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(int(random.bounded(topics)));
    return ids;
}

// Writes topics [from, to) with the statements the store uses, minus the
// lookups: the row first, then its content in place (the store's create + save).
void FillLikeTheStore(const QString &path, int from, int to) {
    sqlite3 *db = nullptr;
    Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    Exec(db, "BEGIN TRANSACTION;");
    sqlite3_stmt *ns = nullptr, *create = nullptr, *save = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO namespace (id, title) VALUES(?, ?);", -1,
                             &ns, nullptr),
          db, "prepare namespace");
    Check(sqlite3_prepare_v2(db, "INSERT INTO topic (id, title, namespace) VALUES(?, ?, ?);", -1,
                             &create, nullptr),
          db, "prepare create");
    Check(sqlite3_prepare_v2(db,
                             "INSERT OR REPLACE INTO topic (content, namespace, title, x, y, w, "
                             "h, id) VALUES(?, ?,?,?,?,?,?,?)",
                             -1, &save, nullptr),
          db, "prepare save");
    for (int i = from; i < to; ++i) {
        const QByteArray title = TitleOf(i).toUtf8();
        const QByteArray nsTitle = NamespaceOf(i).toUtf8();
        const QByteArray content = ContentOf(i);
        const int nsId = i % Namespaces + 1;
        sqlite3_bind_int(ns, 1, nsId);
        sqlite3_bind_text(ns, 2, nsTitle.constData(), int(nsTitle.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(ns), db, "namespace");
        sqlite3_reset(ns);
        sqlite3_bind_int(create, 1, i + 1);
        sqlite3_bind_text(create, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(create, 3, nsId);
        Check(sqlite3_step(create), db, "create");
        sqlite3_reset(create);
        sqlite3_bind_blob(save, 1, content.constData(), int(content.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(save, 2, nsId);
        sqlite3_bind_text(save, 3, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        for (int k = 0; k < 4; ++k)
            sqlite3_bind_int(save, 4 + k, (k + 1) * 10);
        sqlite3_bind_int(save, 8, i + 1);
        Check(sqlite3_step(save), db, "save");
        sqlite3_reset(save);
    }
    sqlite3_finalize(ns);
    sqlite3_finalize(create);
    sqlite3_finalize(save);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
}

// Creates topics [from, to) through the store; the rate of each batch.
std::vector<double> CreateThroughStore(TNotesStore &store, int from, int to, int batch) {
    std::vector<double> rates;
    for (int start = from; start < to; start += batch) {
        const int end = std::min(to, start + batch);
        const double s = Seconds([&] {
            for (int i = start; i < end; ++i) {
                bool create = true;
                const int id = store.GetTopicID(NamespaceOf(i), TitleOf(i), create);
                if (id != i + 1 || !create)
                    std::exit(6);
                store.SaveTopic(id, NamespaceOf(i), TitleOf(i), ContentOf(i), {10, 20, 30, 40});
            }
        });
        rates.push_back((end - start) / s);
    }
    return rates;
}

// The store's creation rate (median over batches); the store file ends up
// holding every topic.
double BuildStore(const QString &path, int topics, bool full, double *endRate) {
    auto store = std::make_unique<TNotesStore>(path);
    std::vector<double> rates;
    if (full) {
        rates = CreateThroughStore(*store, 0, topics, Batch);
        *endRate = rates.back();
        return Median(rates);
    }
    constexpr int SampleSize = 200, SampleBatch = 20;
    const int middle = topics / 2 - SampleSize / 2;
    store.reset();
    FillLikeTheStore(path, 0, middle);
    store = std::make_unique<TNotesStore>(path);
    rates = CreateThroughStore(*store, middle, middle + SampleSize, SampleBatch);
    store.reset();
    FillLikeTheStore(path, middle + SampleSize, topics - SampleSize);
    store = std::make_unique<TNotesStore>(path);
    *endRate = Median(CreateThroughStore(*store, topics - SampleSize, topics, SampleBatch));
    return Median(rates);
}

// The reference: one prepared INSERT in one transaction.
double BuildReference(const QString &path, int topics) {
    sqlite3 *db = nullptr;
    Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    Exec(db, "PRAGMA SYNCHRONOUS=NORMAL;");
    Exec(db, "CREATE TABLE topic(id integer primary key, title string, namespace integer, "
             "content blob, meta blob, x integer, y integer, w integer, h integer);");
    Exec(db, "CREATE TABLE namespace(id integer primary key, title string);");
    Exec(db, "CREATE TABLE tag(id integer primary key, title string);");
    Exec(db, "CREATE TABLE tag_link(tag_id integer, topic_id integer);");
    Exec(db, "CREATE TABLE meta_value(name string primary key, content blob);");
    Exec(db, "BEGIN TRANSACTION;");
    for (int n = 0; n < Namespaces; ++n) {
        const QByteArray sql = "INSERT INTO namespace (id, title) VALUES(" +
                               QByteArray::number(n + 1) + ", 'Namespace " + QByteArray::number(n) +
                               "');";
        Exec(db, sql.constData());
    }
    sqlite3_stmt *insert = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO topic (id, title, namespace, content, x, y, w, h) "
                             "VALUES(?, ?, ?, ?, 10, 20, 30, 40)",
                             -1, &insert, nullptr),
          db, "prepare insert");
    std::vector<double> rates;
    for (int start = 0; start < topics; start += Batch) {
        const int end = std::min(topics, start + Batch);
        const double s = Seconds([&] {
            for (int i = start; i < end; ++i) {
                const QByteArray title = TitleOf(i).toUtf8();
                const QByteArray content = ContentOf(i);
                sqlite3_bind_int(insert, 1, i + 1);
                sqlite3_bind_text(insert, 2, title.constData(), int(title.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 3, i % Namespaces + 1);
                sqlite3_bind_blob(insert, 4, content.constData(), int(content.size()),
                                  SQLITE_TRANSIENT);
                Check(sqlite3_step(insert), db, "insert");
                sqlite3_reset(insert);
            }
        });
        rates.push_back((end - start) / s);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
    return Median(rates);
}

// A minimal hand-written client of one file, as the reference for the reads.
struct TReference {
    sqlite3 *Db = nullptr;
    sqlite3_stmt *Lookup = nullptr, *List = nullptr;

    void Open(const QString &path) {
        Check(sqlite3_open(path.toUtf8().constData(), &Db), Db, "open");
        Exec(Db, "PRAGMA SYNCHRONOUS=NORMAL;");
        for (const char *sql : {"SELECT id FROM topic ORDER BY id DESC LIMIT 1",
                                "SELECT id FROM namespace ORDER BY id DESC LIMIT 1",
                                "SELECT id FROM tag ORDER BY id DESC LIMIT 1"}) {
            sqlite3_stmt *stmt = nullptr;
            Check(sqlite3_prepare_v2(Db, sql, -1, &stmt, nullptr), Db, sql);
            Check(sqlite3_step(stmt), Db, sql);
            sqlite3_finalize(stmt);
        }
        Exec(Db, "BEGIN TRANSACTION;");
        Check(sqlite3_prepare_v2(Db, "SELECT id FROM topic WHERE title = ? AND namespace = ?", -1,
                                 &Lookup, nullptr),
              Db, "prepare lookup");
        Check(sqlite3_prepare_v2(Db, "SELECT id,title FROM topic WHERE namespace = ?", -1, &List,
                                 nullptr),
              Db, "prepare list");
    }
    void Close() {
        sqlite3_finalize(Lookup);
        sqlite3_finalize(List);
        Exec(Db, "COMMIT;");
        sqlite3_close(Db);
        Db = nullptr;
    }
    int FindTopic(int i) {
        const QByteArray title = TitleOf(i).toUtf8();
        sqlite3_bind_text(Lookup, 1, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(Lookup, 2, i % Namespaces + 1);
        const int id = sqlite3_step(Lookup) == SQLITE_ROW ? sqlite3_column_int(Lookup, 0) : -1;
        sqlite3_reset(Lookup);
        return id;
    }
    qsizetype ListNamespace(int n) {
        QStringList lines;
        sqlite3_bind_int(List, 1, n + 1);
        while (sqlite3_step(List) == SQLITE_ROW) {
            lines.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(List, 1))) +
                QLatin1Char('=') + QString::number(sqlite3_column_int(List, 0)));
        }
        sqlite3_reset(List);
        return lines.size();
    }
    // The closing tidy written by hand: the namespaces no topic refers to go,
    // then the commit.
    void Quit() {
        sqlite3_finalize(Lookup);
        sqlite3_finalize(List);
        Exec(Db, "DELETE FROM namespace WHERE id NOT IN (SELECT namespace FROM topic WHERE "
                 "namespace IS NOT NULL);");
        Exec(Db, "COMMIT;");
        sqlite3_close(Db);
        Db = nullptr;
    }
    void Checkpoint(int n) {
        const QByteArray sql =
            "INSERT OR REPLACE INTO meta_value (name, content) VALUES('SESSION', '" +
            QByteArray::number(n) + "');";
        Exec(Db, sql.constData());
        Exec(Db, "COMMIT;");
        Exec(Db, "BEGIN TRANSACTION;");
    }
};

struct TTimes {
    double Store = 0, Reference = 0, SameFile = 0;
};

// Times the store, the reference and the reference on the store's file
// alternately, so that a busy machine slows all alike. Returns the medians.
TTimes Compare(int repeats, const std::function<void(int)> &ours,
               const std::function<void(int)> &reference,
               const std::function<void(int)> &sameFile) {
    std::vector<double> a, b, c;
    for (int r = 0; r < repeats; ++r) {
        b.push_back(Seconds([&] { reference(r); }));
        c.push_back(Seconds([&] { sameFile(r); }));
        a.push_back(Seconds([&] { ours(r); }));
    }
    return {Median(a), Median(b), Median(c)};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int topics = 100000;
    bool full = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            full = true;
        else
            topics = std::max(1000, std::atoi(argv[i]));
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString storePath = dir.filePath(QStringLiteral("store.jdb"));
    const QString referencePath = dir.filePath(QStringLiteral("reference.jdb"));
    std::printf("Notes store benchmark: %d topics in %d namespaces, 2 KB contents, SQLite %s\n",
                topics, Namespaces, sqlite3_libversion());
    std::fflush(stdout);

    const double referenceRate = BuildReference(referencePath, topics);
    double endRate = 0;
    const double storeRate = BuildStore(storePath, topics, full, &endRate);

    auto store = std::make_unique<TNotesStore>(storePath);
    TReference reference, sameFile;
    reference.Open(referencePath);
    sameFile.Open(storePath);
    const std::vector<int> sample = Sample(topics, Repeats);
    const auto expectedInNamespace = [&](int n) {
        return topics / Namespaces + (n < topics % Namespaces ? 1 : 0);
    };

    const TTimes lookup = Compare(
        Repeats,
        [&](int r) {
            bool create = true;
            if (store->GetTopicID(NamespaceOf(sample[r]), TitleOf(sample[r]), create) !=
                    sample[r] + 1 ||
                create)
                std::exit(2);
        },
        [&](int r) {
            if (reference.FindTopic(sample[r]) != sample[r] + 1)
                std::exit(4);
        },
        [&](int r) {
            if (sameFile.FindTopic(sample[r]) != sample[r] + 1)
                std::exit(4);
        });
    const TTimes list = Compare(
        Repeats,
        [&](int n) {
            const auto lines = store->ListTopics(NamespaceOf(n), nullptr, QString());
            if (!lines || lines->size() != expectedInNamespace(n))
                std::exit(3);
        },
        [&](int n) {
            if (reference.ListNamespace(n) != expectedInNamespace(n))
                std::exit(5);
        },
        [&](int n) {
            if (sameFile.ListNamespace(n) != expectedInNamespace(n))
                std::exit(5);
        });
    sameFile.Close();
    std::vector<double> checkpointStore, checkpointReference;
    for (int n = 0; n < Repeats; ++n) {
        checkpointReference.push_back(Seconds([&] { reference.Checkpoint(n); }));
        checkpointStore.push_back(Seconds([&] {
            store->SetMetaValue(QStringLiteral("session"), QByteArray::number(n));
            store->Checkpoint();
        }));
    }
    reference.Close();
    store.reset();
    // Opening alone: closing the store also drops unused namespaces, which
    // scans the topics, and is timed on its own.
    std::vector<double> openStore, openReference, closeStore;
    for (int r = 0; r < Repeats; ++r) {
        openReference.push_back(Seconds([&] { reference.Open(referencePath); }));
        reference.Close();
        openStore.push_back(Seconds([&] { store = std::make_unique<TNotesStore>(storePath); }));
        closeStore.push_back(Seconds([&] { store.reset(); }));
    }

    // What a user waits for after a start: the first and the second lookup
    // (the first of a run reads its row, the second reads the whole table
    // into memory unless the topic cache holds it), and the quit, which
    // tidies the namespaces from the topics. With the cache that the previous
    // clean quit wrote, and without one; the hand-written reference does the
    // same lookups and tidying with SQL on its own file.
    const QString cacheFile = dir.filePath(QStringLiteral("store.topics"));
    TNotesStore(storePath, cacheFile).Close(); // the first cache
    std::vector<double> firstNo, secondNo, quitNo, firstCache, secondCache, quitCache, firstRef,
        secondRef, quitRef;
    for (int r = 0; r + 1 < Repeats; r += 2) {
        const auto lookups = [&](TNotesStore &s, std::vector<double> &first,
                                 std::vector<double> &second) {
            for (std::vector<double> *times : {&first, &second}) {
                const int i = sample[size_t(r) + (times == &first ? 0 : 1)];
                times->push_back(Seconds([&] {
                    bool create = false;
                    if (s.GetTopicID(NamespaceOf(i), TitleOf(i), create) != i + 1)
                        std::exit(6);
                }));
            }
        };
        {
            TNotesStore withoutCache(storePath);
            lookups(withoutCache, firstNo, secondNo);
            quitNo.push_back(Seconds([&] { withoutCache.Close(); }));
        }
        // The cache of the previous quit is stale now: a quit with it writes
        // it afresh, not timed.
        TNotesStore(storePath, cacheFile).Close();
        {
            TNotesStore withCache(storePath, cacheFile);
            if (!withCache.TopicCacheInUse())
                std::exit(7);
            lookups(withCache, firstCache, secondCache);
            quitCache.push_back(Seconds([&] { withCache.Close(); }));
        }
        reference.Open(referencePath);
        for (std::vector<double> *times : {&firstRef, &secondRef}) {
            const int i = sample[size_t(r) + (times == &firstRef ? 0 : 1)];
            times->push_back(Seconds([&] {
                if (reference.FindTopic(i) != i + 1)
                    std::exit(8);
            }));
        }
        quitRef.push_back(Seconds([&] { reference.Quit(); }));
    }

    std::printf("%-40s %11s %11s %7s %11s %7s\n", "median", "store", "reference", "ratio",
                "ref. on", "ratio");
    std::printf("%-40s %11s %11s %7s %11s %7s\n", "", "", "", "", "store file", "");
    std::printf("%-40s %11.0f %11.0f %6.1fx\n",
                full ? "create topic/s (whole build)" : "create topic/s (mid-build)", storeRate,
                referenceRate, referenceRate / storeRate);
    std::printf("%-40s %11.0f\n", "create topic/s (last 200)", endRate);
    const auto ms = [](double seconds) { return seconds * 1e3; };
    const auto row = [&](const char *name, const TTimes &t) {
        std::printf("%-40s %9.3fms %9.3fms %6.2fx %9.3fms %6.2fx\n", name, ms(t.Store),
                    ms(t.Reference), t.Store / t.Reference, ms(t.SameFile), t.Store / t.SameFile);
    };
    row("GetTopicID of an existing topic", lookup);
    row("ListTopics of one namespace", list);
    const auto pairRow = [&](const char *name, const std::vector<double> &a,
                             const std::vector<double> &b) {
        std::printf("%-40s %9.3fms %9.3fms %6.2fx\n", name, ms(Median(a)), ms(Median(b)),
                    Median(a) / Median(b));
    };
    pairRow("Checkpoint after one small change", checkpointStore, checkpointReference);
    pairRow("open the file", openStore, openReference);
    std::printf("%-40s %9.3fms\n", "close (drops unused namespaces)", ms(Median(closeStore)));
    std::printf("%-40s %11s %11s %11s\n", "after opening (median)", "no cache", "with cache",
                "reference");
    const auto threeRow = [&](const char *name, const std::vector<double> &a,
                              const std::vector<double> &b, const std::vector<double> &c) {
        std::printf("%-40s %9.3fms %9.3fms %9.3fms\n", name, ms(Median(a)), ms(Median(b)),
                    ms(Median(c)));
    };
    threeRow("first lookup", firstNo, firstCache, firstRef);
    threeRow("second lookup", secondNo, secondCache, secondRef);
    threeRow("quit (tidy namespaces, commit)", quitNo, quitCache, quitRef);
    std::printf("%-40s %9.1fMB %9.1fMB\n", "file size", QFileInfo(storePath).size() / 1e6,
                QFileInfo(referencePath).size() / 1e6);
    std::printf("ratio: store time / reference time; for creation: reference rate / store rate\n");
    return 0;
}
