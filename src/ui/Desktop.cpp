// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QUrl>

#include <array>
#include <iterator>

std::function<bool(const QUrl &url)> OpenUrlHook;
std::function<int(const QString &program, const QString &workingDir)> StartProgramHook;

bool OpenWithDesktop(const QUrl &url) {
    if (OpenUrlHook)
        return OpenUrlHook(url);
    return QDesktopServices::openUrl(url);
}

QString ExecutableFolder() {
    return QCoreApplication::applicationDirPath();
}

QString FindOurProgram(const QString &name) {
#ifdef Q_OS_WIN
    const QString file = name + QStringLiteral(".exe");
#else
    const QString &file = name;
#endif
    const QString folder = ExecutableFolder();
    const QString beside = QDir(folder).filePath(file);
    QStringList candidates = {
        beside, QDir::cleanPath(QDir(folder).filePath(QStringLiteral("../bin/") + file))};
#ifdef JOTWELL_INSTALL_BINDIR
    candidates.append(QDir(QStringLiteral(JOTWELL_INSTALL_BINDIR)).filePath(file));
#endif
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return beside;
}

int StartOurProgram(const QString &name) {
    const QString folder = ExecutableFolder();
    const QString program = FindOurProgram(name);
    if (StartProgramHook)
        return StartProgramHook(program, folder);
    const QFileInfo info(program);
    if (!info.exists())
        return 2;
    if (!info.isExecutable())
        return 5;
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    return process.startDetached() ? 0 : 31;
}

namespace {

QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A note sheet with a folded corner and a few lines: the program's mark.
QPixmap NotePixmap(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    QPainterPath sheet;
    sheet.moveTo(2 * s, 1 * s);
    sheet.lineTo(10.5 * s, 1 * s);
    sheet.lineTo(14 * s, 4.5 * s);
    sheet.lineTo(14 * s, 15 * s);
    sheet.lineTo(2 * s, 15 * s);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x2e, 0x5c, 0x8a), qMax(1.0, s)));
    p.setBrush(QColor(0xff, 0xf4, 0xc2));
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0x00, 0x80, 0x00), qMax(1.0, s)));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(4 * s, (7 + 2.5 * i) * s), QPointF(12 * s, (7 + 2.5 * i) * s));
    return pixmap;
}

QPixmap LetterPixmap(int size, const QString &letter, const QColor &colour) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return pixmap;
}

QIcon Drawn(const std::function<QPixmap(int)> &draw) {
    QIcon icon;
    for (int size : {16, 22, 32, 48})
        icon.addPixmap(draw(size));
    return icon;
}

// Resolves its icon only when it is first painted or measured: looking icons up
// in the desktop theme and drawing the fallbacks (which loads fonts) then
// happens when a menu first shows, not while the program starts.
class TLazyIconEngine : public QIconEngine {
public:
    explicit TLazyIconEngine(std::function<QIcon()> make) : FMake(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new TLazyIconEngine(*this); }

private:
    const QIcon &Icon() {
        if (!FResolved) {
            FIcon = FMake();
            FResolved = true;
        }
        return FIcon;
    }

    std::function<QIcon()> FMake;
    QIcon FIcon;
    bool FResolved = false;
};

} // namespace

QFont FormFont() {
    return QFont(QStringLiteral("Tahoma"), 8);
}

QIcon JotwellIcon() {
    static const QIcon icon = Drawn(NotePixmap);
    return icon;
}

QIcon ImageListIcon(int index) {
    struct Entry {
        int Index;
        const char *Theme;
        const char *Letter;
        QColor Colour;
    };
    static const Entry entries[] = {
        {13, "preferences-system", "S", QColor(0x55, 0x57, 0x53)},
        {14, "view-list-details", "L", QColor(0x20, 0x4a, 0x87)},
        {15, "help-about", "i", QColor(0x34, 0x65, 0xa4)},
        {21, "tag", "G", QColor(0x75, 0x50, 0x7b)},
        {30, "go-home", "H", QColor(0x4e, 0x9a, 0x06)},
        {31, "text-html", "R", QColor(0xce, 0x5c, 0x00)},
    };
    for (const Entry &e : entries) {
        if (e.Index != index)
            continue;
        // The theme lookup and the drawn fallback wait until the icon is first
        // painted or measured (a menu opening), and are made once for the run.
        static std::array<QIcon, std::size(entries)> made;
        QIcon &icon = made[&e - entries];
        if (icon.isNull()) {
            const QString theme = QString::fromLatin1(e.Theme);
            const QString letter = QString::fromLatin1(e.Letter);
            const QColor colour = e.Colour;
            icon = QIcon(new TLazyIconEngine([theme, letter, colour] {
                return QIcon::fromTheme(
                    theme, Drawn([&](int size) { return LetterPixmap(size, letter, colour); }));
            }));
        }
        return icon;
    }
    return QIcon();
}

QIcon ThemeIcon(const QString &name) {
    // Looking a name up in the icon theme costs the same every time, found or
    // not: each name is looked up once for the run.
    static QHash<QString, QIcon> found;
    auto it = found.constFind(name);
    if (it == found.constEnd())
        it = found.insert(name, QIcon::fromTheme(name));
    return it.value();
}
