// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace rtf {

// Lays out and draws an opaque object (a picture Qt cannot decode, an OLE
// object): its result picture when it has one, else a framed box of the
// object's size with a short label.
class TOpaqueObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TOpaqueObjectHandler(QObject *parent = nullptr);
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;
};

} // namespace rtf
