// SPDX-License-Identifier: GPL-3.0-or-later
// The Insert Character dialog: its grid, the double-click that chooses, and
// what it keeps between showings.
#include "dialogs/frmInsertChar.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// A double-click as the window system delivers one: press, release, then the
// second press as a double-click.
inline void DoubleClick(QWidget *widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Runs the dialog modally; once it shows, double-clicks the cell (row, column),
// or closes it when row is negative. Returns the dialog's result.
int RunAndAnswer(TfrmInsertChar &dialog, int row, int column, QPoint *currentWhenShown = nullptr) {
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        if (currentWhenShown)
            *currentWhenShown = QPoint(dialog.chars->currentColumn(), dialog.chars->currentRow());
        if (row < 0) {
            dialog.close();
            return;
        }
        const QRect cell = dialog.chars->visualItemRect(dialog.chars->item(row, column));
        DoubleClick(dialog.chars->viewport(), cell.center());
    });
    return dialog.exec();
}

} // namespace

class TestInsertChar : public QObject {
    Q_OBJECT
private slots:
    void grid_data();
    void grid();
    void layout();
    void doubleClickChooses();
    void closingChoosesNothing();
};

// All 224 codes, 32 a row; the 32nd column holds the last code of each row.
void TestInsertChar::grid_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("space top left") << 0 << 0 << QString(" ");
    QTest::newRow("A") << 1 << 1 << QString("A");
    QTest::newRow("first of the 32nd column") << 0 << 31 << QString("?");
    QTest::newRow("DEL") << 2 << 31 << QString(QChar(0x7F));
    QTest::newRow("euro sign (1252)") << 3 << 0 << QString(QChar(0x20AC));
    QTest::newRow("undefined 0x81") << 3 << 1 << QString(QChar(0x81));
    QTest::newRow("left double quote") << 3 << 19 << QString(QChar(0x201C));
    QTest::newRow("y diaeresis last") << 6 << 31 << QString(QChar(0xFF));
}

void TestInsertChar::grid() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    TfrmInsertChar dialog;
    QCOMPARE(dialog.chars->item(row, column)->text(), text);
}

void TestInsertChar::layout() {
    TfrmInsertChar dialog;
    QCOMPARE(dialog.windowTitle(), QString("Insert Character"));
    QCOMPARE(dialog.chars->rowCount(), 7);
    QCOMPARE(dialog.chars->columnCount(), 32);
    QCOMPARE(dialog.chars->columnWidth(0), 20);
    QCOMPARE(dialog.chars->rowHeight(0), 30);
    QCOMPARE(dialog.chars->currentRow(), 0);
    QCOMPARE(dialog.chars->currentColumn(), 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every cell is in sight: nothing scrolls.
    const QRect last = dialog.chars->visualItemRect(dialog.chars->item(6, 31));
    QVERIFY2(dialog.chars->viewport()->rect().contains(last),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(last.x())
                            .arg(last.y())
                            .arg(dialog.chars->viewport()->width())
                            .arg(dialog.chars->viewport()->height())));
}

void TestInsertChar::doubleClickChooses() {
    TfrmInsertChar dialog;
    QCOMPARE(RunAndAnswer(dialog, 0, 0), int(QDialog::Accepted));
    QCOMPARE(dialog.SelectedChar, QChar(' '));
    QCOMPARE(RunAndAnswer(dialog, 0, 31), int(QDialog::Accepted));
    QCOMPARE(dialog.SelectedChar, QChar('?'));
    // The next showing starts on the cell chosen last.
    QPoint current;
    QCOMPARE(RunAndAnswer(dialog, 3, 0, &current), int(QDialog::Accepted));
    QCOMPARE(current, QPoint(31, 0));
    QCOMPARE(dialog.SelectedChar, QChar(0x20AC));
}

void TestInsertChar::closingChoosesNothing() {
    TfrmInsertChar dialog;
    QCOMPARE(RunAndAnswer(dialog, 1, 1), int(QDialog::Accepted));
    QCOMPARE(dialog.SelectedChar, QChar('A'));
    QVERIFY(RunAndAnswer(dialog, -1, -1) != QDialog::Accepted);
    QCOMPARE(dialog.SelectedChar, QChar('A'));
    // Return does not choose either: only a double-click does.
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        QTest::keyClick(dialog.chars, Qt::Key_Right);
        QTest::keyClick(dialog.chars, Qt::Key_Return);
        QTimer::singleShot(50, &dialog, [&] { dialog.close(); });
    });
    QVERIFY(dialog.exec() != QDialog::Accepted);
    QCOMPARE(dialog.SelectedChar, QChar('A'));
}

QTEST_MAIN(TestInsertChar)
#include "tst_frminsertchar.moc"
