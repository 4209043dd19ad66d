// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/PictureHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cmath>

TPictureHandler::TPictureHandler(QObject *parent) : QObject(parent) {}

void TPictureHandler::Install(QTextDocument *doc, QObject *owner) {
    // The handler's parent is owner, so it lives as long as owner. Image objects of doc are then
    // laid out and drawn by this class.
    doc->documentLayout()->registerHandler(QTextFormat::ImageObject, new TPictureHandler(owner));
}

// For bytes, only the header is read, with no decode; a missing resource or one of another type
// gives an invalid size, which callers test with isEmpty.
QSize TPictureHandler::NaturalSize(const QTextDocument *doc, const QString &name) {
    const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(name));
    switch (res.typeId()) {
    case QMetaType::QByteArray: {
        QByteArray bytes = res.toByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return QImageReader(&buffer).size();
    }
    case QMetaType::QImage:
        return res.value<QImage>().size();
    case QMetaType::QPixmap:
        return res.value<QPixmap>().size();
    default:
        return {};
    }
}

// Both sides set: they are used as they are. One side set: the other follows the picture's shape,
// e.g. width 200 for a 400 × 300 picture gives 200 × 150. A picture with no known size counts as
// 16 × 16, so width 200 alone gives 200 × 200.
QSizeF TPictureHandler::ShownSize(const QTextDocument *doc, const QTextFormat &format) {
    const QTextImageFormat f = format.toImageFormat();
    qreal w = f.width(), h = f.height();
    if (w > 0 && h > 0)
        return {w, h};
    QSizeF own = NaturalSize(doc, f.name());
    if (own.isEmpty())
        own = QSizeF(16, 16);
    if (w > 0)
        return {w, w * own.height() / own.width()};
    if (h > 0)
        return {h * own.width() / own.height(), h};
    return own;
}

// Layout uses the same ShownSize as the resizer's PictureRect, so the handles line up with the
// drawn picture.
QSizeF TPictureHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) {
    return ShownSize(doc, format);
}

QPixmap TPictureHandler::Decode(const QTextDocument *doc, const QString &name, QSize target) const {
    const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(name));
    QImage img;
    if (res.typeId() == QMetaType::QByteArray) {
        QByteArray bytes = res.toByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // JPEG decodes straight to a fraction of its pixels.
        if (const QSize own = reader.size();
            own.isValid() && own.width() > target.width() && own.height() > target.height())
            reader.setScaledSize(target);
        // The scaled read applies only when the picture is larger than the target in both
        // directions; otherwise it is read at full size and scaled below.
        img = reader.read();
    } else if (res.typeId() == QMetaType::QImage) {
        img = res.value<QImage>();
    } else if (res.typeId() == QMetaType::QPixmap) {
        img = res.value<QPixmap>().toImage();
    }
    if (img.isNull())
        return {};
    // IgnoreAspectRatio: the target already has the shown shape, which a resize may have changed.
    if (img.size() != target)
        img = img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(img));
}

void TPictureHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                 const QTextFormat &format) {
    const QString name = format.toImageFormat().name();
    // Copies are made in device pixels, e.g. a 100 × 50 rectangle on a 2× screen gets a 200 × 100
    // copy.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QSizeF device = rect.size() * ratio;
    // The longer side is capped and the shape kept, e.g. 8192 × 2048 becomes 4096 × 1024;
    // drawPixmap then scales it up to rect.
    if (const qreal side = std::max(device.width(), device.height()); side > MaxCopySide)
        device *= MaxCopySide / side;
    const QSize target(std::max(1, int(std::lround(device.width()))),
                       std::max(1, int(std::lround(device.height()))));
    // The key holds the size, so each shown size has its own copy; copies of sizes no longer drawn
    // only leave the cache as newer ones push them out.
    const QString key = name + QLatin1Char('@') + QString::number(target.width()) +
                        QLatin1Char('x') + QString::number(target.height());
    QPixmap *copy = FCopies.object(key);
    if (!copy) {
        QPixmap decoded = Decode(doc, name, target);
        // A picture that cannot be decoded is drawn as a dashed grey box. Nothing is cached, so
        // every paint tries the decode again.
        if (decoded.isNull()) {
            painter->save();
            painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        copy = new QPixmap(std::move(decoded));
        // At most the cache's whole size (4096 x 4096 x 4 bytes is 64 MB of 256).
        const qint64 kb = qint64(target.width()) * target.height() * 4 / 1024 + 1;
        FCopies.insert(key, copy, int(std::min<qint64>(kb, FCopies.maxCost())));
    }
    painter->drawPixmap(rect, *copy, copy->rect());
}
