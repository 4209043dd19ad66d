// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a damaged file through the sqlite3 C API directly: the access layer
// raises at the first failure, and a recovery has to go on past each one.
#include "store/DatabaseRecovery.h"

#include "store/NotesStore.h"
#include "store/SQLiteException.h"

#include <QByteArray>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace {

struct TTableColumns {
    const char *Table;
    const char *Columns;
    int Count;
};

// The tables of the notes schema and the columns a recovery carries over.
const TTableColumns Tables[] = {
    {"namespace", "id, title", 2},
    {"tag", "id, title", 2},
    {"topic", "id, title, namespace, content, meta, x, y, w, h", 9},
    {"tag_link", "tag_id, topic_id", 2},
    {"meta_value", "name, content", 2},
};

[[noreturn]] void FailTarget(sqlite3 *db, const QString &target) {
    throw ESQLiteException(QStringLiteral("Could not write the recovered notes to \"%1\" : %2")
                               .arg(target, QString::fromUtf8(sqlite3_errmsg(db))),
                           sqlite3_errcode(db) & 0xff);
}

class TTableReader {
public:
    TTableReader(sqlite3 *source, const TTableColumns &table) : FSource(source) {
        FSql = QByteArray("SELECT rowid, ") + table.Columns + " FROM " + table.Table +
               " WHERE rowid >= ? ORDER BY rowid";
    }

    // What reading from start meets first: a failure, a row, or the end.
    enum class TProbe { Bad, Row, End };
    TProbe Probe(qint64 start) {
        sqlite3_stmt *stmt = Prepare(start);
        if (stmt == nullptr)
            return TProbe::Bad;
        const int rc = sqlite3_step(stmt);
        // A step reads every column of its row, so a row whose long content
        // lies on a damaged page fails here.
        TProbe result = TProbe::Bad;
        if (rc == SQLITE_ROW) {
            result = TProbe::Row;
        } else if (rc == SQLITE_DONE) {
            result = TProbe::End;
        }
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3_stmt *Prepare(qint64 start) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(FSource, FSql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        sqlite3_bind_int64(stmt, 1, start);
        return stmt;
    }

private:
    sqlite3 *FSource;
    QByteArray FSql;
};

// The smallest start after bad (where reading fails) from which reading
// works again, found by widening steps and then halving; nothing when reading
// fails up to the largest id.
std::optional<qint64> NextReadableStart(TTableReader &reader, qint64 bad) {
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    qint64 gap = 1;
    qint64 good = 0;
    for (;;) {
        if (bad > Max - gap)
            return std::nullopt;
        const qint64 probe = bad + gap;
        if (reader.Probe(probe) != TTableReader::TProbe::Bad) {
            good = probe;
            break;
        }
        bad = probe;
        gap = gap > Max / 2 ? Max : gap * 2;
    }
    while (good - bad > 1) {
        const qint64 middle = bad + (good - bad) / 2;
        if (reader.Probe(middle) == TTableReader::TProbe::Bad)
            bad = middle;
        else
            good = middle;
    }
    return good;
}

TRecoveredTable CopyTable(sqlite3 *source, sqlite3 *target, const QString &targetName,
                          const TTableColumns &table) {
    TRecoveredTable counts;
    TTableReader reader(source, table);
    QByteArray marks = "?";
    for (int i = 1; i < table.Count; ++i)
        marks += ",?";
    const QByteArray insertSql = QByteArray("INSERT OR IGNORE INTO ") + table.Table + " (" +
                                 table.Columns + ") VALUES(" + marks + ")";
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(target, insertSql.constData(), -1, &insert, nullptr) != SQLITE_OK)
        FailTarget(target, targetName);
    const auto finalizeInsert = qScopeGuard([&] { sqlite3_finalize(insert); });

    // One above the smallest id, so that "the id before start" is an id too.
    qint64 start = std::numeric_limits<qint64>::min() + 1;
    bool anyRead = false;
    for (;;) {
        sqlite3_stmt *select = reader.Prepare(start);
        if (select == nullptr) {
            counts.Unreadable = true;
            return counts;
        }
        int rc = SQLITE_OK;
        qint64 last = start - 1;
        bool readHere = false;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            for (int i = 0; i < table.Count; ++i)
                if (sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i + 1)) !=
                    SQLITE_OK) {
                    sqlite3_finalize(select);
                    FailTarget(target, targetName);
                }
            if (sqlite3_step(insert) != SQLITE_DONE) {
                sqlite3_finalize(select);
                FailTarget(target, targetName);
            }
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
            last = sqlite3_column_int64(select, 0);
            readHere = true;
            anyRead = true;
            ++counts.Saved;
        }
        sqlite3_finalize(select);
        if (rc == SQLITE_DONE)
            break;
        // Reading failed after last: go on from the first id that reads again.
        const qint64 bad = readHere ? last : start - 1;
        const std::optional<qint64> next = NextReadableStart(reader, bad);
        if (!next) {
            counts.TailLost = true;
            break;
        }
        if (reader.Probe(*next) == TTableReader::TProbe::End) {
            counts.TailLost = true;
            break;
        }
        // Ids the store gives start at 1: a stretch lost from the very start
        // is counted from there.
        counts.Lost += *next - std::max<qint64>(bad + 1, 1);
        start = *next;
    }
    if (!anyRead && counts.TailLost)
        counts.Unreadable = true;
    return counts;
}

void Exec(sqlite3 *db, const char *sql, const QString &targetName) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        FailTarget(db, targetName);
}

} // namespace

TRecoveryReport RecoverDatabase(const QString &damaged, const QString &target) {
    if (QFileInfo::exists(target))
        throw ESQLiteException(
            QStringLiteral("Could not write the recovered notes to \"%1\" : the file exists")
                .arg(target));
    // The new file gets the schema a new notes file gets.
    { TNotesStore schema(target); }

    sqlite3 *source = nullptr;
    sqlite3 *out = nullptr;
    const auto close = qScopeGuard([&] {
        sqlite3_close(source);
        sqlite3_close(out);
    });
    sqlite3_open_v2(damaged.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (sqlite3_open_v2(target.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        FailTarget(out, target);
    Exec(out, "BEGIN;", target);

    TRecoveryReport report;
    TRecoveredTable *counts[] = {&report.Namespaces, &report.Tags, &report.Topics, &report.TagLinks,
                                 &report.MetaValues};
    for (int i = 0; i < int(std::size(Tables)); ++i) {
        if (source == nullptr) {
            counts[i]->Unreadable = true;
            continue;
        }
        *counts[i] = CopyTable(source, out, target, Tables[i]);
    }

    // Topics whose namespace row was lost would be out of every list: give
    // each such namespace id a row of its own.
    Exec(out,
         "INSERT INTO namespace (id, title) SELECT DISTINCT namespace, 'Recovered ' || namespace "
         "FROM topic WHERE typeof(namespace) = 'integer' AND namespace NOT IN "
         "(SELECT id FROM namespace)",
         target);
    report.NamespacesRecreated = sqlite3_changes(out);
    // A link to a topic that was lost would pass to the next new topic, which
    // may get the lost topic's id.
    Exec(out, "DELETE FROM tag_link WHERE topic_id NOT IN (SELECT id FROM topic)", target);
    report.TagLinks.Saved -= sqlite3_changes(out);
    report.TagLinks.Lost += sqlite3_changes(out);
    Exec(out, "COMMIT;", target);
    return report;
}
