// SPDX-License-Identifier: GPL-3.0-or-later
// The search window and "Links to this topic" on real widgets, a real store
// and a real index: results as the user types (titles shown as written, the
// match in bold), Enter opening the topic with the find bar on the match,
// Alt inverting new window and tab, the links to topics that do not exist
// yet, and the topic window's command that lists what links to its topic.
#include "TestOpener.h"

#include "search/RichTextDelegate.h"
#include "search/core/SearchIndexer.h"
#include "search/frmBacklinks.h"
#include "search/frmSearch.h"
#include "topic/FindBar.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The program's opener with a search index, as the main form has one.
class TSearchingOpener : public TTestOpener {
public:
    using TTestOpener::TTestOpener;
    ~TSearchingOpener() { Indexer.reset(); }
    TSearchIndexer *SearchIndexer() override { return Indexer.get(); }
    std::unique_ptr<TSearchIndexer> Indexer;
};

const QByteArray Colors = "{\\colortbl;\\red0\\green128\\blue0;}";

} // namespace

class TestFrmSearch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typeFindOpenWithMatchSelected();
    void altInvertsNewWindow();
    void linksToMissingTopics();
    void linksToThisTopic();

private:
    void Save(const QString &ns, const QString &title, const QByteArray &rtf);
    void StartIndex();
    static QStringList Items(QListWidget *list);

    QTemporaryDir FDir;
    std::unique_ptr<TSearchingOpener> FOpener;
    std::unique_ptr<TfrmSearch> FSearch;
};

void TestFrmSearch::init() {
    ResetProgramState();
    static int n = 0;
    ++n;
    FOpener = std::make_unique<TSearchingOpener>(FDir.filePath(QString("s%1.jdb").arg(n)));
    Save("Work", "Plan", "{\\rtf1\\ansi The plan: first the Budget, then the rest.\\par}");
    Save("Work", "Ideas & <b>bold</b>", "{\\rtf1\\ansi a budget idea\\par}");
    Save("", "Home",
         "{\\rtf1\\ansi" + Colors + "See {\\cf1\\uld Work:Plan} and {\\cf1\\uld Later}\\par}");
    Save("Work", "Notes", "{\\rtf1\\ansi" + Colors + "{\\cf1\\uld Plan}\\par}");
    FOpener->Store->Checkpoint();
    StartIndex();
    FSearch = std::make_unique<TfrmSearch>(*FOpener);
}

void TestFrmSearch::cleanup() {
    FSearch.reset();
    FOpener.reset();
}

void TestFrmSearch::Save(const QString &ns, const QString &title, const QByteArray &rtf) {
    bool create = true;
    const int id = FOpener->Store->GetTopicID(ns, title, create);
    FOpener->Store->SaveTopic(id, ns, title, rtf, TTopicPos{});
}

void TestFrmSearch::StartIndex() {
    FOpener->Indexer = std::make_unique<TSearchIndexer>(
        *FOpener->Store, FDir.filePath(QString("index%1.search").arg(qintptr(FOpener.get()))),
        TLinkLetters::Ascii, [](const QString &) {});
    QVERIFY(FOpener->Indexer->WaitUntilIdle());
}

QStringList TestFrmSearch::Items(QListWidget *list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

void TestFrmSearch::typeFindOpenWithMatchSelected() {
    FSearch->ShowSearch();
    QVERIFY(QTest::qWaitForWindowActive(FSearch.get()));
    QVERIFY(FSearch->eQuery->hasFocus());
    QVERIFY(FSearch->lblProgress->isHidden());
    QTest::keyClicks(FSearch->eQuery, "budg");
    // The results follow once typing pauses.
    QCOMPARE(FSearch->lbResults->count(), 0);
    QTRY_COMPARE(FSearch->lbResults->count(), 2);
    QStringList found = Items(FSearch->lbResults);
    found.sort();
    QCOMPARE(found, QStringList({"Work:Ideas & <b>bold</b>", "Work:Plan"}));
    const int plan = Items(FSearch->lbResults).indexOf("Work:Plan");
    const int ideas = 1 - plan;
    // The title as written, the match in bold.
    const QString html =
        FSearch->lbResults->item(ideas)->data(TRichTextDelegate::RichTextRole).toString();
    QVERIFY2(html.contains("Work:Ideas &amp; &lt;b&gt;bold&lt;/b&gt;"), qPrintable(html));
    QVERIFY2(html.contains("<b>budg"), qPrintable(html));
    QVERIFY2(!html.contains("<b>bold"), qPrintable(html));

    // Enter opens the chosen result with the find bar on the match.
    QTest::keyClick(FSearch->eQuery, plan == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(FSearch->lbResults->currentRow(), plan);
    QTest::keyClick(FSearch->eQuery, Qt::Key_Return);
    QCOMPARE(FOpener->Calls.size(), 1);
    QCOMPARE(FOpener->Calls.last().Ref, QString("Work:Plan"));
    QCOMPARE(FOpener->Calls.last().NewWindow, false);
    TfrmTopic *w = TopicRegistry().WindowByTopic("WORK:PLAN");
    QVERIFY(w);
    QCOMPARE(w->CurrentRef(), QString("Work:Plan"));
    QVERIFY(w->pnlFind->isVisible());
    TTopicViewer *v = w->CurrentViewer();
    const QString text = v->toPlainText();
    QCOMPARE(v->textCursor().selectionStart(), text.indexOf("Budget"));
    QVERIFY(v->textCursor().selectedText().startsWith("Budg"));
    QCOMPARE(w->pnlFind->lblFindCount->text(), QString("1 of 1"));

    // A new query: a double-click opens too.
    FSearch->eQuery->setText("title:ideas");
    FSearch->RunQuery();
    QCOMPARE(Items(FSearch->lbResults), QStringList{"Work:Ideas & <b>bold</b>"});
    emit FSearch->lbResults->itemActivated(FSearch->lbResults->item(0));
    QCOMPARE(FOpener->Calls.last().Ref, QString("Work:Ideas & <b>bold</b>"));
}

void TestFrmSearch::altInvertsNewWindow() {
    FSearch->ShowSearch();
    FSearch->eQuery->setText("rest");
    FSearch->RunQuery();
    QCOMPARE(Items(FSearch->lbResults), QStringList{"Work:Plan"});
    QTest::keyClick(FSearch->eQuery, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(FOpener->Calls.size(), 1);
    QCOMPARE(FOpener->Calls.last().NewWindow, true);
    // A query that finds nothing opens nothing.
    FSearch->eQuery->setText("\"(NEAR* -\"");
    FSearch->RunQuery();
    QCOMPARE(FSearch->lbResults->count(), 0);
    QTest::keyClick(FSearch->eQuery, Qt::Key_Return);
    QCOMPARE(FOpener->Calls.size(), 1);
}

void TestFrmSearch::linksToMissingTopics() {
    FSearch->ShowSearch();
    FSearch->pcPages->setCurrentIndex(1);
    QCOMPARE(Items(FSearch->lbMissing), QStringList{"Later"});
    emit FSearch->lbMissing->itemActivated(FSearch->lbMissing->item(0));
    QCOMPARE(FOpener->Calls.last().Ref, QString(":Later"));
    // Saved with a link to a topic that is not there: the list follows.
    Save("Work", "Todo", "{\\rtf1\\ansi" + Colors + "{\\cf1\\uld Someday}\\par}");
    QVERIFY(FOpener->Indexer->WaitUntilIdle());
    QTRY_COMPARE(Items(FSearch->lbMissing), QStringList({"Work:Someday"}));
}

void TestFrmSearch::linksToThisTopic() {
    FOpener->OpenReference("Work:Plan", "", false);
    TfrmTopic *w = TopicRegistry().WindowByTopic("WORK:PLAN");
    QVERIFY(w);
    w->aBacklinks->trigger();
    auto *dialog = w->findChild<TfrmBacklinks *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // "Plan" inside Work and "Work:Plan" from the default namespace.
    QCOMPARE(Items(dialog->lbLinks), QStringList({"Home", "Work:Notes"}));
    QCOMPARE(dialog->lblTopic->text(), QString("Topics that link to Work:Plan:"));
    emit dialog->lbLinks->itemActivated(dialog->lbLinks->item(1));
    QCOMPARE(FOpener->Calls.last().Ref, QString("Work:Notes"));

    TfrmBacklinks none(*FOpener, "Work", "Notes");
    QCOMPARE(none.lbLinks->count(), 0);
    QCOMPARE(none.lblTopic->text(), QString("No topic links to Work:Notes."));
}

QTEST_MAIN(TestFrmSearch)
#include "tst_frmSearch.moc"
