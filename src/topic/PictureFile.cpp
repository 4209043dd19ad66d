// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/PictureFile.h"

#include "rtf/RtfFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

void TPictureFile::CheckPixels(QSize pixels) {
    // The product is taken in 64 bits, so 50000 × 50000 does not overflow int; exactly MaxPixels
    // passes, e.g. 10000 × 10000.
    if (qint64(pixels.width()) * qint64(pixels.height()) <= MaxPixels)
        return;
    Fail(QStringLiteral("The picture is too large (%1 \u00d7 %2 pixels; at most 100 megapixels).")
             .arg(pixels.width())
             .arg(pixels.height()));
}

TPictureFile TPictureFile::Load(const QString &path) {
    const QString shown = QDir::toNativeSeparators(path);
    // The ".bmp" name only matters when the content names no format; it then picks the bitmap
    // message.
    const bool bitmapName =
        QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(
            QStringLiteral("The picture \"%1\" cannot be read: %2").arg(shown, file.errorString()));
    TPictureFile picture;
    // The file is read whole, so the same bytes are both checked by decoding and, for PNG and
    // JPEG, stored unchanged.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The kind comes from the content, not the name.
    const QByteArray kind = reader.format();
    const bool bitmap = kind == "bmp" || (kind.isEmpty() && bitmapName);
    const auto notAPicture = [&] {
        if (bitmap)
            Fail(QStringLiteral("Bitmap image is not valid"));
        Fail(QStringLiteral("\"%1\" is not a picture that can be inserted (BMP, GIF, JPEG or PNG).")
                 .arg(shown));
    };
    if (kind != "bmp" && kind != "gif" && kind != "jpeg" && kind != "png")
        notAPicture();
    // The size comes from the header alone, so CheckPixels refuses a huge picture before any full
    // decode.
    picture.Pixels = reader.size();
    if (picture.Pixels.isEmpty())
        notAPicture();
    CheckPixels(picture.Pixels);
    // The test decode fits within 256 × 256; expandedTo keeps both sides at least 1, e.g. 10000 ×
    // 1 scales to 256 × 0 and becomes 256 × 1.
    if (kind == "png" || kind == "jpeg") {
        // Decoded once, small, to know that the whole file reads; it is kept
        // as it is.
        reader.setScaledSize(
            picture.Pixels.scaled(256, 256, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        if (reader.read().isNull())
            notAPicture();
        picture.Bytes = bytes;
    } else {
        // Bitmaps and GIFs are decoded in full and stored as the bytes rtf::PngBytes makes from
        // the image.
        const QImage img = reader.read();
        if (img.isNull())
            notAPicture();
        picture.Bytes = rtf::PngBytes(img);
    }
    return picture;
}

void TPictureFile::InsertInto(QTextEdit *editor) const {
    QTextImageFormat f;
    // The bytes are added to the document's resources, and the format refers to them by the
    // returned name.
    f.setName(rtf::AddPicture(editor->document(), Bytes));
    // Whole twips, the size the topic's RTF keeps.
    f.setWidth(rtf::TwipsToPx(rtf::PxToTwips(Pixels.width())));
    // Rounding through twips makes the shown size exactly what saving keeps, so a save and reload
    // shows the same size.
    f.setHeight(rtf::TwipsToPx(rtf::PxToTwips(Pixels.height())));
    QTextCursor c = editor->textCursor();
    c.beginEditBlock();
    // insertImage replaces the selection, so the picture ends up as the single character at its
    // start; selecting at..at+1 then selects the picture.
    const int at = c.selectionStart();
    c.insertImage(f);
    c.endEditBlock();
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}
