// SPDX-License-Identifier: GPL-3.0-or-later
// How the program looks on a desktop: every action of the main form and of a
// topic window has an icon even where no icon theme is installed, toolbars
// show icons with the words in their tool tips, the forms use the desktop's
// font, and the tray icon is sharp at the sizes trays ask for.
#include "dialogs/frmFirstLaunch.h"
#include "dialogs/frmInsertChar.h"
#include "dialogs/frmSettings.h"
#include "shell/frmLog.h"
#include "shell/frmMain.h"
#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"
#include "ui/Icons.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// Pixels that are neither empty nor solid: what scaling an image smears
// along every edge.
int PartlyCovered(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            count += a > 0 && a < 255;
        }
    return count;
}
// Something is drawn at 16 pixels: a dozen pixels at least half covered.
bool Drawn(const QIcon &icon) {
    const QImage image = icon.pixmap(16, 16).toImage();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) >= 128;
    return covered >= 12;
}
} // namespace

class TestDesktopLook : public QObject {
    Q_OBJECT

    QTemporaryDir FExe, FData;

private slots:
    void initTestCase() {
        // A desktop without any icon theme, and with a font of its own.
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName("jotwell-test-no-theme");
        QApplication::setFont(QFont("DejaVu Sans", 13));
        ErrorBoxHook = [](const QString &m) { QFAIL(qPrintable(m)); };
    }
    void cleanupTestCase() { ErrorBoxHook = nullptr; }

    void everyActionHasAnIcon() {
        QVERIFY(!QIcon::hasThemeIcon("document-save"));
        ResetSettingsForTests();
        ResetPropertiesForTests();
        Settings().SetValue("database", FData.filePath("notes.jdb"));
        TfrmMain form({FExe.path(), FData.path()});
        QCOMPARE(form.FormCreate(), TfrmMain::TStartup::Started);
        form.OpenReference("Home", "", false);
        const QList<TfrmTopic *> windows = form.TopicWindows().AllTopicWindows();
        QCOMPARE(windows.size(), 1);
        TfrmTopic *window = windows.first();

        QList<QAction *> actions = form.actions();
        // The window's commands, named as actions are ("aSave"; Qt's own
        // helper actions are not).
        static const QRegularExpression command("^a[A-Z]");
        for (QAction *a : window->findChildren<QAction *>())
            if (command.match(a->objectName()).hasMatch())
                actions << a;
        QVERIFY(actions.size() > 30);
        for (QAction *a : std::as_const(actions))
            QVERIFY2(!a->icon().isNull() && Drawn(a->icon()),
                     qPrintable(a->objectName() + " " + a->text()));
        // Every name the table gives has a drawing of ours.
        for (QAction *a : std::as_const(actions)) {
            const QString name = ActionIconName(a->objectName());
            if (!name.isEmpty())
                QVERIFY2(ShippedIconNames().contains(name), qPrintable(name));
        }

        // The toolbar shows icons, not words; the words are in the tool tips.
        const QList<QToolButton *> buttons = window->tbEdit->findChildren<QToolButton *>();
        QVERIFY(buttons.size() > 15);
        for (QToolButton *b : buttons) {
            if (!b->isVisibleTo(window) || b->objectName() == "qt_toolbar_ext_button")
                continue;
            QCOMPARE(window->tbEdit->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QVERIFY2(Drawn(b->icon()), qPrintable(b->objectName() + b->text()));
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        }

        // The tray icon has its tool tip.
        QCOMPARE(form.TrayIcon->toolTip(), "Jotwell");

        // The forms use the desktop's font.
        QCOMPARE(window->font().pointSize(), 13);
        QCOMPARE(window->font().family(), QString("DejaVu Sans"));
        TfrmFirstLaunch firstLaunch(FData.path());
        QCOMPARE(firstLaunch.font().pointSize(), 13);
        TfrmInsertChar insertChar;
        QCOMPARE(insertChar.font().pointSize(), 13);
        QCOMPARE(form.frmLog()->font().pointSize(), 13);
        QCOMPARE(form.frmSettings()->font().pointSize(), 13);
        form.FormClose();
    }

    void trayIconIsSharp_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("scale");
        for (int size : {16, 22, 24, 32})
            for (qreal scale : {1.0, 2.0})
                QTest::addRow("%d@%gx", size, scale) << size << scale;
    }
    void trayIconIsSharp() {
        QFETCH(int, size);
        QFETCH(qreal, scale);
        const int pixels = int(size * scale);
        const QPixmap pixmap = JotwellIcon().pixmap(QSize(size, size), scale);
        QCOMPARE(pixmap.width(), pixels);
        QCOMPARE(pixmap.height(), pixels);
        const QImage image = pixmap.toImage();
        // Drawn for exactly this size: only the fold's slanted edge is
        // partly covered, where a scaled copy would smear all four edges.
        const int partly = PartlyCovered(image);
        const QImage scaled =
            JotwellIconImage(pixels * 3 / 2)
                .scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(partly <= pixels / 2 + 4,
                 qPrintable(QStringLiteral("%1 partly covered pixels").arg(partly)));
        QVERIFY2(PartlyCovered(scaled) > pixels / 2 + 4, "the measure would not see scaling");
        // The outline runs along whole pixels: the sheet's left edge is a
        // solid column with nothing left of it.
        const int mid = pixels / 2;
        int left = 0;
        while (left < pixels && qAlpha(image.pixel(left, mid)) == 0)
            ++left;
        QVERIFY(left > 0 && left < pixels / 4);
        QCOMPARE(qAlpha(image.pixel(left, mid)), 255);
    }
};

QTEST_MAIN(TestDesktopLook)
#include "tst_desktoplook.moc"
