// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>

// Lays out and draws the pictures of a viewer's document. A picture is
// decoded once for the size it is shown in (a large photo at a fraction of
// its pixels), and that copy is what every repaint draws: typing beside
// pictures costs no more than typing beside text.
class TPictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TPictureHandler(QObject *parent = nullptr);

    // Installs a handler into doc's layout, in place of Qt's own.
    static void Install(QTextDocument *doc, QObject *owner);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

    // The picture's own size in pixels, read from its header; empty when the
    // document has no such picture.
    static QSize NaturalSize(const QTextDocument *doc, const QString &name);
    // The size a picture is shown in: its format's size, or its own.
    static QSizeF ShownSize(const QTextDocument *doc, const QTextFormat &format);

    // The largest side, in device pixels, of a copy kept for drawing.
    static constexpr int MaxCopySide = 4096;

private:
    QPixmap Decode(const QTextDocument *doc, const QString &name, QSize target) const;

    // Copies for drawing, by picture name and size; the cost is in kilobytes.
    QCache<QString, QPixmap> FCopies{256 * 1024};
};
