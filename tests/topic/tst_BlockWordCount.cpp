// SPDX-License-Identifier: GPL-3.0-or-later
// The word count kept block by block against a count of the whole text, over a
// run of edits in a real editor: typing, deleting across blocks, pasting,
// undo and redo, tables, replacing the whole text.
#include "store/Utils.h"
#include "topic/BlockWordCount.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

#include <functional>

// followsEdits checks the kept count against a count of the whole text after every edit.
// editsCountOnlyTheirBlocks uses BlocksCounted to check how many blocks each edit recounted.
class TestBlockWordCount : public QObject {
    Q_OBJECT
private slots:
    void followsEdits();
    void editsCountOnlyTheirBlocks();
};

namespace {

// Types through simulated key events so the document changes as a user's typing would change it.
// An empty text only places the cursor, ready for a following key click.
void TypeAt(QTextEdit &e, int position, const QString &text) {
    QTextCursor c(e.document());
    c.setPosition(position);
    e.setTextCursor(c);
    QTest::keyClicks(&e, text);
}

// The anchor stays at from and the cursor moves to to; from equal to to leaves an empty selection,
// so a paste inserts there.
void SelectRange(QTextEdit &e, int from, int to) {
    QTextCursor c(e.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
}

// Looked up on each call because earlier edits add, join and move blocks.
int BlockStart(QTextEdit &e, int block) {
    return e.document()->findBlockByNumber(block).position();
}

} // namespace

void TestBlockWordCount::followsEdits() {
    QTextEdit e;
    e.resize(400, 300);
    e.setPlainText(QStringLiteral("First line of text.\nSecond well-known line\n\nFourth: "
                                  "3.14 and don't stop\nlast"));
    // The counter is made after the text is set, so its starting count must already match the
    // count of the whole text.
    TBlockWordCount count(e.document());
    QCOMPARE(count.Count(), ReaderWordCount(e.toPlainText()));

    struct TEdit {
        const char *Name;
        std::function<void()> Apply;
    };
    // The edits run in order on one text, each starting from what the previous one left. The undo
    // and redo steps act on the edits just before them, so moving an entry changes what later
    // entries test.
    const QList<TEdit> edits = {
        {"type a word at the end", [&] { TypeAt(e, e.document()->characterCount() - 1, " more"); }},
        {"type inside a word", [&] { TypeAt(e, 2, "xy z"); }},
        {"Enter in the middle of a word splits it",
         [&] {
             TypeAt(e, BlockStart(e, 1) + 3, "");
             QTest::keyClick(&e, Qt::Key_Return);
         }},
        {"Backspace at a block's start joins two words",
         [&] {
             TypeAt(e, BlockStart(e, 2), "");
             QTest::keyClick(&e, Qt::Key_Backspace);
         }},
        {"a hyphen typed between words joins them",
         [&] {
             TypeAt(e, BlockStart(e, 0), "well");
             QTest::keyClicks(&e, "-known ");
         }},
        {"Shift+Enter puts a line break inside a block",
         [&] {
             TypeAt(e, BlockStart(e, 1) + 2, "");
             QTest::keyClick(&e, Qt::Key_Return, Qt::ShiftModifier);
         }},
        {"delete a selection across three blocks",
         [&] {
             SelectRange(e, BlockStart(e, 0) + 4, BlockStart(e, 2) + 3);
             QTest::keyClick(&e, Qt::Key_Delete);
         }},
        {"paste several paragraphs over a selection",
         [&] {
             // The clipboard takes ownership of the mime data, so it is not deleted here.
             auto *mime = new QMimeData;
             mime->setHtml(QStringLiteral("<p>pasted <b>one</b> two</p><p>three</p>"
                                          "<ul><li>four five</li><li>six</li></ul>"));
             QApplication::clipboard()->setMimeData(mime);
             SelectRange(e, 3, 9);
             e.paste();
         }},
        {"paste plain text with line breaks",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("a b\nc d e\n\nf"));
             SelectRange(e, 1, 1);
             e.paste();
         }},
        {"text of other scripts",
         [&] {
             // Typed through the cursor: the key simulation takes Latin-1 only.
             QTextCursor c(e.document());
             c.insertText(QString::fromUtf8("naïve 日本 ÉTÉ 😀 x"));
         }},
        {"undo", [&] { e.undo(); }},
        {"undo again", [&] { e.undo(); }},
        {"undo a third time", [&] { e.undo(); }},
        {"redo", [&] { e.redo(); }},
        {"one edit block changing the start and the end",
         [&] {
             // All changes of one edit block form one undo step, so the undo and redo that follow
             // revert and replay the change at both ends together.
             QTextCursor c(e.document());
             c.beginEditBlock();
             c.insertText(QStringLiteral("start words\nand a new block "));
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral(" end\nwords"));
             c.movePosition(QTextCursor::Start);
             c.movePosition(QTextCursor::NextBlock);
             c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
             c.removeSelectedText();
             c.endEditBlock();
         }},
        {"undo the edit block", [&] { e.undo(); }},
        {"redo the edit block", [&] { e.redo(); }},
        {"insert a table and type into a cell",
         [&] {
             QTextCursor c(e.document());
             c.setPosition(BlockStart(e, 1));
             QTextTable *t = c.insertTable(2, 2);
             t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell one"));
             t->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell\nfour"));
         }},
        {"delete across the table's end",
         [&] {
             SelectRange(e, BlockStart(e, 0), e.document()->characterCount() / 2);
             QTest::keyClick(&e, Qt::Key_Delete);
         }},
        {"undo the deletion", [&] { e.undo(); }},
        {"replace the whole text",
         [&] { e.setPlainText(QStringLiteral("new text\nof two blocks")); }},
        {"replace it with HTML",
         [&] {
             e.setHtml(
                 QStringLiteral("<p>one</p><p>two three</p><table><tr><td>four</td></tr></table>"));
         }},
        {"select all and delete",
         [&] {
             e.selectAll();
             QTest::keyClick(&e, Qt::Key_Delete);
         }},
        {"type into the empty text", [&] { QTest::keyClicks(&e, "again"); }},
        {"clear", [&] { e.clear(); }},
    };
    // The message names the edit and shows both counts and the text, so a mismatch can be traced
    // to the edit that caused it.
    for (const TEdit &edit : edits) {
        edit.Apply();
        const int full = ReaderWordCount(e.toPlainText());
        QVERIFY2(count.Count() == full,
                 qPrintable(QStringLiteral("%1: kept %2, counted %3 in \"%4\"")
                                .arg(QLatin1String(edit.Name))
                                .arg(count.Count())
                                .arg(full)
                                .arg(e.toPlainText())));
    }
}

void TestBlockWordCount::editsCountOnlyTheirBlocks() {
    QTextEdit e;
    QStringList lines;
    // Five thousand blocks make a recount of the whole text stand out against the few blocks each
    // edit should touch.
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("Line %1 of a long topic with words in it.").arg(i);
    e.setPlainText(lines.join(u'\n'));
    TBlockWordCount count(e.document());
    const int before = count.Count();
    // BlocksCounted is read after construction so that the first count of every block is left out
    // of the differences below.
    const qint64 counted = count.BlocksCounted();
    TypeAt(e, BlockStart(e, 2500) + 4, " ab");
    // Three keystrokes, each recounting the one block it changed.
    QCOMPARE(count.BlocksCounted() - counted, 3);
    QCOMPARE(count.Count(), before + 1);
    // Return splits the block, and the two halves are recounted: 5 − 3 = 2.
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(count.BlocksCounted() - counted, 5);
    // A paste of three lines counts the three blocks it leaves; a deletion
    // across blocks the one block that remains.
    QTextCursor c = e.textCursor();
    c.insertText(QStringLiteral("x y\nz\nw v"));
    QCOMPARE(count.BlocksCounted() - counted, 8);
    SelectRange(e, BlockStart(e, 100) + 3, BlockStart(e, 200) + 3);
    QTest::keyClick(&e, Qt::Key_Delete);
    QCOMPARE(count.BlocksCounted() - counted, 9);
    // After all the partial recounts the kept count must still equal a count of the whole text.
    QCOMPARE(count.Count(), ReaderWordCount(e.toPlainText()));
}

// The editor is a widget, so this test needs a full GUI application.
QTEST_MAIN(TestBlockWordCount)
#include "tst_BlockWordCount.moc"
