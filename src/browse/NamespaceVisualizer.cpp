// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/NamespaceVisualizer.h"

#include "browse/core/OverviewPage.h"
#include "ui/Guarded.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {
// The page's boxes: a frame of 3 pixels, 4 pixels inside it, 2 pixels between
// boxes.
constexpr int Border = 3;
constexpr int Padding = 4;
constexpr int Spacing = 2;
const QColor BoxColor(0xDD, 0xDD, 0xDD);
const QColor FrameColor(0xAA, 0xAA, 0xAA);

QString Mark() {
    return QString(QChar(0x00BB)) + QLatin1Char(' ');
}

// Whether every character is one the font itself draws, so that no character
// can be wider than the font's widest.
bool Latin1Only(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}
} // namespace

TNamespaceVisualizer::TNamespaceVisualizer(QWidget *parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("Visualizer"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // The boxes are light grey; the text and links take the view's colours.
    // Give the view the light colours the boxes were made for, whatever the
    // desktop's scheme, so that a dark scheme's white text does not vanish on
    // the grey. Roles set here are kept when the scheme changes.
    QPalette light;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        light.setColor(group, QPalette::Base, Qt::white);
        light.setColor(group, QPalette::Window, Qt::white);
        light.setColor(group, QPalette::Text, Qt::black);
        light.setColor(group, QPalette::WindowText, Qt::black);
        light.setColor(group, QPalette::Link, QColor(0, 0, 255));
        light.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    setPalette(light);
    viewport()->setPalette(light);
    SetPageFont(font());
}

void TNamespaceVisualizer::SetModelSource(std::function<void(TNamespaceModel &)> fill) {
    FSource = std::move(fill);
    FModel.Clear();
    FWidest.clear();
    FLayoutStale = true;
}

void TNamespaceVisualizer::EnsureModel() {
    if (!FSource)
        return;
    auto fill = std::move(FSource);
    FSource = nullptr;
    try {
        fill(FModel);
    } catch (...) {
        // Read again next time rather than show a part of the store.
        FModel.Clear();
        FSource = std::move(fill);
        throw;
    }
    FLayoutStale = true;
}

const TNamespaceModel &TNamespaceVisualizer::Model() {
    EnsureModel();
    return FModel;
}

QString TNamespaceVisualizer::PageHtml() {
    EnsureModel();
    const QFontMetrics metrics(FPageFont);
    return BuildOverviewPage(FModel, width(),
                             [&](const QString &text) { return metrics.horizontalAdvance(text); })
        .Html;
}

namespace {
const TNamespaceModel::TNamespaceEntry *FindEntry(const TNamespaceModel &model, const QString &ns) {
    for (const auto &entry : model.Namespaces())
        if (entry.Name.compare(ns, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}
} // namespace

void TNamespaceVisualizer::AddTopic(const QString &ns, const QString &title) {
    if (FSource)
        return; // the source is read later and holds the topic
    const auto *before = FindEntry(FModel, ns);
    const qsizetype count = before ? before->Titles.size() : 0;
    FModel.AddTopic(ns, title);
    const auto *entry = FindEntry(FModel, ns);
    if (!entry || entry->Titles.size() == count)
        return; // a title equal but for letter case is listed already
    // Only this namespace's widest title can change, and only to this one.
    const auto it = FWidest.find(ns.toCaseFolded());
    if (it != FWidest.end()) {
        const int width = Measure(OverviewShownText(title));
        it->Lower = std::max(it->Lower, width);
        it->Upper = std::max(it->Upper, width);
    }
    FLayoutStale = true;
}

void TNamespaceVisualizer::RemoveTopic(const QString &ns, const QString &title) {
    if (FSource)
        return;
    const auto *before = FindEntry(FModel, ns);
    if (!before)
        return;
    const qsizetype count = before->Titles.size();
    // The title as listed: the one asked for may differ in letter case, and
    // so in width.
    QString listed = title;
    for (const QString &t : before->Titles)
        if (t.compare(title, Qt::CaseInsensitive) == 0)
            listed = t;
    FModel.RemoveTopic(ns, title);
    const auto *entry = FindEntry(FModel, ns);
    if (entry && entry->Titles.size() == count)
        return;
    // The namespace's widest is measured again only when it may have been
    // the title that went.
    const QString key = ns.toCaseFolded();
    const auto it = FWidest.constFind(key);
    if (!entry || (it != FWidest.constEnd() &&
                   FMetrics->horizontalAdvance(OverviewShownText(listed)) >= it->Lower))
        FWidest.remove(key);
    FLayoutStale = true;
}

void TNamespaceVisualizer::SetPageFont(const QFont &font) {
    FPageFont = font;
    FHeadingFont = font;
    FHeadingFont.setBold(true);
    FMetrics.emplace(font);
    FCharWidths.clear();
    FWidest.clear();
    FLayoutStale = true;
    setFont(font);
}

int TNamespaceVisualizer::Measure(const QString &text) {
    ++FTitlesMeasured;
    return FMetrics->horizontalAdvance(text);
}

int TNamespaceVisualizer::WidestOf(const QStringList &titles) {
    // A text of n characters is at most n times the font's widest character:
    // measure the longest titles first and stop once no shorter one can be
    // wider. Titles with characters the font may borrow from another font are
    // always measured.
    const int widestChar = FMetrics->maxWidth();
    std::vector<std::pair<qsizetype, qsizetype>> byLength; // length, index
    byLength.reserve(size_t(titles.size()));
    int widest = 0;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString shown = OverviewShownText(titles.at(i));
        if (widestChar > 0 && Latin1Only(shown))
            byLength.emplace_back(shown.size(), i);
        else
            widest = std::max(widest, Measure(shown));
    }
    std::sort(byLength.begin(), byLength.end(), std::greater<>());
    for (const auto &[length, index] : byLength) {
        if (length * widestChar <= widest)
            break;
        widest = std::max(widest, Measure(OverviewShownText(titles.at(index))));
    }
    return widest;
}

int TNamespaceVisualizer::UpperWidth(const QString &shown) {
    if (!Latin1Only(shown))
        return -1;
    if (FCharWidths.isEmpty()) {
        const QFontMetricsF metrics(FPageFont);
        FCharWidths.reserve(0x100);
        for (int c = 0; c < 0x100; ++c)
            FCharWidths.append(metrics.horizontalAdvance(QChar(c)));
    }
    qreal sum = 0;
    for (const QChar c : shown)
        sum += FCharWidths.at(c.unicode());
    // Shaping a whole text moves its characters by kerning and rounding only:
    // a small allowance over the sum of their widths bounds it.
    return int(std::ceil(sum * 1.02)) + 2;
}

TNamespaceVisualizer::TWidest TNamespaceVisualizer::BoundsOf(const QStringList &titles) {
    // Every title's bound, and one measurement: the title that may be widest.
    TWidest bounds;
    qsizetype likeliest = -1;
    int likeliestBound = -1;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString shown = OverviewShownText(titles.at(i));
        int bound = UpperWidth(shown);
        if (bound < 0) {
            bound = Measure(shown);
            bounds.Lower = std::max(bounds.Lower, bound);
        }
        bounds.Upper = std::max(bounds.Upper, bound);
        if (bound > likeliestBound) {
            likeliestBound = bound;
            likeliest = i;
        }
    }
    if (likeliest >= 0)
        bounds.Lower = std::max(bounds.Lower, Measure(OverviewShownText(titles.at(likeliest))));
    bounds.Upper = std::max(bounds.Upper, bounds.Lower);
    return bounds;
}

int TNamespaceVisualizer::LineHeight() const {
    return std::max(FMetrics->height(), QFontMetrics(FHeadingFont).height());
}

int TNamespaceVisualizer::TextInset() const {
    return Border + Padding;
}

void TNamespaceVisualizer::Layout() {
    EnsureModel();
    const auto &entries = FModel.Namespaces();
    // The columns follow from the widest title of all. Bounds of each
    // namespace's widest settle them without measuring every title, unless a
    // column boundary falls between the bounds: then the namespaces that may
    // hold the widest are measured in full.
    int lower = 0;
    int upper = 0;
    for (const auto &entry : entries) {
        const QString key = entry.Name.toCaseFolded();
        auto it = FWidest.find(key);
        if (it == FWidest.end())
            it = FWidest.insert(key, BoundsOf(entry.Titles));
        lower = std::max(lower, it->Lower);
        upper = std::max(upper, it->Upper);
    }
    if (OverviewColumnCount(width(), lower) != OverviewColumnCount(width(), upper)) {
        for (const auto &entry : entries) {
            TWidest &bounds = FWidest[entry.Name.toCaseFolded()];
            if (bounds.Upper > lower && bounds.Lower != bounds.Upper) {
                bounds.Lower = bounds.Upper = WidestOf(entry.Titles);
                lower = std::max(lower, bounds.Lower);
            }
        }
    }
    FColumns = OverviewColumnCount(width(), lower);

    // The page's order: by name (names are unique ignoring letter case).
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&entries](qsizetype a, qsizetype b) {
        return CompareTextIgnoringCase(entries.at(a).Name, entries.at(b).Name) < 0;
    });

    // A column count below 1 puts every box in a row of its own.
    const int perRow = std::max(1, FColumns);
    const int columnWidth = std::max(1, viewport()->width() / perRow);
    const int lineHeight = LineHeight();
    FBoxes.clear();
    FRowTops.clear();
    int top = Spacing;
    int rowHeight = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int row = int(i / perRow);
        const int column = int(i % perRow);
        if (column == 0 && i > 0) {
            top += rowHeight + Spacing;
            rowHeight = 0;
        }
        if (column == 0)
            FRowTops.append(top);
        const qsizetype titles = entries.at(order.at(i)).Titles.size();
        const int height = int(std::min<qsizetype>(2 * TextInset() + lineHeight * (1 + titles),
                                                   std::numeric_limits<int>::max() / 2));
        rowHeight = std::max(rowHeight, height);
        FBoxes.append(
            TBox{order.at(i), row, column,
                 QRect(column * columnWidth + Spacing, top, columnWidth - Spacing, height)});
    }
    FHeight = top + rowHeight + Spacing;

    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, FHeight - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(lineHeight);
    FLayoutStale = false;
    FLayoutWidth = width();
}

const QList<TNamespaceVisualizer::TBox> &TNamespaceVisualizer::Boxes() {
    if (FLayoutStale || FLayoutWidth != width())
        Layout();
    return FBoxes;
}

void TNamespaceVisualizer::Render() {
    FLayoutStale = true;
    if (isVisible()) {
        Layout();
        viewport()->update();
    }
}

void TNamespaceVisualizer::paintEvent(QPaintEvent *event) {
    guarded(
        [&] {
            QPainter p(viewport());
            const QRect exposed = event->rect();
            p.fillRect(exposed, palette().color(QPalette::Base));
            Boxes();
            const int scroll = verticalScrollBar()->value();
            const int lineHeight = LineHeight();
            const int inset = TextInset();
            const QString mark = Mark();
            const int markWidth = FMetrics->horizontalAdvance(mark);
            // Start at the row that reaches into the exposed part, found by its
            // top; boxes come row by row, perRow to a row.
            const qsizetype row = std::max<qsizetype>(
                0, std::upper_bound(FRowTops.begin(), FRowTops.end(), scroll + exposed.top()) -
                       FRowTops.begin() - 1);
            const qsizetype perRow = std::max(1, FColumns);
            for (qsizetype i = std::min(FBoxes.size(), row * perRow); i < FBoxes.size(); ++i) {
                const TBox &box = FBoxes.at(i);
                const QRect r = box.Rect.translated(0, -scroll);
                if (r.top() > exposed.bottom())
                    break; // boxes come row by row, from the top
                if (!r.intersects(exposed))
                    continue;
                p.fillRect(r, FrameColor);
                const QRect inner = r.adjusted(Border, Border, -Border, -Border);
                p.fillRect(inner, BoxColor);
                p.save();
                p.setClipRect(inner.intersected(exposed));
                const auto &entry = FModel.Namespaces().at(box.Entry);
                const int textLeft = r.left() + inset;
                const int textWidth = std::max(0, r.width() - 2 * inset);
                p.setPen(palette().color(QPalette::Text));
                p.setFont(FHeadingFont);
                p.drawText(QRect(textLeft, r.top() + inset, textWidth, lineHeight),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry.Name);
                // Only the title lines that meet the exposed part.
                const int titlesTop = r.top() + inset + lineHeight;
                const qsizetype count = entry.Titles.size();
                const qsizetype first =
                    std::max<qsizetype>(0, (exposed.top() - titlesTop) / lineHeight);
                const qsizetype last =
                    std::min<qsizetype>(count - 1, (exposed.bottom() - titlesTop) / lineHeight);
                QFont linkFont = FPageFont;
                linkFont.setUnderline(true);
                for (qsizetype k = first; k <= last; ++k) {
                    const int y = titlesTop + int(k) * lineHeight;
                    p.setFont(FPageFont);
                    p.setPen(palette().color(QPalette::Text));
                    p.drawText(QRect(textLeft, y, textWidth, lineHeight),
                               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, mark);
                    p.setFont(linkFont);
                    p.setPen(palette().color(QPalette::Link));
                    p.drawText(QRect(textLeft + markWidth, y, std::max(0, textWidth - markWidth),
                                     lineHeight),
                               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                               OverviewShownText(entry.Titles.at(k)));
                    ++FLinesDrawn;
                }
                p.restore();
            }
        },
        this);
}

std::optional<TNamespaceVisualizer::TLink> TNamespaceVisualizer::LinkAt(const QPoint &viewportPos) {
    const QPoint at(viewportPos.x(), viewportPos.y() + verticalScrollBar()->value());
    const int lineHeight = LineHeight();
    const QFontMetrics metrics(FPageFont);
    const int markWidth = metrics.horizontalAdvance(Mark());
    // The row that holds the point: the last whose top is not below it.
    const auto row =
        std::upper_bound(FRowTops.begin(), FRowTops.end(), at.y()) - FRowTops.begin() - 1;
    if (row < 0)
        return std::nullopt;
    for (const TBox &box : std::as_const(FBoxes)) {
        if (box.Row < row)
            continue;
        if (box.Row > row)
            break;
        if (!box.Rect.contains(at))
            continue;
        const int line = (at.y() - box.Rect.top() - TextInset()) / lineHeight;
        const auto &titles = FModel.Namespaces().at(box.Entry).Titles;
        if (at.y() < box.Rect.top() + TextInset() || line < 1 || line > titles.size())
            return std::nullopt;
        const int left = box.Rect.left() + TextInset() + markWidth;
        const int right = left + metrics.horizontalAdvance(OverviewShownText(titles.at(line - 1)));
        if (at.x() < left || at.x() >= right)
            return std::nullopt;
        return TLink{box.Entry, line - 1};
    }
    return std::nullopt;
}

QString TNamespaceVisualizer::LinkText(const TLink &link) const {
    const auto &entry = FModel.Namespaces().at(link.Entry);
    return entry.Name + QLatin1Char(':') + entry.Titles.at(link.Title);
}

std::optional<QRect> TNamespaceVisualizer::LinkRect(const QString &ns, const QString &title) {
    Boxes();
    const QFontMetrics metrics(FPageFont);
    for (const TBox &box : std::as_const(FBoxes)) {
        const auto &entry = FModel.Namespaces().at(box.Entry);
        if (entry.Name.compare(ns, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype k = entry.Titles.indexOf(title);
        if (k < 0)
            return std::nullopt;
        const int left = box.Rect.left() + TextInset() + metrics.horizontalAdvance(Mark());
        const int top = box.Rect.top() + TextInset() + LineHeight() * int(1 + k);
        return QRect(left, top - verticalScrollBar()->value(),
                     metrics.horizontalAdvance(OverviewShownText(title)), LineHeight());
    }
    return std::nullopt;
}

void TNamespaceVisualizer::mousePressEvent(QMouseEvent *event) {
    guarded(
        [&] {
            Boxes();
            FPressed = event->button() == Qt::LeftButton ? LinkAt(event->position().toPoint())
                                                         : std::nullopt;
        },
        this);
}

void TNamespaceVisualizer::mouseReleaseEvent(QMouseEvent *event) {
    guarded(
        [&] {
            const std::optional<TLink> pressed = std::exchange(FPressed, std::nullopt);
            if (!pressed || event->button() != Qt::LeftButton)
                return;
            Boxes();
            // The same link under the press and the release, as a link click.
            if (LinkAt(event->position().toPoint()) == pressed)
                emit HotSpotClick(LinkText(*pressed));
        },
        this);
}

void TNamespaceVisualizer::mouseMoveEvent(QMouseEvent *event) {
    guarded(
        [&] {
            Boxes();
            viewport()->setCursor(LinkAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                      : Qt::ArrowCursor);
        },
        this);
}

void TNamespaceVisualizer::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    if (isVisible())
        guarded([&] { Layout(); }, this);
}

void TNamespaceVisualizer::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    guarded([&] { Layout(); }, this);
}
