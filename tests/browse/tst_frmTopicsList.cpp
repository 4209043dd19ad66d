// SPDX-License-Identifier: GPL-3.0-or-later
// The topic list window on a real store: the namespace selector and its
// selection text, the entries it lists, opening a topic with and without Alt,
// the "list." keys it reads and writes, following the store while shown, the
// filter panel, and the type-to-filter line.
#include "TestOpener.h"
#include "browse/CheckedComboBox.h"
#include "browse/frmTopicsList.h"
#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

class TestTopicsList : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TTestOpener> FOpener;
    QStringList FErrors;

    TNotesStore &Store() { return *FOpener->Store; }
    void Seed(const QString &ns, const QString &title) {
        bool create = true;
        Store().GetTopicID(ns, title, create);
    }
    // A topic window per namespace, as the program would have them.
    static QStringList Calls(const TTestOpener &opener) {
        QStringList calls;
        for (const TTestOpener::TCall &c : opener.Calls)
            calls << QStringLiteral("%1|%2|%3").arg(c.Ref, c.Ns, c.NewWindow ? "new" : "tab");
        return calls;
    }
    static QStringList Items(const TfrmTopicsList &list) {
        return list.cbNamespaces->Selection().Items();
    }
    static QString Marks(const TfrmTopicsList &list) {
        QString marks;
        for (qsizetype i = 0; i < list.cbNamespaces->ItemCount(); ++i)
            marks += list.cbNamespaces->IsChecked(i) ? 'x' : '.';
        return marks;
    }
    // Double-clicks the row as the window system delivers it.
    static void DoubleClickRow(TfrmTopicsList &list, int row) {
        QWidget *viewport = list.lbTopics->viewport();
        const QPoint at = list.lbTopics->visualRect(list.lbTopics->model()->index(row, 0)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        ResetProgramState();
        FOpener = std::make_unique<TTestOpener>(FDir->filePath("notes.jdb"));
        FErrors.clear();
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() {
        FOpener.reset();
        ErrorBoxHook = nullptr;
    }

    // The window as designed, hidden after creation; creation lists the
    // selector's items and logs them, but fills no list.
    void creation() {
        Seed("", "Home");
        Seed("My Work", "Plan");
        Seed("a,\"b\"", "x");
        TfrmTopicsList list(*FOpener);
        QVERIFY(!list.isVisible());
        QCOMPARE(list.windowTitle(), QString("Topics"));
        QVERIFY(list.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(list.windowType(), Qt::Tool);
        QCOMPARE(list.size(), QSize(155, 337));
        QCOMPARE(list.pos(), QPoint(0, 0));
        QCOMPARE(list.pnlFilter->height(), 89);
        QCOMPARE(list.FilterHeight(), 89);
        QCOMPARE(list.lblFilterTitle->text(), QString("Filter Topics"));
        QVERIFY(list.lblFilterTitle->font().bold());
        QCOMPARE(list.Label2->text(), QString("from namespaces"));
        QCOMPARE(list.chkAllNamespaces->text(), QString("&All"));
        QCOMPARE(list.btnFilter->text(), QString("&Filter"));
        QVERIFY(list.imgCollapse->isVisibleTo(&list));
        QVERIFY(!list.imgExpand->isVisibleTo(&list));
        QCOMPARE(list.cbNamespaces->aSelectAll->text(), QString("&Select all"));
        QCOMPARE(list.cbNamespaces->aDeselectAll->text(), QString("&Deselect all"));
        QCOMPARE(Items(list), QStringList({"Default", "a,\"b\"", "My Work"}));
        QCOMPARE(list.Entries(), QStringList());
        QCOMPARE(FOpener->Log,
                 QStringList({"ListOptions Default,\"a,\"\"b\"\"\",\"My Work\"", "CheckOptions "}));
    }

    void onlyDefault() {
        TfrmTopicsList list(*FOpener);
        QCOMPARE(Items(list), QStringList({"Default"}));
        list.RefreshList();
        QCOMPARE(list.Entries(), QStringList());
        QVERIFY(list.AllMode());
    }

    // Entries name topics as references, grouped by namespace in the
    // selector's order; characters of every kind come through unchanged and
    // open the topic they show.
    void entriesAndOpening() {
        Seed("Work", "Plan");
        Seed("", "Ideas");
        Seed("Ärger & Co", "Größe=100%");
        Seed("Work", "\"quoted\" & more");
        Seed("", "Home");
        TfrmTopicsList list(*FOpener);
        list.RefreshList();
        QCOMPARE(list.cbNamespaces->Text(), QString("All"));
        // The store sorts namespaces by their folded letters: "Ä" after "W".
        QCOMPARE(list.Entries(), QStringList({"Home", "Ideas", "Work:\"quoted\" & more",
                                              "Work:Plan", "Ärger & Co:Größe=100%"}));
        QCOMPARE(list.lbTopics->model()->index(4, 0).data().toString(),
                 QString("Ärger & Co:Größe=100%"));
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        DoubleClickRow(list, 4);
        DoubleClickRow(list, 2);
        QCOMPARE(Calls(*FOpener),
                 QStringList({"Ärger & Co:Größe=100%||tab", "Work:\"quoted\" & more||tab"}));
        QCOMPARE(FOpener->WindowList().size(), 2);
        QCOMPARE(FOpener->WindowList().at(1)->CurrentRef(), QString("Work:\"quoted\" & more"));
        // A double-click below the last entry opens nothing.
        const QPoint below(10, list.lbTopics->viewport()->height() - 3);
        QTest::mouseClick(list.lbTopics->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(list.lbTopics->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(FOpener->Calls.size(), 2);
    }

    // Alt held while the list has the focus inverts "OpenTopic"; releasing it
    // or a refresh ends that.
    void altRule_data() {
        QTest::addColumn<QString>("openTopic");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("newWindow");
        QTest::newRow("tab") << "tab" << false << false;
        QTest::newRow("tab, Alt") << "tab" << true << true;
        QTest::newRow("window") << "window" << false << true;
        QTest::newRow("window, Alt") << "window" << true << false;
    }
    void altRule() {
        QFETCH(QString, openTopic);
        QFETCH(bool, alt);
        QFETCH(bool, newWindow);
        Settings().SetValue("OpenTopic", openTopic);
        Seed("", "Ideas");
        TfrmTopicsList list(*FOpener);
        list.RefreshList();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        if (alt)
            QTest::keyPress(list.lbTopics, Qt::Key_Alt, Qt::AltModifier);
        QCOMPARE(list.AltDown(), alt);
        list.lbTopicsDblClick(0);
        QCOMPARE(FOpener->Calls.size(), 1);
        QCOMPARE(FOpener->Calls.at(0).NewWindow, newWindow);
        QVERIFY(!list.AltDown());
        QTest::keyPress(list.lbTopics, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(list.lbTopics, Qt::Key_Alt);
        QVERIFY(!list.AltDown());
        QTest::keyPress(list.lbTopics, Qt::Key_Alt, Qt::AltModifier);
        list.RefreshList();
        QVERIFY(!list.AltDown());
        QTest::keyRelease(list.lbTopics, Qt::Key_Alt);
    }

    // A stored selection checks back every item whose name it holds, letter
    // case ignored, in item order; the filter lists the checked namespaces.
    void storedSelection() {
        Seed("", "Home");
        Seed("Work", "Plan");
        Seed("or", "Gate");
        Seed("Private", "Diary");
        Properties()->SetValue("list.namespaces", "default,work");
        TfrmTopicsList list(*FOpener);
        QCOMPARE(Items(list), QStringList({"Default", "or", "Private", "Work"}));
        QCOMPARE(Marks(list), QString("xx.x"));
        QCOMPARE(list.cbNamespaces->Text(), QString("Default,or,Work"));
        QCOMPARE(FOpener->Log.last(), QString("CheckOptions DEFAULT,WORK"));
        QVERIFY(!list.AllMode());
        list.RefreshList();
        QCOMPARE(list.Entries(), QStringList({"Home", "or:Gate", "Work:Plan"}));
        // The user unchecks "or": the text loses it, the list after Filter too.
        list.cbNamespaces->SetChecked(1, false);
        QCOMPARE(list.cbNamespaces->Text(), QString("Default,Work"));
        list.aFilterExecute();
        QCOMPARE(list.Entries(), QStringList({"Home", "Work:Plan"}));
        // A refresh reads the text again and checks "or" back.
        list.RefreshList();
        QCOMPARE(list.Entries(), QStringList({"Home", "or:Gate", "Work:Plan"}));
    }

    // A checked name holding "all" turns the text into "All" while All mode
    // stays off; the marks still decide what is listed.
    void smallReadsAll() {
        Seed("Small", "Talk");
        Seed("Work", "Plan");
        Seed("", "Home");
        TfrmTopicsList list(*FOpener);
        list.cbNamespaces->SetChecked(2, true);
        QCOMPARE(list.cbNamespaces->Text(), QString("Work"));
        list.cbNamespaces->SetChecked(1, true);
        QCOMPARE(list.cbNamespaces->Text(), QString("All"));
        QVERIFY(!list.AllMode());
        list.aFilterExecute();
        QCOMPARE(list.Entries(), QStringList({"Small:Talk", "Work:Plan"}));
    }

    // Filtering with nothing checked switches All mode on; the toggle keeps
    // the marks and brings the selection text back.
    void allMode() {
        Seed("", "Home");
        Seed("Work", "Plan");
        Seed("Zoo", "Lion");
        TfrmTopicsList list(*FOpener);
        list.aFilterExecute();
        QVERIFY(list.AllMode());
        QVERIFY(list.chkAllNamespaces->isChecked());
        QVERIFY(!list.cbNamespaces->isEnabled());
        QCOMPARE(list.cbNamespaces->Text(), QString("All"));
        QCOMPARE(list.Entries(), QStringList({"Home", "Work:Plan", "Zoo:Lion"}));
        QCOMPARE(list.SavedNamespaces(), QString());

        // Off by the check box, a choice, on again and off: the choice is back.
        QTest::mouseClick(list.chkAllNamespaces, Qt::LeftButton);
        QVERIFY(!list.AllMode());
        QVERIFY(list.cbNamespaces->isEnabled());
        QCOMPARE(list.cbNamespaces->Text(), QString());
        list.cbNamespaces->SetChecked(2, true);
        list.cbNamespaces->SetChecked(0, true);
        QTest::mouseClick(list.chkAllNamespaces, Qt::LeftButton);
        QVERIFY(list.AllMode());
        QCOMPARE(list.SavedNamespaces(), QString("Zoo,Default"));
        QCOMPARE(list.cbNamespaces->Text(), QString("All"));
        QCOMPARE(Marks(list), QString("x.x"));
        list.aAllNamespacesExecute();
        QVERIFY(!list.chkAllNamespaces->isChecked());
        QCOMPARE(list.cbNamespaces->Text(), QString("Zoo,Default"));
        QCOMPARE(FOpener->Log.last(), QString("CheckOptions ZOO,DEFAULT"));
        list.aFilterExecute();
        QCOMPARE(list.Entries(), QStringList({"Home", "Zoo:Lion"}));
    }

    // Closing in All mode stores "True" and the selection from before All
    // mode; the keys go in the window's order. Shown again, the window is in
    // normal mode with that selection.
    void closingWritesKeys() {
        Seed("Work", "Plan");
        TfrmTopicsList list(*FOpener);
        list.cbNamespaces->SetChecked(1, true);
        list.aAllNamespacesExecute();
        list.move(40, 50);
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.close();
        QVERIFY(!list.isVisible());
        QCOMPARE(Properties()->Lines(), QStringList({"list.l=40", "list.t=50", "list.w=200",
                                                     "list.h=300", "list.namespaces.all=True",
                                                     "list.namespaces=Work", "list.visible=True"}));
        QVERIFY(!list.AllMode());
        QCOMPARE(list.cbNamespaces->Text(), QString("Work"));
        // Closed again while hidden (shutdown): not visible, not All.
        list.FormClose();
        QCOMPARE(Properties()->Value("list.visible"), QString("False"));
        QCOMPARE(Properties()->Value("list.namespaces.all"), QString("False"));

        // The next run reads them back.
        Properties()->SetValue("list.namespaces.all", "TRUE");
        TfrmTopicsList next(*FOpener);
        QCOMPARE(next.pos(), QPoint(40, 50));
        QCOMPARE(next.size(), QSize(200, 300));
        QVERIFY(next.AllMode());
        QCOMPARE(next.cbNamespaces->Text(), QString("All"));
        QCOMPARE(next.SavedNamespaces(), QString("Work"));
        QCOMPARE(Marks(next), QString(".x"));
        QVERIFY(FErrors.isEmpty());
    }

    // A bad stored value is shown and ends creation there; the window works.
    void badStoredValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QSize>("size");
        QTest::newRow("list.w") << "list.w"
                                << "wide"
                                << "'wide' is not a valid integer value" << QSize(155, 337);
        QTest::newRow("list.h") << "list.h"
                                << "1.5"
                                << "'1.5' is not a valid integer value" << QSize(180, 337);
        QTest::newRow("list.namespaces.all")
            << "list.namespaces.all"
            << "yes"
            << "'yes' is not a valid boolean value" << QSize(180, 250);
    }
    void badStoredValues() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QSize, size);
        Seed("", "Home");
        Seed("Work", "Plan");
        Properties()->SetValue("list.w", "180");
        Properties()->SetValue("list.h", "250");
        Properties()->SetValue("list.namespaces", "Work");
        Properties()->SetValue(key, value);
        TfrmTopicsList list(*FOpener);
        QCOMPARE(FErrors, QStringList{message});
        QCOMPARE(list.size(), size);
        // The first activation fills the selector and the list.
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTRY_VERIFY(!list.Entries().isEmpty());
        QCOMPARE(Items(list), QStringList({"Default", "Work"}));
        // The collapse arrow still has a height to go back to.
        list.imgCollapseClick();
        list.imgExpandClick();
        QCOMPARE(list.pnlFilter->height(), 89);
    }

    // While shown the list follows new and deleted topics and new tags; while
    // hidden it does not. Activating it refreshes it.
    void followsTheStore() {
        Seed("", "Home");
        TfrmTopicsList list(*FOpener);
        list.RefreshList();
        Seed("Work", "Plan");
        QCOMPARE(list.Entries(), QStringList({"Home"}));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        Seed("", "Ideas");
        QCOMPARE(list.Entries(), QStringList({"Home", "Ideas", "Work:Plan"}));
        QCOMPARE(Items(list), QStringList({"Default", "Work"}));
        bool create = false;
        Store().DeleteTopic(Store().GetTopicID("", "Ideas", create));
        QCOMPARE(list.Entries(), QStringList({"Home", "Work:Plan"}));
        const qsizetype logged = FOpener->Log.size();
        bool makeTag = true;
        Store().GetTagID("urgent", makeTag);
        QCOMPARE(FOpener->Log.size(), logged + 2); // ListOptions, CheckOptions
        list.hide();
        Seed("", "Later");
        QCOMPARE(list.Entries(), QStringList({"Home", "Work:Plan"}));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTRY_COMPARE(list.Entries(), QStringList({"Home", "Later", "Work:Plan"}));
    }

    // The panel collapses to its title and expands to its design height; the
    // selector keeps 5 pixels from the panel's right edge.
    void filterPanel() {
        TfrmTopicsList list(*FOpener);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.imgCollapse, Qt::LeftButton);
        QCOMPARE(list.pnlFilter->height(), list.lblFilterTitle->height() + 3);
        QVERIFY(!list.imgCollapse->isVisible());
        QVERIFY(list.imgExpand->isVisible());
        QTest::mouseClick(list.imgExpand, Qt::LeftButton);
        QCOMPARE(list.pnlFilter->height(), 89);
        QVERIFY(list.imgCollapse->isVisible());
        list.resize(260, 337);
        QTRY_COMPARE(list.cbNamespaces->geometry().right() + 1, list.pnlFilter->width() - 5);
        QCOMPARE(list.cbNamespaces->x(), 8);
    }

    // Checking by clicking in the drop-down list keeps it open; "Select all"
    // stops at the item that would make the text too long, and the items
    // checked before it stay checked.
    void dropDownAndLimit() {
        const QString a(120, 'a'), b(120, 'b'), c(120, 'c');
        Seed(a, "x");
        Seed(b, "y");
        Seed(c, "z");
        TfrmTopicsList list(*FOpener);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Shown with nothing checked, the first refresh switched All mode on.
        QTRY_VERIFY(list.AllMode());
        list.aAllNamespacesExecute();
        list.cbNamespaces->showPopup();
        QAbstractItemView *view = list.cbNamespaces->view();
        QTRY_VERIFY(view->isVisible());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(2, 0)).center());
        QCOMPARE(list.cbNamespaces->Text(), b);
        QVERIFY(view->isVisible());
        QCOMPARE(view->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        list.cbNamespaces->hidePopup();
        list.cbNamespaces->aSelectAll->trigger();
        QCOMPARE(FErrors, QStringList{"Too many items selected"});
        QCOMPARE(list.cbNamespaces->Text(), b + ",Default," + a);
        QCOMPARE(Marks(list), QString("xxx."));
        list.cbNamespaces->aDeselectAll->trigger();
        QCOMPARE(list.cbNamespaces->Text(), QString());
        QCOMPARE(Marks(list), QString("...."));
    }

    // Typing narrows the listed entries; Down and Up move through them and
    // Enter opens the one chosen, the first match unless moved.
    void typeToFilter() {
        Seed("", "Home");
        Seed("", "Ideas");
        Seed("Work", "Idea board");
        Seed("Work", "Plan");
        TfrmTopicsList list(*FOpener);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.RefreshList();
        list.eTypeFilter->setFocus();
        QTest::keyClicks(list.eTypeFilter, "IDEA");
        QCOMPARE(list.ShownEntries(), QStringList({"Ideas", "Work:Idea board"}));
        QTest::keyClick(list.eTypeFilter, Qt::Key_Return);
        QTest::keyClick(list.eTypeFilter, Qt::Key_Down);
        QTest::keyClick(list.eTypeFilter, Qt::Key_Down);
        QTest::keyClick(list.eTypeFilter, Qt::Key_Return);
        QTest::keyClick(list.eTypeFilter, Qt::Key_Up);
        QTest::keyClick(list.eTypeFilter, Qt::Key_Enter);
        QCOMPARE(Calls(*FOpener),
                 QStringList({"Ideas||tab", "Work:Idea board||tab", "Ideas||tab"}));
        // The namespace filter's entries stay as they were; a refresh keeps
        // the typed text.
        QCOMPARE(list.Entries().size(), 4);
        Seed("", "Ideal");
        list.RefreshList();
        QCOMPARE(list.ShownEntries(), QStringList({"Ideal", "Ideas", "Work:Idea board"}));
        list.eTypeFilter->clear();
        QCOMPARE(list.ShownEntries().size(), 5);
    }
};

QTEST_MAIN(TestTopicsList)
#include "tst_frmTopicsList.moc"
