// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/OpaqueObjectHandler.h"

#include "rtf/RtfFormat.h"

#include <QImage>
#include <QPainter>

namespace rtf {

TOpaqueObjectHandler::TOpaqueObjectHandler(QObject *parent) : QObject(parent) {}

QSizeF TOpaqueObjectHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format) {
    // Hidden text (\v) is laid out with no size at all, so the line around it looks as if the
    // object were not there.
    if (format.boolProperty(OpaqueHiddenProperty))
        return QSizeF(0, 0);
    qreal w = format.doubleProperty(OpaqueWidthProperty);
    qreal h = format.doubleProperty(OpaqueHeightProperty);
    // A missing, zero or negative size falls back to 32 px, so an object read without a size still
    // gets a box that can be seen.
    if (w <= 0)
        w = 32;
    if (h <= 0)
        h = 32;
    return QSizeF(w, h);
}

void TOpaqueObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                      const QTextFormat &format) {
    if (format.boolProperty(OpaqueHiddenProperty))
        return;
    // save()/restore() keep the pen and brush set below from leaking into whatever the layout
    // draws after the object.
    painter->save();
    const QImage preview = format.property(OpaquePreviewProperty).value<QImage>();
    if (!preview.isNull()) {
        painter->drawImage(rect, preview);
    } else {
        painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter->setBrush(QColor(245, 245, 245));
        // The half-pixel inset puts the 1 px dashed frame inside rect instead of straddling its
        // edges.
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setPen(Qt::darkGray);
        painter->drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                          format.stringProperty(OpaqueLabelProperty));
    }
    painter->restore();
}

} // namespace rtf
