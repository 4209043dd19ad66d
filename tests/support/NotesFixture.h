// SPDX-License-Identifier: GPL-3.0-or-later
// Notes files for the backup and recovery tests: one with many topics, a dump
// of every row to compare files by, and a flipped byte in a page of a table.
#pragma once

#include "store/NotesStore.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>

namespace fixture {

// A notes file of `topics` topics in two namespaces, with tags and meta values;
// each content is about 600 bytes, so a page holds a handful of topics.
inline void MakeNotes(const QString &path, int topics) {
    TNotesStore store(path);
    for (int i = 1; i <= topics; ++i) {
        bool create = true;
        const QString ns = i % 3 == 0 ? QStringLiteral("Work") : QString();
        const int id = store.GetTopicID(ns, QStringLiteral("Topic %1").arg(i), create);
        const QByteArray content = "{\\rtf1 topic " + QByteArray::number(i) + " " +
                                   QByteArray("lorem ipsum ").repeated(48) + "}";
        store.SaveTopic(id, ns, QStringLiteral("Topic %1").arg(i), content,
                        {i, i + 1, 300 + i, 200});
        if (i % 10 == 0)
            store.AttachTag(id, QStringLiteral("tenth"));
    }
    store.SetMetaValue(QStringLiteral("session"), "Home\r\nHome\r\n%\r\n");
    store.SetMetaValue(QStringLiteral("properties"), "home.tab=0\r\n");
    store.Checkpoint();
}

class TRawDb {
public:
    explicit TRawDb(const QString &path, int flags = SQLITE_OPEN_READONLY) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &Db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(Db);
            throw std::runtime_error("cannot open " + path.toStdString());
        }
    }
    ~TRawDb() { sqlite3_close(Db); }
    TRawDb(const TRawDb &) = delete;
    TRawDb &operator=(const TRawDb &) = delete;

    // Every row of the query, each as its values joined by "|" (quote()d by
    // the caller's SQL); raises on any failure.
    QStringList Rows(const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(Db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(Db));
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                values << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
            rows << values.join(QLatin1Char('|'));
        }
        const std::string error = sqlite3_errmsg(Db);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(error);
        return rows;
    }
    sqlite3 *Db = nullptr;
};

// Every row of every table of the notes schema, with its values' storage
// types (quote()), and user_version.
inline QStringList Dump(const QString &path) {
    TRawDb db(path);
    QStringList all;
    all << db.Rows("SELECT 'topic', quote(id), quote(title), quote(namespace), quote(content), "
                   "quote(meta), quote(x), quote(y), quote(w), quote(h) FROM topic ORDER BY id");
    all << db.Rows("SELECT 'namespace', quote(id), quote(title) FROM namespace ORDER BY id");
    all << db.Rows("SELECT 'tag', quote(id), quote(title) FROM tag ORDER BY id");
    all << db.Rows("SELECT 'tag_link', quote(tag_id), quote(topic_id) FROM tag_link ORDER BY "
                   "rowid");
    all << db.Rows("SELECT 'meta', quote(name), quote(content) FROM meta_value ORDER BY name");
    all << db.Rows("PRAGMA user_version");
    return all;
}

struct TPage {
    int Number = 0;
    int Cells = 0;
};

// The leaf pages of a table in the order of its rows (dbstat walks the tree).
inline QList<TPage> LeafPages(const QString &path, const QString &table) {
    TRawDb db(path);
    const QByteArray sql = "SELECT pageno, ncell FROM dbstat WHERE name = '" + table.toUtf8() +
                           "' AND pagetype = 'leaf' ORDER BY path";
    QList<TPage> pages;
    for (const QString &row : db.Rows(sql.constData()))
        pages.append({row.section(QLatin1Char('|'), 0, 0).toInt(),
                      row.section(QLatin1Char('|'), 1, 1).toInt()});
    return pages;
}

// Flips every bit of the page's type byte, which SQLite checks on every read.
inline void FlipPageType(const QString &path, int page) {
    const int pageSize = TRawDb(path).Rows("PRAGMA page_size").value(0).toInt();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open " + path.toStdString());
    const qint64 offset = qint64(page - 1) * pageSize;
    file.seek(offset);
    const char byte = char(~file.read(1).at(0));
    file.seek(offset);
    file.write(&byte, 1);
}

} // namespace fixture
