// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/RtfFormat.h"

#include "rtf/OpaqueObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace rtf {

// std::round rounds halves away from zero (10.5 px -> 157.5 -> 158 twips); the clamp keeps huge
// values inside int, symmetric at +-2147483647.
int PxToTwips(qreal px) {
    const double t = std::round(px * TwipsPerPx);
    if (t > 2147483647.0)
        return 2147483647;
    if (t < -2147483647.0)
        return -2147483647;
    return static_cast<int>(t);
}

namespace {
// The first-line indent of a block in px, wherever it is kept.
qreal FirstIndentPx(const QTextBlock &block) {
    const QTextBlockFormat fmt = block.blockFormat();
    // A list item has textIndent() 0 and keeps its \fi in ListFirstIndentProperty instead.
    if (block.textList())
        return fmt.doubleProperty(ListFirstIndentProperty);
    return fmt.textIndent();
}

// Where a block's following lines start, in px.
qreal LeftPx(const QTextBlock &block) {
    qreal left = block.blockFormat().leftMargin();
    if (QTextList *list = block.textList())
        left += list->format().indent() * block.document()->indentWidth();
    return left;
}
} // namespace

int StartIndentTwips(const QTextBlock &block) {
    // E.g. leftMargin 20 px with a first-line indent of -10 px gives 10 px = 150 twips.
    return PxToTwips(LeftPx(block) + FirstIndentPx(block));
}

int OffsetTwips(const QTextBlock &block) {
    return PxToTwips(-FirstIndentPx(block));
}

void SetParagraphIndents(QTextBlockFormat &fmt, bool inList, int startIndentTwips,
                         int offsetTwips) {
    // The inverse of StartIndentTwips/OffsetTwips; e.g. start 150 and offset 150 give \li 300
    // twips (20 px) and \fi -150 (-10 px).
    const int li = startIndentTwips + offsetTwips;
    const int fi = -offsetTwips;
    fmt.setLeftMargin(TwipsToPx(li));
    if (inList) {
        fmt.setTextIndent(0);
        fmt.setProperty(ListFirstIndentProperty, TwipsToPx(fi));
    } else {
        fmt.setTextIndent(TwipsToPx(fi));
        // Clearing the property keeps a block that left a list from carrying an old list
        // first-line indent.
        fmt.clearProperty(ListFirstIndentProperty);
    }
}

QString FormatListNumber(int number, QTextListFormat::Style style) {
    const bool upper =
        style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListUpperRoman;
    if (style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman) {
        // Roman numerals are only written for 1..3999; other numbers fall back to decimal.
        if (number <= 0 || number >= 4000)
            return QString::number(number);
        static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
        static const char *const digits[] = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                             "xl", "x",  "ix", "v",  "iv", "i"};
        QString s;
        // Greedy subtraction over the value table, e.g. 14 -> "x" + "iv" = "xiv".
        for (int k = 0; k < 13; ++k)
            for (; number >= values[k]; number -= values[k])
                s += QLatin1String(digits[k]);
        return upper ? s.toUpper() : s;
    }
    if (style == QTextListFormat::ListLowerAlpha || style == QTextListFormat::ListUpperAlpha) {
        if (number <= 0)
            return QString::number(number);
        QString s;
        // Bijective base 26 (no zero digit): 26 -> "z", 27 -> "aa", 28 -> "ab"; the decrement
        // before each digit is what makes "z" follow "y" rather than "ba".
        for (; number > 0; number /= 26) {
            --number;
            s.prepend(QChar(char16_t((upper ? 'A' : 'a') + number % 26)));
        }
        return s;
    }
    return QString::number(number);
}

// The block must be in a list; itemNumber() counts from 0, so without ListStartProperty the first
// item is 1.
int ListItemNumber(const QTextBlock &block) {
    const QTextList *list = block.textList();
    const QTextListFormat lf = list->format();
    const int start = lf.hasProperty(ListStartProperty) ? lf.intProperty(ListStartProperty) : 1;
    return start + list->itemNumber(block);
}

QString ListItemLabel(const QTextBlock &block) {
    const QTextListFormat lf = block.textList()->format();
    switch (lf.style()) {
    case QTextListFormat::ListDisc:
    // An undefined list style is labelled with the disc bullet.
    case QTextListFormat::ListStyleUndefined:
        return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle:
        return QStringLiteral("\u25e6");
    case QTextListFormat::ListSquare:
        return QStringLiteral("\u25aa");
    default:
        break;
    }
    // Only an absent suffix property becomes "."; a suffix set to an empty string stays empty.
    const QString suffix =
        lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
    return lf.numberPrefix() + FormatListNumber(ListItemNumber(block), lf.style()) + suffix;
}

QUrl OriginalBytesUrl(const QString &imageName) {
    return QUrl(QStringLiteral("rtforiginal:") + imageName);
}

QString AddPicture(QTextDocument *doc, const QByteArray &encoded) {
    // The name comes from the MD5 of the bytes, so adding the same picture again reuses the same
    // name and resources.
    const QString name =
        QStringLiteral("rtfimage:") +
        QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Md5).toHex());
    doc->addResource(QTextDocument::ImageResource, QUrl(name), encoded);
    // The second copy under its own URL keeps the encoded bytes for writing back byte for byte,
    // apart from the ImageResource Qt draws from.
    doc->addResource(QTextDocument::UserResource, OriginalBytesUrl(name), encoded);
    return name;
}

QByteArray PngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool IsPngOrJpeg(const QByteArray &bytes) {
    // The 8-byte PNG signature, or the JPEG start-of-image marker followed by the 0xFF of the next
    // marker.
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xFF\xD8\xFF");
}

void RegisterObjectHandler(QTextDocument *doc) {
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // The check keeps repeated calls from installing a second handler; the handler is a child of
    // doc and is destroyed with it.
    if (layout->handlerForObject(OpaqueObjectType))
        return;
    layout->registerHandler(OpaqueObjectType, new TOpaqueObjectHandler(doc));
}

} // namespace rtf
