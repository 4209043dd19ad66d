// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/PictureResizer.h"

#include "rtf/RtfFormat.h"
#include "topic/PictureHandler.h"
#include "ui/Guarded.h"

#include <QAbstractTextDocumentLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// HandleSide is in viewport pixels. MinSide is the smallest side a drag leaves.
constexpr qreal HandleSide = 7;
constexpr qreal MinSide = 4;
// The largest side the RTF reader shows (1,000,000 twips).
constexpr qreal MaxSide = 1000000 / rtf::TwipsPerPx;

// The picture format of the character at pos, when it is a picture.
std::optional<QTextImageFormat> PictureFormat(const QTextDocument *doc, int pos) {
    // A picture is an object replacement character. A cursor's charFormat is the format of the
    // character before it, hence pos + 1. The cursor only reads, despite the const_cast.
    if (pos < 0 || doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
        return std::nullopt;
    QTextCursor c(const_cast<QTextDocument *>(doc));
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat())
        return std::nullopt;
    return f.toImageFormat();
}

bool IsCorner(int handle) {
    // Handles are numbered clockwise from the top-left, so the even ones (0, 2, 4, 6) are the
    // corners.
    return handle % 2 == 0;
}

} // namespace

TPictureResizer::TPictureResizer(QTextEdit *editor)
    : QObject(editor), FEditor(editor), FViewport(editor->viewport()) {
    setObjectName(QStringLiteral("PictureResizer"));
    editor->viewport()->installEventFilter(this);
    // Mouse tracking lets moves with no button held reach the filter, which sets the cursor shape
    // over handles.
    editor->viewport()->setMouseTracking(true);
    connect(editor, &QTextEdit::selectionChanged, this, [this] { SelectionChanged(); });
}

int TPictureResizer::SelectedPicture() const {
    const QTextCursor c = FEditor->textCursor();
    // Exactly one character must be selected; selectionStart and selectionEnd are ordered
    // whichever way the selection was made.
    if (c.selectionEnd() - c.selectionStart() != 1)
        return -1;
    return PictureFormat(FEditor->document(), c.selectionStart()) ? c.selectionStart() : -1;
}

QRectF TPictureResizer::PictureRect(int pos) const {
    const std::optional<QTextImageFormat> f = PictureFormat(FEditor->document(), pos);
    if (!f)
        return {};
    // Empty when pos holds no picture, or when its block has no layout yet.
    return InlineObjectRect(FEditor, pos, TPictureHandler::ShownSize(FEditor->document(), *f));
}

QRectF TPictureResizer::InlineObjectRect(const QTextEdit *editor, int pos, QSizeF size) {
    const QTextDocument *doc = editor->document();
    const QTextBlock block = doc->findBlock(pos);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return {};
    const int rel = pos - block.position();
    const QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid())
        return {};
    // The layout's origin in the document: the block's rectangle is the
    // layout's own, moved there.
    const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft() -
                           layout->boundingRect().topLeft();
    // The x is the caret position before the object. The top is the baseline (line.y + ascent)
    // less the height, so the bottom stands on the baseline, e.g. y 40, ascent 12, height 30 gives
    // top 22. It is then moved by the scroll values into viewport coordinates.
    QRectF r(origin.x() + line.cursorToX(rel),
             origin.y() + line.y() + line.ascent() - size.height(), size.width(), size.height());
    r.translate(-editor->horizontalScrollBar()->value(), -editor->verticalScrollBar()->value());
    return r;
}

int TPictureResizer::PictureAt(const QPointF &viewportPos) const {
    // The nearest caret position can fall on either side of the picture's character, so both at
    // and at − 1 are tried. The point must also lie in the drawn rectangle, so a click beside a
    // picture does not select it.
    const int at = FEditor->cursorForPosition(viewportPos.toPoint()).position();
    for (int pos : {at, at - 1})
        if (PictureFormat(FEditor->document(), pos) && PictureRect(pos).contains(viewportPos))
            return pos;
    return -1;
}

QRectF TPictureResizer::HandleRect(const QRectF &r, int handle) const {
    // xs and ys hold each handle's centre as fractions of the rectangle, e.g. handle 3 is (1,
    // 0.5), the middle of the right side.
    static const qreal xs[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0};
    static const qreal ys[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
    const QPointF centre(r.left() + xs[handle] * r.width(), r.top() + ys[handle] * r.height());
    return QRectF(centre - QPointF(HandleSide / 2, HandleSide / 2), QSizeF(HandleSide, HandleSide));
}

int TPictureResizer::HandleAt(const QPointF &viewportPos) const {
    const int pos = SelectedPicture();
    if (pos < 0)
        return -1;
    const QRectF r = PictureRect(pos);
    // The hit area reaches 2 pixels beyond each handle, 11 × 11 in all.
    for (int h = 0; h < HandleCount; ++h)
        if (HandleRect(r, h).adjusted(-2, -2, 2, 2).contains(viewportPos))
            return h;
    return -1;
}

QRectF TPictureResizer::DraggedRect(const QPointF &to, bool free) const {
    const QPointF d = to - FDragStart;
    const QRectF s = FStartRect;
    const int h = FDragHandle;
    const bool left = h == 0 || h == 6 || h == 7, right = h == 2 || h == 3 || h == 4;
    const bool top = h == 0 || h == 1 || h == 2, bottom = h == 4 || h == 5 || h == 6;
    // For a left or top handle the movement is negated: dragging the left side 20 pixels to the
    // left (d.x = −20) widens the picture by 20.
    qreal w = s.width() + (right ? d.x() : left ? -d.x() : 0);
    qreal ht = s.height() + (bottom ? d.y() : top ? -d.y() : 0);
    w = std::clamp(w, MinSide, MaxSide);
    ht = std::clamp(ht, MinSide, MaxSide);
    // Corner, no Shift: the start is 100 × 50 and the drag gives 150 × 60, so sx 1.5 and sy 1.2.
    // 1.5 moved more, so the result is 150 × 75.
    if (IsCorner(h) && !free && s.width() > 0 && s.height() > 0) {
        // The shape stays: the direction that moved more decides the size.
        const qreal sx = w / s.width(), sy = ht / s.height();
        const qreal scale = std::abs(sx - 1) >= std::abs(sy - 1) ? sx : sy;
        w = std::clamp(s.width() * scale, MinSide, MaxSide);
        ht = std::clamp(s.height() * scale, MinSide, MaxSide);
    }
    // The opposite side or corner stays where it is.
    const qreal x = left ? s.right() - w : s.left();
    const qreal y = top ? s.bottom() - ht : s.top();
    return QRectF(x, y, w, ht);
}

bool TPictureResizer::SetPictureSize(int pos, QSizeF size) {
    QTextDocument *doc = FEditor->document();
    std::optional<QTextImageFormat> f = PictureFormat(doc, pos);
    if (!f)
        return false;
    // Each side is clamped between one twip and MaxSide and rounded to whole twips, the size the
    // RTF keeps.
    const auto whole = [](qreal px) {
        return rtf::TwipsToPx(rtf::PxToTwips(std::clamp(px, 1 / rtf::TwipsPerPx, MaxSide)));
    };
    f->setWidth(whole(size.width()));
    f->setHeight(whole(size.height()));
    QTextCursor c(doc);
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    // One setCharFormat on the one-character selection changes only the size, so the whole resize
    // is one undo step. The picture stays selected so its handles stay shown.
    c.setCharFormat(*f);
    FEditor->setTextCursor(c);
    FEditor->viewport()->update();
    return true;
}

bool TPictureResizer::SetPictureScale(int pos, int percent) {
    const std::optional<QTextImageFormat> f = PictureFormat(FEditor->document(), pos);
    if (!f)
        return false;
    const QSize own = TPictureHandler::NaturalSize(FEditor->document(), f->name());
    if (own.isEmpty())
        return false;
    // Sizes come from the picture's own pixels, e.g. 640 × 480 at 50 % gives 320 × 240. An
    // unreadable picture returns false before any change.
    return SetPictureSize(pos, QSizeF(own) * percent / 100.0);
}

void TPictureResizer::AskPictureScale(int pos) {
    const std::optional<QTextImageFormat> f = PictureFormat(FEditor->document(), pos);
    const QSize own = f ? TPictureHandler::NaturalSize(FEditor->document(), f->name()) : QSize();
    // Returns with no picture, and with no known size, so *f below is always a picture's format.
    if (own.isEmpty())
        return;
    // The current percent is taken from the width, e.g. 320 shown of 640 own gives 50. The dialog
    // allows 1 to 1000 in steps of 10.
    const int current = int(std::lround(
        TPictureHandler::ShownSize(FEditor->document(), *f).width() * 100 / own.width()));
    bool ok = false;
    const int percent = QInputDialog::getInt(
        FEditor, QStringLiteral("Picture Size"),
        QStringLiteral("Size in percent of the picture's own size:"), current, 1, 1000, 10, &ok);
    if (ok)
        SetPictureScale(pos, percent);
}

void TPictureResizer::AddContextEntries(QMenu *menu, const QPoint &viewportPos) {
    // The position is fixed when the menu is built; the actions act on the character at that
    // position.
    const int pos = PictureAt(viewportPos);
    if (pos < 0)
        return;
    menu->addSeparator();
    QAction *size = menu->addAction(QStringLiteral("Picture &Size..."));
    size->setObjectName(QStringLiteral("aPictureSize"));
    connect(size, &QAction::triggered, this,
            [this, pos] { guarded([&] { AskPictureScale(pos); }, FEditor); });
    QAction *own = menu->addAction(QStringLiteral("&Original Picture Size"));
    own->setObjectName(QStringLiteral("aPictureOriginalSize"));
    connect(own, &QAction::triggered, this,
            [this, pos] { guarded([&] { SetPictureScale(pos, 100); }, FEditor); });
}

void TPictureResizer::Paint(QPainter &painter) const {
    // During a drag the dragged picture keeps its handles, whatever is selected.
    const int pos = FDragHandle >= 0 ? FDragPicture : SelectedPicture();
    if (pos < 0)
        return;
    const QRectF r = PictureRect(pos);
    if (r.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The outline is moved half a pixel outward so that the 1-pixel line falls on pixel centres
    // just outside the picture.
    painter.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    if (FDragHandle >= 0) {
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.drawRect(FDragRect);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (int h = 0; h < HandleCount; ++h)
        painter.drawRect(HandleRect(r, h));
    painter.restore();
}

void TPictureResizer::SelectionChanged() {
    const int pos = SelectedPicture();
    const QRectF now = pos >= 0 ? PictureRect(pos) : QRectF();
    // The margin covers handles that stand half a side beyond the picture, plus their 2-pixel hit
    // margin. The old area is repainted too, so stale handles disappear.
    const qreal m = HandleSide + 2;
    if (!FShown.isEmpty())
        FEditor->viewport()->update(FShown.adjusted(-m, -m, m, m).toAlignedRect());
    if (!now.isEmpty())
        FEditor->viewport()->update(now.adjusted(-m, -m, m, m).toAlignedRect());
    FShown = now;
}

bool TPictureResizer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != FViewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        // Handles are tested before the picture, so a handle over the picture's edge starts a
        // drag. Accepting the press keeps QTextEdit from moving the caret.
        if (const int h = HandleAt(me->position()); h >= 0) {
            FDragHandle = h;
            FDragPicture = SelectedPicture();
            FDragStart = me->position();
            FStartRect = PictureRect(FDragPicture);
            FDragRect = FStartRect;
            return true;
        }
        // A click on a picture selects just that picture and is not passed on to QTextEdit.
        if (const int pos = PictureAt(me->position()); pos >= 0) {
            QTextCursor c(FEditor->document());
            c.setPosition(pos);
            c.setPosition(pos + 1, QTextCursor::KeepAnchor);
            FEditor->setTextCursor(c);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (FDragHandle >= 0) {
            // While dragging, only the outline moves; the document is untouched until the release.
            FDragRect = DraggedRect(me->position(), me->modifiers().testFlag(Qt::ShiftModifier));
            FEditor->viewport()->update();
            return true;
        }
        if (me->buttons() == Qt::NoButton) {
            // Each handle's cursor points along its drag: handles 0 and 4 (top-left, bottom-right)
            // diagonal one way, 2 and 6 the other, sides vertical or horizontal. The move still
            // goes on to the editor.
            static const Qt::CursorShape shapes[] = {
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            const int h = HandleAt(me->position());
            FEditor->viewport()->setCursor(h >= 0 ? shapes[h] : Qt::IBeamCursor);
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (FDragHandle < 0)
            return false;
        const auto *me = static_cast<QMouseEvent *>(event);
        // The size is taken again from the release point, so it matches where the button was let
        // go even with no last move.
        const QRectF r = DraggedRect(me->position(), me->modifiers().testFlag(Qt::ShiftModifier));
        const int pos = FDragPicture;
        // Drag state is cleared before SetPictureSize: the selection change it causes then
        // repaints the normal handles, not the drag outline.
        FDragHandle = -1;
        FDragPicture = -1;
        guarded([&] { SetPictureSize(pos, r.size()); }, FEditor);
        return true;
    }
    default:
        return false;
    }
}
