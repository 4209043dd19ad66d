// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextDocument>

// A document that shows only what it holds: the pictures added to it
// (addResource), and, when allowed, pictures written into its HTML as "data:"
// addresses. It never reads a file, fetches from the network or follows any
// other scheme, so that text from elsewhere (a paste, a title, the news)
// cannot make it read "file:///dev/zero" or a private picture.
//
// Qt's own document reads any local file that an image, style sheet or
// background names when its editor's loadResource() gives nothing. Documents
// of our own are made from this class; the editors and views of the program
// keep their own documents (a document set on an editor loses the editor's
// lazy layout) and answer loadResource() with Refused().
class TSelfContainedDocument : public QTextDocument {
    Q_OBJECT
public:
    enum class TDataImages { Refused, Allowed };

    explicit TSelfContainedDocument(QObject *parent = nullptr,
                                    TDataImages dataImages = TDataImages::Refused);

    // What an editor's loadResource() answers for anything its document does
    // not hold: an empty value, which Qt's document takes as the resource
    // (nothing to show) instead of reading the file itself.
    static QVariant Refused();

    // The bytes of a "data:" address (base64 or percent-encoded), or nothing
    // when the address is not one.
    static QByteArray DataUrlPayload(const QUrl &url);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    TDataImages FDataImages;
};
