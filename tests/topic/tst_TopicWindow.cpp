// SPDX-License-Identifier: GPL-3.0-or-later
// Topic windows, their tabs and the registries, on real widgets and a real store.
#include "TestOpener.h"

#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicMessages.h"
#include "topic/frmTopic.h"

#include "browse/NamespaceVisualizer.h"
#include "browse/core/OverviewPage.h"
#include "store/SQLiteDatabase.h"
#include "topic/Session.h"
#include "topic/TopicViewer.h"
#include "ui/Guarded.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

class TestTopicWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void actionsAndLayout();
    void openReference_data();
    void openReference();
    void openReferenceRules();
    void tabClosing_data();
    void tabClosing();
    void closingLastTabClosesWindow();
    void closedWindowIsFreed();
    void registryIgnoresCase();
    void alreadyOpenElsewhere();
    void homeTabs();
    void badHomeTab();
    void showTopicMissing();
    void emptyTitleKeepsTabsApart();
    void newWindowTakesFocus();
    void saveCommits();
    void saveAndPositions();
    void deleteTopic();
    void overviewFollowsARename();
    void overviewFollowsStore();
    void overviewLink();
    void overviewBuiltWhenShown();
    void wordCountRule();
    void session();

private:
    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
    QStringList FMessages;
};

void TestTopicWindow::init() {
    ResetProgramState();
    FMessages.clear();
    TopicMessageHook = [this](const QString &text) { FMessages.append(text); };
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("t%1.jdb").arg(++n)));
}

void TestTopicWindow::cleanup() {
    FOpener.reset();
}

void TestTopicWindow::actionsAndLayout() {
    TfrmTopic *w = FOpener->NewWindow();
    QCOMPARE(w->aSave->text(), QString("&Save"));
    QCOMPARE(w->aSave->toolTip(), QString("Save all notes in the current window."));
    QCOMPARE(w->aSave->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(w->aCloseTab->text(), QString("&Close Current Tab"));
    QCOMPARE(w->aCloseTab->toolTip(),
             QString("Close the current tab. If this is the last tab, the window will be closed."));
    QCOMPARE(w->aCloseTab->shortcut(), QKeySequence("Ctrl+W"));
    QCOMPARE(w->aTopicDelete->text(), QString("&Delete"));
    QCOMPARE(w->aTopicDelete->toolTip(), QString("Delete the open note."));
    QCOMPARE(w->aTopicRename->text(), QString("&Rename / Move"));
    QCOMPARE(w->aTopicRename->shortcut(), QKeySequence("F2"));
    QCOMPARE(w->aNew->text(), QString("&New Note..."));
    const QList<QAction *> toolbar = w->tbEdit->actions();
    QVERIFY(toolbar.size() >= 4);
    QCOMPARE(toolbar.mid(0, 4),
             QList<QAction *>({w->aNew, w->aSave, w->aTopicDelete, w->aTopicRename}));
    QVERIFY(!toolbar.contains(w->aCloseTab));
    QCOMPARE(w->tsTabs->shape(), QTabBar::RoundedSouth);
    QCOMPARE(w->popTabs->actions(), QList<QAction *>({w->aCloseTab}));
    QCOMPARE(w->pnlCloseTab->toolTip(),
             QString("Close the last tag. If this is the last tab, the window will be closed."));
    QCOMPARE(w->size(), QSize(620, 374));
    QCOMPARE(w->tsHomeTabs->count(), 2);
    QCOMPARE(w->tsHomeTabs->tabText(0), QString("Content"));
    QCOMPARE(w->tsHomeTabs->tabText(1), QString("Visualizer"));
    QVERIFY(w->tsHomeTabs->isHidden());
    QCOMPARE(TopicRegistry().AllTopicWindows(), QList<TfrmTopic *>({w}));
}

// Where OpenReference puts "Work:B" while the window of "Work:A" exists (or not).
void TestTopicWindow::openReference_data() {
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QString>("nsWindows");
    QTest::addColumn<bool>("nsWindowExists");
    QTest::addColumn<bool>("wantNsWindow");
    QTest::newRow("new, yes, exists") << true << "yes" << true << true;
    QTest::newRow("new, yes, none") << true << "yes" << false << false;
    QTest::newRow("new, no, exists") << true << "no" << true << false;
    QTest::newRow("new, no, none") << true << "no" << false << false;
    QTest::newRow("same, yes, exists") << false << "yes" << true << true;
    QTest::newRow("same, no, exists") << false << "no" << true << true;
    QTest::newRow("same, no, none") << false << "no" << false << false;
}

void TestTopicWindow::openReference() {
    QFETCH(bool, newWindow);
    QFETCH(QString, nsWindows);
    QFETCH(bool, nsWindowExists);
    QFETCH(bool, wantNsWindow);
    Settings().SetValue("NamespaceWindows", nsWindows);
    // A window whose first topic is in Work, or in another namespace.
    FOpener->OpenReference(nsWindowExists ? "Work:A" : "Other:A", "", false);
    QCOMPARE(FOpener->WindowList().size(), 1);
    TfrmTopic *first = FOpener->WindowList().first();

    FOpener->OpenReference("Work:B", "", newWindow);
    TfrmTopic *holder = TopicRegistry().WindowByTopic("WORK:B");
    QVERIFY(holder);
    QCOMPARE(holder == first, wantNsWindow);
    QCOMPARE(FOpener->WindowList().size(), wantNsWindow ? 1 : 2);
    QCOMPARE(holder->CurrentRef(), QString("Work:B"));
    QVERIFY(holder->isVisible());
}

void TestTopicWindow::openReferenceRules() {
    // The colon wins over the namespace argument.
    FOpener->OpenReference("Work:Ideas", "Other", false);
    QVERIFY(TopicRegistry().WindowByTopic("WORK:IDEAS"));
    // A leading colon is the default namespace.
    FOpener->OpenReference(":Ideas", "Work", false);
    TfrmTopic *defaultWindow = TopicRegistry().WindowByTopic("IDEAS");
    QVERIFY(defaultWindow);
    QCOMPARE(defaultWindow->WindowNamespace(), QString());
    // Two colons: OpenReference splits off "a", the window splits "b:c".
    FOpener->OpenReference("a:b:c", "", false);
    QVERIFY(TopicRegistry().WindowByTopic("B:C"));
    QCOMPARE(FOpener->Store->ListTopics("b", nullptr, "").value_or(QStringList()).size(), 1);

    // Home with Home open in a hidden window: its tab is selected there and the
    // window stays hidden.
    FOpener->OpenReference("Home", "", false);
    TfrmTopic *home = TopicRegistry().WindowByTopic("HOME");
    QCOMPARE(home, defaultWindow); // the default namespace's window
    FOpener->OpenReference("Ideas", "", false);
    QCOMPARE(home->CurrentRef(), QString("Ideas"));
    home->hide();
    FOpener->OpenReference("Home", "", false);
    QCOMPARE(home->CurrentRef(), QString("Home"));
    QVERIFY(home->isHidden());

    // Letter case: "ideas" while "Ideas" is open selects the open tab...
    const int topics = FOpener->Store->ListTopics("", nullptr, "").value_or(QStringList()).size();
    FOpener->OpenReference("ideas", "", false);
    QCOMPARE(home->CurrentRef(), QString("ideas"));
    QCOMPARE(FOpener->Store->ListTopics("", nullptr, "").value_or(QStringList()).size(), topics);
    QCOMPARE(home->TabCaptions().count("Ideas"), 1);
    // ...and once it is closed, "ideas" is a topic of its own beside "Ideas".
    home->CloseTopic("Ideas");
    FOpener->OpenReference("ideas", "", false);
    QCOMPARE(FOpener->Store->ListTopics("", nullptr, "").value_or(QStringList()).size(),
             topics + 1);
}

// Closing each tab of A, B, C, D: which tab becomes current.
void TestTopicWindow::tabClosing_data() {
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("closed");
    QTest::addColumn<QString>("wantCurrent");
    const QStringList abcd{"A", "B", "C", "D"};
    QTest::newRow("close A") << abcd << 0 << "C";
    QTest::newRow("close B") << abcd << 1 << "D";
    QTest::newRow("close C") << abcd << 2 << "B";
    QTest::newRow("close D") << abcd << 3 << "C";
    QTest::newRow("A,B close A") << QStringList{"A", "B"} << 0 << "B";
    QTest::newRow("A,B close B") << QStringList{"A", "B"} << 1 << "A";
}

void TestTopicWindow::tabClosing() {
    QFETCH(QStringList, tabs);
    QFETCH(int, closed);
    QFETCH(QString, wantCurrent);
    TfrmTopic *w = FOpener->NewWindow();
    for (const QString &t : tabs)
        w->OpenTab(t, "");
    w->ShowTopic(tabs.at(closed));
    QCOMPARE(w->tsTabs->currentIndex(), closed);
    w->aCloseTab->trigger();
    QStringList left = tabs;
    left.removeAt(closed);
    QCOMPARE(w->TabCaptions(), left);
    QCOMPARE(w->CurrentRef(), wantCurrent);
    QCOMPARE(w->TabCaptions().at(w->tsTabs->currentIndex()), wantCurrent);
    QVERIFY(!w->CurrentViewer()->isHidden());
    QVERIFY(!TopicRegistry().WindowByTopic(tabs.at(closed).toUpper()));
    QVERIFY(FOpener->Log.contains("Save note:  " + tabs.at(closed)));
    QVERIFY(FMessages.isEmpty());
}

void TestTopicWindow::closingLastTabClosesWindow() {
    FOpener->OpenReference("Work:Plan", "", false);
    TfrmTopic *w = FOpener->WindowList().first();
    QVERIFY(w->isVisible());
    w->aCloseTab->trigger();
    QVERIFY(w->IsClosed());
    QVERIFY(w->isHidden());
    QVERIFY(FOpener->WindowList().isEmpty());
    QVERIFY(TopicRegistry().AllTopicWindows().isEmpty());
    QVERIFY(TopicRegistry().TopicKeys().isEmpty());
    QVERIFY(!TopicRegistry().WindowByNamespace("WORK"));
    QCOMPARE(FOpener->Log, QStringList({"Save note: Work Plan"}));
}

// A window closed with its title-bar button lets go of everything: no
// registry refers to it any more, and once the event loop runs it is
// destroyed with its viewers and its overview.
void TestTopicWindow::closedWindowIsFreed() {
    FOpener->OpenReference("Home", "", false);
    FOpener->OpenReference("Ideas", "", false);
    const QPointer<TfrmTopic> home = TopicRegistry().WindowByTopic("HOME");
    QVERIFY(home);
    const QPointer<TTopicViewer> viewer = home->ViewerFor("Ideas");
    const QPointer<TNamespaceVisualizer> overview = home->Visualizer();
    QVERIFY(QTest::qWaitForWindowActive(home));
    QCOMPARE(TopicRegistry().ActiveTopicWindow(), home.data());
    QCOMPARE(TopicRegistry().HomeVisualizer(), overview.data());

    QVERIFY(home->close());
    QVERIFY(home); // not while its own close handler may still run
    QCOMPARE(FOpener->Log, QStringList({"Save note:  Home", "Save note:  Ideas"}));
    QVERIFY(TopicRegistry().AllTopicWindows().isEmpty());
    QVERIFY(TopicRegistry().TopicKeys().isEmpty());
    QVERIFY(!TopicRegistry().WindowByNamespace(""));
    QVERIFY(!TopicRegistry().ActiveTopicWindow());
    QVERIFY(!TopicRegistry().HomeVisualizer());
    QTRY_VERIFY(!home);
    QVERIFY(!viewer);
    QVERIFY(!overview);

    // Topics made later reach no overview until Home opens again.
    FOpener->OpenReference("Later", "", false);
    FOpener->OpenReference("Home", "", false);
    TNamespaceVisualizer *again = TopicRegistry().HomeVisualizer();
    QVERIFY(again);
    QCOMPARE(again->Model().Namespaces().at(0).Titles, QStringList({"Home", "Ideas", "Later"}));
}

void TestTopicWindow::registryIgnoresCase() {
    TfrmTopic *w = FOpener->NewWindow();
    w->OpenTab("Work:Ideas", "");
    w->OpenTab("Other", "");
    w->OpenTab("work:ideas", "");
    QCOMPARE(w->TabCaptions(), QStringList({"Work:Ideas", "Other"}));
    QCOMPARE(w->CurrentRef(), QString("work:ideas"));
    QCOMPARE(w->windowTitle(), QString("work:ideas"));
    QCOMPARE(w->tsTabs->currentIndex(), 0);
    QCOMPARE(TopicRegistry().WindowByTopic("wOrK:iDeAs"), w);
    QCOMPARE(TopicRegistry().WindowByNamespace("work"), w);
    // The first topic decides the namespace registration; closing it keeps it.
    w->CloseTopic("Work:Ideas");
    QCOMPARE(TopicRegistry().WindowByNamespace("WORK"), w);
    QCOMPARE(w->WindowNamespace(), QString("Work"));
}

void TestTopicWindow::alreadyOpenElsewhere() {
    TfrmTopic *a = FOpener->NewWindow();
    a->OpenTab("One", "");
    a->OpenTab("Two", "");
    TfrmTopic *b = FOpener->NewWindow();
    b->OpenTab("Three", "");
    b->OpenTab("one", "");
    QCOMPARE(b->TabCaptions(), QStringList({"Three"}));
    QCOMPARE(a->CurrentRef(), QString("one"));
    QVERIFY(b->isVisible());
}

void TestTopicWindow::homeTabs() {
    Properties()->SetValue("home.tab", "1");
    FOpener->OpenReference("Home", "", false);
    TfrmTopic *w = TopicRegistry().WindowByTopic("HOME");
    QVERIFY(w);
    QVERIFY(w->Visualizer());
    QCOMPARE(TopicRegistry().HomeVisualizer(), w->Visualizer());
    QVERIFY(!w->tsHomeTabs->isHidden());
    QCOMPARE(w->tsHomeTabs->currentIndex(), 1);
    QVERIFY(!w->Visualizer()->isHidden());
    QVERIFY(w->CurrentViewer()->isHidden());
    QVERIFY(w->StatusBar->isHidden());

    w->tsHomeTabs->setCurrentIndex(0);
    QCOMPARE(Properties()->Value("home.tab"), QString("0"));
    QVERIFY(w->Visualizer()->isHidden());
    QVERIFY(!w->CurrentViewer()->isHidden());
    QVERIFY(!w->StatusBar->isHidden());

    // Another topic in the Home window hides the Home tabs and the overview.
    w->tsHomeTabs->setCurrentIndex(1);
    w->OpenTab("Notes", "");
    QVERIFY(w->tsHomeTabs->isHidden());
    QVERIFY(w->Visualizer()->isHidden());
    QVERIFY(!w->CurrentViewer()->isHidden());
    QCOMPARE(w->CurrentViewer()->TopicFile(), QString("Notes"));
    w->ShowTopic("home");
    QVERIFY(!w->tsHomeTabs->isHidden());
    QVERIFY(!w->Visualizer()->isHidden());

    // Home in another namespace is no Home.
    TfrmTopic *other = FOpener->NewWindow();
    other->OpenTab("Work:Home", "");
    QVERIFY(!other->Visualizer());
    QVERIFY(other->tsHomeTabs->isHidden());
}

void TestTopicWindow::badHomeTab() {
    Properties()->SetValue("home.tab", "x1");
    QString error;
    ErrorBoxHook = [&](const QString &m) { error = m; };
    TfrmTopic *w = FOpener->NewWindow();
    QVERIFY(!guarded([&] { w->OpenTab("Ideas", ""); }));
    ErrorBoxHook = nullptr;
    QCOMPARE(error, QString("'x1' is not a valid integer value"));
    QCOMPARE(w->tsTabs->count(), 0);
    QVERIFY(TopicRegistry().TopicKeys().isEmpty());
}

void TestTopicWindow::showTopicMissing() {
    TfrmTopic *w = FOpener->NewWindow();
    w->OpenTab("Ideas", "");
    QVERIFY(!w->ShowTopic("Work:Nothing"));
    QCOMPARE(FMessages, QStringList({"This window doesn't have this topic: WORK:NOTHING"}));
    QCOMPARE(w->windowTitle(), QString("Work:Nothing"));
    QVERIFY(w->CurrentViewer()->isHidden());
    w->CloseTopic("Work:Nothing"); // closes nothing
    QCOMPARE(w->TabCaptions(), QStringList({"Ideas"}));
}

// The empty-titled topic (a double-click on letters the link rule does not
// take) is a tab like any other: after it was current, every other tab shows
// its own topic, and typing there goes into that topic.
void TestTopicWindow::emptyTitleKeepsTabsApart() {
    FOpener->OpenReference("Garden", "", false);
    TfrmTopic *w = FOpener->WindowList().first();
    w->OpenTab("Notes", "");
    w->OpenTab("", "");
    QCOMPARE(w->TabCaptions(), QStringList({"Garden", "Notes", ""}));
    const auto shownViewers = [w] {
        QStringList shown;
        for (const QString &caption : w->TabCaptions())
            if (!w->ViewerFor(caption)->isHidden())
                shown.append(caption);
        return shown;
    };
    QCOMPARE(shownViewers(), QStringList({""}));
    for (const QString &ref : QStringList({"Garden", "", "Notes", "Garden"})) {
        QVERIFY(w->ShowTopic(ref));
        QCOMPARE(shownViewers(), QStringList({ref}));
        QCOMPARE(w->CurrentViewer(), w->ViewerFor(ref));
    }
    QTest::keyClicks(w->CurrentViewer(), "typed in Garden");
    w->aSave->trigger();
    TTopicPos pos;
    bool create = false;
    const int garden = FOpener->Store->GetTopicID("", "Garden", create);
    const int empty = FOpener->Store->GetTopicID("", "", create);
    QVERIFY(FOpener->Store->GetTopic(garden, pos)->contains("typed in Garden"));
    QVERIFY(!FOpener->Store->GetTopic(empty, pos).value_or(QByteArray()).contains("typed"));
}

// A link that opens a new window leaves the keyboard in the new topic.
void TestTopicWindow::newWindowTakesFocus() {
    FOpener->OpenReference("First", "", false);
    TfrmTopic *first = FOpener->WindowList().first();
    QVERIFY(QTest::qWaitForWindowActive(first));
    Settings().SetValue("NamespaceWindows", "no");
    FOpener->OpenReference("Second", "", true);
    QCOMPARE(FOpener->WindowList().size(), 2);
    TfrmTopic *second = FOpener->WindowList().last();
    QVERIFY(QTest::qWaitForWindowActive(second));
    QCOMPARE(QApplication::focusWidget(), second->CurrentViewer());
    // A tab opened in a shown window gets the keyboard as well.
    second->OpenTab("Third", "");
    QCOMPARE(QApplication::focusWidget(), second->CurrentViewer());
    QCOMPARE(second->CurrentViewer(), second->ViewerFor("Third"));
}

// Save makes the window's text durable at once: a second connection sees it.
void TestTopicWindow::saveCommits() {
    FOpener->OpenReference("Durable", "", false);
    TfrmTopic *w = FOpener->WindowList().first();
    QTest::keyClicks(w->CurrentViewer(), "kept after a crash");
    w->aSave->trigger();
    TSQLiteDatabase other(FOpener->Store->FileName());
    const TSQLiteTable row = other.Query(
        QStringLiteral("SELECT CAST(content AS TEXT) AS c FROM topic WHERE title = 'Durable'"));
    QCOMPARE(row.RowCount(), 1);
    QVERIFY(row.FieldAsString(QStringLiteral("c")).contains("kept after a crash"));
}

void TestTopicWindow::saveAndPositions() {
    // A stored position is applied to a new window measure by measure.
    bool create = true;
    const int id = FOpener->Store->GetTopicID("", "Placed", create);
    FOpener->Store->SaveTopic(id, "", "Placed", QByteArray(), TTopicPos{0, 120, 500, -3});
    TfrmTopic *w = FOpener->NewWindow();
    w->OpenTab("Placed", "");
    QCOMPARE(w->x(), 0);
    QCOMPARE(w->y(), 120);
    QCOMPARE(w->width(), 500);
    QCOMPARE(w->height(), 374);
    w->OpenTab("Second", "");

    // Save: the leftmost tab's topic takes the window's geometry, the others
    // keep what they were loaded with; every topic is written and logged.
    w->resize(555, 333);
    FOpener->Log.clear();
    w->aSave->trigger();
    QCOMPARE(FOpener->Log, QStringList({"Save note:  Placed", "Save note:  Second"}));
    TTopicPos pos;
    FOpener->Store->GetTopic(id, pos);
    QCOMPARE(pos.W, 555);
    QCOMPARE(pos.H, 333);
    const int second = w->ViewerFor("Second")->TopicID();
    FOpener->Store->GetTopic(second, pos);
    QCOMPARE(pos.W, 0);

    // Saving under a new title and namespace moves the topic.
    TTopicViewer *v = w->ViewerFor("Second");
    v->SaveNote("Moved", "Work");
    QCOMPARE(FOpener->Log.last(), QString("Save note: Work Moved"));
    QCOMPARE(v->TopicFile(), QString("Moved"));
    QCOMPARE(FOpener->Store->ListTopics("Work", nullptr, "").value_or(QStringList()),
             QStringList({QString("Moved=%1").arg(second)}));
}

void TestTopicWindow::overviewFollowsARename() {
    FOpener->OpenReference("Home", "", false);
    TfrmTopic *w = TopicRegistry().WindowByTopic("HOME");
    w->OpenTab("Plan", "");
    TNamespaceVisualizer *overview = w->Visualizer();
    const auto titlesOf = [overview](const QString &ns) {
        for (const auto &entry : overview->Model().Namespaces())
            if (entry.Name == ns)
                return entry.Titles;
        return QStringList();
    };
    QVERIFY(titlesOf("Default").contains("Plan"));
    w->ViewerFor("Plan")->SaveNote("Renamed", "Work");
    QVERIFY(!titlesOf("Default").contains("Plan"));
    QCOMPARE(titlesOf("Work"), QStringList{"Renamed"});
    QVERIFY(overview->PageHtml().contains("Work:Renamed"));
    QVERIFY(!overview->PageHtml().contains("Default:Plan"));
}

void TestTopicWindow::deleteTopic() {
    QStringList asked;
    bool answer = false;
    TopicConfirmHook = [&](const QString &text) {
        asked.append(text);
        return answer;
    };
    FOpener->OpenReference("Home", "", false);
    TfrmTopic *w = TopicRegistry().WindowByTopic("HOME");
    w->aTopicDelete->trigger();
    QCOMPARE(FMessages, QStringList({"You can't delete the Home topic."}));
    QVERIFY(asked.isEmpty());

    w->OpenTab("Plan", "");
    QVERIFY(w->Visualizer()->Model().Namespaces().at(0).Titles.contains("Plan"));
    w->aTopicDelete->trigger();
    QCOMPARE(asked, QStringList({"Are you sure you want to delete Plan?\nThis cannot be undone."}));
    QCOMPARE(w->TabCaptions(), QStringList({"Home", "Plan"})); // answered No

    answer = true;
    w->aTopicDelete->trigger();
    QCOMPARE(w->TabCaptions(), QStringList({"Home"}));
    QCOMPARE(FOpener->DeletedTopics, QStringList({":Plan"}));
    QVERIFY(FOpener->Log.contains("Save note:  Plan")); // saved before it goes
    bool create = false;
    QCOMPARE(FOpener->Store->GetTopicID("", "Plan", create), -1);
    // The deleted topic has left the overview.
    QVERIFY(!w->Visualizer()->Model().Namespaces().at(0).Titles.contains("Plan"));
    QVERIFY(!w->Visualizer()->PageHtml().contains("Default:Plan"));

    // Deleting the last topic of a window closes the window.
    FOpener->OpenReference("Work:Solo", "", false);
    TfrmTopic *solo = TopicRegistry().WindowByTopic("WORK:SOLO");
    QVERIFY(solo != w);
    solo->aTopicDelete->trigger();
    QVERIFY(solo->IsClosed());
    QCOMPARE(FOpener->WindowList(), QList<TfrmTopic *>({w}));
}

void TestTopicWindow::overviewFollowsStore() {
    // Topics created before any overview exists are in it once it is made.
    FOpener->OpenReference("Early", "", false);
    FOpener->OpenReference("Work:Plan", "", false);
    QVERIFY(!TopicRegistry().HomeVisualizer());
    FOpener->OpenReference("Home", "", false);
    TNamespaceVisualizer *v = TopicRegistry().HomeVisualizer();
    QVERIFY(v);
    const auto &model = v->Model().Namespaces();
    QCOMPARE(model.size(), 2);
    QCOMPARE(model.at(0).Name, QString("Default"));
    QCOMPARE(model.at(0).Titles, QStringList({"Early", "Home"}));
    QCOMPARE(model.at(1).Titles, QStringList({"Plan"}));
    // A topic created later is added and the page shown anew.
    FOpener->OpenReference("Work:", "", false);
    QVERIFY(v->PageHtml().contains("<a href=\"Work:\">[Root]</nobr></a>"));
    // Reopening Home after its tab closed makes a new overview, the one updated.
    TfrmTopic *home = TopicRegistry().WindowByTopic("HOME");
    home->CloseTopic("Home");
    QCOMPARE(TopicRegistry().HomeVisualizer(), v);
    FOpener->OpenReference("Home", "", false);
    QVERIFY(TopicRegistry().HomeVisualizer() != v);
}

void TestTopicWindow::overviewLink() {
    FOpener->OpenReference("Home", "", false);
    TfrmTopic *home = TopicRegistry().WindowByTopic("HOME");
    emit home->Visualizer()->HotSpotClick("Default:Ideas");
    QCOMPARE(FOpener->Calls.last().Ref, QString("Ideas"));
    QCOMPARE(FOpener->Calls.last().NewWindow, false);
    QCOMPARE(home->TabCaptions(), QStringList({"Home", "Ideas"}));
    emit home->Visualizer()->HotSpotClick("Work:Plan");
    QCOMPARE(FOpener->Calls.last().Ref, QString("Work:Plan"));
    QVERIFY(TopicRegistry().WindowByTopic("WORK:PLAN") != home);

    // A real click on a link of the page reports the target as written.
    home->show();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    home->tsHomeTabs->setCurrentIndex(1);
    home->ShowTopic("Home");
    TNamespaceVisualizer *v = home->Visualizer();
    QString clicked;
    connect(v, &TNamespaceVisualizer::HotSpotClick, this, [&](const QString &h) { clicked = h; });
    const std::optional<QRect> plan = v->LinkRect("Work", "Plan");
    QVERIFY(plan);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, plan->center());
    QCOMPARE(clicked, QString("Work:Plan"));
}

void TestTopicWindow::overviewBuiltWhenShown() {
    // Home opened on its content tab: the overview reads the store and lays out
    // its page only once it is shown, and then shows what the store holds then.
    FOpener->OpenReference("Work:Plan", "", false);
    FOpener->OpenReference("Gone", "", false);
    FOpener->OpenReference("Home", "", false);
    TfrmTopic *home = TopicRegistry().WindowByTopic("HOME");
    TNamespaceVisualizer *v = home->Visualizer();
    QVERIFY(v->isHidden());
    QVERIFY(!v->ModelRead());
    FOpener->OpenReference("Work:Later", "", false);
    TopicConfirmHook = [](const QString &) { return true; };
    home->ShowTopic("Gone");
    home->aTopicDelete->trigger();
    QVERIFY(!v->ModelRead());

    home->show();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    home->ShowTopic("Home");
    home->tsHomeTabs->setCurrentIndex(1);
    QVERIFY(!v->isHidden());
    QVERIFY(v->ModelRead());
    QVERIFY(v->LinkRect("Work", "Later"));
    QVERIFY(v->LinkRect("Work", "Plan"));
    QVERIFY(!v->LinkRect("Default", "Gone"));
    const auto &model = v->Model().Namespaces();
    QCOMPARE(model.size(), 2);
    QCOMPARE(model.at(0).Titles, QStringList({"Home"}));
    QCOMPARE(model.at(1).Titles, QStringList({"Later", "Plan"}));
    // The page shown is the one built for the overview's width and font.
    const QFontMetrics metrics(QApplication::font());
    const TOverviewPage page = BuildOverviewPage(
        v->Model(), v->width(), [&](const QString &t) { return metrics.horizontalAdvance(t); });
    QCOMPARE(v->PageHtml(), page.Html);
    QCOMPARE(v->FColumns, page.Columns);

    // A new topic while shown: the view follows at once.
    FOpener->OpenReference("Work:Third", "", false);
    home->ShowTopic("Home");
    QVERIFY(v->LinkRect("Work", "Third"));
}

void TestTopicWindow::wordCountRule() {
    TfrmTopic *w = FOpener->NewWindow();
    w->OpenTab("Count", "");
    QCOMPARE(w->lblWordCount->text(), QString("0 words"));
    TTopicViewer *v = w->CurrentViewer();
    // Counted while typing only when the length moved by more than 5: at 6
    // ("one tw") and at 12 ("one two thre") characters.
    QTest::keyClicks(v, "one two three ");
    QCOMPARE(w->lblWordCount->text(), QString("3 words"));
    QTest::keyClicks(v, "x");
    QCOMPARE(w->lblWordCount->text(), QString("3 words"));
    // A tab change always counts.
    w->OpenTab("Other", "");
    w->ShowTopic("Count");
    QCOMPARE(w->lblWordCount->text(), QString("4 words"));
    // An empty text always counts.
    v->selectAll();
    QTest::keyClick(v, Qt::Key_Delete);
    QCOMPARE(w->lblWordCount->text(), QString("0 words"));
    // One word is one, in the singular; words of any script count.
    QTest::keyClicks(v, "single");
    QCOMPARE(w->lblWordCount->text(), QString("1 word"));
    v->setPlainText(QString::fromUtf8("Привет, как дела?"));
    w->ShowTopic("Count");
    QCOMPARE(w->lblWordCount->text(), QString("3 words"));
}

void TestTopicWindow::session() {
    TfrmTopic *a = FOpener->NewWindow();
    a->OpenTab("Home", "");
    a->OpenTab("Ideas", "");
    a->ShowTopic("Home");
    TfrmTopic *b = FOpener->NewWindow();
    b->OpenTab("Work:Plan", "");
    b->OpenTab("Work:Budget", "");
    b->OpenTab("Work:Team", "");
    b->ShowTopic("Work:Budget");
    TfrmTopic *c = FOpener->NewWindow();
    c->OpenTab("Other:Solo", "");
    const QString text = SessionTextOf(FOpener->WindowList());
    QCOMPARE(text, QString("Home\r\nHome\r\nIdeas\r\n%\r\n"
                           "Work:Budget\r\nWork:Plan\r\nWork:Budget\r\nWork:Team\r\n%\r\n"
                           "Other:Solo\r\nOther:Solo\r\n%\r\n"));
    const QList<TfrmTopic *> windows = FOpener->WindowList();
    for (TfrmTopic *w : windows)
        w->close();
    QVERIFY(TopicRegistry().AllTopicWindows().isEmpty());

    RestoreSession(
        text, [this] { return FOpener->NewWindow(); }, FOpener->Store.get());
    const QList<TfrmTopic *> restored = TopicRegistry().AllTopicWindows();
    QCOMPARE(restored.size(), 3);
    QCOMPARE(restored.at(0)->TabCaptions(), QStringList({"Home", "Ideas"}));
    QCOMPARE(restored.at(0)->CurrentRef(), QString("Home"));
    QCOMPARE(restored.at(1)->TabCaptions(), QStringList({"Work:Plan", "Work:Budget", "Work:Team"}));
    QCOMPARE(restored.at(1)->CurrentRef(), QString("Work:Budget"));
    QCOMPARE(restored.at(1)->tsTabs->currentIndex(), 1);
    QCOMPARE(restored.at(2)->CurrentRef(), QString("Other:Solo"));
    for (TfrmTopic *w : restored)
        QVERIFY(w->isVisible());
    QCOMPARE(SessionTextOf(restored), text);
    // Each window shows its current tab, and that tab has the focus; the
    // other tabs' viewers stay hidden, and the word count is the current one's.
    TfrmTopic *second = restored.at(1);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QCOMPARE(second->windowTitle(), QString("Work:Budget"));
    QCOMPARE(second->focusWidget(), second->ViewerFor("Work:Budget"));
    for (const char *ref : {"Work:Plan", "Work:Team"})
        QVERIFY(second->ViewerFor(ref)->isHidden());
    QVERIFY(!second->ViewerFor("Work:Budget")->isHidden());
    QCOMPARE(second->lblWordCount->text(), QString("0 words"));
    QVERIFY(!restored.at(0)->Visualizer()->isVisible());

    // A block naming a topic it does not hold: the message, and the window shown.
    FMessages.clear();
    RestoreSession("Missing\r\nX1\r\n%\r\n", [this] { return FOpener->NewWindow(); });
    QCOMPARE(FMessages, QStringList({"This window doesn't have this topic: MISSING"}));
    QVERIFY(TopicRegistry().WindowByTopic("X1")->isVisible());
}

QTEST_MAIN(TestTopicWindow)
#include "tst_TopicWindow.moc"
