// SPDX-License-Identifier: GPL-3.0-or-later
// Formatting that Qt's HTML import puts into a document (a paste from a
// browser or an office program, QTextDocument::setHtml) survives writing the
// document as RTF and reading it back: what Qt shows of the text is the same.
//
// "What Qt shows" is taken from Qt itself, not from the writer: the font of
// each character as the document resolves it (so a heading's size is the size
// it is drawn in), and the block, list, table and image formats as they lay out.
// RTF keeps font sizes in half points and lengths in twips, so sizes are
// compared to the half point and lengths to the twip.

#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace {

// The default font of the documents on both sides, as the topic viewer sets one.
QFont DefaultFont() {
    // Both the pasted and the read document get this font, so sizes that HTML gives relative to
    // the default (headings, big, small, font size=5) resolve from the same base on each side.
    return QFont(QStringLiteral("DejaVu Sans"), 8);
}

// Counts each pixel as 15 twips (1440 twips per inch over 96 pixels), so 30px gives "450";
// rounding to a whole twip lets a length that went through RTF's integer twips compare equal to
// the one Qt holds.
QString Twips(qreal px) {
    return QString::number(std::lround(px * 15));
}

// "-" stands for no colour: an absent property, a NoBrush brush and a fully transparent colour all
// give it, so an explicit transparent brush on one side matches none on the other; otherwise the
// colour's #rrggbb name.
QString Colour(const QTextFormat &f, int property) {
    if (!f.hasProperty(property))
        return QStringLiteral("-");
    const QBrush b = f.brushProperty(property);
    if (b.style() == Qt::NoBrush || b.color().alpha() == 0)
        return QStringLiteral("-");
    return b.color().name();
}

// How a run of text is drawn: the resolved font and the other character formats.
QString ShownChars(QTextDocument &doc, const QTextFragment &frag) {
    // An image run is compared by what it shows: its pixel size, the first eight hex digits of an
    // MD5 of its pixels, and the size the layout draws it at, not by its resource name.
    const QTextCharFormat f = frag.charFormat();
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        // The resource may come back as a QPixmap, as encoded bytes or as a QImage; each branch
        // turns it into a QImage.
        const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(img.name()));
        QImage picture = res.typeId() == QMetaType::QPixmap ? res.value<QPixmap>().toImage()
                         : res.typeId() == QMetaType::QByteArray
                             ? QImage::fromData(res.toByteArray())
                             : res.value<QImage>();
        // One pixel format for both sides, so the same pixels give the same bytes and hash
        // whichever format the image was stored in.
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        const QByteArray pixels(reinterpret_cast<const char *>(picture.constBits()),
                                picture.sizeInBytes());
        // The size the layout gives the picture.
        const QSizeF size = doc.documentLayout()
                                ->handlerForObject(QTextFormat::ImageObject)
                                ->intrinsicSize(&doc, frag.position(), f);
        return QStringLiteral("image %1x%2 %3 shown %4x%5")
            .arg(picture.width())
            .arg(picture.height())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex().left(8)))
            .arg(Twips(size.width()), Twips(size.height()));
    }
    const QFont font = f.font();
    // A font set in pixels has no point size, so pointSizeF() is not positive; 0.75 turns pixels
    // into points, so 20px gives 15pt and the key says 30hp.
    const qreal pt = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    QString letterSpacing = QStringLiteral("normal");
    // Only absolute, non-zero spacing is reported; percentage spacing and zero both read as
    // "normal".
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0)
        letterSpacing = Twips(font.letterSpacing()) + QStringLiteral("tw");
    // Any difference in these fields changes the key, and Shown starts a new run wherever the key
    // changes.
    return QStringLiteral("%1 %2hp w%3 i%4 u%5 o%6 s%7 v%8 caps%9")
               .arg(font.families().value(0))
               .arg(std::lround(pt * 2))
               .arg(font.weight())
               .arg(font.italic())
               .arg(int(f.underlineStyle()))
               .arg(font.overline())
               .arg(font.strikeOut())
               .arg(int(f.verticalAlignment()))
               .arg(int(font.capitalization())) +
           QStringLiteral(" ls%1 ws%2 fg%3 bg%4 href%5")
               .arg(letterSpacing, Twips(font.wordSpacing()),
                    Colour(f, QTextFormat::ForegroundBrush),
                    Colour(f, QTextFormat::BackgroundBrush), f.anchorHref());
}

// How a block is laid out: where its lines start and end, its spacing, and
// what else of its format shows.
// The side of the page a block's lines keep to.
QString VisualAlignment(const QTextBlockFormat &f) {
    // Compares the side the lines keep to, not the flags: AlignRight on a right-to-left block
    // without AlignAbsolute gives "left", and with neither horizontal flag the block keeps to its
    // direction's start side.
    const Qt::Alignment a = f.alignment();
    if (a & Qt::AlignHCenter)
        return QStringLiteral("centre");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    const bool rtl = f.layoutDirection() == Qt::RightToLeft;
    const bool flipped = rtl && !(a & Qt::AlignAbsolute);
    if (a & Qt::AlignRight)
        return flipped ? QStringLiteral("left") : QStringLiteral("right");
    if (a & Qt::AlignLeft)
        return flipped ? QStringLiteral("right") : QStringLiteral("left");
    return rtl ? QStringLiteral("right") : QStringLiteral("left");
}

QString ShownBlock(const QTextDocument &doc, const QTextBlock &b) {
    const QTextBlockFormat f = b.blockFormat();
    // Indent levels count indentWidth each: with the default 40px, -qt-block-indent:2 adds 80px,
    // 1200 twips; a list's own indent is added below.
    qreal left = f.leftMargin() + f.indent() * doc.indentWidth();
    QString list = QStringLiteral("-");
    if (QTextList *l = b.textList()) {
        left += l->format().indent() * doc.indentWidth();
        // Bullet items compare only their style number; numbered items compare the label Qt gives
        // the item, so numbering and its start are checked.
        const QTextListFormat::Style style = l->format().style();
        const bool bullet = style == QTextListFormat::ListDisc ||
                            style == QTextListFormat::ListCircle ||
                            style == QTextListFormat::ListSquare;
        list = bullet ? QStringLiteral("bullet%1").arg(int(style)) : l->itemText(b);
    }
    QString hr = QStringLiteral("-");
    // The rule's width is kept as length type and raw value, so the 50% of an hr width=50% is
    // compared as a percentage, not as a length.
    if (f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const QTextLength w = f.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        hr = QStringLiteral("%1/%2").arg(int(w.type())).arg(w.rawValue());
    }
    QString cell;
    // Inside a table, the block also reports its cell's row and column, the table's size, border,
    // padding and spacing in twips, and the cell's background; outside a table this part stays
    // empty.
    if (QTextTable *table = QTextCursor(b).currentTable()) {
        const QTextTableCell c = table->cellAt(b.position());
        const QTextTableFormat tf = table->format();
        cell = QStringLiteral(" cell %1,%2 of %3x%4 border%5 pad%6 space%7 cellbg%8")
                   .arg(c.row())
                   .arg(c.column())
                   .arg(table->rows())
                   .arg(table->columns())
                   .arg(Twips(tf.border()), Twips(tf.cellPadding()), Twips(tf.cellSpacing()),
                        Colour(c.format(), QTextFormat::BackgroundBrush));
    }
    // A list item's text indent is reported as 0, so only its left edge counts; a proportional
    // line height prints as its percentage (150) and any other type as twips, with the type number
    // after it.
    return QStringLiteral("left%1 right%2 first%3 above%4 below%5 lh%6/%7 align%8 bg%9")
               .arg(Twips(left), Twips(f.rightMargin()), Twips(b.textList() ? 0 : f.textIndent()),
                    Twips(f.topMargin()), Twips(f.bottomMargin()))
               .arg(f.lineHeightType() == QTextBlockFormat::ProportionalHeight
                        ? QString::number(f.lineHeight())
                        : Twips(f.lineHeight()))
               .arg(f.lineHeightType())
               .arg(VisualAlignment(f))
               .arg(Colour(f, QTextFormat::BackgroundBrush)) +
           QStringLiteral(" dir%1 heading%2 nowrap%3 hr%4 pagebreak%5 list %6%7")
               .arg(int(f.layoutDirection()))
               .arg(f.headingLevel())
               .arg(f.nonBreakableLines())
               .arg(hr)
               .arg(int(f.pageBreakPolicy()))
               .arg(list, cell);
}

// One line per block and one per run of equally drawn characters.
QStringList Shown(QTextDocument &doc) {
    // One line per block, then one per run of adjacent fragments with equal keys, so runs are
    // compared by how they are drawn, not by how Qt divides them into fragments.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        lines.append(ShownBlock(doc, b));
        QString key, text;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString k = ShownChars(doc, it.fragment());
            // For fragments "a" and "b" with key K1 then "c" with K2: reaching "c" flushes "ab"
            // K1, and the loop's end flushes "c" K2.
            if (k != key && !text.isEmpty()) {
                lines.append(QStringLiteral("  \"%1\" %2").arg(text, key));
                text.clear();
            }
            key = k;
            text += it.fragment().text();
        }
        if (!text.isEmpty())
            lines.append(QStringLiteral("  \"%1\" %2").arg(text, key));
    }
    return lines;
}

// A 2 x 2 PNG as a data address, as a browser's copy of a picture gives it.
QString PngDataUrl() {
    // Red with one blue pixel at (1,1), so a picture that comes back flipped or rescaled hashes
    // differently.
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.setPixel(1, 1, qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

class TestRtfPaste : public QObject {
    Q_OBJECT
private slots:
    void htmlSurvivesRtf_data();
    void htmlSurvivesRtf();
    void pastedFragmentKeepsHeadingSize();
};

void TestRtfPaste::htmlSurvivesRtf_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("headings") << QStringLiteral(
        "<h1>Title</h1><h2>Part</h2><h3>Section</h3><h4>Sub</h4><h5>Minor</h5><h6>Least</h6>"
        "<p>body</p>");
    QTest::newRow("font sizes") << QStringLiteral(
        "<p>plain <span style='font-size:18pt'>18pt</span> <span style='font-size:20px'>20px"
        "</span> <font size=5>size 5</font> <big>big</big> <small>small</small> "
        "<span style='font-size:x-large'>x-large</span></p>");
    QTest::newRow("weights") << QStringLiteral(
        "<p><b>bold</b> <span style='font-weight:600'>600</span> "
        "<span style='font-weight:300'>300</span> <span style='font-weight:900'>900</span> "
        "<span style='font-weight:500'>500</span> normal</p>");
    QTest::newRow("decorations") << QStringLiteral(
        "<p><i>italic</i> <u>under</u> <span style='text-decoration:overline'>over</span> "
        "<s>struck</s> <span style='text-decoration:underline overline line-through'>all</span> "
        "x<sup>2</sup> H<sub>2</sub>O</p>");
    QTest::newRow("colours and families") << QStringLiteral(
        "<p><span style='color:#c00000'>red</span> <span style='background-color:#ffff00'>"
        "marked</span> <span style='font-family:Liberation Serif'>serif</span> "
        "<code>code</code> <a href='https://example.org/a'>link</a></p>");
    QTest::newRow("letters") << QStringLiteral(
        "<p><span style='letter-spacing:2px'>spaced</span> <span style='word-spacing:6px'>wide "
        "words</span> <span style='font-variant:small-caps'>small caps</span> "
        "<span style='text-transform:uppercase'>upper</span> "
        "<span style='text-transform:lowercase'>LOWER</span> "
        "<span style='text-transform:capitalize'>each word</span></p>");
    QTest::newRow("paragraphs") << QStringLiteral(
        "<p align=center>centred</p><p align=right>right</p><p align=justify>justified</p>"
        "<p style='margin-left:30px; margin-right:20px; text-indent:-10px; margin-top:5px; "
        "margin-bottom:7px'>margins</p><p style='-qt-block-indent:2'>indented twice</p>"
        "<blockquote>quoted</blockquote>");
    // One row each of a proportional height, a fixed pixel height and a line-distance height, the
    // three line height types the key tells apart.
    QTest::newRow("line heights") << QStringLiteral(
        "<p style='line-height:150%'>half again</p><p style='line-height:20px'>at least 20px</p>"
        "<p style='line-height:6px; -qt-line-height-type:line-distance'>distance</p>");
    QTest::newRow("block looks") << QStringLiteral(
        "<p style='background-color:#e0e0ff'>shaded</p><p dir=rtl>right to left</p>"
        "<pre>pre  formatted</pre><p style='page-break-before:always'>new page</p>"
        "<p style='page-break-after:always'>page after</p><hr><p>after the rule</p>"
        "<p dir=rtl align=left>left in right to left</p><p dir=rtl align=right>right</p>"
        "<hr width=50%><p>end</p>");
    QTest::newRow("lists") << QStringLiteral(
        "<ul><li>disc<ul><li>nested circle</li></ul></li></ul><ul type=square><li>square</li>"
        "</ul><ol><li>one</li><li>two</li></ol><ol type=a><li>alpha</li></ol>"
        "<ol type=I><li>roman</li><li>roman two</li></ol>");
    QTest::newRow("table") << QStringLiteral(
        "<table border=0 cellpadding=5 cellspacing=3><tr><td bgcolor=#ffc0c0>pink cell</td>"
        "<td>plain</td></tr><tr><td><b>bold</b></td><td bgcolor=#c0ffc0>green</td></tr></table>"
        "<p>after</p>");
    // Sizes given as both width and height, as neither, and as one of the two, so the layout's
    // scaling of the 2 x 2 picture is compared in each case.
    QTest::newRow("pictures") << QStringLiteral("<p>before <img src='%1' width=20 height=10> "
                                                "after <img src='%1'></p><p><img src='%1' "
                                                "width=40></p><p><img src='%1' height=30></p>")
                                     .arg(PngDataUrl());
}

// Compares what Qt shows before and after one RTF round trip of an HTML paste, then checks that
// writing the read document again gives the same bytes.
void TestRtfPaste::htmlSurvivesRtf() {
    QFETCH(QString, html);
    QTextDocument pasted;
    pasted.setDefaultFont(DefaultFont());
    pasted.setHtml(html);

    // The default font is set before setHtml on each side, so sizes left to the default resolve
    // alike.
    const QByteArray rtf = rtf::WriteRtf(&pasted);
    QTextDocument read;
    read.setDefaultFont(DefaultFont());
    rtf::ReadRtf(rtf, &read);

    const QStringList before = Shown(pasted);
    const QStringList after = Shown(read);
    // Lines are compared first so a failure names the first differing line and shows up to 3000
    // bytes of the RTF; the count is checked after, so extra or missing lines still fail.
    for (qsizetype k = 0; k < std::min(before.size(), after.size()); ++k)
        QVERIFY2(before[k] == after[k],
                 qPrintable(QStringLiteral("line %1:\n  pasted: %2\n  "
                                           "read:   %3\nRTF: %4")
                                .arg(k + 1)
                                .arg(before[k], after[k], QString::fromLatin1(rtf.left(3000)))));
    QCOMPARE(after.size(), before.size());
    // Writing what was read gives the same RTF again.
    QCOMPARE(rtf::WriteRtf(&read), rtf);
}

// The reported fault: a heading pasted into a topic came back in the topic's
// default size after saving and loading.
void TestRtfPaste::pastedFragmentKeepsHeadingSize() {
    // The heading arrives through insertFragment into a document that already has text, not
    // through setHtml on an empty one.
    QTextDocument topic;
    topic.setDefaultFont(DefaultFont());
    QTextCursor cursor(&topic);
    cursor.insertText(QStringLiteral("Notes "));
    cursor.insertFragment(
        QTextDocumentFragment::fromHtml(QStringLiteral("<h1>Heading</h1><p>text</p>"), &topic));

    QTextDocument loaded;
    loaded.setDefaultFont(DefaultFont());
    rtf::ReadRtf(rtf::WriteRtf(&topic), &loaded);
    const QTextCursor found = loaded.find(QStringLiteral("Heading"));
    QVERIFY(!found.isNull());
    QTextCursor at(found);
    // A cursor's charFormat is the format of the character before its position, so one past the
    // match's start reads the "H" of the heading.
    at.setPosition(found.selectionStart() + 1);
    // The default is 8pt, so an h1 is drawn at 16pt.
    QCOMPARE(at.charFormat().font().pointSizeF(), 16.0); // twice the default, as Qt draws <h1>
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
}

QTEST_MAIN(TestRtfPaste)
#include "tst_rtfpaste.moc"
