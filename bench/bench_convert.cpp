// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the conversion tool on a pre-3.0 folder of many topics, through
// its command-line form (the real executable, started as a process), next to
// a minimal sqlite3 program that lists the same folder, reads the same topic
// and position files and inserts the topics in one transaction, in the same
// run. Prints medians and the ratio ours / reference.
//
//   bench_convert [topics] [repeats]   (default 10000 topics of 2 KB RTF, 5 repeats)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray ContentOf(int i) {
    // Builds a topic of exactly 2048 bytes: the header with the topic number, then filler appended
    // until the text reaches at least 2047 bytes, cut back to 2047, and the closing brace added.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Topic " +
                     QByteArray::number(i) + "\r\n";
    while (rtf.size() < 2048 - 1)
        rtf += "lorem ipsum dolor sit amet \\b bold\\b0 \\par\r\n";
    rtf.truncate(2047);
    return rtf + "}";
}

// Any failure to open or a short write ends the whole benchmark with status 1, so a source folder
// is never left half written without notice.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// An unreadable or missing file gives an empty array: the reference then stores empty content, or
// keeps all four positions at zero.
QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes its own copy to sort; with an even count it returns the upper of the two middle values (4
// values give index 2).
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Check(int rc, sqlite3 *db, const char *what) {
    // SQLITE_ROW and SQLITE_DONE count as success, so the same check wraps sqlite3_step as well as
    // open, exec and prepare.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "reference: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The reference: what any program must do at least, with nothing of ours.
void ReferenceConvert(const QString &source, const QString &target) {
    sqlite3 *db = nullptr;
    Check(sqlite3_open(target.toUtf8().constData(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "PRAGMA SYNCHRONOUS=NORMAL;"
                       "CREATE TABLE topic(id integer primary key, title string, namespace "
                       "integer, content blob, meta blob, x integer, y integer, w integer, h "
                       "integer);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt *insert = nullptr;
    // The namespace is fixed to 1; title, content and the four positions are bound for each row.
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO topic (id, title, namespace, content, x, y, w, h) "
                             "VALUES(?, ?, 1, ?, ?, ?, ?, ?)",
                             -1, &insert, nullptr),
          db, "prepare");
    const QDir topics(source + QStringLiteral("/Topics"));
    // Only *.rtf files are listed, sorted by name, and ids follow that order from 1; main pads the
    // numbers to five digits, so name order matches numeric order.
    const QStringList files = topics.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    int id = 0;
    for (const QString &file : files) {
        const QString name = file.left(file.lastIndexOf(QLatin1Char('.')));
        const QByteArray content = ReadFile(topics.filePath(file));
        // Positions stay at zero for a key that is missing from the .ini file.
        int pos[4] = {0, 0, 0, 0};
        const QByteArray ini =
            ReadFile(topics.filePath(QStringLiteral("Pos/") + name + QStringLiteral(".ini")));
        // Each line's first character picks the slot in "ltwh" (x, y, w, h), and trimmed() drops
        // the '\r' of CRLF lines: "t=480\r" gives index 1 and pos[1] = 480. "[Pos]" fails the '='
        // test, and short lines fail the size test.
        for (const QByteArray &line : ini.split('\n')) {
            const int index = QByteArray("ltwh").indexOf(line.left(1));
            if (index >= 0 && line.size() > 2 && line.at(1) == '=')
                pos[index] = line.mid(2).trimmed().toInt();
        }
        const QByteArray title = name.toUtf8();
        sqlite3_bind_int(insert, 1, ++id);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because title and content go out of scope
        // before the next row.
        sqlite3_bind_text(insert, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, content.constData(), int(content.size()), SQLITE_TRANSIENT);
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_int(insert, 4 + i, pos[i]);
        Check(sqlite3_step(insert), db, "insert");
        // The reset lets the same statement run again, and the next row's bindings overwrite
        // these.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Ours: the tool's command-line form, its log lines read by nobody.
double OursConvert(const QString &tool, const QString &home, const QString &source,
                   const QString &target, const QStringList &extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A private HOME inside the temporary folder keeps the tool's settings out of the user's own.
    environment.insert(QStringLiteral("HOME"), home); // the settings file goes there
    process.setProcessEnvironment(environment);
    // Standard output is discarded, while standard error stays forwarded so a failing run still
    // shows its messages.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = extra;
    // Extra arguments replace the default conversion arguments entirely; main passes --help to
    // time only the start and end of the process.
    if (arguments.isEmpty())
        arguments = {QStringLiteral("--source"),         source,
                     QStringLiteral("--target"),         target,
                     QStringLiteral("--no-set-user-db"), QStringLiteral("--no-launch")};
    QElapsedTimer timer;
    timer.start();
    process.start(tool, arguments);
    // No timeout is set, and a crash or any non-zero exit code stops the benchmark.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "JotwellConvert failed (exit code %d)\n", process.exitCode());
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int topics = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("old"));
    QDir().mkpath(source + QStringLiteral("/Topics/Pos"));
    // Each topic gets an RTF file and an .ini of CRLF lines with l = i % 800, t = i % 600 and a
    // fixed 640 x 480 size.
    for (int i = 0; i < topics; ++i) {
        const QString name =
            QStringLiteral("%1/Topics/Topic %2").arg(source).arg(i, 5, 10, QLatin1Char('0'));
        WriteFile(name + QStringLiteral(".rtf"), ContentOf(i));
        WriteFile(QStringLiteral("%1/Topics/Pos/Topic %2.ini")
                      .arg(source)
                      .arg(i, 5, 10, QLatin1Char('0')),
                  QStringLiteral("[Pos]\r\nl=%1\r\nt=%2\r\nw=640\r\nh=480\r\n")
                      .arg(i % 800)
                      .arg(i % 600)
                      .toUtf8());
    }
    // A copy of the tool of its own, so that its log file goes beside it here.
    const QString tool = dir.filePath(QStringLiteral("exe/JotwellConvert"));
    QDir().mkpath(dir.filePath(QStringLiteral("exe")));
    // JOTWELL_CONVERT_EXE is a path given at build time; the copy puts the executable in exe/
    // inside the temporary folder.
    if (!QFile::copy(QStringLiteral(JOTWELL_CONVERT_EXE), tool)) {
        std::fprintf(stderr, "cannot copy %s\n", JOTWELL_CONVERT_EXE);
        return 1;
    }
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Documents"));

    std::vector<double> ours, reference, startup;
    // Each repeat runs ours, then the reference, then the bare process start, and deletes both
    // targets, so every conversion writes a fresh file.
    for (int r = 0; r < repeats; ++r) {
        const QString oursTarget = dir.filePath(QStringLiteral("ours%1.jdb").arg(r));
        const QString refTarget = dir.filePath(QStringLiteral("ref%1.jdb").arg(r));
        ours.push_back(OursConvert(tool, home, source, oursTarget));
        QElapsedTimer timer;
        timer.start();
        ReferenceConvert(source, refTarget);
        reference.push_back(double(timer.nsecsElapsed()) / 1e9);
        startup.push_back(OursConvert(tool, home, source, oursTarget, {QStringLiteral("--help")}));
        QFile::remove(oursTarget);
        QFile::remove(refTarget);
    }
    const double o = Median(ours), ref = Median(reference), s = Median(startup);
    std::printf("topics: %d of 2 KB RTF with position files, %d repeats (medians)\n", topics,
                repeats);
    std::printf("JotwellConvert --source --target (process): %8.3f s  (%.1f us per topic)\n", o,
                o * 1e6 / topics);
    std::printf("  of which starting and ending the process:   %8.3f s\n", s);
    std::printf("reference sqlite3 program (in process):      %8.3f s  (%.1f us per topic)\n", ref,
                ref * 1e6 / topics);
    // Both sides are medians in seconds, so a ratio of 2.0 means the tool took twice the
    // reference.
    std::printf("ratio ours / reference: %.2f (goal: at most 2)\n", o / ref);
    return 0;
}
