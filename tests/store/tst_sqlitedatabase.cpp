// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"
#include "store/SQLiteDatabase.h"

#include <QTemporaryDir>
#include <QTest>

// The access layer's error messages, which the program shows to the user.
class TestSQLiteDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    // FDir lives as long as the test object; each test uses its own file name in it.
    void errorMessages() {
        TSQLiteDatabase db(FDir.filePath(QStringLiteral("m.jdb")));
        db.Execute("CREATE TABLE t(id integer primary key, a string, b blob);");
        db.Execute("CREATE TABLE u(id integer primary key, a string);");

        // Execute errors quote the SQL and append SQLite's own message after " : ".
        QCOMPARE(ExceptionText([&] { db.Execute("SELEKT 1"); }),
                 "Error executing SQL \"SELEKT 1\" : near \"SELEKT\": syntax error");
        // Text holding only a comment prepares to no statement, and that message quotes no SQL.
        QCOMPARE(ExceptionText([&] { db.Execute("  -- nothing"); }),
                 "Could not prepare SQL statement");
        // ExceptionText gives "<no exception>" when the call returns normally; this first insert
        // succeeds.
        QCOMPARE(ExceptionText([&] { db.Execute("INSERT INTO t (id) VALUES(?)", {qint64(1)}); }),
                 "<no exception>");
        // Repeating the same id breaks the primary key, and the message for a statement with bound
        // values says "SQL statement".
        QCOMPARE(ExceptionText([&] { db.Execute("INSERT INTO t (id) VALUES(?)", {qint64(1)}); }),
                 "Error executing SQL statement \"INSERT INTO t (id) VALUES(?)\" : UNIQUE "
                 "constraint failed: t.id");

        // The missing '?' is reported before anything is prepared, so the empty blob list is never
        // used.
        QCOMPARE(ExceptionText([&] { db.ExecuteWithBlob("INSERT INTO t (b) VALUES(1)", {}); }),
                 "SQL must include a ? parameter");
        QCOMPARE(ExceptionText([&] {
                     // A prepare error with a real reason quotes both the SQL and SQLite's
                     // message.
                     db.ExecuteWithBlob("INSERT INTO nope (b) VALUES(?)", {QByteArray("x")});
                 }),
                 "Could not prepare SQL statement \"INSERT INTO nope (b) VALUES(?)\" : no such "
                 "table: nope");
        // An empty byte array is refused with this message, not stored as an empty blob.
        QCOMPARE(ExceptionText(
                     [&] { db.ExecuteWithBlob("INSERT INTO t (b) VALUES(?)", {QByteArray()}); }),
                 "Error getting memory to save blob");
        // The statement has one parameter, so binding the second blob fails with SQLite's
        // index-out-of-range message.
        QCOMPARE(ExceptionText([&] {
                     db.ExecuteWithBlob("INSERT INTO t (b) VALUES(?)",
                                        {QByteArray("x"), QByteArray("y")});
                 }),
                 "Error binding blob to database \"INSERT INTO t (b) VALUES(?)\" : column index "
                 "out of range");

        QCOMPARE(ExceptionText([&] { db.Query("SELECT * FROM nope"); }),
                 "Error executing SQL \"SELECT * FROM nope\" : no such table: nope");
        QCOMPARE(ExceptionText([&] { db.Query(";"); }), "Could not prepare SQL statement");
        // The query prepares fine and fails only while rows are fetched, since the absolute value
        // of the smallest 64-bit integer does not fit; that is reported as a retrieval error.
        QCOMPARE(ExceptionText([&] { db.Query("SELECT abs(-9223372036854775807 - 1)"); }),
                 "Could not retrieve data \"SELECT abs(-9223372036854775807 - 1)\" : integer "
                 "overflow");

        db.BeginTransaction();
        // A second BeginTransaction while one is open throws instead of nesting.
        QCOMPARE(ExceptionText([&] { db.BeginTransaction(); }), "Transaction already open");
        db.Commit();
        QVERIFY(!db.IsTransactionOpen());
    }

    void reusedStatements() {
        // Statements are kept for reuse: a lookup that stopped at its first row
        // holds no lock afterwards, and a reused statement keeps no old values.
        const QString path = FDir.filePath(QStringLiteral("reuse.jdb"));
        TSQLiteDatabase db(path);
        db.Execute("CREATE TABLE t(id integer primary key, a string);");
        for (qint64 i = 1; i <= 3; ++i)
            db.Execute("INSERT INTO t (id, a) VALUES(?, ?)", {i, QStringLiteral("x")});
        const QString sql = QStringLiteral("SELECT id FROM t WHERE a = ?");
        // Three rows match, yet only the first is returned, and the statement must be reset
        // afterwards or the other connection's insert would be blocked.
        QCOMPARE(db.QueryFirstRow(sql, {QStringLiteral("x")}).RowCount(), 1);
        TSQLiteDatabase other(path);
        QCOMPARE(ExceptionText([&] { other.Execute("INSERT INTO t (id, a) VALUES(4, 'y')"); }),
                 "<no exception>");
        // The cached statement is rebound with the new value and sees the row the other connection
        // added.
        QCOMPARE(db.Query(sql, {QStringLiteral("y")}).RowCount(), 1);
        QCOMPARE(db.Query(sql, {QStringLiteral("x")}).RowCount(), 3);
        // Too few values: the missing one is NULL, not the one bound last time.
        QCOMPARE(db.Query(sql).RowCount(), 0);
        // A statement that failed runs again.
        const QString insert = QStringLiteral("INSERT INTO t (id, a) VALUES(?, 'z')");
        // The failed statement is reset, so the same SQL runs again with a new id.
        QVERIFY(ExceptionText([&] { db.Execute(insert, {qint64(1)}); }).contains("UNIQUE"));
        QCOMPARE(ExceptionText([&] { db.Execute(insert, {qint64(9)}); }), "<no exception>");
        db.Close();
        // After Close every call throws this message instead of touching a freed connection.
        QCOMPARE(ExceptionText([&] { db.Query(sql); }), "Database is closed");
    }

    void busyQuery() {
        const QString path = FDir.filePath(QStringLiteral("busy.jdb"));
        TSQLiteDatabase writer(path);
        writer.Execute("CREATE TABLE t(a);");
        TSQLiteDatabase reader(path);
        QCOMPARE(reader.Query("SELECT a FROM t").RowCount(), 0);
        // The writer's exclusive transaction keeps the reader from the file until commit.
        writer.Execute("BEGIN EXCLUSIVE;");
        writer.Execute("INSERT INTO t VALUES (1);");
        // This failure is reported with the prepare message, without the SQL.
        QCOMPARE(ExceptionText([&] { reader.Query("SELECT a FROM t"); }),
                 "Could not prepare SQL statement");
        // Opening needs the file too.
        QCOMPARE(ExceptionText([&] { TSQLiteDatabase third(path); }),
                 QStringLiteral("Failed to open database \"%1\" : database is locked").arg(path));
        // Once the lock is released, the reader sees the committed row.
        writer.Commit();
        QCOMPARE(reader.Query("SELECT a FROM t").RowCount(), 1);
    }

    void resultTable() {
        TSQLiteDatabase db(FDir.filePath(QStringLiteral("r.jdb")));
        db.Execute("CREATE TABLE a(id, title);");
        db.Execute("CREATE TABLE b(id, title);");
        db.Execute("INSERT INTO a VALUES (1, 'x');");
        db.Execute("INSERT INTO b VALUES (2, NULL);");

        // The aliases contain dots, so each column is named "<table>.<column>".
        TSQLiteTable t = db.Query("SELECT a.title AS 'a.title', b.title AS 'b.title', b.id AS "
                                  "'b.id' FROM a JOIN b");
        QCOMPARE(t.RowCount(), 1);
        QCOMPARE(t.FieldAsString("B.ID"), "2");   // any letter case
        QCOMPARE(t.FieldAsInteger("id"), 2);      // matched as "<table>.id"
        QCOMPARE(t.FieldAsString("b.title"), ""); // NULL reads as empty
        QVERIFY(t.FieldIsNull("b.title"));
        // "title" matches both "a.title" and "b.title", so the lookup demands a table name instead
        // of guessing.
        QCOMPARE(ExceptionText([&] { t.FieldAsString("title"); }),
                 "Specify table as well as column name:  title");
        // Stepping past the only row sets Eof, after which any field access throws.
        t.Next();
        QVERIFY(t.Eof());
        QCOMPARE(ExceptionText([&] { t.FieldAsString("id"); }), "Table is at End of File");

        db.Execute("INSERT INTO a VALUES (3, 'y');");
        // QueryFirstRow keeps only the first row in query order, here the highest id, 3.
        TSQLiteTable first = db.QueryFirstRow("SELECT id FROM a ORDER BY id DESC");
        QCOMPARE(first.RowCount(), 1);
        QCOMPARE(first.FieldAsInteger("id"), 3);

        TSQLiteTable empty = db.Query("SELECT id FROM a WHERE id = ?", {qint64(99)});
        QVERIFY(empty.Eof());
        // With no rows at all the message differs from the one at end of file.
        QCOMPARE(ExceptionText([&] { empty.FieldAsString("id"); }),
                 "Field id Not found. Empty dataset");
    }

    void closeRollsBackAndMoves() {
        const QString path = FDir.filePath(QStringLiteral("c.jdb"));
        {
            TSQLiteDatabase db(path);
            db.Execute("CREATE TABLE t(a);");
            db.BeginTransaction();
            db.Execute("INSERT INTO t VALUES (?)", {QStringLiteral("gone")});
            // The move hands over the connection and its open transaction; when the moved object
            // dies at the end of this scope, the insert is rolled back.
            TSQLiteDatabase moved(std::move(db));
            QVERIFY(moved.IsTransactionOpen());
        }
        TSQLiteDatabase db(path);
        // A count of "0" shows the uncommitted insert was rolled back rather than kept.
        QCOMPARE(db.Query("SELECT count(*) FROM t").Field(0).Text, "0");
    }
};

QTEST_GUILESS_MAIN(TestSQLiteDatabase)
#include "tst_sqlitedatabase.moc"
