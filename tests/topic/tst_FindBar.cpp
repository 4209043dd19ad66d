// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar of the topic window, on real widgets and a real store: find as
// you type, next and previous with wrapping, the count, letter case, Escape,
// and that the marks are an overlay only.
#include "TestOpener.h"

#include "topic/FindBar.h"
#include "topic/TopicViewer.h"
#include "topic/UrlHighlighter.h"
#include "topic/frmTopic.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

class TestFindBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findAsYouTypeAndMove();
    void matchCaseAndNoMatch();
    void escapeLeavesSelectionAndFormatting();
    void takesSelectionAndFollowsTab();
    void notOverTheOverview();

private:
    // The positions (in the document) of the characters the overlay marks.
    static QList<int> MarkedStarts(TTopicViewer *v);
    TfrmTopic *OpenWith(const QString &title, const QString &text);
    static int SelStart(TTopicViewer *v) { return v->textCursor().selectionStart(); }

    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
};

void TestFindBar::init() {
    ResetProgramState();
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("f%1.jdb").arg(++n)));
}

void TestFindBar::cleanup() {
    FOpener.reset();
}

QList<int> TestFindBar::MarkedStarts(TTopicViewer *v) {
    // Every marked character, then the first of each run of them.
    QList<int> marked;
    for (QTextBlock b = v->document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.background().color() == TUrlHighlighter::FindBackground())
                for (int i = 0; i < r.length; ++i)
                    marked.append(b.position() + r.start + i);
    std::sort(marked.begin(), marked.end());
    QList<int> starts;
    for (qsizetype i = 0; i < marked.size(); ++i)
        if (i == 0 || marked.at(i - 1) != marked.at(i) - 1)
            starts.append(marked.at(i));
    return starts;
}

TfrmTopic *TestFindBar::OpenWith(const QString &title, const QString &text) {
    FOpener->OpenReference(title, "", false);
    TfrmTopic *w = TopicRegistry().WindowByTopic(title.toUpper());
    w->CurrentViewer()->setPlainText(text);
    w->CurrentViewer()->moveCursor(QTextCursor::Start);
    w->CurrentViewer()->document()->setModified(false);
    return w;
}

void TestFindBar::findAsYouTypeAndMove() {
    // Occurrences at 0, 11, 23 and 35 (the second line starts at 23).
    TfrmTopic *w = OpenWith("Find", "alpha beta Alpha gamma\nALPHA delta alphabet");
    TTopicViewer *v = w->CurrentViewer();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(w->pnlFind->isHidden());
    QTest::keyClick(v, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->pnlFind->isVisible());
    QVERIFY(w->pnlFind->eFind->hasFocus());

    QTest::keyClicks(w->pnlFind->eFind, "alp");
    QCOMPARE(v->textCursor().selectedText(), QString("alp"));
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 4"));
    QTest::keyClicks(w->pnlFind->eFind, "ha");
    QCOMPARE(SelStart(v), 0);
    QCOMPARE(v->textCursor().selectedText(), QString("alpha"));
    QCOMPARE(MarkedStarts(v), QList<int>({0, 11, 23, 35}));

    // Enter goes forward, Shift+Enter back.
    QTest::keyClick(w->pnlFind->eFind, Qt::Key_Return);
    QCOMPARE(SelStart(v), 11);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("2 of 4"));
    QTest::keyClick(w->pnlFind->eFind, Qt::Key_Return);
    QCOMPARE(SelStart(v), 23);
    QCOMPARE(v->textCursor().selectedText(), QString("ALPHA"));
    QTest::keyClick(w->pnlFind->eFind, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(SelStart(v), 11);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("2 of 4"));

    // F3 and Shift+F3 work from the editor too, and both wrap round.
    v->setFocus();
    QTest::keyClick(v, Qt::Key_F3);
    QTest::keyClick(v, Qt::Key_F3);
    QCOMPARE(SelStart(v), 35);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("4 of 4"));
    QTest::keyClick(v, Qt::Key_F3);
    QCOMPARE(SelStart(v), 0);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 4"));
    QTest::keyClick(v, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(SelStart(v), 35);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("4 of 4"));

    // Typing on goes on from the occurrence last moved to.
    QTest::keyClicks(w->pnlFind->eFind, "b");
    QCOMPARE(SelStart(v), 35);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 1"));
    QCOMPARE(MarkedStarts(v), QList<int>({35}));

    // An edit of the text changes the count once typing pauses.
    QTextCursor c(v->document());
    c.insertText("alphab ");
    QTRY_COMPARE(w->pnlFind->lblFindCount->text(), QString("2 of 2"));
}

void TestFindBar::matchCaseAndNoMatch() {
    TfrmTopic *w = OpenWith("Case", "Idea idea IDEA idea");
    TTopicViewer *v = w->CurrentViewer();
    w->pnlFind->aFind->trigger();
    QTest::keyClicks(w->pnlFind->eFind, "idea");
    QCOMPARE(SelStart(v), 0);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 4"));
    // Letter case counts only when asked.
    w->pnlFind->chkMatchCase->setChecked(true);
    QCOMPARE(SelStart(v), 5);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 2"));
    QCOMPARE(MarkedStarts(v), QList<int>({5, 15}));
    w->pnlFind->aFindNext->trigger();
    QCOMPARE(SelStart(v), 15);
    w->pnlFind->aFindNext->trigger();
    QCOMPARE(SelStart(v), 5);

    // Nothing found: no selection, no marks, and the count says so.
    QTest::keyClicks(w->pnlFind->eFind, "x");
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("No matches"));
    QVERIFY(!v->textCursor().hasSelection());
    QCOMPARE(MarkedStarts(v), QList<int>());
    w->pnlFind->aFindNext->trigger();
    QVERIFY(!v->textCursor().hasSelection());
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("No matches"));
    // An empty field says nothing.
    w->pnlFind->eFind->clear();
    QTest::keyClicks(w->pnlFind->eFind, "a");
    QTest::keyClick(w->pnlFind->eFind, Qt::Key_Backspace);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString());
}

void TestFindBar::escapeLeavesSelectionAndFormatting() {
    TfrmTopic *w = OpenWith("Escape", "one two one two");
    TTopicViewer *v = w->CurrentViewer();
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QByteArray before = v->toHtml().toUtf8();
    w->pnlFind->aFind->trigger();
    QTest::keyClicks(w->pnlFind->eFind, "two");
    QTest::keyClick(w->pnlFind->eFind, Qt::Key_Return);
    QCOMPARE(SelStart(v), 12);
    QCOMPARE(MarkedStarts(v), QList<int>({4, 12}));
    // The marks are drawn over the text: the document is as it was.
    QVERIFY(!v->document()->isModified());
    QCOMPARE(v->toHtml().toUtf8(), before);

    QTest::keyClick(w->pnlFind->eFind, Qt::Key_Escape);
    QVERIFY(w->pnlFind->isHidden());
    QCOMPARE(SelStart(v), 12);
    QCOMPARE(v->textCursor().selectedText(), QString("two"));
    QVERIFY(v->hasFocus());
    QCOMPARE(MarkedStarts(v), QList<int>());
    QVERIFY(!v->document()->isModified());
}

void TestFindBar::takesSelectionAndFollowsTab() {
    TfrmTopic *w = OpenWith("First", "red green blue green");
    TTopicViewer *first = w->CurrentViewer();
    QTextCursor c(first->document());
    c.setPosition(4);
    c.setPosition(9, QTextCursor::KeepAnchor);
    first->setTextCursor(c);
    w->pnlFind->aFind->trigger();
    // A selection of one line becomes the text looked for.
    QCOMPARE(w->pnlFind->eFind->text(), QString("green"));
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 2"));
    QCOMPARE(MarkedStarts(first), QList<int>({4, 15}));

    // Another tab: the bar searches there, and the first one loses its marks.
    w->OpenTab("Second", "");
    TTopicViewer *second = w->CurrentViewer();
    QVERIFY(second != first);
    second->setPlainText("green");
    QTRY_COMPARE(w->pnlFind->lblFindCount->text(), QString("1 match"));
    QCOMPARE(MarkedStarts(first), QList<int>());
    QCOMPARE(MarkedStarts(second), QList<int>({0}));
    w->pnlFind->aFindNext->trigger();
    QCOMPARE(SelStart(second), 0);
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 1"));
}

void TestFindBar::notOverTheOverview() {
    TfrmTopic *w = OpenWith("Home", "home text");
    w->pnlFind->aFind->trigger();
    QVERIFY(w->pnlFind->isVisible());
    // The overview has no text to find in: the bar goes, and its commands
    // wait for the text to come back.
    w->tsHomeTabs->setCurrentIndex(1);
    QVERIFY(w->pnlFind->isHidden());
    for (QAction *a : {w->pnlFind->aFind, w->pnlFind->aFindNext, w->pnlFind->aFindPrevious}) {
        QVERIFY(!a->isEnabled());
        a->trigger();
    }
    QVERIFY(w->pnlFind->isHidden());
    w->tsHomeTabs->setCurrentIndex(0);
    QVERIFY(w->pnlFind->aFind->isEnabled());
    w->pnlFind->eFind->setText("text");
    w->pnlFind->aFindNext->trigger();
    QVERIFY(w->pnlFind->isVisible());
    QCOMPARE(SelStart(w->CurrentViewer()), 5);
}

QTEST_MAIN(TestFindBar)
#include "tst_FindBar.moc"
