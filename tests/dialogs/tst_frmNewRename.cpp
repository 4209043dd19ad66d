// SPDX-License-Identifier: GPL-3.0-or-later
// The New Note and Rename / Move dialogs on a real store, called from a topic
// window's commands: their texts, the namespace field, what New Note opens,
// and every way a rename goes (refused, nothing changed, moved, renamed).
#include "TestOpener.h"
#include "browse/frmTopicsList.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmRename.h"
#include "store/Properties.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Once the dialog is the modal window, answers it; records what the fields
// held when it showed.
struct TShown {
    // Seen tells whether the dialog ever became the modal window; the other fields are copied at
    // that moment.
    bool Seen = false;
    QString Namespace, Title, FocusName;
    QStringList Items;
};
void AnswerWhenShown(QDialog *dialog, QComboBox *ns, QLineEdit *title, TShown &shown,
                     const std::function<void()> &answer) {
    // A zero-delay timer runs only once the event loop turns, which is inside the dialog's own
    // modal loop after the command has opened it. Using the dialog as context drops the call if
    // the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [=, &shown] {
        // Waits, within QTRY's timeout, until the dialog is the active modal window, so the fields
        // are read after the dialog has filled them.
        QTRY_VERIFY(QApplication::activeModalWidget() == dialog);
        shown.Seen = true;
        shown.Namespace = ns->currentText();
        shown.Title = title->text();
        // An empty name is recorded when nothing in the dialog has focus.
        shown.FocusName = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        for (int i = 0; i < ns->count(); ++i)
            shown.Items << ns->itemText(i);
        answer();
    });
}
} // namespace

class TestNewRename : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // The opener owns the store. init() hands it raw pointers to the two dialogs as NewNote and
    // Rename.
    std::unique_ptr<TTestOpener> FOpener;
    std::unique_ptr<TfrmNew> FNew;
    std::unique_ptr<TfrmRename> FRename;
    // Messages caught through InformationBoxHook instead of being shown in a box.
    QStringList FInformation;

    TNotesStore &Store() { return *FOpener->Store; }
    // GetTopicID with create set makes the topic when it is missing and returns its id. create is
    // a variable because the call takes it by reference.
    int Seed(const QString &ns, const QString &title) {
        bool create = true;
        return Store().GetTopicID(ns, title, create);
    }
    // Every topic record as "namespace:title=id", sorted.
    QStringList Records() {
        QStringList records;
        for (const QString &nsLine : Store().ListNamespaces().value_or(QStringList())) {
            const QString ns = nsLine.left(nsLine.lastIndexOf('='));
            for (const QString &t : Store().ListTopics(ns, nullptr, "").value_or(QStringList()))
                records << ns + ":" + t;
        }
        records.sort();
        return records;
    }
    QStringList OpenTabs() const {
        QStringList tabs;
        for (TfrmTopic *w : FOpener->WindowList())
            tabs << w->TabCaptions();
        return tabs;
    }
    // Returns the window whose viewer shows ref, or nullptr when no window opened it.
    TfrmTopic *Open(const QString &ref) {
        FOpener->OpenReference(ref, "", false);
        for (TfrmTopic *w : FOpener->WindowList())
            if (w->ViewerFor(ref))
                return w;
        return nullptr;
    }

private slots:
    // Runs before every test function and every data row, so each starts with its own temporary
    // folder and empty store. Program state is reset before the opener is made.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        ResetProgramState();
        FOpener = std::make_unique<TTestOpener>(FDir->filePath("notes.jdb"));
        FNew = std::make_unique<TfrmNew>(*FOpener);
        FRename = std::make_unique<TfrmRename>(*FOpener);
        FOpener->NewNote = FNew.get();
        FOpener->Rename = FRename.get();
        FInformation.clear();
        InformationBoxHook = [this](const QString &m) { FInformation << m; };
    }
    // The opener is reset first, so it is gone before the dialogs its NewNote and Rename pointers
    // name are destroyed. The hook is cleared so later tests do not write into this object's list.
    void cleanup() {
        FOpener.reset();
        FNew.reset();
        FRename.reset();
        InformationBoxHook = nullptr;
    }

    // Every text is compared verbatim. The Rename dialog has no close button in its title bar, and
    // a topic window binds F2 to Rename.
    void texts() {
        QCOMPARE(FNew->windowTitle(), QString("New Note"));
        QCOMPARE(FNew->Label1->text(), QString("To create a new note, type it's title below."));
        QCOMPARE(FNew->Label2->text(),
                 QString("If you want to create the note in a new namespace, type a new namespace "
                         "name instead of selecting an existing one."));
        QCOMPARE(FNew->Label3->text(), QString("Namespace"));
        QCOMPARE(FNew->Label5->text(), QString("Title"));
        QCOMPARE(FNew->btnOK->text(), QString("OK"));
        QVERIFY(FNew->btnOK->isDefault());
        QCOMPARE(FNew->btnCancel->text(), QString("Cancel"));
        QVERIFY(FNew->cbNamespace->isEditable());
        QCOMPARE(FRename->windowTitle(), QString("Rename / Move Note"));
        QCOMPARE(FRename->Label1->text(),
                 QString("This let's you move a note to a different namespace and/or change it's "
                         "name."));
        QCOMPARE(FRename->Label2->text(),
                 QString("If you want to move the note to a new namespace, simply type the new "
                         "namespace name instead of selecting one from the drop down."));
        QCOMPARE(FRename->Label4->text(), QString("Be careful when using this function!"));
        QVERIFY(FRename->Label4->font().bold());
        QCOMPARE(FRename->Label6->text(),
                 QString("By renaming a note, you will invalidate all links to it. Those links "
                         "are not updated so if you follow one of the old links later on, an "
                         "empty note with the old title/namespace will be opened."));
        QCOMPARE(FRename->btnRename->text(), QString("Rename"));
        QVERIFY(FRename->btnRename->isDefault());
        QVERIFY(!FRename->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        TfrmTopic *w = FOpener->NewWindow();
        QCOMPARE(w->aTopicRename->shortcut(), QKeySequence(Qt::Key_F2));
    }

    // New Note from a window: the namespace field starts with the current
    // topic's namespace, the list holds "Default" and the store's namespaces,
    // and the title is the one typed the last time. An existing reference is
    // opened, a new one created; "default" in any letter case is the default
    // namespace.
    void newNote() {
        Seed("Work", "Plan");
        Seed("Zoo & Co", "Lion");
        TfrmTopic *w = Open("Work:Plan");
        TShown shown;
        AnswerWhenShown(FNew.get(), FNew->cbNamespace, FNew->eTopicFile, shown, [this] {
            FNew->eTopicFile->setText("Plan");
            QTest::keyClick(FNew->eTopicFile, Qt::Key_Return);
        });
        w->aNew->trigger();
        QVERIFY(shown.Seen);
        QCOMPARE(shown.Namespace, QString("Work"));
        QCOMPARE(shown.Title, QString());
        QCOMPARE(shown.FocusName, QString("eTopicFile"));
        // "Default" comes first, then the store's namespaces as listed.
        QCOMPARE(shown.Items, QStringList({"Default", "Work", "Zoo & Co"}));
        // Typing the existing title "Plan" creates nothing: NewTopics still holds only the two
        // seeds, and the last call opens "Plan" in namespace "Work".
        QCOMPARE(FOpener->NewTopics, QStringList({"Work:Plan", "Zoo & Co:Lion"}));
        QCOMPARE(FOpener->Calls.last().Ref, QString("Plan"));
        QCOMPARE(FOpener->Calls.last().Ns, QString("Work"));

        TShown again;
        AnswerWhenShown(FNew.get(), FNew->cbNamespace, FNew->eTopicFile, again, [this] {
            FNew->cbNamespace->setEditText("dEFAULT");
            FNew->eTopicFile->setText("Größe & \"Maß\" = 100%");
            QTest::mouseClick(FNew->btnOK, Qt::LeftButton);
        });
        w->aNew->trigger();
        // The title field starts with the title typed the last time ("Plan"), not empty.
        QCOMPARE(again.Title, QString("Plan"));
        // Any letter case of "default" gives an empty namespace part; the title keeps its &,
        // quotes and % unchanged.
        QCOMPARE(FOpener->NewTopics.last(), QString(":Größe & \"Maß\" = 100%"));
        QVERIFY(OpenTabs().contains("Größe & \"Maß\" = 100%"));

        // A new namespace, typed; Cancel opens nothing.
        AnswerWhenShown(FNew.get(), FNew->cbNamespace, FNew->eTopicFile, again, [this] {
            // Typed as it is: no completion turns it into "Work".
            FNew->cbNamespace->setFocus();
            FNew->cbNamespace->lineEdit()->clear();
            QTest::keyClicks(FNew->cbNamespace->lineEdit(), "work");
            FNew->eTopicFile->setText("Plans");
            // Return in the namespace field presses OK.
            QTest::keyClick(FNew->cbNamespace->lineEdit(), Qt::Key_Return);
        });
        w->aNew->trigger();
        // The namespace keeps the lower-case letters as typed.
        QCOMPARE(FOpener->NewTopics.last(), QString("work:Plans"));
        const qsizetype calls = FOpener->Calls.size();
        AnswerWhenShown(FNew.get(), FNew->cbNamespace, FNew->eTopicFile, again,
                        [this] { QTest::mouseClick(FNew->btnCancel, Qt::LeftButton); });
        w->aNew->trigger();
        // Cancel adds no open call, so the count taken before is unchanged.
        QCOMPARE(FOpener->Calls.size(), calls);
    }

    // Home in the default namespace is refused with an information box before the dialog shows.
    // The timer rejects the dialog if it shows anyway, so the test cannot hang, and shown records
    // that it did.
    void renameHomeRefused() {
        Seed("", "Home");
        TfrmTopic *w = Open("Home");
        bool shown = false;
        QTimer::singleShot(0, FRename.get(), [&] {
            if (QApplication::activeModalWidget() == FRename.get()) {
                shown = true;
                FRename->reject();
            }
        });
        w->aTopicRename->trigger();
        QCOMPARE(FInformation, QStringList{"You can't rename Home."});
        QVERIFY(!shown);
        QCOMPARE(Records(), QStringList({":Home=1"}));
    }

    // start is the reference opened; fieldShown is the namespace the dialog should show; ns and
    // title are what gets typed; accept picks Rename or Cancel; records and openedAs are the
    // expected store and tab. Seeding gives ids :Home=1, :Ideas=2, Work:Plan=3, Work:Home=4.
    void rename_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("fieldShown");
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("openedAs");
        const QStringList before{":Home=1", ":Ideas=2", "Work:Home=4", "Work:Plan=3"};
        QTest::newRow("into a new namespace")
            << "Ideas"
            << ""
            << "Projekte & Co"
            << "Ideen = 100% \"gut\"" << true
            << QStringList({":Home=1", "Projekte & Co:Ideen = 100% \"gut\"=2", "Work:Home=4",
                            "Work:Plan=3"})
            << "Projekte & Co:Ideen = 100% \"gut\"";
        // Moving Work:Plan into the default namespace keeps its id 3.
        QTest::newRow("Default in any letter case")
            << "Work:Plan"
            << "Work"
            << "dEfAuLt"
            << "Plan" << true << QStringList({":Home=1", ":Ideas=2", ":Plan=3", "Work:Home=4"})
            << "Plan";
        QTest::newRow("Default chosen from the list")
            << "Work:Plan"
            << "Work"
            << "Default"
            << "Plan" << true << QStringList({":Home=1", ":Ideas=2", ":Plan=3", "Work:Home=4"})
            << "Plan";
        // "DEFAULT" is the default namespace, so typing it with the same title changes nothing.
        QTest::newRow("nothing changed, default namespace") << "Ideas"
                                                            << ""
                                                            << "DEFAULT"
                                                            << "Ideas" << true << before << "Ideas";
        QTest::newRow("nothing changed, other namespace")
            << "Work:Plan"
            << "Work"
            << "Work"
            << "Plan" << true << before << "Work:Plan";
        // A change of letter case in the title alone is a rename, and id 2 is kept.
        QTest::newRow("letter case of the title only")
            << "Ideas"
            << ""
            << ""
            << "ideas" << true << QStringList({":Home=1", ":ideas=2", "Work:Home=4", "Work:Plan=3"})
            << "ideas";
        // Only the default namespace's Home is refused; Work:Home is renamed under its id 4.
        QTest::newRow("Home of another namespace")
            << "Work:Home"
            << "Work"
            << "Work"
            << "Start" << true
            << QStringList({":Home=1", ":Ideas=2", "Work:Plan=3", "Work:Start=4"}) << "Work:Start";
        // Renaming onto an existing reference leaves two records named ":Ideas", with ids 2 and 3.
        QTest::newRow("onto an existing reference")
            << "Work:Plan"
            << "Work"
            << ""
            << "Ideas" << true << QStringList({":Home=1", ":Ideas=2", ":Ideas=3", "Work:Home=4"})
            << "Ideas";
        QTest::newRow("cancelled") << "Ideas"
                                   << ""
                                   << "Elsewhere"
                                   << "Other" << false << before << "Ideas";
    }
    // F2 in the window: the dialog shows the topic's namespace (empty for the
    // default one) and title; a rename keeps the record, its id and what was
    // typed, closes the old tab and opens the topic under its new reference,
    // and a visible topic list is refreshed.
    void rename() {
        QFETCH(QString, start);
        QFETCH(QString, fieldShown);
        QFETCH(QString, ns);
        QFETCH(QString, title);
        QFETCH(bool, accept);
        QFETCH(QStringList, records);
        QFETCH(QString, openedAs);
        // The seeding order fixes the ids 1 to 4 that the data rows expect.
        Seed("", "Home");
        Seed("", "Ideas");
        Seed("Work", "Plan");
        Seed("Work", "Home");
        TfrmTopicsList list(*FOpener);
        FOpener->TopicsList = &list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The list is filled before the rename, so the later Entries() checks show whether the
        // rename refreshed it.
        list.RefreshList();
        TfrmTopic *w = Open(start);
        QVERIFY(w);
        TTopicViewer *viewer = w->ViewerFor(start);
        const int id = viewer->TopicID();
        // Unsaved text. For a renamed topic it must be in the store under the same id afterwards.
        viewer->insertPlainText("typed before the rename");
        // Only saves made by the rename are counted.
        FOpener->Log.clear();

        TShown shown;
        AnswerWhenShown(FRename.get(), FRename->cbNamespace, FRename->eTopicFile, shown, [&] {
            FRename->cbNamespace->setEditText(ns);
            FRename->eTopicFile->setText(title);
            QTest::mouseClick(accept ? FRename->btnRename : FRename->btnCancel, Qt::LeftButton);
        });
        w->aTopicRename->trigger();
        QVERIFY(shown.Seen);
        QCOMPARE(shown.Namespace, fieldShown);
        // The title is the part after ':'. For a reference without one, indexOf gives -1 and
        // mid(0) returns the whole of it: "Ideas" gives "Ideas", "Work:Plan" gives "Plan".
        QCOMPARE(shown.Title, start.mid(start.indexOf(':') + 1));
        QCOMPARE(shown.FocusName, QString("eTopicFile"));
        QCOMPARE(Records(), records);
        // A row counts as renamed when its records differ from the seeded ones; the
        // nothing-changed and cancelled rows do not, and for them no save may be logged.
        const bool renamed =
            records != QStringList({":Home=1", ":Ideas=2", "Work:Home=4", "Work:Plan=3"});
        QCOMPARE(FOpener->Log.filter("Save note").isEmpty(), !renamed);
        QVERIFY(OpenTabs().contains(openedAs));
        if (renamed) {
            QVERIFY(!OpenTabs().contains(start));
            TTopicPos pos;
            QVERIFY(Store().GetTopic(id, pos).value_or("").contains("typed before the rename"));
            QVERIFY(list.Entries().contains(openedAs));
            QVERIFY(!list.Entries().contains(start));
        }
        // Exactly one list refresh is requested in every row, the cancelled and nothing-changed
        // rows included.
        QCOMPARE(FOpener->ListRefreshRequests, 1);
    }
};

// A full application object is made, since the tests open windows and modal dialogs.
QTEST_MAIN(TestNewRename)
#include "tst_frmNewRename.moc"
