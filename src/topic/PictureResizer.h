// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

class QMenu;
class QPainter;
class QTextEdit;
class QWidget;

// Resizing the pictures of a viewer. A click on a picture selects it; the
// selected picture shows eight handles, and dragging one gives the picture a
// new size when the button is released (one undo step). A corner keeps the
// picture's shape unless Shift is held; a side changes one direction. The
// context menu of a picture sets a size in percent of its own, or its own.
class TPictureResizer : public QObject {
    Q_OBJECT
public:
    explicit TPictureResizer(QTextEdit *editor);

    // The position of the picture that is the whole selection, or -1.
    int SelectedPicture() const;
    // The position of the picture under a point of the viewport, or -1.
    int PictureAt(const QPointF &viewportPos) const;
    // Where the picture at pos is drawn, in viewport coordinates.
    QRectF PictureRect(int pos) const;
    // Where an object of the given size at pos is drawn: it stands on the
    // baseline of its line.
    static QRectF InlineObjectRect(const QTextEdit *editor, int pos, QSizeF size);
    // Gives the picture at pos a new shown size, in whole twips, within the
    // sizes the topic's RTF keeps; false when there is no picture at pos.
    bool SetPictureSize(int pos, QSizeF size);
    // A size in percent of the picture's own.
    bool SetPictureScale(int pos, int percent);

    // Draws the handles of the selected picture (and the outline of a drag).
    void Paint(QPainter &painter) const;
    // Adds the picture entries for the picture under viewportPos.
    void AddContextEntries(QMenu *menu, const QPoint &viewportPos);

    // The handles, clockwise from the top-left corner.
    QRectF HandleRect(const QRectF &picture, int handle) const;
    static constexpr int HandleCount = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int HandleAt(const QPointF &viewportPos) const;
    QRectF DraggedRect(const QPointF &to, bool free) const;
    void SelectionChanged();
    void AskPictureScale(int pos);

    QTextEdit *FEditor;
    // The editor's viewport, kept apart: events reach the filter while the
    // editor is being destroyed, when it must no longer be called.
    QWidget *FViewport;
    int FDragHandle = -1;
    int FDragPicture = -1;
    QPointF FDragStart;
    QRectF FStartRect;
    QRectF FDragRect;
    QRectF FShown; // the picture whose handles are drawn
};
