// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/RtfCompare.h"

#include "rtf/RtfFormat.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace rtf {

namespace {

QString Num(qreal v) {
    return QString::number(v, 'f', 2);
}

// An absent property and a NoBrush brush both give "-", so an unset and a cleared background
// compare equal; otherwise only the colour as #rrggbb counts, not its alpha or the brush style.
QString Brush(const QTextFormat &f, int property) {
    if (!f.hasProperty(property))
        return QStringLiteral("-");
    const QBrush b = f.brushProperty(property);
    if (b.style() == Qt::NoBrush)
        return QStringLiteral("-");
    return b.color().name(QColor::HexRgb);
}

// One describer serves one document, so its image-hash cache and table numbering never mix the two
// documents DocumentDifference compares.
class TDescriber {
public:
    explicit TDescriber(const QTextDocument *doc) : FDoc(doc) {}
    QStringList Describe();

private:
    QString CharKey(const QTextCharFormat &f);
    QString BlockKey(const QTextBlock &b);
    QString ImageKey(const QTextImageFormat &f);

    const QTextDocument *FDoc;
    // Image name -> "WxH:hash", so a picture shown many times is decoded and hashed once.
    QHash<QString, QString> FImageHashes;
    // Tables get ids 1, 2, ... in the order their first block is met, so the two documents' tables
    // match by order, not by pointer.
    QHash<QTextTable *, int> FTables;
};

QString TDescriber::ImageKey(const QTextImageFormat &f) {
    QString hash = FImageHashes.value(f.name());
    if (hash.isEmpty()) {
        const QVariant res = FDoc->resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage img;
        if (res.typeId() == QMetaType::QImage)
            img = res.value<QImage>();
        else if (res.typeId() == QMetaType::QPixmap)
            img = res.value<QPixmap>().toImage();
        else if (res.typeId() == QMetaType::QByteArray)
            img = QImage::fromData(res.toByteArray());
        // With every pixel 4 bytes, encoded PNG/JPEG bytes and a QImage of the same picture hash
        // alike; a resource that cannot be read gives a null image and the key "0x0:" plus the
        // hash of no data.
        img = img.convertToFormat(QImage::Format_ARGB32);
        QCryptographicHash h(QCryptographicHash::Md5);
        // Rows are hashed width*4 bytes at a time, so padding at the end of a scan line never
        // enters the hash.
        for (int y = 0; y < img.height(); ++y)
            h.addData(QByteArrayView(reinterpret_cast<const char *>(img.constScanLine(y)),
                                     img.width() * 4));
        hash = QStringLiteral("%1x%2:").arg(img.width()).arg(img.height()) +
               QString::fromLatin1(h.result().toHex().left(12));
        FImageHashes.insert(f.name(), hash);
    }
    return QStringLiteral("image(%1 %2x%3)").arg(hash, Num(f.width()), Num(f.height()));
}

QString TDescriber::CharKey(const QTextCharFormat &f) {
    if (f.isImageFormat())
        return ImageKey(f.toImageFormat());
    if (f.objectType() == OpaqueObjectType) {
        // An opaque object is compared by the MD5 of its original RTF group, so two objects with
        // equal size and label but different content still differ.
        const QByteArray rtf = f.property(OpaqueRtfProperty).toByteArray();
        return QStringLiteral("object(%1 %2x%3 %4)")
            .arg(QString::fromLatin1(
                     QCryptographicHash::hash(rtf, QCryptographicHash::Md5).toHex().left(12)),
                 Num(f.doubleProperty(OpaqueWidthProperty)),
                 Num(f.doubleProperty(OpaqueHeightProperty)),
                 f.stringProperty(OpaqueLabelProperty));
    }
    QStringList fams = f.fontFamilies().toStringList();
    // A multi-string arg() fills at most nine placeholders, so %1..%9 come from the first call and
    // %10..%13 from the chained single-value arg() calls.
    return QStringLiteral("[%1 %2 w%3 i%4 s%5 u%6%7 fg%8 bg%9 v%10 a%11 %12 f%13]")
               .arg(fams.value(0), Num(f.fontPointSize()), QString::number(f.fontWeight()),
                    QString::number(f.fontItalic()), QString::number(f.fontStrikeOut()),
                    QString::number(f.underlineStyle()), f.stringProperty(UnderlineKindProperty),
                    Brush(f, QTextFormat::ForegroundBrush), Brush(f, QTextFormat::BackgroundBrush))
               .arg(f.verticalAlignment())
               .arg(f.isAnchor())
               .arg(f.anchorHref(), f.stringProperty(FieldInstructionProperty)) +
           QStringLiteral("[o%1 c%2 ls%3/%4 ws%5 up%6]")
               .arg(f.fontOverline())
               .arg(f.fontCapitalization())
               .arg(Num(f.fontLetterSpacing()))
               .arg(f.fontLetterSpacingType())
               .arg(Num(f.fontWordSpacing()))
               .arg(f.intProperty(RaiseProperty));
}

QString TDescriber::BlockKey(const QTextBlock &b) {
    const QTextBlockFormat f = b.blockFormat();
    QString tabs;
    for (const QTextOption::Tab &t : f.tabPositions())
        tabs += QStringLiteral("%1/%2,").arg(Num(t.position)).arg(int(t.type));
    QString key = QStringLiteral("{l%1 r%2 ti%3 t%4 b%5 lh%6/%7 al%8 tabs%9")
                      .arg(Num(f.leftMargin()), Num(f.rightMargin()), Num(f.textIndent()),
                           Num(f.topMargin()), Num(f.bottomMargin()), Num(f.lineHeight()))
                      .arg(f.lineHeightType())
                      .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                      .arg(tabs);
    key += QStringLiteral(" pb%1 h%2 bg%3 dir%4 nw%5")
               .arg(int(f.pageBreakPolicy()))
               .arg(f.headingLevel())
               .arg(Brush(f, QTextFormat::BackgroundBrush))
               .arg(int(f.layoutDirection()))
               .arg(f.nonBreakableLines());
    if (f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const QTextLength hr = f.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        key += QStringLiteral(" hr%1/%2").arg(int(hr.type())).arg(Num(hr.rawValue()));
    }
    if (QTextList *list = b.textList()) {
        const QTextListFormat lf = list->format();
        const bool bullet = lf.style() == QTextListFormat::ListDisc ||
                            lf.style() == QTextListFormat::ListCircle ||
                            lf.style() == QTextListFormat::ListSquare;
        // The list's indent() is left out; ListFirstIndentProperty stands in for the first-line
        // indent a list item keeps outside textIndent().
        key += QStringLiteral(" list%1 fi%2")
                   .arg(lf.style())
                   .arg(Num(f.doubleProperty(ListFirstIndentProperty)));
        // Bullets carry no number; e.g. the second item of a decimal list starting at 3 with
        // suffix "." adds " n4.".
        if (!bullet)
            key += QStringLiteral(" n%1%2%3")
                       .arg(lf.numberPrefix())
                       .arg(ListItemNumber(b))
                       .arg(lf.numberSuffix());
    }
    key += QLatin1Char('}');
    return key;
}

QStringList TDescriber::Describe() {
    QStringList lines;
    for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) {
        QString line;
        QTextCursor c(b);
        if (QTextTable *table = c.currentTable()) {
            // operator[] inserts 0 for a table not seen yet, and size() already counts that entry,
            // so the first table gets 1, the second 2.
            int &id = FTables[table];
            if (id == 0)
                id = int(FTables.size());
            const QTextTableCell cell = table->cellAt(b.position());
            const QTextTableFormat tf = table->format();
            line = QStringLiteral("table%1(%2x%3 b%6 p%7 s%8)@%4,%5 bg%9 ")
                       .arg(id)
                       .arg(table->rows())
                       .arg(table->columns())
                       .arg(cell.row())
                       .arg(cell.column())
                       .arg(Num(tf.border()), Num(tf.cellPadding()), Num(tf.cellSpacing()),
                            Brush(cell.format(), QTextFormat::BackgroundBrush));
        }
        line += BlockKey(b);
        QString runKey, runText;
        // Consecutive fragments with the same key are merged into one run, so how Qt splits text
        // into fragments does not change the line.
        auto flush = [&] {
            // A block without fragments writes no run, only its table prefix and block key.
            if (!runKey.isEmpty() || !runText.isEmpty())
                line += runKey + QLatin1Char('"') + runText + QLatin1Char('"');
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QString key = CharKey(frag.charFormat());
            if (key != runKey) {
                flush();
                runKey = key;
                runText.clear();
            }
            runText += frag.text();
        }
        flush();
        lines.append(line);
    }
    return lines;
}

} // namespace

QStringList DescribeDocument(const QTextDocument *doc) {
    TDescriber d(doc);
    return d.Describe();
}

QString DocumentDifference(const QTextDocument *a, const QTextDocument *b) {
    const QStringList la = DescribeDocument(a);
    const QStringList lb = DescribeDocument(b);
    const qsizetype n = std::min(la.size(), lb.size());
    // Lines are compared up to the shorter count first, so a difference inside a block is reported
    // before a difference in the number of blocks.
    for (qsizetype k = 0; k < n; ++k) {
        if (la[k] != lb[k]) {
            // Show the neighbourhood of the first differing character.
            qsizetype p = 0;
            while (p < la[k].size() && p < lb[k].size() && la[k][p] == lb[k][p])
                ++p;
            // The excerpt starts up to 60 characters before the first difference and shows 200;
            // e.g. a difference at 150 shows characters 90 to 289 of each line.
            const qsizetype from = std::max<qsizetype>(0, p - 60);
            return QStringLiteral("block %1 differs:\n  first:  %2\n  second: %3")
                .arg(k + 1)
                .arg(la[k].mid(from, 200), lb[k].mid(from, 200));
        }
    }
    if (la.size() != lb.size())
        return QStringLiteral("block count differs: %1 vs %2").arg(la.size()).arg(lb.size());
    return QString();
}

} // namespace rtf
