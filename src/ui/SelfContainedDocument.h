// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextDocument>

// A document that shows only what it holds: the pictures added to it
// (addResource), and, when allowed, pictures written into its HTML as "data:"
// addresses. It never reads a file, fetches from the network or follows any
// other scheme, so that text from elsewhere (a paste, an imported topic, a
// title, the news) cannot make it read "file:///dev/zero" or a private picture.
//
// Qt's own document reads any local file an image, style sheet or background
// names; the editors and browsers of the program use this one instead.
class TSelfContainedDocument : public QTextDocument {
    Q_OBJECT
public:
    enum class TDataImages { Refused, Allowed };

    explicit TSelfContainedDocument(QObject *parent = nullptr,
                                    TDataImages dataImages = TDataImages::Refused);

    // The bytes of a "data:" address (base64 or percent-encoded), or nothing
    // when the address is not one.
    static QByteArray DataUrlPayload(const QUrl &url);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    TDataImages FDataImages;
};
