// SPDX-License-Identifier: GPL-3.0-or-later
// Where topic windows go: the cascade of new windows and the rule that keeps a
// restored window where the user can reach it, over layouts of screens.
#include "topic/core/WindowPlacement.h"

#include <QTest>

using TScreens = QList<TScreenArea>;
// Registers std::optional<QRect> with Qt's meta-type system so that cascade_data can declare a
// column of that type; an empty optional stands for there being no previous window.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
// One 1024 x 768 screen with a panel along the top.
const TScreens Single{{QRect(0, 0, 1024, 768), QRect(0, 24, 1024, 744)}};
// A primary screen with a panel along the bottom, and a second screen to its
// left, lower by 56 pixels: its coordinates are negative.
const TScreens Dual{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                    {QRect(-1280, 56, 1280, 1024), QRect(-1280, 56, 1280, 1024)}};
} // namespace

// Data-driven test of CascadePosition, IsReachable and KeepReachable: each *_data slot fills a
// table, and Qt Test runs the slot of the same name once per row, fetching that row's columns.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void cascade_data();
    void cascade();
    void keepReachable_data();
    void keepReachable();
};

void TestWindowPlacement::cascade_data() {
    QTest::addColumn<std::optional<QRect>>("anchor");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("want");
    // Every row but the last cascades a 620 x 400 frame inside Single's available area, which ends
    // at x 1024 and y 768.
    const QSize frame(620, 400);
    const QRect screen(0, 24, 1024, 744);
    QTest::newRow("first window: top-left of the area")
        << std::optional<QRect>() << frame << screen << QPoint(0, 24);
    QTest::newRow("one step from the previous window")
        << std::optional<QRect>(QRect(100, 100, 500, 300)) << frame << screen << QPoint(128, 128);
    // The previous window at (376, 340) gives (404, 368), and 404 + 620 = 1024 and 368 + 400 = 768
    // end exactly at the area's edges, so that position is kept. One more pixel down (y 341) or
    // right (x 377) makes the next two rows start over at the area's top-left.
    QTest::newRow("still fits at the bottom-right corner")
        << std::optional<QRect>(QRect(376, 340, 620, 400)) << frame << screen << QPoint(404, 368);
    QTest::newRow("would leave at the bottom: starts over")
        << std::optional<QRect>(QRect(100, 341, 620, 400)) << frame << screen << QPoint(0, 24);
    QTest::newRow("would leave at the right: starts over")
        << std::optional<QRect>(QRect(377, 100, 620, 400)) << frame << screen << QPoint(0, 24);
    QTest::newRow("larger than the area: top-left") << std::optional<QRect>(QRect(0, 24, 100, 100))
                                                    << QSize(1100, 500) << screen << QPoint(0, 24);
    QTest::newRow("anchor above the area (under the panel): top-left")
        << std::optional<QRect>(QRect(0, -20, 620, 400)) << frame << screen << QPoint(0, 24);
    // Here the area starts at (-1280, 56), and the anchor at (-1200, 60) steps to (-1172, 88),
    // just as it would on a screen at the origin.
    QTest::newRow("screen at negative coordinates")
        << std::optional<QRect>(QRect(-1200, 60, 620, 400)) << frame << QRect(-1280, 56, 1280, 1024)
        << QPoint(-1172, 88);
}

void TestWindowPlacement::cascade() {
    QFETCH(std::optional<QRect>, anchor);
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, want);
    // The last argument is the cascade step: each expected next position is the anchor's top-left
    // moved 28 pixels right and down, e.g. (100, 100) to (128, 128).
    QCOMPARE(CascadePosition(anchor, frame, available, 28), want);
}

void TestWindowPlacement::keepReachable_data() {
    QTest::addColumn<TScreens>("screens");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("want");
    const QSize s(620, 400);
    // Places the common 620 x 400 frame with its top-left at (x, y), so most rows differ only by
    // position.
    auto at = [s](int x, int y) { return QRect(QPoint(x, y), s); };
    QTest::newRow("on the screen") << Single << at(200, 100) << at(200, 100);
    QTest::newRow("under the panel is still on the screen") << Single << at(200, 0) << at(200, 0);
    // A frame is left alone while at least 50 of its columns show. At x 974, 1024 - 974 = 50 of
    // them stay on the screen. At 975 only 49 do, so it is moved to x 404 = 1024 - 620, which puts
    // its right edge on the screen's.
    QTest::newRow("50 px showing at the right") << Single << at(974, 100) << at(974, 100);
    QTest::newRow("49 px showing at the right: moved in") << Single << at(975, 100) << at(404, 100);
    QTest::newRow("50 px showing at the left") << Single << at(-570, 100) << at(-570, 100);
    // On the left the same limit holds, with -570 + 620 = 50, and a frame that is moved in lands
    // at the area's left edge, x 0.
    QTest::newRow("49 px showing at the left: moved in") << Single << at(-571, 100) << at(0, 100);
    QTest::newRow("top 50 px at the bottom") << Single << at(200, 718) << at(200, 718);
    // At the bottom the frame's top 50 rows must show (768 - 718). Failing that, it moves up until
    // its bottom meets the area's, at y 768 - 400 = 368.
    QTest::newRow("top 49 px at the bottom: moved up") << Single << at(200, 719) << at(200, 368);
    // The top may lie under the panel, as at y 0, but not above the screen, as at y -30; in that
    // case the frame goes to the area's top, y 24.
    QTest::newRow("title bar above the screen: moved down")
        << Single << at(200, -30) << at(200, 24);
    QTest::newRow("on a screen that is gone: onto the nearest")
        << Single << at(2500, 300) << at(404, 300);
    QTest::newRow("far off at a corner") << Single << at(-5000, -5000) << at(0, 24);
    QTest::newRow("larger than the screen, top showing")
        << Single << QRect(-100, 0, 2000, 1500) << QRect(-100, 0, 2000, 1500);
    // A frame that must move and does not fit the area is shrunk to it only in the dimension that
    // overflows. The next row keeps its height of 400 and its y of 100.
    QTest::newRow("larger than the screen, off it: fitted to the area")
        << Single << QRect(3000, 3000, 2000, 1500) << QRect(0, 24, 1024, 744);
    QTest::newRow("wider than the screen, off it: narrowed")
        << Single << QRect(3000, 100, 1500, 400) << QRect(0, 100, 1024, 400);
    QTest::newRow("small window fully showing")
        << Single << QRect(1000, 740, 24, 28) << QRect(1000, 740, 24, 28);
    QTest::newRow("on the left screen (negative x)") << Dual << at(-1000, 200) << at(-1000, 200);
    QTest::newRow("across both screens") << Dual << at(-300, 100) << at(-300, 100);
    QTest::newRow("beyond the left screen: onto it") << Dual << at(-3000, 200) << at(-1280, 200);
    // The left screen's top is at 56, so y 10 is above it. The primary covers that height, but the
    // frame spans x -1000 to -381, where only the left screen is, so it drops to y 56 on that
    // screen.
    QTest::newRow("above the left screen's top, beside the primary's: onto the left one")
        << Dual << at(-1000, 10) << at(-1000, 56);
    // A frame that is moved up stops above any panel. On the left screen that gives y 56 + 1024 -
    // 400 = 680; on the primary, 1040 - 400 = 640.
    QTest::newRow("below the left screen: onto it") << Dual << at(-800, 1200) << at(-800, 680);
    QTest::newRow("below the primary: above its panel") << Dual << at(1000, 1500) << at(1000, 640);
    // With no screens to check against, the frame comes back unchanged, yet it is not counted as
    // reachable.
    QTest::newRow("no screens: left alone") << TScreens() << at(5000, 5000) << at(5000, 5000);
}

void TestWindowPlacement::keepReachable() {
    QFETCH(TScreens, screens);
    QFETCH(QRect, frame);
    QFETCH(QRect, want);
    // A frame counts as reachable exactly in the rows where KeepReachable leaves it as it was, and
    // never with an empty screen list.
    QCOMPARE(IsReachable(frame, screens), frame == want && !screens.isEmpty());
    QCOMPARE(KeepReachable(frame, screens), want);
    // What the rule puts somewhere is reachable there.
    if (!screens.isEmpty())
        QVERIFY(IsReachable(KeepReachable(frame, screens), screens));
}

// Runs the tests under a core application rather than a GUI one; they only compute geometry.
QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
