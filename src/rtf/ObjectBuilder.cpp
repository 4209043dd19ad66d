// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/ObjectBuilder.h"

#include "rtf/RtfFormat.h"
#include "rtf/core/RtfTokenizer.h"
#include "rtf/core/Warnings.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace rtf {

namespace {

// The largest a picture is shown, in each direction (1,000,000 twips, about
// 17 m). A picture whose header claims millions of pixels would otherwise make
// Qt's layout stall for good (past 2^23 px, positions lose their precision).
constexpr qreal MaxPicturePx = 1000000 / TwipsPerPx;

// A device-independent bitmap (BITMAPINFO + bits) as a BMP file Qt can read.
QImage DibToImage(const QByteArray &dib) {
    // Forty bytes is the smallest header that carries the bit count and compression read below.
    if (dib.size() < 40)
        return {};
    // Little-endian reads at a byte offset into the header.
    auto u32 = [&](int at) {
        return quint32(uchar(dib[at])) | quint32(uchar(dib[at + 1])) << 8 |
               quint32(uchar(dib[at + 2])) << 16 | quint32(uchar(dib[at + 3])) << 24;
    };
    auto u16 = [&](int at) { return quint16(uchar(dib[at]) | uchar(dib[at + 1]) << 8); };
    const quint32 headerSize = u32(0);
    // The header size must lie between the 12 bytes of the smallest header and the size of the
    // data itself.
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteBytes = 0;
    // With a header of 40 bytes or more, the palette has the stated number of colours at 4 bytes
    // each; a count of 0 at 8 bits or fewer means 2^bitCount, so 8 bits gives 256 x 4 = 1024
    // bytes.
    if (headerSize >= 40) {
        const quint16 bitCount = u16(14);
        const quint32 compression = u32(16);
        quint32 used = u32(32);
        if (used == 0 && bitCount <= 8)
            used = 1u << bitCount;
        if (used > 256)
            used = 256;
        paletteBytes = used * 4;
        // For the two listed compressions, a 40-byte header is followed by 12 or 16 bytes of
        // masks, which also precede the bits.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            paletteBytes += compression == 3 ? 12 : 16;
    } else {
        // The 12-byte header keeps its bit count at offset 10 and uses 3-byte palette entries.
        const quint16 bitCount = u16(10);
        if (bitCount <= 8)
            paletteBytes = (1u << bitCount) * 3;
    }
    // The 14-byte file header is "BM", the file size, four zero bytes and the offset of the bits,
    // each little-endian; a 40-byte header with 1024 palette bytes gives offset 14 + 40 + 1024 =
    // 1078.
    QByteArray file("BM");
    const quint32 fileSize = 14 + quint32(dib.size());
    const quint32 offset = 14 + headerSize + paletteBytes;
    for (quint32 v : {fileSize, quint32(0), offset})
        for (int k = 0; k < 4; ++k)
            file.append(char((v >> (8 * k)) & 0xFF));
    file.append(dib);
    return QImage::fromData(file, "BMP");
}

// A device-dependent bitmap (\wbitmap): raw rows of 1, 24 or 32 bits per pixel.
QImage WbitmapToImage(const QByteArray &bits, int w, int h, int bpp, int widthBytes) {
    // Sizes over 20000 pixels on either side are refused before any image is allocated.
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000)
        return {};
    // Without \wbmwidthbytes, rows are padded to 2 bytes: 10 pixels at 24 bits gives (240 + 15) /
    // 16 * 2 = 30 bytes.
    if (widthBytes <= 0)
        widthBytes = ((w * bpp + 15) / 16) * 2;
    // In 64 bits so a large width times height cannot overflow before the comparison with the data
    // size.
    if (qint64(widthBytes) * h > bits.size())
        return {};
    QImage img;
    if (bpp == 1) {
        img = QImage(w, h, QImage::Format_Mono);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (bpp == 24 || bpp == 32) {
        img = QImage(w, h, QImage::Format_RGB32);
    } else {
        return {};
    }
    for (int y = 0; y < h; ++y) {
        const uchar *src =
            reinterpret_cast<const uchar *>(bits.constData()) + qint64(y) * widthBytes;
        if (bpp == 1) {
            // Monochrome rows are copied as they are, no more than the image's own row length.
            memcpy(img.scanLine(y), src, std::min<qsizetype>(widthBytes, img.bytesPerLine()));
        } else {
            QRgb *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
            const int step = bpp / 8;
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[x * step + 2], src[x * step + 1], src[x * step]);
        }
    }
    return img;
}

// Hidden text as the RTF group it is kept as: {\v text}.
QByteArray HiddenTextGroup(const QString &text) {
    // Braces and backslashes are escaped so the group parses back to the same text.
    QByteArray out = "{\\v ";
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c >= 0x80) {
            out += "\\u" + QByteArray::number(int(int16_t(c))) + '?';
        }
    }
    return out + '}';
}

} // namespace

// start is the position of the \pict word in FData, used by OriginalGroup when the picture cannot
// be shown.
void TObjectBuilder::BeginPicture(qsizetype start) {
    FPict = PictFrame();
    FPict->start = start;
}

void TObjectBuilder::PictureWord(TTarget target, int value) {
    PictFrame &pf = *FPict;
    switch (target) {
    case TTarget::PictureFormat:
        pf.kind = TPictureFormat(value);
        break;
    case TTarget::PictureWidth:
        pf.picw = value;
        break;
    case TTarget::PictureHeight:
        pf.pich = value;
        break;
    case TTarget::PictureGoalWidth:
        pf.goalw = value;
        break;
    case TTarget::PictureGoalHeight:
        pf.goalh = value;
        break;
    case TTarget::PictureScaleX:
        pf.scalex = value;
        break;
    case TTarget::PictureScaleY:
        pf.scaley = value;
        break;
    case TTarget::PictureBitsPerPixel:
        pf.bpp = value;
        break;
    case TTarget::PictureWidthBytes:
        pf.widthBytes = value;
        break;
    default:
        break;
    }
}

// Characters that are not hex digits, such as line breaks, are skipped, and a pending half byte
// carries over to the next call, so "4" then "1" still yields one byte 0x41.
void TObjectBuilder::PictureHex(QByteArrayView text) {
    PictFrame &pf = *FPict;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0)
            continue;
        if (pf.nibble < 0) {
            pf.nibble = v;
        } else {
            pf.data.append(char(pf.nibble * 16 + v));
            pf.nibble = -1;
        }
    }
}

void TObjectBuilder::PictureBinary(QByteArrayView bytes) {
    FPict->data.append(bytes);
}

// Objects form a stack so that a nested \object group is finished before its outer one.
void TObjectBuilder::BeginObject(qsizetype start) {
    FObjects.push_back(ObjectFrame());
    FObjects.back().start = start;
}

void TObjectBuilder::ObjectWord(TTarget target, int value) {
    if (target == TTarget::ObjectWidth)
        FObjects.back().objw = value;
    else if (target == TTarget::ObjectHeight)
        FObjects.back().objh = value;
}

// The cap is checked before appending, so the class name may pass 128 characters by one piece.
void TObjectBuilder::AppendClass(const QString &text) {
    if (!FObjects.empty() && FObjects.back().cls.size() < 128)
        FObjects.back().cls += text;
}

void TObjectBuilder::DropObject() {
    if (!FObjects.empty())
        FObjects.pop_back();
}

// The group of a picture or object as it stands in the file, from its
// control word to its closing brace; whatever the group held before that
// word (formatting, text already read) is not part of it.
QByteArray TObjectBuilder::OriginalGroup(qsizetype wordStart, qsizetype end) const {
    // wordStart points past the opening brace, so the brace is added back; the result runs to end.
    return '{' + FData.sliced(wordStart, end - wordStart).toByteArray();
}

// Returns true when a result waits for InsertReady; a picture inside an object returns false, its
// image and size going to the object instead.
bool TObjectBuilder::FinishPicture(qsizetype end) {
    if (!FPict)
        return false;
    PictFrame pf = std::move(*FPict);
    FPict.reset();
    QImage img;
    QByteArray original;
    QSize pixels;
    const bool encoded = pf.kind == TPictureFormat::Png || pf.kind == TPictureFormat::Jpeg;
    switch (pf.kind) {
    case TPictureFormat::Png:
    case TPictureFormat::Jpeg: {
        // Only the header is read here; Qt decodes the picture when it first draws it.
        QBuffer buffer(&pf.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, pf.kind == TPictureFormat::Png ? "png" : "jpeg");
        // A PNG or JPEG is kept only when its header gives a non-empty size; its bytes are never
        // decoded here.
        if (reader.canRead())
            pixels = reader.size();
        if (pixels.isValid() && !pixels.isEmpty())
            original = pf.data;
        // Inside an object the picture is decoded in full, since it becomes the object's preview
        // image.
        if (!original.isEmpty() && !FObjects.empty())
            img = QImage::fromData(pf.data);
        break;
    }
    case TPictureFormat::Dib:
        img = DibToImage(pf.data);
        break;
    case TPictureFormat::Wbitmap:
        img = WbitmapToImage(pf.data, pf.picw, pf.pich, pf.bpp, pf.widthBytes);
        break;
    default:
        break;
    }
    if (!img.isNull())
        pixels = img.size();
    // Encoded pictures count as usable by their header alone, the others only once decoded.
    const bool usable = encoded ? !original.isEmpty() : !img.isNull();
    // Display size: the goal size in twips, else the picture's own pixels.
    qreal w = 0, h = 0;
    // Goal size in twips, scaled by percent: \picscalex50 halves the width.
    if (pf.goalw > 0 && pf.goalh > 0) {
        w = TwipsToPx(pf.goalw) * pf.scalex / 100.0;
        h = TwipsToPx(pf.goalh) * pf.scaley / 100.0;
    } else if (usable) {
        // In floating point: a picture millions of pixels high, scaled up,
        // is past the range of int.
        w = qreal(pixels.width()) * pf.scalex / 100.0;
        h = qreal(pixels.height()) * pf.scaley / 100.0;
    } else if (pf.picw > 0 && pf.pich > 0) {
        // Metafile extents are in hundredths of a millimetre.
        w = pf.picw / 2540.0 * 96.0 * pf.scalex / 100.0;
        h = pf.pich / 2540.0 * 96.0 * pf.scaley / 100.0;
    }
    // A size that comes to less than a twip (a goal of a few twips scaled down)
    // is none: the picture's own pixels then, which may be as absurd as the rest.
    if (usable && (w * TwipsPerPx < 0.5 || h * TwipsPerPx < 0.5)) {
        w = pixels.width();
        h = pixels.height();
    }
    // With w twice the limit and h equal to it, w becomes the limit and h half of it.
    if (const qreal larger = std::max(w, h); larger > MaxPicturePx) {
        // Smaller, in the same shape, but never so thin that no size is left.
        w = std::max(w * MaxPicturePx / larger, 1 / TwipsPerPx);
        h = std::max(h * MaxPicturePx / larger, 1 / TwipsPerPx);
    }
    // Whole twips, so that writing the size back gives the same numbers.
    w = TwipsToPx(PxToTwips(w));
    h = TwipsToPx(PxToTwips(h));
    if (!FObjects.empty()) {
        ObjectFrame &o = FObjects.back();
        // The first decoded picture inside an object becomes its preview with this size; later
        // ones only supply a size while none has been set.
        if (o.preview.isNull() && !img.isNull()) {
            o.preview = img;
            o.previewW = w;
            o.previewH = h;
        } else if (o.previewW <= 0) {
            o.previewW = w;
            o.previewH = h;
        }
        return false;
    }
    Ready r;
    r.w = w;
    r.h = h;
    if (usable) {
        r.image = true;
        // PNG and JPEG resources hold the raw bytes, other formats the converted QImage.
        r.picture = encoded ? QVariant(original) : QVariant(img);
        r.original = original;
        // The picture's bytes are the key, so identical pictures share one resource.
        r.key = pf.data;
    } else {
        // Indexed by the numeric value of the picture format.
        static const char *const names[] = {"Picture",       "Picture (PNG)",  "Picture (JPEG)",
                                            "Picture (DIB)", "Picture (BMP)",  "Picture (WMF)",
                                            "Picture (EMF)", "Picture (PICT)", "Picture (OS/2)"};
        // Metafiles are kept as objects without a warning.
        if (pf.kind != TPictureFormat::Wmf && pf.kind != TPictureFormat::Emf)
            FWarnings.Add(QStringLiteral("picture that cannot be shown kept as an object"));
        r.group = OriginalGroup(pf.start, end);
        r.label = QString::fromLatin1(names[int(pf.kind)]);
    }
    FReady = std::move(r);
    return true;
}

bool TObjectBuilder::FinishObject(qsizetype end) {
    if (FObjects.empty())
        return false;
    ObjectFrame o = std::move(FObjects.back());
    FObjects.pop_back();
    Ready r;
    // The object's own size in twips is used only when no preview size was set: a preview of 100 x
    // 50 wins over \objw2880.
    r.w = o.objw > 0 ? TwipsToPx(o.objw) : o.previewW;
    r.h = o.objh > 0 ? TwipsToPx(o.objh) : o.previewH;
    if (o.previewW > 0 && o.previewH > 0) {
        r.w = o.previewW;
        r.h = o.previewH;
    }
    const QString cls = o.cls.trimmed();
    // The label shows the trimmed class name when there is one.
    r.label = cls.isEmpty() ? QStringLiteral("Object") : QStringLiteral("Object: ") + cls;
    r.group = OriginalGroup(o.start, end);
    r.preview = o.preview;
    FReady = std::move(r);
    return true;
}

void TObjectBuilder::InsertReady(QTextCursor &cursor) {
    // Each prepared result is inserted once; FReady is emptied before use.
    if (!FReady)
        return;
    const Ready r = std::move(*FReady);
    FReady.reset();
    if (r.image) {
        // A resource name is made from the MD5 hex of the picture's bytes the first time those
        // bytes are seen; later copies reuse the name without adding resources again.
        QString name = FImageNames.value(r.key);
        if (name.isEmpty()) {
            name = QStringLiteral("rtfimage:") +
                   QString::fromLatin1(
                       QCryptographicHash::hash(r.key, QCryptographicHash::Md5).toHex());
            FImageNames.insert(r.key, name);
            FDoc->addResource(QTextDocument::ImageResource, QUrl(name), r.picture);
            // Encoded pictures also keep their original bytes under a second URL derived from the
            // name.
            if (!r.original.isEmpty())
                FDoc->addResource(QTextDocument::UserResource, OriginalBytesUrl(name),
                                  QVariant(r.original));
        }
        QTextImageFormat f;
        f.setName(name);
        // Without both sizes the image is shown at its own size.
        if (r.w > 0 && r.h > 0) {
            f.setWidth(r.w);
            f.setHeight(r.h);
        }
        cursor.insertImage(f);
        return;
    }
    // Pictures that cannot be shown and objects become one replacement character carrying their
    // original group, label and size, 32 pixels on a side when no size is known.
    FHasObjects = true;
    QTextCharFormat f;
    f.setObjectType(OpaqueObjectType);
    f.setProperty(OpaqueRtfProperty, r.group);
    f.setProperty(OpaqueLabelProperty, r.label);
    f.setProperty(OpaqueWidthProperty, r.w > 0 ? r.w : 32.0);
    f.setProperty(OpaqueHeightProperty, r.h > 0 ? r.h : 32.0);
    if (!r.preview.isNull())
        f.setProperty(OpaquePreviewProperty, r.preview);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

// Hidden text takes no space and is marked hidden; its text is kept as a {\v} group.
void TObjectBuilder::InsertHidden(QTextCursor &cursor, const QString &text) {
    QTextCharFormat f;
    f.setObjectType(OpaqueObjectType);
    f.setProperty(OpaqueRtfProperty, HiddenTextGroup(text));
    f.setProperty(OpaqueLabelProperty, QStringLiteral("Hidden text"));
    f.setProperty(OpaqueHiddenProperty, true);
    f.setProperty(OpaqueWidthProperty, 0.0);
    f.setProperty(OpaqueHeightProperty, 0.0);
    FHasObjects = true;
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

} // namespace rtf
