// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/Clipboard.h"

#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"
#include "topic/PictureFile.h"
#include "topic/core/PastedHtml.h"
#include "ui/SelfContainedDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <functional>

namespace clipboard {

namespace {

// The names other programs give RTF on the clipboard; the first is offered.
const char *const RtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Despite the name, only characters whose format is an image or an object are visited. A fragment
// can hold several such characters with one shared format, so each of its positions is visited on
// its own.
void ForEachCharacter(const QTextDocument *doc,
                      const std::function<void(int pos, const QTextCharFormat &f)> &visit) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat() || f.objectType() != QTextFormat::NoObject)
                for (int k = 0; k < frag.length(); ++k)
                    visit(frag.position() + k, f);
        }
}

// Gives to the pictures that from's images show.
void CopyPictures(const QTextDocument *from, QTextDocument *to) {
    // Names already copied, so that a picture shown several times is copied once.
    QSet<QString> done;
    bool objects = false;
    ForEachCharacter(from, [&](int, const QTextCharFormat &f) {
        // Any opaque object means the target needs the object handler. It is registered once,
        // after the walk.
        if (f.objectType() == rtf::OpaqueObjectType)
            objects = true;
        if (!f.isImageFormat())
            return;
        const QString name = f.toImageFormat().name();
        if (done.contains(name))
            return;
        done.insert(name);
        const QUrl url(name);
        to->addResource(QTextDocument::ImageResource, url,
                        from->resource(QTextDocument::ImageResource, url));
        // The bytes the RTF reader keeps beside a picture, under their own user-resource address,
        // go along when they exist.
        const QVariant original =
            from->resource(QTextDocument::UserResource, rtf::OriginalBytesUrl(name));
        if (original.isValid())
            to->addResource(QTextDocument::UserResource, rtf::OriginalBytesUrl(name), original);
    });
    if (objects)
        rtf::RegisterObjectHandler(to);
}

// The size a picture's header declares, read before anything is decoded.
QSize DeclaredSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// The pictures of pasted HTML kept as the RTF reader keeps pictures; those
// that cannot be had are left out. A picture beyond the size limit stops the
// paste with a message.
void KeepPictures(QTextDocument *doc) {
    // Positions and formats are gathered first because the loop below edits the document, which
    // the walk over its fragments cannot survive.
    struct TImage {
        int Pos;
        QTextImageFormat Format;
    };
    QList<TImage> images;
    ForEachCharacter(doc, [&](int pos, const QTextCharFormat &f) {
        if (f.isImageFormat())
            images.append({pos, f.toImageFormat()});
    });
    // From the end, so that removing one leaves the positions before it.
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(it->Format.name()));
        QByteArray bytes;
        // Stored bytes that are neither PNG nor JPEG are decoded and re-encoded as PNG. Bytes that
        // do not decode become empty, and the picture is then removed.
        if (res.typeId() == QMetaType::QByteArray) {
            bytes = res.toByteArray();
            TPictureFile::CheckPixels(DeclaredSize(bytes));
            if (!rtf::IsPngOrJpeg(bytes)) {
                const QImage img = QImage::fromData(bytes);
                bytes = img.isNull() ? QByteArray() : rtf::PngBytes(img);
            }
        } else if (res.typeId() == QMetaType::QImage) {
            TPictureFile::CheckPixels(res.value<QImage>().size());
            bytes = rtf::PngBytes(res.value<QImage>());
        } else if (res.typeId() == QMetaType::QPixmap) {
            TPictureFile::CheckPixels(res.value<QPixmap>().size());
            bytes = rtf::PngBytes(res.value<QPixmap>().toImage());
        }
        // Selects the one character that stands for this picture. Any resource type not handled
        // above leaves bytes empty, so that picture is removed.
        QTextCursor c(doc);
        c.setPosition(it->Pos);
        c.setPosition(it->Pos + 1, QTextCursor::KeepAnchor);
        if (bytes.isEmpty()) {
            c.removeSelectedText();
            continue;
        }
        // The pasted format keeps its width and height but takes the name that rtf::AddPicture
        // gives the stored bytes.
        QTextImageFormat f = it->Format;
        f.setName(rtf::AddPicture(doc, bytes));
        c.setCharFormat(f);
    }
}

// Object replacement characters stand for pictures and objects. Dropping them makes a document of
// only pictures and white space count as having no text.
bool HasText(const QTextDocument &doc) {
    QString text = doc.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return !text.trimmed().isEmpty();
}

// Picture bytes from the clipboard: PNG or JPEG as they are, else as PNG.
QByteArray PictureBytes(const QMimeData *source) {
    // PNG or JPEG data offered as such is kept in its own encoding. Otherwise the decoded
    // clipboard image is checked against the limit and encoded as PNG. The result is empty when
    // there is no image.
    for (const char *type : {"image/png", "image/jpeg"}) {
        const QByteArray bytes = source->data(QLatin1String(type));
        if (rtf::IsPngOrJpeg(bytes))
            return bytes;
    }
    const QImage img = qvariant_cast<QImage>(source->imageData());
    if (img.isNull())
        return {};
    TPictureFile::CheckPixels(img.size());
    return rtf::PngBytes(img);
}

// The picture the selection is, when it is exactly one.
QImage SelectedPicture(const QTextCursor &selection) {
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // at selectionEnd reads the one selected character.
    if (selection.selectionEnd() - selection.selectionStart() != 1)
        return {};
    QTextCursor c(selection.document());
    c.setPosition(selection.selectionEnd());
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat())
        return {};
    const QVariant res = selection.document()->resource(QTextDocument::ImageResource,
                                                        QUrl(f.toImageFormat().name()));
    // A picture resource may be stored as bytes, a pixmap or an image. Anything else gives a null
    // QImage.
    if (res.typeId() == QMetaType::QByteArray)
        return QImage::fromData(res.toByteArray());
    if (res.typeId() == QMetaType::QPixmap)
        return res.value<QPixmap>().toImage();
    return res.value<QImage>();
}

} // namespace

// The default font is copied so that text without a font of its own keeps its look. CopyPictures
// then adds the image resources that the copied formats name.
std::unique_ptr<QTextDocument> SelectionDocument(const QTextCursor &selection) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(selection.document()->defaultFont());
    QTextCursor(doc.get()).insertFragment(QTextDocumentFragment(selection));
    CopyPictures(selection.document(), doc.get());
    return doc;
}

// The caller receives the new QMimeData. An empty selection gives one with no data at all.
QMimeData *MimeDataFromSelection(const QTextCursor &selection) {
    auto *mime = new QMimeData;
    if (!selection.hasSelection())
        return mime;
    const std::unique_ptr<QTextDocument> doc = SelectionDocument(selection);
    // The same RTF bytes go under each of the three names.
    const QByteArray rtf = rtf::WriteRtf(doc.get());
    for (const char *type : RtfMimeTypes)
        mime->setData(QLatin1String(type), rtf);
    mime->setHtml(doc->toHtml());
    QString text = doc->toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    mime->setText(text);
    // Only when the selection is exactly one picture is it also offered as image data, for
    // programs that take only images.
    if (const QImage picture = SelectedPicture(selection); !picture.isNull())
        mime->setImageData(picture);
    return mime;
}

// Looks only at which formats are present, not at their content. Insert can still return false,
// for example for RTF data that does not start with "{\rtf" and nothing else usable.
bool CanInsert(const QMimeData *source) {
    for (const char *type : RtfMimeTypes)
        if (source->hasFormat(QLatin1String(type)))
            return true;
    return source->hasHtml() || source->hasImage() || source->hasText();
}

// Pictures and text go in inside one edit block, so the paste undoes as one step.
void InsertDocument(const QTextDocument *from, QTextCursor &cursor) {
    cursor.beginEditBlock();
    // The pictures first, so that the layout finds them when it draws.
    CopyPictures(from, cursor.document());
    cursor.insertFragment(QTextDocumentFragment(from));
    cursor.endEditBlock();
}

bool Insert(const QMimeData *source, QTextCursor &cursor) {
    const QFont font = cursor.document()->defaultFont();
    for (const char *type : RtfMimeTypes) {
        const QByteArray data = source->data(QLatin1String(type));
        // Data under this name that is not RTF is skipped, and the next name is tried.
        if (!data.startsWith("{\\rtf"))
            continue;
        QTextDocument doc;
        doc.setDefaultFont(font);
        // The font is set before reading, so text without a font takes the editor's default.
        rtf::ReadRtf(data, &doc);
        InsertDocument(&doc, cursor);
        return true;
    }
    if (source->hasHtml()) {
        TSelfContainedDocument doc(nullptr, TSelfContainedDocument::TDataImages::Allowed);
        doc.setDefaultFont(font);
        doc.setHtml(ReplaceOutsidePictures(source->html()));
        // Turns the pictures the HTML carries into stored PNG or JPEG bytes, and removes those it
        // cannot get.
        KeepPictures(&doc);
        // A picture copied from a web page comes with HTML that only points
        // at it: the picture itself is what is pasted then.
        if (!source->hasImage() || HasText(doc)) {
            InsertDocument(&doc, cursor);
            return true;
        }
    }
    if (source->hasImage()) {
        // Checked against the declared size before fromData decodes. The picture then keeps its
        // pixel size in the text.
        const QByteArray bytes = PictureBytes(source);
        if (!bytes.isEmpty()) {
            TPictureFile::CheckPixels(DeclaredSize(bytes));
            const QImage img = QImage::fromData(bytes);
            QTextImageFormat f;
            f.setName(rtf::AddPicture(cursor.document(), bytes));
            f.setWidth(img.width());
            f.setHeight(img.height());
            cursor.insertImage(f);
            return true;
        }
    }
    // Plain text is the last resort. False means the clipboard held none of the four forms in a
    // usable state.
    if (source->hasText()) {
        cursor.insertText(source->text());
        return true;
    }
    return false;
}

} // namespace clipboard
