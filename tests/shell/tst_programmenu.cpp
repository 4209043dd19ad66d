// SPDX-License-Identifier: GPL-3.0-or-later
// Without a system tray (the headless platform has none, as GNOME's own
// desktop has none): every topic window's toolbar carries the tray menu as a
// menu button, and its Quit ends the program with the whole shutdown.
#include "shell/core/LogFile.h"
#include "shell/frmMain.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

class TestProgramMenu : public QObject {
    Q_OBJECT

    QStringList FErrors;

private slots:
    void init() {
        ResetSettingsForTests();
        ResetPropertiesForTests();
        FErrors.clear();
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() {
        // Quit asks the application's event loop to end: let that happen here.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        ErrorBoxHook = nullptr;
    }

    void menuButtonQuits() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QTemporaryDir exe, data;
        const QString db = data.filePath("notes.jdb");
        Settings().SetValue("database", db);
        TfrmMain form({exe.path(), data.path()});
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Home", "", false);
        form.OpenReference("Work:Plan", "", false);
        const QList<TfrmTopic *> windows = form.TopicWindows().AllTopicWindows();
        QCOMPARE(windows.size(), 2);
        for (TfrmTopic *w : windows) {
            auto *button = w->tbEdit->findChild<QToolButton *>("tbProgramMenu");
            QVERIFY(button);
            QCOMPARE(button->menu(), form.popMenu);
            QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
            QVERIFY(!button->icon().isNull());
        }
        QStringList items;
        for (QAction *a : form.popMenu->actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->text();
        QCOMPARE(items, (QStringList{"&Home", "&Topic List", "&Search...", "&Tag Manager...",
                                     "&Hide", "&Show Log", "&Settings...", "&About...",
                                     "&Release Notes", "&Quit"}));

        // Quit from the button's menu: the whole shutdown runs.
        auto *button = windows.first()->tbEdit->findChild<QToolButton *>("tbProgramMenu");
        QAction *quit = button->menu()->actions().last();
        QCOMPARE(quit->text(), "&Quit");
        quit->trigger();
        QVERIFY(form.Closed());
        QCOMPARE(form.ExitStatus(), 0);
        QStringList lines;
        for (const TLogRecord &r : form.LogFile.Records())
            lines << r.Description;
        lines = lines.mid(lines.indexOf("Jotwell shutting down"));
        // The backup made at the end is not what this test is about.
        lines.removeIf([](const QString &line) { return line.startsWith("Backup"); });
        QCOMPARE(lines, (QStringList{"Jotwell shutting down", "Close open windows", "  Close :Home",
                                     "Save note:  Home", "  Close :Work:Plan",
                                     "Save note: Work Plan", "Commit finished", "Session End"}));
        TNotesStore store(db);
        QCOMPARE(store.GetMetaValue("session").value_or("<missing>"),
                 QByteArray("Home\r\nHome\r\n%\r\nWork:Plan\r\nWork:Plan\r\n%\r\n"));
        QVERIFY(FErrors.isEmpty());
    }
};

QTEST_MAIN(TestProgramMenu)
#include "tst_programmenu.moc"
