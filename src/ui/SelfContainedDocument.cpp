// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SelfContainedDocument.h"

#include <QUrl>

TSelfContainedDocument::TSelfContainedDocument(QObject *parent, TDataImages dataImages)
    : QTextDocument(parent), FDataImages(dataImages) {}

QVariant TSelfContainedDocument::Refused() {
    // Not a null QVariant: Qt's document falls back to reading the file only
    // when its editor gives a null one.
    return QVariant(QByteArray());
}

QByteArray TSelfContainedDocument::DataUrlPayload(const QUrl &url) {
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return {};
    const QByteArray encoded = url.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return {};
    const QByteArray head = encoded.mid(5, comma - 5);
    QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (head.endsWith(";base64"))
        payload = QByteArray::fromBase64(payload);
    return payload;
}

QVariant TSelfContainedDocument::loadResource(int type, const QUrl &name) {
    // Resources the document holds are found before this is asked; what is
    // asked here comes from outside, and only a picture carried in the text
    // itself may be had.
    if (type != QTextDocument::ImageResource || FDataImages != TDataImages::Allowed)
        return {};
    const QByteArray payload = DataUrlPayload(name);
    if (payload.isEmpty())
        return {};
    return payload;
}
