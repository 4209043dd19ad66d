// SPDX-License-Identifier: GPL-3.0-or-later
// The guard around every handler, and the action factory every window uses.
#include "ui/Guarded.h"
#include "ui/MakeAction.h"

#include <QAction>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

class TestGuarded : public QObject {
    Q_OBJECT

    QStringList FErrors;

private slots:
    void init() {
        FErrors.clear();
        ErrorBoxHook = [this](const QString &m) { FErrors << m; };
    }
    void cleanup() { ErrorBoxHook = nullptr; }

    // A handler connected with connectGuarded gets the signal's arguments (or
    // none); what it throws ends in the error box, not in the code that
    // emitted the signal, and later emissions still reach it.
    void connectGuardedShowsErrors() {
        QTabBar tabs;
        tabs.addTab(QStringLiteral("a"));
        tabs.addTab(QStringLiteral("b"));
        tabs.addTab(QStringLiteral("c"));
        QList<int> seen;
        int plain = 0;
        connectGuarded(&tabs, &QTabBar::currentChanged, this, [&](int index) {
            seen << index;
            if (index == 1)
                throw std::runtime_error("tab 1 refused");
        });
        connectGuarded(&tabs, &QTabBar::currentChanged, this, [&] { ++plain; });
        tabs.setCurrentIndex(1); // throws inside: must not leave setCurrentIndex
        tabs.setCurrentIndex(2);
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(plain, 2);
        QCOMPARE(FErrors, QStringList{"tab 1 refused"});
    }

    // The connection lasts as long as its context object.
    void connectGuardedEndsWithContext() {
        QTabBar tabs;
        tabs.addTab(QStringLiteral("a"));
        tabs.addTab(QStringLiteral("b"));
        int calls = 0;
        auto context = std::make_unique<QObject>();
        connectGuarded(&tabs, &QTabBar::currentChanged, context.get(), [&] { ++calls; });
        tabs.setCurrentIndex(1);
        context.reset();
        tabs.setCurrentIndex(0);
        QCOMPARE(calls, 1);
    }

    // One factory for every window's actions; the shortcut context is the
    // caller's choice, and the action works from its owner.
    void makeAction() {
        QWidget owner;
        QAction *save =
            MakeAction(&owner, "aSave", QStringLiteral("&Save"), QStringLiteral("Save all notes."),
                       QKeySequence(Qt::CTRL | Qt::Key_S), QIcon(), Qt::WindowShortcut);
        QCOMPARE(save->objectName(), QStringLiteral("aSave"));
        QCOMPARE(save->text(), QStringLiteral("&Save"));
        QCOMPARE(save->toolTip(), QStringLiteral("Save all notes."));
        QCOMPARE(save->statusTip(), QStringLiteral("Save all notes."));
        QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(save->shortcutContext(), Qt::WindowShortcut);
        QCOMPARE(save->parent(), &owner);
        QVERIFY(owner.actions().contains(save));

        QAction *home = MakeAction(&owner, "aHome", QStringLiteral("&Home"), QString(),
                                   QKeySequence(), QIcon(), Qt::ApplicationShortcut);
        QCOMPARE(home->shortcutContext(), Qt::ApplicationShortcut);
        QVERIFY(home->statusTip().isEmpty());
        QVERIFY(home->shortcut().isEmpty());

        int triggered = 0;
        connect(save, &QAction::triggered, this, [&] { ++triggered; });
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QTest::keyClick(&owner, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(triggered, 1);
    }
};

QTEST_MAIN(TestGuarded)
#include "tst_guarded.moc"
