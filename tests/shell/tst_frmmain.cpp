// SPDX-License-Identifier: GPL-3.0-or-later
// The main form: tray menu, start-up and shutdown against a real database
// file, the activity log and its window, Hide/Unhide, the checkpoint.
#include "browse/NamespaceVisualizer.h"
#include "browse/frmTopicsList.h"
#include "dialogs/frmFirstLaunch.h"
#include "shell/core/LogFile.h"
#include "shell/frmLog.h"
#include "shell/frmMain.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/RecoveryJournal.h"
#include "store/Settings.h"
#include "topic/TopicRegistry.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>

class TestFrmMain : public QObject {
    Q_OBJECT

    QTemporaryDir *FExe = nullptr;
    QTemporaryDir *FData = nullptr;
    QStringList FErrors;

    TShellPaths Paths() const { return {FExe->path(), FData->path()}; }
    QString DbPath() const { return FData->filePath("notes.jdb"); }

    // The lines logged since the latest start-up began (the file may hold earlier runs).
    static QStringList Descriptions(const TfrmMain &form) {
        QStringList lines;
        for (const TLogRecord &r : form.LogFile.Records())
            lines << r.Description;
        const qsizetype start = lines.lastIndexOf("========= Jotwell starting up =========");
        return start > 0 ? lines.mid(start) : lines;
    }
    static QByteArray Meta(const QString &db, const QString &name) {
        TNotesStore store(db);
        return store.GetMetaValue(name).value_or("<missing>");
    }

    // The program's topic windows, in the order of its window list.
    static QList<TfrmTopic *> TopicWindows(const TfrmMain &form) {
        return form.TopicWindows().AllTopicWindows();
    }
    static QString Geometry(const QWidget *w) {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(w->x())
            .arg(w->y())
            .arg(w->width())
            .arg(w->height());
    }
    // The topics a second, read-only connection to the database file finds:
    // only what the store has committed. Title -> "x,y,w,h" and content.
    static QMap<QString, QPair<QString, QByteArray>> CommittedTopics(const QString &db) {
        QMap<QString, QPair<QString, QByteArray>> topics;
        sqlite3 *reader = nullptr;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_open_v2(db.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK &&
            sqlite3_prepare_v2(reader, "SELECT title, x, y, w, h, content FROM topic", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const QString pos = QStringLiteral("%1,%2,%3,%4")
                                        .arg(sqlite3_column_int(stmt, 1))
                                        .arg(sqlite3_column_int(stmt, 2))
                                        .arg(sqlite3_column_int(stmt, 3))
                                        .arg(sqlite3_column_int(stmt, 4));
                const auto *content = static_cast<const char *>(sqlite3_column_blob(stmt, 5));
                topics.insert(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                    {pos, QByteArray(content, sqlite3_column_bytes(stmt, 5))});
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(reader);
        return topics;
    }
    // A started form whose first topic window holds "One" and "Two" (stored
    // earlier, with a position of its own) and whose second holds "Work:Plan".
    QList<TfrmTopic *> StartWithTwoWindows(TfrmMain &form) {
        {
            TNotesStore seed(DbPath());
            bool create = true;
            const int id = seed.GetTopicID("", "Two", create);
            seed.SaveTopic(id, "", "Two", QByteArray(), TTopicPos{11, 22, 333, 244});
        }
        Settings().SetValue("database", DbPath());
        if (form.FormCreate() != TfrmMain::TStartup::Started)
            return {};
        form.OpenReference("One", "", false);
        form.OpenReference("Two", "", false);
        form.OpenReference("Work:Plan", "", false);
        return TopicWindows(form);
    }
    // Types a word at the end of a topic's text.
    static void Type(TfrmTopic *window, const QString &ref, const QString &word) {
        TTopicViewer *viewer = window->ViewerFor(ref);
        viewer->moveCursor(QTextCursor::End);
        viewer->insertPlainText(word);
    }

private slots:
    void init() {
        FExe = new QTemporaryDir;
        FData = new QTemporaryDir;
        FErrors.clear();
        ResetSettingsForTests();
        ResetPropertiesForTests();
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() {
        // A quit requested outside the application's event loop would end the
        // next test's modal loops at once: let it take effect here.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        ErrorBoxHook = nullptr;
        delete FExe;
        delete FData;
    }

    void trayMenuItems() {
        TfrmMain form(Paths());
        struct Item {
            const char *Caption, *Shortcut, *Hint;
            bool HasIcon, Visible, Enabled, Checkable;
        };
        const Item expected[] = {
            {"&Home", "", "", true, true, true, false},
            {nullptr, "", "", false, true, true, false},
            {"&Topic List", "Ctrl+T", "Show the topic list.", true, true, true, false},
            {"&Search...", "Ctrl+Shift+F", "Search the text of all notes.", true, true, true,
             false},
            {"&Tag Manager...", "Ctrl+G", "Show the tag manager.", true, true, true, false},
            {"&Hide", "Ctrl+H", "", true, true, true, false},
            {"Un&hide", "Ctrl+H", "", true, false, false, false},
            {"&Show Log", "", "", true, true, true, true},
            {"&Settings...", "", "General settings for this notes store.", true, true, true, false},
            {nullptr, "", "", false, true, true, false},
            {"&About...", "F1", "", true, true, true, false},
            {"&Release Notes", "", "", true, true, true, false},
            {nullptr, "", "", false, true, true, false},
            {"&Quit", "", "Shut down Jotwell.", true, true, true, false},
        };
        const QList<QAction *> actions = form.popMenu->actions();
        QCOMPARE(actions.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const Item &e = expected[i];
            QAction *a = actions.at(i);
            if (!e.Caption) {
                QVERIFY2(a->isSeparator(), qPrintable(QString::number(i)));
                continue;
            }
            QCOMPARE(a->text(), QString::fromLatin1(e.Caption));
            QCOMPARE(a->shortcut().toString(), QString::fromLatin1(e.Shortcut));
            if (*e.Hint)
                QCOMPARE(a->toolTip(), QString::fromLatin1(e.Hint));
            QCOMPARE(!a->icon().isNull(), e.HasIcon);
            QCOMPARE(a->isVisible(), e.Visible);
            QCOMPARE(a->isEnabled(), e.Enabled);
            QCOMPARE(a->isCheckable(), e.Checkable);
        }
        QVERIFY(!form.aShowLog->isChecked());
        QCOMPARE(form.aQuit, actions.last());
        // Inert until start-up has finished: no menu, and clicks are not handled.
        QVERIFY(!form.TrayIcon->contextMenu());
        QVERIFY(!form.TrayResponsive());
        QCOMPARE(form.TrayIcon->toolTip(), QStringLiteral("Jotwell"));
        QCOMPARE(form.tCommit->interval(), 360000);
        QVERIFY(form.tCommit->isActive());
        QCOMPARE(form.Timer1->interval(), 100);
    }

    // Settings key pointing at a missing file, no Default.jdb: a new database is
    // made there; shutdown writes the meta values in order and logs each step.
    void startupAndShutdown() {
        Settings().SetValue("database", DbPath());
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
            QVERIFY(form.TrayResponsive());
            QCOMPARE(form.TrayIcon->contextMenu(), form.popMenu);
            QCOMPARE(Properties()->Value("list.visible"), QStringLiteral("false"));
            QVERIFY(QFile::exists(DbPath()));
            const QStringList lines = Descriptions(form);
            QCOMPARE(lines.size(), 6);
            QCOMPARE(lines.at(0), QStringLiteral("========= Jotwell starting up ========="));
            QVERIFY(lines.at(1).isEmpty() || lines.at(1).size() == 8);
            QCOMPARE(lines.at(2), "Attempting to open NotesStore at " + DbPath());
            // The topic list is made: its selector's items, its stored selection.
            QCOMPARE(lines.at(3), QStringLiteral("ListOptions Default"));
            QCOMPARE(lines.at(4), QStringLiteral("CheckOptions "));
            QCOMPARE(lines.at(5), QStringLiteral("Restoring sessing"));
            QCOMPARE(form.frmLog()->mLog()->toPlainText(), "\n" + lines.join('\n'));

            form.FormClose();
            QVERIFY(form.Closed());
            QVERIFY(!form.Store());
            // The notes have no backup yet: one is made once all is committed.
            const QString backups = FData->filePath("backups");
            QStringList shutdown = Descriptions(form).mid(6);
            QCOMPARE(shutdown.size(), 6);
            QVERIFY2(shutdown.at(4).startsWith("Backup finished: " + backups + "/notes "),
                     qPrintable(shutdown.at(4)));
            shutdown[4] = "Backup finished";
            QCOMPARE(shutdown, (QStringList{"Jotwell shutting down", "Close open windows",
                                            "Commit finished", "Backup to " + backups + "...",
                                            "Backup finished", "Session End"}));
            QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 1);
            form.FormClose(); // once only
            QCOMPARE(Descriptions(form).size(), 12);
        }
        // The topic list, never shown, wrote its keys at shutdown.
        QCOMPARE(Meta(DbPath(), "properties"),
                 QByteArray("list.visible=False\r\nlist.l=0\r\nlist.t=0\r\nlist.w=155\r\n"
                            "list.h=337\r\nlist.namespaces.all=False\r\n"));
        QCOMPARE(Meta(DbPath(), "session"), QByteArray(""));
        QCOMPARE(Settings().Value("database"), DbPath()); // unchanged
        // The log file holds the same lines.
        QFile log(FExe->filePath("Jotwell.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> fileLines = log.readAll().split('\n');
        QCOMPARE(fileLines.size(), 13);
        QVERIFY(fileLines.at(0).startsWith('['));
        QVERIFY(fileLines.at(0).endsWith("]>========= Jotwell starting up =========\r"));
        QVERIFY(fileLines.at(11).endsWith("]>Session End\r"));
        QVERIFY(FErrors.isEmpty());
    }

    // The windows that shutdown closes leave the window list at once but are
    // destroyed only with the main form: shutdown may have come in the event
    // loop of a box that one of them opened, and the box must not lose its
    // window under it.
    void windowsClosedAtShutdownLiveUntilTheEnd() {
        Settings().SetValue("database", DbPath());
        QPointer<TfrmTopic> window;
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
            form.OpenReference("Kept", "", false);
            window = TopicWindows(form).value(0);
            QVERIFY(window);
            form.FormClose();
            QVERIFY(form.Closed());
            QVERIFY(TopicWindows(form).isEmpty());
            QVERIFY(!TopicRegistry().WindowByTopic("KEPT"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(window);
            QVERIFY(window->IsClosed());
        }
        QVERIFY(!window);
    }

    // A database beside the executable wins over the settings key.
    void databaseBesideExecutableWins() {
        Settings().SetValue("database", DbPath());
        { TNotesStore make(FExe->filePath("Jotwell.jdb")); }
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QCOMPARE(form.DatabasePath(), FExe->filePath("Jotwell.jdb"));
        QVERIFY(!QFile::exists(DbPath()));
        QCOMPARE(Settings().Value("database"), DbPath());
    }

    // "Default.jdb" beside the executable is copied to a missing path, and never
    // over an existing file.
    void defaultDatabaseCopy() {
        {
            TNotesStore starter(FExe->filePath("Default.jdb"));
            starter.SetMetaValue("session", "Home\r\nHome\r\n%\r\n");
        }
        Settings().SetValue("database", DbPath());
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
            QVERIFY(Descriptions(form).contains(
                "Database does not exist, copying Default.jdb to the new database file."));
            QCOMPARE(form.Store()->GetMetaValue("session").value_or(""),
                     QByteArray("Home\r\nHome\r\n%\r\n"));
        }
        ResetPropertiesForTests();
        {
            TNotesStore own(DbPath());
            own.SetMetaValue("session", "Mine\r\n%\r\n");
        }
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QVERIFY(!Descriptions(form).contains(
            "Database does not exist, copying Default.jdb to the new database file."));
        QCOMPARE(form.Store()->GetMetaValue("session").value_or(""), QByteArray("Mine\r\n%\r\n"));
    }

    void startupFailures_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing folder") << "missing-folder/x.jdb" << QByteArray()
                                        << "Failed to open database \"%1/missing-folder/x.jdb\" : ";
        QTest::newRow("list.visible not boolean")
            << "notes.jdb" << QByteArray("list.visible=maybe\r\n")
            << "'maybe' is not a valid boolean value";
    }
    // A failing step shows its error and stops start-up there; the tray stays
    // inert and shutdown writes nothing over the database's meta values.
    void startupFailures() {
        QFETCH(QString, database);
        QFETCH(QByteArray, properties);
        QFETCH(QString, error);
        const QString path = FData->filePath(database);
        if (!properties.isEmpty()) {
            TNotesStore store(path);
            store.SetMetaValue("properties", properties);
            store.SetMetaValue("session", "Keep\r\nKeep\r\n%\r\n");
        }
        Settings().SetValue("database", path);
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Failed);
            QCOMPARE(FErrors.size(), 1);
            QVERIFY2(FErrors.first().startsWith(QString(error).replace("%1", FData->path())),
                     qPrintable(FErrors.first()));
            QVERIFY(!form.TrayResponsive());
            QVERIFY(!form.Started());
            form.FormClose();
            QVERIFY(!Descriptions(form).contains("Jotwell shutting down"));
        }
        if (!properties.isEmpty()) {
            QCOMPARE(Meta(path, "session"), QByteArray("Keep\r\nKeep\r\n%\r\n"));
            QCOMPARE(Meta(path, "properties"), properties);
        }
    }

    // An empty "database" value asks; quitting the First Launch dialog ends start-up.
    void emptyDatabaseKeyAsksAndCancel() {
        Settings().SetValue("database", "");
        TfrmMain form(Paths());
        QString seen;
        QTimer::singleShot(0, this, [&seen] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            seen = modal->windowTitle();
            QTest::mouseClick(modal->findChild<QWidget *>("btnQuit"), Qt::LeftButton);
        });
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Cancelled);
        QCOMPARE(seen, QStringLiteral("Jotwell 3.0 First Launch"));
        QCOMPARE(Descriptions(form), (QStringList{"========= Jotwell starting up =========",
                                                  "Database value needs to be set",
                                                  "    User canceled select dialog"}));
        QVERIFY(!form.Store());
        QVERIFY(Settings().Value("database").isEmpty());
    }

    // Start-up's deferred step can tick inside the First Launch dialog's loop,
    // before the properties list exists; a checkpoint due then skips the store.
    void timersDuringFirstLaunch() {
        TfrmMain form(Paths());
        QTimer::singleShot(300, this, [&form] {
            form.tCommitTimer();
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QTest::mouseClick(modal->findChild<QWidget *>("btnQuit"), Qt::LeftButton);
        });
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Cancelled);
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(Descriptions(form).contains("Checkpoint finished."));
        QVERIFY(FErrors.isEmpty());
    }

    // The checkpoint saves every topic window in list order, hidden ones
    // included, the leftmost tab's topic with its window's geometry and the
    // other tabs with the position they were loaded with; then it commits.
    void checkpoint() {
        TfrmMain form(Paths());
        const QList<TfrmTopic *> windows = StartWithTwoWindows(form);
        QCOMPARE(windows.size(), 2);
        TfrmTopic *first = windows.at(0), *second = windows.at(1);
        QCOMPARE(first->TabCaptions(), (QStringList{"One", "Two"}));
        QCOMPARE(second->TabCaptions(), QStringList{"Work:Plan"});
        Type(first, "One", "Alpha");
        Type(first, "Two", "Bravo");
        Type(second, "Work:Plan", "Charlie");
        first->setGeometry(30, 40, 500, 300);
        QCOMPARE(first->size(), QSize(500, 300));
        form.aHide->trigger();
        QVERIFY(first->isHidden() && second->isHidden());
        // Nothing of this run is committed yet.
        QCOMPARE(CommittedTopics(DbPath()).keys(), QStringList{"Two"});

        const qsizetype before = Descriptions(form).size();
        form.tCommitTimer();
        // The first checkpoint of notes that have no backup starts one, on
        // the backup thread.
        const QString backups = FData->filePath("backups");
        QCOMPARE(Descriptions(form).mid(before),
                 (QStringList{"Checkpoint...", "Save note:  One", "Save note:  Two",
                              "Save note: Work Plan", "Checkpoint finished.",
                              "Backup to " + backups + "..."}));
        QTRY_VERIFY(Descriptions(form).last().startsWith("Backup finished: " + backups));
        QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 1);
        // The next checkpoint, within the day, makes none.
        form.tCommitTimer();
        QCOMPARE(Descriptions(form).last(), QStringLiteral("Checkpoint finished."));
        const auto committed = CommittedTopics(DbPath());
        QCOMPARE(committed.value("One").first, Geometry(first));
        QCOMPARE(committed.value("Two").first, QStringLiteral("11,22,333,244"));
        QCOMPARE(committed.value("Plan").first, Geometry(second));
        QVERIFY(committed.value("One").second.contains("Alpha"));
        QVERIFY(committed.value("Two").second.contains("Bravo"));
        QVERIFY(committed.value("Plan").second.contains("Charlie"));
        QVERIFY(FErrors.isEmpty());
    }

    void checkpointFailure_data() {
        QTest::addColumn<QByteArray>("blocker");
        QTest::addColumn<QStringList>("saved");
        // Another connection is reading: the commit cannot finish.
        QTest::newRow("commit") << QByteArray("BEGIN; SELECT count(*) FROM topic;")
                                << QStringList{"Save note:  One", "Save note:  Two",
                                               "Save note: Work Plan"};
        // Another connection is writing: the first save cannot write, and the
        // later windows are not saved.
        QTest::newRow("window save")
            << QByteArray("BEGIN IMMEDIATE;") << QStringList{"Save note:  One"};
    }
    // A failing step ends the checkpoint there: its error is shown, its end is
    // not logged, the timer goes on, and the next checkpoint saves and commits
    // everything.
    void checkpointFailure() {
        QFETCH(QByteArray, blocker);
        QFETCH(QStringList, saved);
        TfrmMain form(Paths());
        const QList<TfrmTopic *> windows = StartWithTwoWindows(form);
        QCOMPARE(windows.size(), 2);
        form.tCommitTimer(); // the new topics are committed; the store holds no write lock
        Type(windows.at(0), "One", "Alpha");
        Type(windows.at(0), "Two", "Bravo");
        Type(windows.at(1), "Work:Plan", "Charlie");

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(DbPath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, blocker.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        const qsizetype before = Descriptions(form).size();
        emit form.tCommit->timeout({});
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(!FErrors.first().isEmpty());
        QCOMPARE(Descriptions(form).mid(before), QStringList{"Checkpoint..."} + saved);
        QVERIFY(form.tCommit->isActive());
        sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        form.tCommitTimer();
        QCOMPARE(Descriptions(form).last(), QStringLiteral("Checkpoint finished."));
        QCOMPARE(FErrors.size(), 1);
        const auto committed = CommittedTopics(DbPath());
        QVERIFY(committed.value("One").second.contains("Alpha"));
        QVERIFY(committed.value("Two").second.contains("Bravo"));
        QVERIFY(committed.value("Plan").second.contains("Charlie"));
    }

    // Show Log sets the check mark; closing the window with its own button
    // clears it; showing it again shows every line so far.
    void showLog() {
        TfrmMain form(Paths());
        form.LogMessage("first");
        QVERIFY(form.frmLog());
        QVERIFY(!form.frmLog()->isVisible());
        form.aShowLog->trigger();
        QVERIFY(form.aShowLog->isChecked());
        QVERIFY(form.frmLog()->isVisible());
        QCOMPARE(form.frmLog()->windowTitle(), QStringLiteral("Log"));
        QVERIFY(form.frmLog()->windowFlags() & Qt::WindowStaysOnTopHint);
        form.frmLog()->close();
        QVERIFY(!form.aShowLog->isChecked());
        form.LogMessage("second > with marks");
        form.aShowLog->trigger();
        QVERIFY(form.frmLog()->isVisible());
        QCOMPARE(form.frmLog()->mLog()->toPlainText(),
                 QStringLiteral("\nfirst\nsecond > with marks"));
        form.aShowLog->trigger();
        QVERIFY(!form.frmLog()->isVisible());
        QVERIFY(!form.aShowLog->isChecked());
    }

    // No log file can be written: the window still gets every line.
    void logWithoutFile() {
        TfrmMain form(Paths());
        form.LogFile.SetFileName(FData->filePath("no-such-dir/Jotwell.log"));
        form.LogMessage("still shown");
        QCOMPARE(form.frmLog()->mLog()->toPlainText(), QStringLiteral("\nstill shown"));
        QVERIFY(!form.LogFile.ErrorString().isEmpty());
    }

    void hideAndUnhide() {
        TfrmMain form(Paths());
        TfrmTopic *a = form.NewTopicWindow(), *b = form.NewTopicWindow(),
                  *c = form.NewTopicWindow();
        for (QWidget *w : {a, b, c})
            w->show();
        c->hide(); // already hidden: Unhide shows it too
        QVERIFY(QTest::qWaitForWindowExposed(b));
        b->activateWindow();
        QTRY_VERIFY(b->isActiveWindow());

        form.aHide->trigger();
        QVERIFY(!a->isVisible() && !b->isVisible() && !c->isVisible());
        QVERIFY(!form.aHide->isVisible() && !form.aHide->isEnabled());
        QVERIFY(form.aUnhide->isVisible() && form.aUnhide->isEnabled());

        form.aUnhide->trigger();
        QVERIFY(a->isVisible() && b->isVisible() && c->isVisible());
        QVERIFY(form.aHide->isVisible() && form.aHide->isEnabled());
        QVERIFY(!form.aUnhide->isVisible() && !form.aUnhide->isEnabled());
        // The window active at Hide is brought forward last.
        QTRY_VERIFY(b->isActiveWindow());

        // A window closed while hidden is left out; the others come back.
        form.aHide->trigger();
        const QPointer<TfrmTopic> closed = a;
        QVERIFY(a->close());
        form.aUnhide->trigger();
        QVERIFY(!closed || !closed->isVisible());
        QVERIFY(b->isVisible() && c->isVisible());
        QCOMPARE(TopicWindows(form), (QList<TfrmTopic *>{b, c}));
    }

    // Ctrl+H runs Hide while the windows are shown and Unhide while hidden,
    // from any window of the program.
    void hideShortcut() {
        TfrmMain form(Paths());
        TfrmTopic *topic = form.NewTopicWindow();
        topic->show();
        topic->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(topic));
        QTest::keyClick(topic, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!topic->isVisible());
        QVERIFY(form.aUnhide->isEnabled());
        // The log window is one of ours too.
        form.aShowLog->trigger();
        form.frmLog()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.frmLog()));
        QTest::keyClick(form.frmLog(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(topic->isVisible());
        QVERIFY(form.aHide->isEnabled());
    }

    // Hide and Unhide on the program's own topic windows: Ctrl+H in the active
    // window's editor hides them all (the log window is none of them and stays),
    // a window opened while hidden is shown and stays shown, and Ctrl+H again
    // brings back the hidden ones with the window active at Hide in front. A
    // window closed while hidden stays closed, and is destroyed.
    void hideAndUnhideTopicWindows() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Home", "", false);
        form.OpenReference("Work:Plan", "", false);
        form.OpenReference("Other:Solo", "", false);
        const QList<TfrmTopic *> windows = TopicWindows(form);
        QCOMPARE(windows.size(), 3);
        TfrmTopic *home = windows.at(0), *plan = windows.at(1), *solo = windows.at(2);
        form.aShowLog->trigger();
        plan->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(plan));
        QCOMPARE(TopicRegistry().ActiveTopicWindow(), plan);

        QTest::keyClick(plan->CurrentViewer(), Qt::Key_H, Qt::ControlModifier);
        for (TfrmTopic *w : windows)
            QVERIFY(w->isHidden());
        QVERIFY(form.frmLog()->isVisible());
        QVERIFY(!form.aHide->isVisible() && !form.aHide->isEnabled());
        QVERIFY(form.aUnhide->isVisible() && form.aUnhide->isEnabled());
        QVERIFY(plan->CurrentViewer()->toPlainText().isEmpty()); // Ctrl+H typed nothing

        form.OpenReference("Fresh:Note", "", false);
        TfrmTopic *fresh = TopicWindows(form).last();
        QVERIFY(!windows.contains(fresh));
        QVERIFY(fresh->isVisible());
        fresh->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fresh));
        QTest::keyClick(fresh->CurrentViewer(), Qt::Key_H, Qt::ControlModifier);
        for (TfrmTopic *w : {home, plan, solo, fresh})
            QVERIFY(w->isVisible());
        QVERIFY(form.aHide->isVisible() && form.aHide->isEnabled());
        QVERIFY(!form.aUnhide->isVisible() && !form.aUnhide->isEnabled());
        QTRY_COMPARE(TopicRegistry().ActiveTopicWindow(), plan);

        // Hidden again, the window that was active closes: Unhide shows the others.
        form.aHide->trigger();
        QVERIFY(fresh->isHidden());
        const QPointer<TfrmTopic> closed = plan;
        plan->close();
        QVERIFY(plan->IsClosed());
        QVERIFY(!TopicRegistry().WindowByTopic("WORK:PLAN"));
        form.aUnhide->trigger();
        QVERIFY(!closed || closed->isHidden());
        for (TfrmTopic *w : {home, solo, fresh})
            QVERIFY(w->isVisible());
        QCOMPARE(TopicWindows(form), (QList<TfrmTopic *>{home, solo, fresh}));
        QTRY_VERIFY(!closed);
        QVERIFY(FErrors.isEmpty());
    }

    // A left click brings the program's uppermost window forward, preferring
    // one that is not stay-on-top (the log window is).
    void uppermostWindow() {
        TfrmMain form(Paths());
        QVERIFY(!form.UppermostWindow());
        QWidget topic;
        topic.show();
        QVERIFY(QTest::qWaitForWindowExposed(&topic));
        form.aShowLog->trigger();
        form.frmLog()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.frmLog()));
        QCOMPARE(form.UppermostWindow(), &topic);
        topic.hide();
        QCOMPARE(form.UppermostWindow(), form.frmLog());
    }

    // The Home window's overview hears the program's store: a topic made or
    // deleted anywhere shows there at once, with no relay by the main form.
    void overviewFollowsStore() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Home", "", false);
        TNamespaceVisualizer *overview = TopicRegistry().HomeVisualizer();
        QVERIFY(overview);
        QCOMPARE(overview, TopicRegistry().WindowByTopic("HOME")->Visualizer());
        const auto titles = [overview](const QString &ns) {
            for (const TNamespaceModel::TNamespaceEntry &n : overview->Model().Namespaces())
                if (n.Name == ns)
                    return n.Titles;
            return QStringList();
        };
        QCOMPARE(titles("Default"), QStringList{"Home"}); // read from the store once
        form.OpenReference("Work:Plan", "", false);
        QCOMPARE(titles("Work"), QStringList{"Plan"});
        bool create = false;
        form.Store()->DeleteTopic(form.Store()->GetTopicID("Work", "Plan", create));
        QVERIFY(titles("Work").isEmpty());
        QVERIFY(!overview->PageHtml().contains("Work:Plan"));
        QVERIFY(FErrors.isEmpty());
    }

    // "&Settings..." shows the settings dialog modally, created on first use.
    void settingsCommand() {
        TfrmMain form(Paths());
        QString seen;
        QTimer::singleShot(0, this, [&seen] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(modal);
            seen = modal->windowTitle();
            modal->reject();
        });
        form.aSettings->trigger();
        QCOMPARE(seen, QStringLiteral("Settings"));
        QCOMPARE(form.frmSettings(), form.frmSettings());
    }

    // "active.window" names the topic window that is active at shutdown, and
    // is removed when none is, even if one was active a moment before.
    void activeWindowAtShutdown() {
        Settings().SetValue("database", DbPath());
        {
            TfrmMain form(Paths());
            QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
            form.OpenReference("Work:Plan", "", false);
            TfrmTopic *plan = TopicWindows(form).first();
            QVERIFY(QTest::qWaitForWindowActive(plan));
            form.FormClose();
            QCOMPARE(Properties()->Value("active.window"), QStringLiteral("Work:Plan"));
        }
        ResetPropertiesForTests();
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QCOMPARE(Properties()->Value("active.window"), QStringLiteral("Work:Plan"));
        form.Timer1Timer();
        TfrmTopic *plan = TopicWindows(form).first();
        QVERIFY(QTest::qWaitForWindowActive(plan));
        form.aShowLog->trigger();
        form.frmLog()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.frmLog()));
        QVERIFY(!TopicRegistry().ActiveTopicWindow());
        form.FormClose();
        QVERIFY(!Properties()->HasKey("active.window"));
        QVERIFY(!Meta(DbPath(), "properties").contains("active.window"));
    }

    // Answers the modal boxes that come up, in order: each entry names the
    // object name of the button to click (an empty name accepts a plain box).
    // Returns the texts of the boxes answered.
    QStringList *AnswerBoxes(QStringList buttons) {
        auto *seen = new QStringList;
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, seen, buttons]() mutable {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            seen->append(box->text());
            const QString name = buttons.isEmpty() ? QString() : buttons.takeFirst();
            QAbstractButton *button =
                name.isEmpty() ? box->buttons().value(0) : box->findChild<QAbstractButton *>(name);
            if (!button) // a standard button named by its text
                for (QAbstractButton *b : box->buttons())
                    if (b->text().remove('&') == name)
                        button = b;
            QVERIFY2(button, qPrintable(name));
            button->click();
            if (buttons.isEmpty())
                timer->stop();
        });
        timer->start();
        return seen;
    }

    // Quit while another program reads the file: the commit cannot finish,
    // the program stays as it was with the error shown; once the reader is
    // gone, Quit commits everything.
    void quitBlockedByReader() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Kept", "", false);
        TfrmTopic *window = TopicWindows(form).first();
        Type(window, "Kept", "typed before quit");
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open(DbPath().toUtf8().constData(), &reader), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM topic;", nullptr, nullptr, nullptr),
            SQLITE_OK);
        std::unique_ptr<QStringList> seen(AnswerBoxes({"btnKeepRunning"}));
        form.aQuit->trigger();
        QCOMPARE(seen->size(), 1);
        QVERIFY2(seen->first().contains("database is locked"), qPrintable(seen->first()));
        QVERIFY(!form.Closed());
        QVERIFY(form.Store());
        QVERIFY(window->isVisible());
        QVERIFY(form.tCommit->isActive());
        QVERIFY(!CommittedTopics(DbPath()).value("Kept").second.contains("typed before quit"));

        sqlite3_exec(reader, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        form.aQuit->trigger();
        QVERIFY(form.Closed());
        QVERIFY(!form.Store());
        QVERIFY(CommittedTopics(DbPath()).value("Kept").second.contains("typed before quit"));
        QCOMPARE(Descriptions(form).last(), QStringLiteral("Session End"));
        QCOMPARE(form.ExitStatus(), 0);
    }

    // The database file is deleted while the program runs: Quit cannot
    // commit, and "Save a copy as..." keeps everything, committed or not; the
    // next start uses the copy.
    void quitSavesCopyWhenFileIsGone() {
        Settings().SetValue("database", DbPath());
        const QString copy = FData->filePath("rescued.jdb");
        TfrmMain form(Paths());
        form.AskCopyPath = [copy] { return copy; };
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Rescued", "", false);
        Type(TopicWindows(form).first(), "Rescued", "only in the open transaction");
        QVERIFY(QFile::remove(DbPath()));
        std::unique_ptr<QStringList> seen(AnswerBoxes({"btnSaveCopy", ""}));
        form.aQuit->trigger();
        QCOMPARE(seen->size(), 2);
        QVERIFY(seen->at(1).contains("rescued.jdb"));
        QVERIFY(
            CommittedTopics(copy).value("Rescued").second.contains("only in the open transaction"));
        QCOMPARE(Settings().Value("database"), copy);
        QVERIFY(FErrors.isEmpty());
        QCOMPARE(form.ExitStatus(), TfrmMain::FinalCommitFailedStatus);
    }

    // Quit without saving is possible, after an explicit confirmation.
    void quitWithoutSavingAsksFirst() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Dropped", "", false);
        QVERIFY(QFile::remove(DbPath()));
        std::unique_ptr<QStringList> seen(
            AnswerBoxes({"btnQuitWithoutSaving", "No", "btnQuitWithoutSaving", "Yes"}));
        form.aQuit->trigger();
        QCOMPARE(seen->size(), 4);
        QVERIFY(seen->at(1).startsWith("Quit without saving?"));
        QVERIFY(!form.Closed()); // nothing was committed
        QCOMPARE(form.ExitStatus(), TfrmMain::FinalCommitFailedStatus);
    }

    // At a signal or the end of the desktop session a failed final commit shows
    // no box: it is logged, and the program ends with a non-zero status.
    void endSessionWithFailedCommit() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Late", "", false);
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open(DbPath().toUtf8().constData(), &reader), SQLITE_OK);
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM topic;", nullptr, nullptr, nullptr);
        form.EndSession();
        sqlite3_exec(reader, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        QVERIFY(FErrors.isEmpty());
        QVERIFY(Descriptions(form).filter("database is locked").size() >= 1);
        QVERIFY(!form.Closed());
        QCOMPARE(form.ExitStatus(), TfrmMain::FinalCommitFailedStatus);
    }

    // A First Launch choice that is not a notes database is reported, the
    // dialog comes back, and the settings key is written only for a file that
    // opened.
    void firstLaunchBadChoiceAsksAgain() {
        const QString text = FData->filePath("letter.txt");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Dear diary, this is not a database at all.\n");
        }
        Settings().SetValue("database", "");
        TfrmMain form(Paths());
        QStringList answers{text, DbPath()};
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, &answers] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "frmFirstLaunch" || answers.isEmpty())
                return;
            auto *dialog = qobject_cast<TfrmFirstLaunch *>(modal);
            QVERIFY(dialog);
            dialog->FileName = answers.takeFirst();
            dialog->accept();
            if (answers.isEmpty())
                timer->stop();
        });
        timer->start();
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QCOMPARE(FErrors.size(), 1);
        QCOMPARE(FErrors.first(), "\"" + QDir::toNativeSeparators(text) +
                                      "\" is not a notes file Jotwell can read (SQLite: file is "
                                      "not a database). Choose another file.");
        QCOMPARE(Settings().Value("database"), DbPath());
        QCOMPARE(form.DatabasePath(), DbPath());
        QVERIFY(QFile::exists(text));
        QFile f(text);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Dear diary, this is not a database at all.\n"));
    }

    // A second program on the same notes file is refused with a message that
    // names it; the file is free again once the first one has ended.
    void secondProgramOnSameFileRefused() {
        Settings().SetValue("database", DbPath());
        auto first = std::make_unique<TfrmMain>(Paths());
        QCOMPARE(first->FormCreate(), TfrmMain::TStartup::Started);
        QVERIFY(QFile::exists(DbPath() + ".lock"));
        {
            TfrmMain second(Paths()); // fails before it reads any properties
            QCOMPARE(second.FormCreate(), TfrmMain::TStartup::Failed);
            QCOMPARE(FErrors.size(), 1);
            QVERIFY2(FErrors.first().startsWith("The notes file \"" +
                                                QDir::toNativeSeparators(DbPath()) +
                                                "\" is already open in another Jotwell"),
                     qPrintable(FErrors.first()));
            QVERIFY(!second.Timer1->isActive()); // no deferred step after a failed start
        }
        first->FormClose();
        first.reset();
        QVERIFY(!QFile::exists(DbPath() + ".lock"));
        ResetPropertiesForTests();
        TfrmMain again(Paths());
        QCOMPARE(again.FormCreate(), TfrmMain::TStartup::Started);
    }

    // A viewer's changes reach the journal when typing pauses and when saved;
    // a commit clears them, and a clean end leaves no journal.
    void journalFollowsTypingAndCommits() {
        Settings().SetValue("database", DbPath());
        const QString journalPath = TRecoveryJournal::PathFor(DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Draft", "", false);
        TfrmTopic *window = TopicWindows(form).first();
        Type(window, "Draft", "first words");
        QVERIFY(!form.Journal()->HasEntries()); // typing alone writes nothing yet
        // The pause: the journal gets the text without a save.
        QTRY_VERIFY_WITH_TIMEOUT(form.Journal()->HasEntries(), TTopicViewer::JournalPauseMs * 3);
        QList<TRecoveryJournal::TEntry> entries = form.Journal()->Entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().Title, QStringLiteral("Draft"));
        QVERIFY(!entries.first().Saved);
        QVERIFY(entries.first().Content.contains("first words"));
        QVERIFY(!CommittedTopics(DbPath()).value("Draft").second.contains("first words"));

        window->aSave->trigger(); // Save commits, and what it made durable leaves the journal
        QVERIFY(!form.Journal()->HasEntries());
        QVERIFY(CommittedTopics(DbPath()).value("Draft").second.contains("first words"));

        Type(window, "Draft", " and more");
        window->CurrentViewer()->JournalChanges();
        QVERIFY(form.Journal()->HasEntries());
        form.FormClose();
        QVERIFY(!QFile::exists(journalPath));
        QVERIFY(!QFile::exists(DbPath() + ".lock"));
        QVERIFY(CommittedTopics(DbPath()).value("Draft").second.contains("and more"));
    }

    // A journal left by a run that died is put back at the next start, and
    // the user is told which topics were recovered.
    void journalRestoredAtStart() {
        Settings().SetValue("database", DbPath());
        int plan = -1;
        {
            TNotesStore store(DbPath());
            bool create = true;
            plan = store.GetTopicID("", "Plan", create);
            store.SaveTopic(plan, "", "Plan", "{\\rtf1 committed}", {});
        }
        {
            TRecoveryJournal journal(DbPath());
            TRecoveryJournal::TEntry entry;
            entry.TopicID = plan;
            entry.Title = "Plan";
            entry.Content = "{\\rtf1 typed before the crash}";
            entry.BaseFingerprint = TRecoveryJournal::Fingerprint("{\\rtf1 committed}");
            entry.Written = QDateTime::currentDateTime();
            journal.Write(entry);
        }
        QStringList shown;
        InformationBoxHook = [&shown](const QString &m) { shown.append(m); };
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        QTRY_COMPARE(shown.size(), 1);
        InformationBoxHook = nullptr;
        QVERIFY(shown.first().contains("recovered"));
        QVERIFY(shown.first().contains("Plan"));
        QVERIFY(Descriptions(form).contains("  Recovered Plan"));
        QCOMPARE(CommittedTopics(DbPath()).value("Plan").second,
                 QByteArray("{\\rtf1 typed before the crash}"));
        QVERIFY(!form.Journal()->HasEntries());
    }

    // SQLite rolls back the open transaction when a write fails (here: the
    // process may not grow files any more, as on a full disk). The text of a
    // tab closed since the last commit is still in the journal and is written
    // back; once writing works again, the next checkpoint commits all of it.
    void rolledBackTransactionWrittenBack() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Kept", "", false);
        TfrmTopic *window = TopicWindows(form).first();
        form.tCommitTimer(); // the topic's row is committed
        window->OpenTab("Closed", "");
        Type(window, "Closed", "closed tab text");
        window->aCloseTab->trigger(); // saved into the open transaction only
        QCOMPARE(window->TabCaptions(), QStringList{"Kept"});
        // More than the file may grow by, in lines the editor lays out quickly.
        const QString big = (QString(79, QLatin1Char('k')) + QLatin1Char('\n')).repeated(2000);
        Type(window, "Kept", big);

        rlimit normal{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &normal), 0);
        rlimit tight = normal;
        tight.rlim_cur = QFileInfo(DbPath()).size() + 16384;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        emit form.tCommit->timeout({}); // fails: the transaction is rolled back
        setrlimit(RLIMIT_FSIZE, &normal);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!FErrors.isEmpty());
        QVERIFY2(FErrors.last().startsWith("Jotwell could not write to the notes file"),
                 qPrintable(FErrors.last()));
        QVERIFY(Descriptions(form).filter("The open transaction was rolled back").size() == 1);

        form.tCommitTimer();
        QCOMPARE(Descriptions(form).last(), QStringLiteral("Checkpoint finished."));
        const auto committed = CommittedTopics(DbPath());
        QVERIFY(committed.value("Closed").second.contains("closed tab text"));
        QCOMPARE(committed.value("Kept").second.count(QByteArray(79, 'k')), 2000);
    }

    // The topic list is made at start-up and shown when "list.visible" says
    // so; aTopicList (Ctrl+T in every window) shows it; the dialogs are the
    // same for the whole run; shutdown closes the list, which writes its keys.
    void topicListAndDialogs() {
        {
            TNotesStore seed(DbPath());
            seed.SetMetaValue("properties", "list.visible=true\r\nlist.l=30\r\n");
            bool create = true;
            seed.GetTopicID("Work", "Plan", create);
        }
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        TfrmTopicsList *list = form.frmTopicsList();
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QCOMPARE(list->x(), 30);
        QCOMPARE(form.RenameDialog(), form.RenameDialog());
        QCOMPARE(form.NewNoteDialog(), form.NewNoteDialog());

        list->close();
        QVERIFY(!list->isVisible());
        QCOMPARE(Properties()->Value("list.visible"), QString("True"));
        form.OpenReference("Home", "", false);
        TfrmTopic *home = TopicWindows(form).at(0);
        QVERIFY(QTest::qWaitForWindowExposed(home));
        QVERIFY(home->actions().contains(form.aTopicList));
        form.aTopicList->trigger();
        QCOMPARE(form.frmTopicsList(), list);
        QVERIFY(list->isVisible());
        QTRY_COMPARE(list->Entries(), QStringList({"Home", "Work:Plan"}));
        // A new topic shows in the visible list at once.
        form.OpenReference("Ideas", "", false);
        QCOMPARE(list->Entries(), QStringList({"Home", "Ideas", "Work:Plan"}));

        form.FormClose();
        QVERIFY(!list->isVisible());
        const QString properties = QString::fromUtf8(Meta(DbPath(), "properties"));
        QVERIFY2(properties.contains("list.visible=True\r\n"), qPrintable(properties));
        QVERIFY2(properties.contains("list.namespaces.all=True\r\n"), qPrintable(properties));
        QVERIFY2(properties.contains("list.l=30\r\n"), qPrintable(properties));
    }

    // The end of the session runs the whole shutdown before returning.
    void endSession() {
        Settings().SetValue("database", DbPath());
        TfrmMain form(Paths());
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        Properties()->SetValue("home.tab", "1");
        form.EndSession();
        QVERIFY(form.Closed());
        QCOMPARE(Descriptions(form).mid(6, 2),
                 (QStringList{"Got EM_ENDSESSION message, quitting", "Jotwell shutting down"}));
        QCOMPARE(Descriptions(form).last(), QStringLiteral("Session End"));
        QCOMPARE(Meta(DbPath(), "properties"),
                 QByteArray("list.visible=False\r\nhome.tab=1\r\nlist.l=0\r\nlist.t=0\r\n"
                            "list.w=155\r\nlist.h=337\r\nlist.namespaces.all=False\r\n"));
    }
};

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
