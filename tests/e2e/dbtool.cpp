// Helper of the end-to-end runs: makes and reads database files with the real
// store, so the scripts need no SQLite shell.
//   e2e_dbtool make <db> [name=value ...]   create <db>, set meta values (\r\n unescaped)
//   e2e_dbtool meta <db> <name>              print a meta value, or <missing>
//   e2e_dbtool tables <db>                   print the table names and user_version
#include "store/NotesStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>

namespace {
QString Unescape(QString text) {
    return text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

int Tables(const QString &path) {
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(path));
        return 1;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    auto print = [](void *, int n, char **values, char **) {
        for (int i = 0; i < n; ++i)
            std::printf("%s\n", values[i] ? values[i] : "");
        return 0;
    };
    sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;", print,
                 nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA user_version;", print, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: e2e_dbtool make|meta|tables <db> ...\n");
        return 2;
    }
    try {
        const QString &command = args.at(0);
        const QString &db = args.at(1);
        if (command == QStringLiteral("tables"))
            return Tables(db);
        if (command == QStringLiteral("make")) {
            TNotesStore store(db);
            for (const QString &pair : args.mid(2)) {
                const qsizetype eq = pair.indexOf(u'=');
                store.SetMetaValue(pair.left(eq), Unescape(pair.mid(eq + 1)).toUtf8());
            }
            store.Checkpoint();
            return 0;
        }
        if (command == QStringLiteral("meta") && args.size() == 3) {
            if (!QFileInfo::exists(db)) {
                std::fprintf(stderr, "no such file: %s\n", qPrintable(db));
                return 1;
            }
            TNotesStore store(db);
            const auto value = store.GetMetaValue(args.at(2));
            QTextStream(stdout) << (value ? QString::fromUtf8(*value)
                                          : QStringLiteral("<missing>"));
            return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
