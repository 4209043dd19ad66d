// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Icons.h"

#include "ui/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <functional>

namespace {

struct TActionIcon {
    const char *Action;
    const char *Icon;
};

// Every action of the program's windows and its freedesktop icon name.
constexpr TActionIcon kActionIcons[] = {
    // The topic window's own commands.
    {"aNew", "document-new"},
    {"aSave", "document-save"},
    {"aTopicDelete", "edit-delete"},
    {"aTopicRename", "document-properties"},
    {"aCloseTab", "window-close"},
    {"aBacklinks", "go-jump"},
    // Finding text.
    {"aFind", "edit-find"},
    {"aFindNext", "go-down"},
    {"aFindPrevious", "go-up"},
    // Formatting and insertion.
    {"aBold", "format-text-bold"},
    {"aUnderline", "format-text-underline"},
    {"aItalic", "format-text-italic"},
    {"aStrikeout", "format-text-strikethrough"},
    {"aBigger", "zoom-in"},
    {"aNormal", "zoom-original"},
    {"aSmaller", "zoom-out"},
    {"aUnlink", "edit-clear"},
    {"aBulleted", "format-list-unordered"},
    {"aNumbered", "format-list-ordered"},
    {"aIndent", "format-indent-more"},
    {"aOutdent", "format-indent-less"},
    {"aPaste", "edit-paste"},
    {"aCut", "edit-cut"},
    {"aCopy", "edit-copy"},
    {"aInsertChar", "insert-text"},
    {"aInsertImage", "insert-image"},
    {"aInsertSpecial", "insert-object"},
    // The program's commands (the tray menu).
    {"aHome", "go-home"},
    {"aSearch", "system-search"},
    {"aTopicList", "view-list-details"},
    // The topic list's filter panel.
    {"aAllNamespaces", "edit-select-all"},
    {"aFilter", "view-filter"},
    {"aTagManager", "tag"},
    {"aHide", "view-hidden"},
    {"aUnhide", "view-visible"},
    {"aShowLog", "text-x-generic"},
    {"aSettings", "preferences-system"},
    {"aAbout", "help-about"},
    {"aReleaseNotes", "text-html"},
    {"aQuit", "application-exit"},
};

QString ShippedIconPath(const QString &iconName) {
    return QStringLiteral(":/icons/") + iconName + QStringLiteral(".svg");
}

// The look of a disabled or selected icon, as the widget style makes it.
QPixmap InMode(const QPixmap &pixmap, QIcon::Mode mode) {
    if (mode == QIcon::Normal || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return pixmap;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
}

// An icon drawn anew for every pixel size it is asked for (and kept), so that
// it is never a scaled copy of another size: sharp at 16, 22, 24 and 32
// pixels and at twice those on a high-density screen.
class TDrawnIconEngine : public QIconEngine {
public:
    explicit TDrawnIconEngine(std::function<QImage(int)> draw) : FDraw(std::move(draw)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        QPixmap pm = pixmap(QSize(side, side) * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        const QPoint at(rect.x() + (rect.width() - side) / 2,
                        rect.y() + (rect.height() - side) / 2);
        painter->drawPixmap(at, pm);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return QPixmap();
        const quint64 key = (quint64(side) << 8) | quint64(mode);
        auto it = FCache.constFind(key);
        if (it == FCache.constEnd())
            it = FCache.insert(key, InMode(QPixmap::fromImage(FDraw(side)), mode));
        return it.value();
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
            sizes << QSize(s, s);
        return sizes;
    }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new TDrawnIconEngine(FDraw); }

private:
    std::function<QImage(int)> FDraw;
    QHash<quint64, QPixmap> FCache;
};

QImage RenderSvg(const QString &path, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter p(&image);
    renderer.render(&p, QRectF(0, 0, side, side));
    return image;
}

} // namespace

QString ActionIconName(const QString &actionName) {
    for (const TActionIcon &entry : kActionIcons)
        if (actionName == QLatin1String(entry.Action))
            return QString::fromLatin1(entry.Icon);
    return QString();
}

QIcon ActionIcon(const QString &actionName) {
    const QString name = ActionIconName(actionName);
    return name.isEmpty() ? QIcon() : ThemeIcon(name);
}

QStringList ShippedIconNames() {
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}))
        names << file.chopped(4);
    return names;
}

QIcon ShippedIcon(const QString &iconName) {
    const QString path = ShippedIconPath(iconName);
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(new TDrawnIconEngine([path](int side) { return RenderSvg(path, side); }));
}

QIcon ThemeIcon(const QString &name) {
    // Looking a name up in the icon theme costs the same every time, found or
    // not: each name is looked up once for the run. Our own drawing is the
    // fallback, so that the icon is there on a desktop without an icon theme.
    static QHash<QString, QIcon> found;
    auto it = found.constFind(name);
    if (it == found.constEnd())
        it = found.insert(name, QIcon::fromTheme(name, ShippedIcon(name)));
    return it.value();
}

QIcon ImageListIcon(int index) {
    // The indices of the shared image list that the program's commands name.
    switch (index) {
    case 13:
        return ThemeIcon(QStringLiteral("preferences-system"));
    case 14:
        return ThemeIcon(QStringLiteral("view-list-details"));
    case 15:
        return ThemeIcon(QStringLiteral("help-about"));
    case 21:
        return ThemeIcon(QStringLiteral("tag"));
    case 30:
        return ThemeIcon(QStringLiteral("go-home"));
    case 31:
        return ThemeIcon(QStringLiteral("text-html"));
    default:
        return QIcon();
    }
}

QImage JotwellIconImage(int size) {
    // A note sheet with a folded top-right corner and three lines of text, on a
    // 16-unit grid. Every straight edge is put on whole pixels for this size
    // (strokes of odd width on pixel centres), so nothing is a blurred copy.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size <= 0)
        return image;
    const qreal u = size / 16.0;
    const auto px = [u](qreal units) { return int(std::lround(units * u)); };
    const int pen = qMax(1, px(0.75));
    const qreal half = pen / 2.0;
    const int left = px(2), top = px(1);
    const int right = size - px(2), bottom = size - qMax(1, px(1)) + 1;
    const int fold = qMax(3, px(3.5));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(left + half, top + half);
    sheet.lineTo(right - fold - half, top + half);
    sheet.lineTo(right - half, top + fold + half);
    sheet.lineTo(right - half, bottom - half);
    sheet.lineTo(left + half, bottom - half);
    sheet.closeSubpath();
    const QColor outline(0x2e, 0x5c, 0x8a);
    p.setPen(QPen(outline, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(0xff, 0xf4, 0xc2));
    p.drawPath(sheet);
    // The fold: the corner turned down.
    QPainterPath corner;
    corner.moveTo(right - fold - half, top + half);
    corner.lineTo(right - fold - half, top + fold + half);
    corner.lineTo(right - half, top + fold + half);
    p.setBrush(Qt::NoBrush);
    p.drawPath(corner);

    // The lines of text: whole-pixel bars, not strokes, so they stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x80, 0x00));
    const int thick = qMax(1, px(0.9));
    const int x0 = px(4);
    const int rows[] = {px(7), px(9.5), px(12)};
    for (int i = 0; i < 3; ++i) {
        const int x1 = (i == 2 ? px(10) : right - px(2));
        if (rows[i] + thick <= bottom - pen)
            p.drawRect(QRect(x0, rows[i], x1 - x0, thick));
    }
    return image;
}

QIcon JotwellIcon() {
    static const QIcon icon(new TDrawnIconEngine(JotwellIconImage));
    return icon;
}
