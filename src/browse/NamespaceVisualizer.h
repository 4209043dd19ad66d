// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browse/core/NamespaceModel.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

// The overview of every namespace and its topics shown by the Home window: one
// box per namespace, as many columns as fit, each title a link. A click on a
// link raises HotSpotClick with the link's target, the exact reference of the
// topic. The boxes, their order, rows and columns are those of the overview
// page (BuildOverviewPage), which PageHtml() still gives.
//
// The view draws the boxes itself and only what is on screen: showing it costs
// a walk over the namespaces, not over every title, and a created or deleted
// topic touches its own namespace only. Names and titles are drawn as plain
// text, never as markup.
//
// Work is done when it can be seen: the model is filled from its source when
// it is first needed (the overview is shown, or Model() or PageHtml() is read).
class TNamespaceVisualizer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TNamespaceVisualizer(QWidget *parent = nullptr);

    // Where the model comes from: called once, when the model is first needed.
    // Until then AddTopic and RemoveTopic leave the model alone, as the source
    // already holds what they report.
    void SetModelSource(std::function<void(TNamespaceModel &)> fill);

    void AddTopic(const QString &ns, const QString &title);
    void RemoveTopic(const QString &ns, const QString &title);
    // Lays the boxes out again from the model, keeping the reader's scroll
    // position.
    void Render();

    // The font titles are measured and drawn with.
    void SetPageFont(const QFont &font);

    const TNamespaceModel &Model();
    // The overview page for the view's width and font.
    QString PageHtml();
    bool ModelRead() const { return !FSource; }
    int FColumns = 1;

    // One box as laid out: its namespace's entry in the model, its place in
    // the rows and columns, and its rectangle in the whole (unscrolled) area.
    struct TBox {
        qsizetype Entry = 0;
        int Row = 0;
        int Column = 0;
        QRect Rect;
    };
    const QList<TBox> &Boxes();
    // The rectangle of a title's link in viewport coordinates (it may lie
    // outside the viewport), or nothing when the overview does not list it.
    std::optional<QRect> LinkRect(const QString &ns, const QString &title);

    // The work done so far: titles measured, and title lines drawn.
    qint64 TitlesMeasured() const { return FTitlesMeasured; }
    qint64 LinesDrawn() const { return FLinesDrawn; }

signals:
    void HotSpotClick(const QString &href);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct TLink {
        qsizetype Entry = -1;
        qsizetype Title = -1;
        bool operator==(const TLink &) const = default;
    };

    void EnsureModel();
    void Layout();
    int Measure(const QString &title);
    int WidestOf(const QStringList &titles);
    int LineHeight() const;
    // Where the text of a box's lines starts, relative to the box.
    int TextInset() const;
    std::optional<TLink> LinkAt(const QPoint &viewportPos);
    QString LinkText(const TLink &link) const;

    std::function<void(TNamespaceModel &)> FSource;
    TNamespaceModel FModel;
    QFont FPageFont;
    QFont FHeadingFont;
    // Made once: making metrics costs more than measuring a short title.
    std::optional<QFontMetrics> FMetrics;
    // What is known of the widest shown title of each namespace, by
    // case-folded name: the measured width of one of its titles, and a width
    // none of them exceeds (equal once the widest is measured).
    struct TWidest {
        int Lower = 0;
        int Upper = 0;
    };
    QHash<QString, TWidest> FWidest;
    TWidest BoundsOf(const QStringList &titles);
    // A width the shown text does not exceed, from its characters' widths;
    // -1 when it must be measured (characters the font may borrow).
    int UpperWidth(const QString &shown);
    // The advances of the characters below U+0100, read when first needed.
    QList<qreal> FCharWidths;
    QList<TBox> FBoxes;
    // The top of each row in the whole area, and the area's height.
    QList<int> FRowTops;
    int FHeight = 0;
    bool FLayoutStale = true;
    int FLayoutWidth = -1;
    std::optional<TLink> FPressed;
    qint64 FTitlesMeasured = 0;
    qint64 FLinesDrawn = 0;
};
