// SPDX-License-Identifier: GPL-3.0-or-later
// Helper of the end-to-end runs: makes and reads database files, so the
// scripts need no SQLite shell.
//   e2e_dbtool make <db> [name=value ...]   create <db>, set meta values (\r\n unescaped)
//   e2e_dbtool meta <db> <name>              print a meta value, or <missing>
//   e2e_dbtool tables <db>                   print the table names and user_version
//   e2e_dbtool text <db> <ns> <title>        print a topic's committed text as plain text
//   e2e_dbtool topics <db>                   print "id title x y w h" for each topic, by id
//   e2e_dbtool hold <db> <flag file>         keep a read transaction open on <db> while
//                                            <flag file> exists; "holding" once it is open
//   e2e_dbtool entries <recovery journal>    print how many topics the journal holds
//   e2e_dbtool put <db> <ns> <title> <text>  store a topic with plain text (in RTF)
//   e2e_dbtool topics <db>                   print "id|namespace|title" for every topic, by id
//   e2e_dbtool notes <db> <count>            create <db> with topics "Topic 1".."Topic <count>"
//                                            ("Text of topic N" and some filler), whose session
//                                            opens Topic 1 and the last topic in one window
//   e2e_dbtool damage <db> <table>           flip the type byte of the middle leaf page of
//                                            <table>, as a failing disk would
// "text", "hold" and "entries" only read, on a connection of their own: they
// may run beside Jotwell and see only what it has committed. Like any SQLite
// reader they roll back what a killed writer left unfinished.
#include "rtf/Rtf.h"
#include "store/NotesStore.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <optional>

namespace {
QString Unescape(QString text) {
    return text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

bool Exists(const QString &path) {
    if (QFileInfo::exists(path))
        return true;
    std::fprintf(stderr, "no such file: %s\n", qPrintable(path));
    return false;
}

// A connection that only reads, and waits out a writer's lock for a while.
class TReader {
public:
    explicit TReader(const QString &path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            Fail("open");
        sqlite3_busy_timeout(FDb, 10000);
    }
    ~TReader() { sqlite3_close(FDb); }
    TReader(const TReader &) = delete;
    TReader &operator=(const TReader &) = delete;

    void Execute(const char *sql) {
        if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sql);
    }
    // The first column of the first row, or nothing when there is no row.
    std::optional<QByteArray> Value(const char *sql, const QStringList &parameters = {}) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr) != SQLITE_OK)
            Fail(sql);
        for (int i = 0; i < parameters.size(); ++i) {
            const QByteArray text = parameters.at(i).toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        std::optional<QByteArray> value;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            value = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                               sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            Fail(sql);
        return value;
    }
    sqlite3 *Db() const { return FDb; }
    [[noreturn]] void Fail(const char *what) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(FDb));
    }

private:
    sqlite3 *FDb = nullptr;
};

int Tables(const QString &path) {
    if (!Exists(path))
        return 1;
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

int Text(const QString &path, const QString &ns, const QString &title) {
    if (!Exists(path))
        return 1;
    TReader reader(path);
    const auto content =
        reader.Value("SELECT t.content FROM topic t LEFT JOIN namespace n ON n.id = t.namespace "
                     "WHERE t.title = ?1 AND ifnull(n.title, '') = ?2",
                     {title, ns});
    if (!content) {
        std::fprintf(stderr, "no such topic\n");
        return 1;
    }
    QTextDocument doc;
    rtf::ReadRtf(*content, &doc);
    QTextStream(stdout) << doc.toPlainText();
    return 0;
}

// Prints every row of a query on its own line, the values joined by
// separator, NULL shown as nullText.
int PrintRows(const QString &path, const char *sql, char separator, const char *nullText) {
    if (!Exists(path))
        return 1;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    struct TFormat {
        char Separator;
        const char *NullText;
    } format{separator, nullText};
    auto print = [](void *context, int n, char **values, char **) {
        const auto *f = static_cast<const TFormat *>(context);
        for (int i = 0; i < n; ++i) {
            std::fputs(values[i] ? values[i] : f->NullText, stdout);
            std::fputc(i + 1 < n ? f->Separator : '\n', stdout);
        }
        return 0;
    };
    const int rc = sqlite3_exec(db, sql, print, &format, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

// Each topic's id, namespace and title, "|"-separated.
int Topics(const QString &path) {
    return PrintRows(path,
                     "SELECT t.id, ifnull(n.title, ''), t.title FROM topic t LEFT JOIN namespace n "
                     "ON n.id = t.namespace ORDER BY t.id;",
                     '|', "");
}

// Each topic's id, title and window position, space-separated.
int Positions(const QString &path) {
    return PrintRows(path, "SELECT id, title, x, y, w, h FROM topic ORDER BY id;", ' ', "NULL");
}

int Put(const QString &path, const QString &ns, const QString &title, const QString &text) {
    TNotesStore store(path);
    QTextDocument doc;
    doc.setPlainText(text);
    bool create = true;
    const int id = store.GetTopicID(ns, title, create);
    store.SaveTopic(id, ns, title, rtf::WriteRtf(&doc), TTopicPos());
    store.Checkpoint();
    return 0;
}

int Hold(const QString &path, const QString &flag) {
    if (!Exists(path))
        return 1;
    TReader reader(path);
    // A read in an open transaction keeps the shared lock until its end: a
    // writer cannot commit meanwhile.
    reader.Execute("BEGIN;");
    reader.Value("SELECT count(*) FROM topic;");
    std::printf("holding\n");
    std::fflush(stdout);
    for (int i = 0; i < 1200 && QFileInfo::exists(flag); ++i)
        QThread::msleep(100);
    reader.Execute("COMMIT;");
    return 0;
}

int Entries(const QString &path) {
    if (!QFileInfo::exists(path)) {
        std::printf("0\n");
        return 0;
    }
    TReader reader(path);
    const bool hasTable =
        reader.Value("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entry'")
            .has_value();
    std::printf("%s\n", hasTable ? reader.Value("SELECT count(*) FROM entry")->constData() : "0");
    return 0;
}
int Notes(const QString &path, int count) {
    TNotesStore store(path);
    for (int i = 1; i <= count; ++i) {
        bool create = true;
        const QString title = QStringLiteral("Topic %1").arg(i);
        const int id = store.GetTopicID(QString(), title, create);
        const QByteArray text = "{\\rtf1\\ansi Text of topic " + QByteArray::number(i) + ". " +
                                QByteArray("Filler words. ").repeated(40) + "\\par}";
        store.SaveTopic(id, QString(), title, text, {40, 40, 500, 400});
    }
    store.SetMetaValue(
        QStringLiteral("session"),
        QStringLiteral("Topic 1\r\nTopic 1\r\nTopic %1\r\n%\r\n").arg(count).toUtf8());
    store.Checkpoint();
    return 0;
}

int Damage(const QString &path, const QString &table) {
    if (!Exists(path))
        return 1;
    QList<int> pages;
    int pageSize = 0;
    {
        TReader reader(path);
        pageSize = reader.Value("PRAGMA page_size")->toInt();
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql =
            "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path";
        if (sqlite3_prepare_v2(reader.Db(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            reader.Fail("dbstat");
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            pages.append(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
    }
    if (pages.size() < 3) {
        std::fprintf(stderr, "the table has too few pages\n");
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return 1;
    const qint64 offset = qint64(pages.at(pages.size() / 2) - 1) * pageSize;
    file.seek(offset);
    const char flipped = char(~file.read(1).at(0));
    file.seek(offset);
    file.write(&flipped, 1);
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    // The RTF reader lays text out in a document; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: e2e_dbtool "
                             "make|meta|tables|text|hold|entries|put|topics|positions|notes|damage "
                             "<db> ...\n");
        return 2;
    }
    try {
        const QString &command = args.at(0);
        const QString &db = args.at(1);
        if (command == QStringLiteral("tables"))
            return Tables(db);
        if (command == QStringLiteral("text") && args.size() == 4)
            return Text(db, args.at(2), args.at(3));
        if (command == QStringLiteral("hold") && args.size() == 3)
            return Hold(db, args.at(2));
        if (command == QStringLiteral("positions"))
            return Positions(db);
        if (command == QStringLiteral("entries"))
            return Entries(db);
        if (command == QStringLiteral("topics"))
            return Topics(db);
        if (command == QStringLiteral("put") && args.size() == 5)
            return Put(db, args.at(2), args.at(3), args.at(4));
        if (command == QStringLiteral("notes") && args.size() == 3)
            return Notes(db, args.at(2).toInt());
        if (command == QStringLiteral("damage") && args.size() == 3)
            return Damage(db, args.at(2));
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
            if (!Exists(db))
                return 1;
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
