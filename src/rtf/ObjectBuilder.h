// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures (\pict), OLE objects (\object) and hidden text (\v). Pictures Qt
// can draw become images; the rest are kept as opaque objects holding their
// original RTF group (see RtfFormat.h), which the writer writes back as it was.

#include "rtf/core/RtfKeywords.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QVariant>

#include <optional>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace rtf {

class TWarnings;

class TObjectBuilder {
public:
    TObjectBuilder(QByteArrayView data, QTextDocument *doc, TWarnings &warnings)
        : FData(data), FDoc(doc), FWarnings(warnings) {}

    // True once an opaque object (hidden text included) is in the document.
    bool HasObjects() const { return FHasObjects; }

    // A picture whose control word starts at start.
    void BeginPicture(qsizetype start);
    bool InPicture() const { return FPict.has_value(); }
    void PictureWord(TTarget target, int value);
    void PictureHex(QByteArrayView text);
    void PictureBinary(QByteArrayView bytes);
    // The picture's group ends just before end. True when there is something
    // to insert (InsertReady()); a picture inside an object is its preview.
    bool FinishPicture(qsizetype end);

    // An object whose control word starts at start.
    void BeginObject(qsizetype start);
    bool InObject() const { return !FObjects.empty(); }
    void ObjectWord(TTarget target, int value);
    void AppendClass(const QString &text);
    bool FinishObject(qsizetype end);

    // What a file cut short leaves half read is dropped.
    void DropPicture() { FPict.reset(); }
    void DropObject();

    // Inserts the finished picture or object at the cursor.
    void InsertReady(QTextCursor &cursor);
    // Hidden text, kept as the group {\v text}, not drawn.
    void InsertHidden(QTextCursor &cursor, const QString &text);

private:
    struct PictFrame {
        TPictureFormat kind = TPictureFormat::Unknown;
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        int bpp = 1, widthBytes = 0;
        QByteArray data;
        int nibble = -1;
        qsizetype start = 0;
    };
    struct ObjectFrame {
        QString cls;
        int objw = 0, objh = 0;
        QImage preview;
        qreal previewW = 0, previewH = 0;
        qsizetype start = 0;
    };
    struct Ready {
        bool image = false;
        QVariant picture; // image: QByteArray (PNG, JPEG) or QImage
        QByteArray original, key;
        QByteArray group; // opaque: the original group
        QString label;
        QImage preview;
        qreal w = 0, h = 0;
    };

    QByteArray OriginalGroup(qsizetype wordStart, qsizetype end) const;

    QByteArrayView FData;
    QTextDocument *FDoc;
    TWarnings &FWarnings;
    std::optional<PictFrame> FPict;
    std::vector<ObjectFrame> FObjects;
    std::optional<Ready> FReady;
    QHash<QByteArray, QString> FImageNames;
    bool FHasObjects = false;
};

} // namespace rtf
