// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF reader and writer: features, rich-edit conventions, malformed input.

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"
#include "rtf/RtfFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

using namespace rtf;

namespace {

// The fixtures are found through the source path, fixed when the file is compiled, under data/
// beside it. A missing fixture stops the whole run with qFatal rather than failing one test.
QByteArray Fixture(const char *name) {
    // The fixtures sit beside this file (the build's data folder define names
    // the tests folder itself).
    QFile f(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/data/") +
            QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// The character format at the first occurrence of text.
QTextCharFormat FormatOf(QTextDocument &doc, const QString &text) {
    // Not found gives a default format, so any property check on it sees the property as absent.
    QTextCursor c = doc.find(text);
    if (c.isNull())
        return QTextCharFormat();
    // charFormat reports the format of the character before the cursor, so the cursor moves one
    // past the match's start to read the match's first character.
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

QTextBlock BlockWith(QTextDocument &doc, const QString &text) {
    // Text that is not found gives an invalid block, whose textList() is null.
    return doc.find(text).block();
}

// Reads, writes and reads again; fails the test on any difference.
void CheckRoundTrip(QTextDocument &doc) {
    // DocumentDifference compares the read-back document with the first one, and the second write
    // must match the first byte for byte, so the writer's output is stable after one pass.
    const QByteArray written = WriteRtf(&doc);
    QTextDocument again;
    ReadRtf(written, &again);
    const QString diff = DocumentDifference(&doc, &again);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(WriteRtf(&again), written);
}

// The picture behind an image name, decoded.
QImage PictureOf(const QTextDocument &doc, const QString &name) {
    const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(name));
    // A picture resource may be held either as encoded bytes or as a QImage; both cases come back
    // as a QImage.
    if (res.typeId() == QMetaType::QByteArray)
        return QImage::fromData(res.toByteArray());
    return res.value<QImage>();
}

QByteArray Hex(const QByteArray &bytes) {
    return bytes.toHex();
}

// Gives a solid-colour PNG of w × h pixels (3 × 2 by default), for pictures whose bytes and pixels
// can be checked after a round trip.
QByteArray PngBytes(const QColor &colour, int w = 3, int h = 2) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

// Each slot reads RTF or builds a document, checks what Qt holds, and in most cases ends with
// CheckRoundTrip, so every reader feature is also checked through the writer.
class TestRtf : public QObject {
    Q_OBJECT
private slots:
    void plainTextAndEmpty();
    void characterFormats_data();
    void characterFormats();
    void raisedAndLoweredText();
    void richEditFixture();
    void linkFormattingIsWrittenAsRichEditDoes();
    void explicitBlackIsNotAutomatic();
    void richEditListsWriteBack();
    void wordListTables();
    void wordMultiLevelNumbering();
    void adjacentListsStaySeparate();
    void listIndentsForCommands();
    void codePages_data();
    void codePages();
    void paragraphs();
    void pictures();
    void dibPicture();
    void opaqueObjects();
    void fields();
    void otherEditorsConventions_data();
    void otherEditorsConventions();
    void hiddenText();
    void tables();
    void writerEscapesAndHeader();
    void writerIsDeterministic();
    void symbolFontText_data();
    void symbolFontText();
    void malformed_data();
    void malformed();
    void deepNesting();
};

void TestRtf::plainTextAndEmpty() {
    QTextDocument doc;
    // With no {\rtf header the input is plain text; CR LF, a lone CR and a lone LF each end a
    // block, giving 4 blocks.
    ReadRtf("first line\r\nsecond line\rthird\nfourth", &doc);
    QCOMPARE(doc.blockCount(), 4);
    QCOMPARE(doc.toPlainText(), QStringLiteral("first line\nsecond line\nthird\nfourth"));

    ReadRtf(QByteArray(), &doc);
    // Empty input still leaves one block, since a QTextDocument always has at least one.
    QCOMPARE(doc.blockCount(), 1);
    QVERIFY(doc.isEmpty());

    // Non-UTF-8 plain text is Windows-1252, as the rich-edit control loads it.
    ReadRtf("caf\xe9 \x80", &doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("caf\u00e9 \u20ac"));
    CheckRoundTrip(doc);

    // UTF-16 by its byte order mark, which is not text; U+FFFC would pose as an
    // object that is not there.
    ReadRtf(QByteArray::fromHex("fffe6100fcff0d000a006200"), &doc); // a U+FFFC CR LF b
    QCOMPARE(doc.toPlainText(), QStringLiteral("a\nb"));
    // The big-endian mark FE FF followed by 00 61 gives just "a"; the mark itself is not text.
    ReadRtf(QByteArray::fromHex("feff0061"), &doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("a"));
    CheckRoundTrip(doc);
}

void TestRtf::characterFormats_data() {
    // body is placed into a fixed header with two fonts and three colours; check selects which
    // property is read from the format of "X".
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("bold") << QByteArray("\\b X") << "bold" << QVariant(true);
    QTest::newRow("bold off") << QByteArray("\\b\\b0 X") << "bold" << QVariant(false);
    QTest::newRow("italic") << QByteArray("\\i X") << "italic" << QVariant(true);
    QTest::newRow("strike") << QByteArray("\\strike X") << "strike" << QVariant(true);
    QTest::newRow("ul") << QByteArray("\\ul X") << "ulstyle"
                        << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("uld dotted") << QByteArray("\\uld X") << "ulstyle"
                                << QVariant(int(QTextCharFormat::DotLine));
    QTest::newRow("uldash") << QByteArray("\\uldash X") << "ulstyle"
                            << QVariant(int(QTextCharFormat::DashUnderline));
    QTest::newRow("ulwave") << QByteArray("\\ulwave X") << "ulstyle"
                            << QVariant(int(QTextCharFormat::WaveUnderline));
    QTest::newRow("ulw kind") << QByteArray("\\ulw X") << "ulkind"
                              << QVariant(QStringLiteral("ulw"));
    QTest::newRow("uldb kind") << QByteArray("\\uldb X") << "ulkind"
                               << QVariant(QStringLiteral("uldb"));
    QTest::newRow("ulnone") << QByteArray("\\uld\\ulnone X") << "ulstyle"
                            << QVariant(int(QTextCharFormat::NoUnderline));
    // \fs counts half points: 21 gives 10.5 points.
    QTest::newRow("half points") << QByteArray("\\fs21 X") << "size" << QVariant(10.5);
    // With no \fs at all, the test expects 12 points.
    QTest::newRow("default size") << QByteArray("X") << "size" << QVariant(12.0);
    QTest::newRow("font") << QByteArray("\\f1 X") << "family"
                          << QVariant(QStringLiteral("Courier New"));
    // Entry 0 of the colour table is the empty automatic one before the first semicolon, so \cf1
    // is (0,128,0), i.e. #008000.
    QTest::newRow("colour") << QByteArray("\\cf1 X") << "fg" << QVariant(QStringLiteral("#008000"));
    // \cf0 is automatic colour: no foreground property is set, which the colour lambda reports as
    // "none".
    QTest::newRow("cf0 automatic")
        << QByteArray("\\cf1\\cf0 X") << "fg" << QVariant(QStringLiteral("none"));
    // \cf2 is a black entry in the table; it must be kept as an explicit #000000 rather than being
    // taken as automatic.
    QTest::newRow("explicit black")
        << QByteArray("\\cf2 X") << "fg" << QVariant(QStringLiteral("#000000"));
    QTest::newRow("highlight") << QByteArray("\\highlight3 X") << "bg"
                               << QVariant(QStringLiteral("#ffff00"));
    QTest::newRow("super") << QByteArray("\\super X") << "valign"
                           << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("sub") << QByteArray("\\sub X") << "valign"
                         << QVariant(int(QTextCharFormat::AlignSubScript));
    // \plain must drop bold, italic, colour and the 20-point size, and return to 12 points in
    // Arial, the \deff0 font.
    QTest::newRow("plain resets") << QByteArray("\\b\\i\\cf1\\fs40\\plain X") << "plain"
                                  << QVariant(true);
    QTest::newRow("group restores") << QByteArray("{\\b A}X") << "bold" << QVariant(false);
}

void TestRtf::characterFormats() {
    QFETCH(QByteArray, body);
    QFETCH(QString, check);
    QFETCH(QVariant, expected);
    // \deff0 makes Arial the default font. The colour table's entries 1, 2 and 3 are green, black
    // and yellow, matching the \cf and \highlight rows.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fmodern Courier New;}}"
        "{\\colortbl ;\\red0\\green128\\blue0;\\red0\\green0\\blue0;\\red255\\green255\\blue0;}"
        "\\pard " +
        body + "\\par}";
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(rtf, &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    const QTextCharFormat f = FormatOf(doc, QStringLiteral("X"));
    // Returning "none" when the brush property is absent lets automatic colour be told apart from
    // explicit black.
    auto colour = [](const QTextCharFormat &fmt, int prop) {
        return fmt.hasProperty(prop) ? fmt.brushProperty(prop).color().name()
                                     : QStringLiteral("none");
    };
    QVariant actual;
    if (check == "bold")
        actual = f.fontWeight() == QFont::Bold;
    else if (check == "italic")
        actual = f.fontItalic();
    else if (check == "strike")
        actual = f.fontStrikeOut();
    else if (check == "ulstyle")
        actual = int(f.underlineStyle());
    else if (check == "ulkind") {
        QCOMPARE(f.underlineStyle(), QTextCharFormat::SingleUnderline);
        actual = f.stringProperty(UnderlineKindProperty);
    } else if (check == "size")
        actual = f.fontPointSize();
    else if (check == "family")
        actual = f.fontFamilies().toStringList().value(0);
    else if (check == "fg")
        actual = colour(f, QTextFormat::ForegroundBrush);
    else if (check == "bg")
        actual = colour(f, QTextFormat::BackgroundBrush);
    else if (check == "valign")
        actual = int(f.verticalAlignment());
    else if (check == "plain")
        actual = f.fontWeight() != QFont::Bold && !f.fontItalic() &&
                 !f.hasProperty(QTextFormat::ForegroundBrush) && f.fontPointSize() == 12.0 &&
                 f.fontFamilies().toStringList().value(0) == QLatin1String("Arial");
    QCOMPARE(actual, expected);
    if (check == "ulstyle" && expected.toInt() == QTextCharFormat::DotLine)
        QVERIFY(!f.fontUnderline()); // Qt reports no underline for the dotted style
    // Every row goes through the writer and back, so each format must survive writing.
    CheckRoundTrip(doc);
}

// Raised and lowered text as other editors write it (\upN, \dnN): shown as
// super- and subscript, written back as it came; \super and \sub stay theirs.
void TestRtf::raisedAndLoweredText() {
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard "
                           "E = mc{{\\*\\updnprop8000}\\up8 2} and H{{\\*\\updnprop8000}\\dn2 2}O, "
                           "x{\\super 3} y{\\sub 4} z{\\up 5}{\\up8\\up0 6}\\par}";
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(rtf, &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(doc.toPlainText(), QString("E = mc2 and H2O, x3 y4 z56"));
    // at reads the format of the character at pos (hence pos + 1) and gives "alignment/raise",
    // where 1 is AlignSuperScript and 2 is AlignSubScript in QTextCharFormat.
    const auto at = [&](int pos) {
        QTextCursor c(&doc);
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        return QStringLiteral("%1/%2").arg(f.verticalAlignment()).arg(f.intProperty(RaiseProperty));
    };
    const QString text = doc.toPlainText();
    QCOMPARE(at(text.indexOf("2")), QString("1/8"));
    // \dn2 gives subscript with a raise of -2, so the sign records direction.
    QCOMPARE(at(text.indexOf("2O")), QString("2/-2"));
    QCOMPARE(at(text.indexOf("3")), QString("1/0"));
    QCOMPARE(at(text.indexOf("4")), QString("2/0"));
    QCOMPARE(at(text.indexOf("5")), QString("1/6")); // \up without a number: 3 points
    QCOMPARE(at(text.indexOf("6")), QString("0/0"));
    QCOMPARE(at(text.indexOf("O")), QString("0/0"));
    const QByteArray written = WriteRtf(&doc);
    QVERIFY(written.contains("\\up8 2"));
    QVERIFY(written.contains("\\dn2 2"));
    QVERIFY(written.contains("\\super 3"));
    QVERIFY(written.contains("\\sub 4"));
    CheckRoundTrip(doc);

    // Text whose alignment was changed afterwards is written as it is now.
    QTextCursor c = doc.find(QStringLiteral("2O"));
    c.setPosition(c.selectionStart());
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextCharFormat up;
    up.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.mergeCharFormat(up);
    QTextDocument again;
    ReadRtf(WriteRtf(&doc), &again);
    QCOMPARE(FormatOf(again, QStringLiteral("2O")).verticalAlignment(),
             QTextCharFormat::AlignSuperScript);
}

void TestRtf::richEditFixture() {
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(Fixture("richedit.rtf"), &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(doc.toPlainText(),
             QStringLiteral("Plain bold italic under gone half caf\u00e9 \u20ac \u3042\n"
                            "Wiki and Unlinked text\n"
                            "first bullet\nsecond bullet\nbetween\none\ntwo\nthree\n"
                            "See the site now."));
    QCOMPARE(FormatOf(doc, "half").fontPointSize(), 10.5);
    // The fixture's body text is 11 points, and "half" is 10.5.
    QCOMPARE(FormatOf(doc, "Plain").fontPointSize(), 11.0);
    const QTextBlockFormat para = doc.begin().blockFormat();
    // 200 twips after the paragraph; a proportional height of 115 corresponds to \sl276\slmult1,
    // since 276 / 240 = 1.15.
    QCOMPARE(PxToTwips(para.bottomMargin()), 200);
    QCOMPARE(para.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(para.lineHeight(), 115.0);
    CheckRoundTrip(doc);
}

void TestRtf::linkFormattingIsWrittenAsRichEditDoes() {
    // A wiki link as the viewer makes it: green, dotted underline.
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("see ");
    QTextCharFormat link;
    link.setForeground(QColor(0, 128, 0));
    link.setUnderlineStyle(QTextCharFormat::DotLine);
    c.insertText("Ideas", link);
    c.insertText(" later", QTextCharFormat());
    const QByteArray rtf = WriteRtf(&doc);
    // Only one colour is used, so the table holds the automatic entry and green as \cf1.
    QVERIFY(rtf.contains("{\\colortbl ;\\red0\\green128\\blue0;}"));
    // Two spaces follow \cf0: the first ends the control word and the second is the text's own
    // space.
    QVERIFY(rtf.contains("\\uld\\cf1 Ideas\\ulnone\\cf0  later"));

    QTextDocument again;
    ReadRtf(rtf, &again);
    const QTextCharFormat f = FormatOf(again, "Ideas");
    QCOMPARE(f.underlineStyle(), QTextCharFormat::DotLine);
    QCOMPARE(f.foreground().color(), QColor(0, 128, 0));
    QVERIFY(!FormatOf(again, "later").hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(FormatOf(again, "later").underlineStyle(), QTextCharFormat::NoUnderline);
    // Text typed without a font of its own comes back without one.
    QVERIFY(FormatOf(again, "see").fontFamilies().toStringList().isEmpty());
}

// Black set by hand must get a table entry and \cf1; writing it as \cf0 would turn it into
// automatic colour on reading.
void TestRtf::explicitBlackIsNotAutomatic() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat black;
    black.setForeground(QColor(0, 0, 0));
    c.insertText("unlinked", black);
    c.insertText(" auto", QTextCharFormat());
    const QByteArray rtf = WriteRtf(&doc);
    QVERIFY(rtf.contains("{\\colortbl ;\\red0\\green0\\blue0;}"));
    QVERIFY(rtf.contains("\\cf1 unlinked\\cf0  auto"));
    QTextDocument again;
    ReadRtf(rtf, &again);
    QCOMPARE(FormatOf(again, "unlinked").foreground().color(), QColor(Qt::black));
    QVERIFY(!FormatOf(again, "auto").hasProperty(QTextFormat::ForegroundBrush));
}

void TestRtf::richEditListsWriteBack() {
    QTextDocument doc;
    ReadRtf(Fixture("richedit.rtf"), &doc);
    const QTextBlock b1 = BlockWith(doc, "first bullet");
    const QTextBlock b2 = BlockWith(doc, "second bullet");
    QVERIFY(b1.textList());
    // Both bullets must share one QTextList, and the paragraph "between" has none.
    QCOMPARE(b1.textList(), b2.textList());
    QCOMPARE(b1.textList()->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!BlockWith(doc, "between").textList());
    const QTextBlock n3 = BlockWith(doc, "three");
    QVERIFY(n3.textList());
    QCOMPARE(n3.textList()->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(n3.textList()->format().numberSuffix(), QStringLiteral("."));
    // itemText numbers from the list's start: "three" is the third item, so its label is "3.".
    QCOMPARE(n3.textList()->itemText(n3), QStringLiteral("3."));

    const QByteArray rtf = WriteRtf(&doc);
    QVERIFY(
        rtf.contains("\\pard{\\pntext\\f1 \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb "
                     "\\'b7}}\\fi-360\\li720\\sa200\\sl276\\slmult1 first bullet\\par\r\n"));
    QVERIFY(
        rtf.contains("{\\pntext\\f0 3.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{"
                     "\\pntxta .}}\\fi-360\\li720"));
    // The Symbol font that the bullets use is added to the font table with \fcharset2.
    QVERIFY(rtf.contains("{\\f1\\fnil\\fcharset2 Symbol;}"));
}

void TestRtf::wordListTables() {
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(Fixture("wordlists.rtf"), &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Three\nSub a\nFour\nDot\nPlain"));
    const QTextBlock three = BlockWith(doc, "Three");
    const QTextBlock four = BlockWith(doc, "Four");
    QVERIFY(three.textList());
    QCOMPARE(three.textList(), four.textList()); // numbering continues across the sub-level
    const QTextListFormat lf = three.textList()->format();
    QCOMPARE(lf.style(), QTextListFormat::ListDecimal);
    QCOMPARE(lf.numberSuffix(), QStringLiteral(")"));
    // The list starts at 3, which is why the next item is written as "4)" below.
    QCOMPARE(lf.intProperty(ListStartProperty), 3);
    QCOMPARE(BlockWith(doc, "Sub a").textList()->format().style(), QTextListFormat::ListLowerAlpha);
    QCOMPARE(BlockWith(doc, "Dot").textList()->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!BlockWith(doc, "Plain").textList());
    // Written as the rich-edit control's numbering, numbers kept.
    const QByteArray rtf = WriteRtf(&doc);
    QVERIFY(rtf.contains("{\\pntext\\f0 4)\\tab}"));
    CheckRoundTrip(doc);
}

// The four label checks trace the numbering: level 2 counts 1, 2 under A, then restarts at 1 under
// B.
void TestRtf::wordMultiLevelNumbering() {
    // Level 2 shows "%1.%2." and restarts under each level-1 item; the override
    // starts level 2 of the second list at 5; indents come from the list table
    // when the paragraph has none.
    const QByteArray rtf =
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
        "\\fi-360\\li720}{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}"
        "\\fi-432\\li1152}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid7"
        "{\\lfolevel}{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}}"
        "\\pard\\ls1 A\\par\\pard\\ls1\\ilvl1 A1\\par A2\\par"
        "\\pard\\ls1 B\\par\\pard\\ls1\\ilvl1 B1\\par"
        "\\pard\\ls2\\ilvl1\\li2000\\fi-200 C5\\par}";
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    auto label = [&](const char *text) { return ListItemLabel(BlockWith(doc, text)); };
    QCOMPARE(label("A"), QStringLiteral("1."));
    QCOMPARE(label("A1"), QStringLiteral("1.1."));
    QCOMPARE(label("A2"), QStringLiteral("1.2."));
    QCOMPARE(label("B"), QStringLiteral("2."));
    QCOMPARE(label("B1"), QStringLiteral("2.1.")); // restarted under B
    // \ls2 starts level 2 at 5; no level-1 item comes before it under \ls2, so its first number
    // reads 1.
    QCOMPARE(label("C5"), QStringLiteral("1.5."));
    QCOMPARE(BlockWith(doc, "A").textList(), BlockWith(doc, "B").textList());
    const QTextBlock a1 = BlockWith(doc, "A1");
    // StartIndentTwips is \li plus \fi and OffsetTwips is the hanging amount: 1152 - 432 = 720,
    // and the offset is 432.
    QCOMPARE(StartIndentTwips(a1), 1152 - 432);
    QCOMPARE(OffsetTwips(a1), 432);
    const QTextBlock c5 = BlockWith(doc, "C5"); // its own indents win
    // C5's own \li2000\fi-200 give 1800 and 200, in place of the list table's level-2 indents.
    QCOMPARE(StartIndentTwips(c5), 1800);
    QCOMPARE(OffsetTwips(c5), 200);
    CheckRoundTrip(doc);
}

void TestRtf::adjacentListsStaySeparate() {
    // Two numbered lists of the same kind, one after the other.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    lf.setNumberSuffix(QStringLiteral("."));
    c.insertText(QStringLiteral("one"));
    // Each createList call makes a separate QTextList even though both have the same format; "two"
    // joins the first list through insertBlock.
    c.createList(lf);
    c.insertBlock();
    c.insertText(QStringLiteral("two"));
    c.insertBlock();
    c.insertText(QStringLiteral("again one"));
    c.createList(lf);
    QTextDocument again;
    ReadRtf(WriteRtf(&doc), &again);
    QVERIFY(BlockWith(again, "two").textList());
    QCOMPARE(BlockWith(again, "one").textList(), BlockWith(again, "two").textList());
    QVERIFY(BlockWith(again, "again one").textList() != BlockWith(again, "two").textList());
    // itemNumber is zero-based, so 0 means "again one" restarts its numbering instead of
    // continuing at 3.
    QCOMPARE(BlockWith(again, "again one").textList()->itemNumber(BlockWith(again, "again one")),
             0);
    CheckRoundTrip(again);

    // The rich-edit control's lead-ins: the numbering continues unless one shows the first number.
    ReadRtf("{\\rtf1 \\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}a\\par"
            "\\pard{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}b\\par"
            "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}c\\par}",
            &again);
    QCOMPARE(BlockWith(again, "a").textList(), BlockWith(again, "b").textList());
    QVERIFY(BlockWith(again, "c").textList() != BlockWith(again, "b").textList());
}

void TestRtf::listIndentsForCommands() {
    QTextDocument doc;
    ReadRtf(Fixture("richedit.rtf"), &doc);
    const QTextBlock item = BlockWith(doc, "first bullet");
    // \li720 with \fi-360 gives a start of 360 and a hanging offset of 360.
    QCOMPARE(StartIndentTwips(item), 360);
    QCOMPARE(OffsetTwips(item), 360);
    QCOMPARE(item.blockFormat().textIndent(), 0.0); // Qt draws the bullet left of the text
    QCOMPARE(PxToTwips(item.blockFormat().leftMargin()), 720);

    // The commands' indent change on an ordinary paragraph: 25 twips + 10 pt.
    QTextCursor c(BlockWith(doc, "between"));
    QTextBlockFormat f = c.blockFormat();
    // 25 twips plus 10 points (200 twips) gives 225, and the start indent and \li225 both show it.
    SetParagraphIndents(f, false, 25 + 200, 0);
    c.setBlockFormat(f);
    QCOMPARE(StartIndentTwips(c.block()), 225);
    QVERIFY(WriteRtf(&doc).contains("\\li225"));
    CheckRoundTrip(doc);
}

void TestRtf::codePages_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("ansicpg1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'e8\\'9a}")
                                 << "\u010d\u0161";
    QTest::newRow("fcharset204 cyrillic")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'c0\\'e1}")
        << "\u0410\u0431";
    QTest::newRow("fcharset161 greek")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset161 Arial;}}\\f0 \\'e1}") << "\u03b1";
    QTest::newRow("874 thai") << QByteArray("{\\rtf1\\ansi\\ansicpg874 \\'a1}") << "\u0e01";
    QTest::newRow("932 shift-jis")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << "\u3042\u3044";
    QTest::newRow("936 gbk") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}")
                             << "\u4f60\u597d";
    QTest::newRow("949 korean") << QByteArray("{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1}") << "\ud55c";
    QTest::newRow("950 big5") << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4}") << "\u4e2d";
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1\\ansi caf\xe9}") << "caf\u00e9";
    QTest::newRow("u with uc1 fallback") << QByteArray("{\\rtf1\\uc1 a\\u8364?b}") << "a\u20acb";
    QTest::newRow("uc2 skips two hex")
        << QByteArray("{\\rtf1\\uc2 a\\u8364\\'80\\'80b}") << "a\u20acb";
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0 a\\u8364 b}") << "a\u20acb";
    QTest::newRow("negative u") << QByteArray("{\\rtf1 \\u-3913?}") << "\uf0b7";
    // -10179 and -8704 become the surrogates 0xD83D and 0xDE00, which together form one character.
    QTest::newRow("surrogate pair")
        << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("\xf0\x9f\x98\x80");
    // In a font with \fcharset2, \'b7 is read as the bullet U+2022.
    QTest::newRow("symbol bullet")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fnil\\fcharset2 Symbol;}}\\f1 \\'b7}") << "\u2022";
    // With no \fcharset, the "Cyr" suffix of the font name selects Cyrillic decoding.
    QTest::newRow("font name suffix")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1 Arial Cyr;}}\\f1 \\'c0}") << "\u0410";
    QTest::newRow("escaped specials")
        << QByteArray("{\\rtf1 \\{\\}\\\\\\~\\emdash}") << "{}\\\u00a0\u2014";
}

void TestRtf::codePages() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    // toRawText keeps the no-break space from \~, which toPlainText would turn into a plain space.
    QCOMPARE(doc.toRawText(), text);
    CheckRoundTrip(doc);
}

void TestRtf::paragraphs() {
    // The third paragraph has a left tab at 720 and a right tab at 5000; \page starts a fourth
    // block.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                           "\\pard\\li1234\\fi-300\\ri99\\sb120\\sa240\\qc centred\\par"
                           "\\pard\\qr\\sl-400\\slmult0 right\\par"
                           "\\pard\\qj\\tx720\\tqr\\tx5000 a\\tab b\\line c\\page next\\par}";
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    QCOMPARE(doc.blockCount(), 4);
    const QTextBlockFormat f = doc.begin().blockFormat();
    QCOMPARE(f.alignment(), Qt::AlignHCenter);
    QCOMPARE(PxToTwips(f.leftMargin()), 1234);
    QCOMPARE(PxToTwips(f.textIndent()), -300);
    QCOMPARE(PxToTwips(f.rightMargin()), 99);
    QCOMPARE(PxToTwips(f.topMargin()), 120);
    QCOMPARE(PxToTwips(f.bottomMargin()), 240);
    // The first line starts at \li plus \fi: 1234 - 300 = 934.
    QCOMPARE(StartIndentTwips(doc.begin()), 934);
    QCOMPARE(OffsetTwips(doc.begin()), 300);
    const QTextBlock right = doc.begin().next();
    QCOMPARE(right.blockFormat().alignment(), Qt::AlignRight);
    // A negative \sl is an exact line height, so the result is FixedHeight.
    QCOMPARE(right.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    const QTextBlock third = right.next();
    // \line stays in the block as U+2028 instead of starting a new one.
    QCOMPARE(third.text(), QStringLiteral("a\tb\u2028c"));
    QCOMPARE(third.blockFormat().tabPositions().size(), 2);
    QCOMPARE(third.blockFormat().tabPositions().at(1).type, QTextOption::RightTab);
    QVERIFY(third.next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    const QByteArray out = WriteRtf(&doc);
    // The writer puts \fi before \li and writes the font and size, \f0\fs24, after the paragraph
    // words.
    QVERIFY(out.contains("\\fi-300\\li1234\\ri99\\sb120\\sa240\\qc \\f0\\fs24 centred\\par\r\n"));
    QVERIFY(out.contains("\\sl-400\\slmult0\\qr right"));
    QVERIFY(out.contains("\\qj\\tx720\\tqr\\tx5000 a\\tab b\\line c\\par\r\n"));
    CheckRoundTrip(doc);
}

void TestRtf::pictures() {
    const QByteArray png = PngBytes(Qt::red);
    QImage jpegImage(4, 4, QImage::Format_RGB32);
    jpegImage.fill(Qt::blue);
    QByteArray jpeg;
    {
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        jpegImage.save(&buf, "JPEG");
    }
    // The JPEG comes wrapped in \*\shppict with a WMF in \nonshppict; only the shppict picture is
    // kept.
    const QByteArray rtf = "{\\rtf1\\ansi "
                           "A{\\pict\\pngblip\\picw3\\pich2\\picwgoal900\\pichgoal600\n" +
                           Hex(png) +
                           "}B"
                           "{\\*\\shppict{\\pict\\jpegblip\\picscalex50\\picscaley50 " +
                           Hex(jpeg) + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}C\\par}";
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(rtf, &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // Each picture is one U+FFFC in the text, and the WMF alternative gives no character.
    QCOMPARE(doc.toPlainText(), QStringLiteral("A\ufffcB\ufffcC"));
    QTextCursor c(&doc);
    // Position 2 reads the character at 1, the first picture.
    c.setPosition(2);
    QVERIFY(c.charFormat().isImageFormat());
    const QTextImageFormat first = c.charFormat().toImageFormat();
    // \picwgoal900 is 900 twips, 60 pixels at 15 twips per pixel.
    QCOMPARE(first.width(), 60.0); // 900 twips
    QCOMPARE(first.height(), 40.0);
    const QImage img = PictureOf(doc, first.name());
    QCOMPARE(img.size(), QSize(3, 2));
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::red));
    c.setPosition(4);
    const QTextImageFormat second = c.charFormat().toImageFormat();
    // \picscalex50 halves the JPEG's 4-pixel width.
    QCOMPARE(second.width(), 2.0); // half of 4 pixels
    // The JPEG's file bytes are kept under a user resource beside the decoded image, and the
    // writer uses them to write the picture back unchanged.
    QCOMPARE(
        doc.resource(QTextDocument::UserResource, OriginalBytesUrl(second.name())).toByteArray(),
        jpeg);
    // PNG and JPEG go back byte for byte.
    const QByteArray out = WriteRtf(&doc);
    QVERIFY(out.contains("{\\pict\\pngblip\\picw3\\pich2\\picwgoal900\\pichgoal600\r\n"));
    QVERIFY(QByteArray(out).replace("\r\n", "").contains(Hex(png)));
    QVERIFY(QByteArray(out).replace("\r\n", "").contains(Hex(jpeg)));
    // The dropped \nonshppict alternative is not written.
    QVERIFY(!out.contains("wmetafile"));
    CheckRoundTrip(doc);
    // Qt draws the picture from the kept bytes.
    QImage canvas(300, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    doc.drawContents(&painter);
    painter.end();
    bool red = false;
    for (int y = 0; y < canvas.height() && !red; ++y)
        for (int x = 0; x < canvas.width() && !red; ++x)
            red = canvas.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(red);

    // A picture inserted by the program is written as PNG with its display size.
    QTextDocument made;
    QImage green(5, 5, QImage::Format_RGB32);
    green.fill(Qt::green);
    made.addResource(QTextDocument::ImageResource, QUrl("mem:green"), green);
    QTextCursor mc(&made);
    QTextImageFormat f;
    f.setName("mem:green");
    f.setWidth(10);
    f.setHeight(10);
    mc.insertImage(f);
    const QByteArray madeRtf = WriteRtf(&made);
    // An inserted picture keeps its pixel size in \picw and \pich (5) and its display size of 10
    // pixels as 150 twips in the goals.
    QVERIFY(madeRtf.contains("\\pngblip\\picw5\\pich5\\picwgoal150\\pichgoal150"));
    QTextDocument back;
    ReadRtf(madeRtf, &back);
    QTextCursor bc(&back);
    bc.setPosition(1);
    QCOMPARE(bc.charFormat().toImageFormat().width(), 10.0);
}

void TestRtf::dibPicture() {
    // A 2x1 24-bit device-independent bitmap: header, then one row (blue, red) padded to 8 bytes.
    QByteArray dib(40, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            dib[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    // put32 writes little-endian values: the header size is 40, the width 2 and the height 1. Byte
    // 12 holds 1 plane and byte 14 holds 24 bits per pixel.
    put32(0, 40);
    put32(4, 2);
    put32(8, 1);
    dib[12] = 1;
    dib[14] = 24;
    dib.append(QByteArray::fromHex("ff00000000ff0000"));
    const QByteArray rtf = "{\\rtf1 {\\pict\\dibitmap0\\picw2\\pich1 " + Hex(dib) + "}}";
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    QTextCursor c(&doc);
    c.setPosition(1);
    QVERIFY(c.charFormat().isImageFormat());
    const QImage img =
        doc.resource(QTextDocument::ImageResource, QUrl(c.charFormat().toImageFormat().name()))
            .value<QImage>();
    QCOMPARE(img.size(), QSize(2, 1));
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(1, 0), QColor(Qt::red));
    // A DIB is not written back as it came but as PNG, and the round trip then compares its
    // pixels.
    QVERIFY(WriteRtf(&doc).contains("\\pngblip")); // written as PNG
    CheckRoundTrip(doc);

    // A picture claiming millions of pixels is shown at most 1,000,000 twips
    // in its larger direction, in its shape; Qt's layout stalls on it otherwise.
    ReadRtf("{\\rtf1 {\\pict\\pngblip\\picwgoal30\\pichgoal1000000\\picscaley10000 " +
                Hex(PngBytes(Qt::red, 1, 1)) + "}\\par after\\par}",
            &doc);
    c.setPosition(0);
    // The cursor is placed again at 0 and then at 1 in the re-read document, to read the picture's
    // format.
    c.setPosition(1);
    const QTextImageFormat tall = c.charFormat().toImageFormat();
    // The height is capped at 1,000,000 twips, i.e. 1,000,000 / 15 pixels, and the width ends at
    // one twip.
    QCOMPARE(tall.height(), 1000000 / 15.0);
    QCOMPARE(tall.width(), 1 / 15.0);
    // The layout got through the picture: the document is at least as tall as the capped picture.
    QVERIFY(doc.documentLayout()->documentSize().height() > 66666);
    CheckRoundTrip(doc);
    // A goal size that scales down to nothing leaves the picture's own pixels.
    ReadRtf("{\\rtf1 {\\pict\\pngblip\\picwgoal3\\pichgoal3\\picscaley1 " +
                Hex(PngBytes(Qt::red, 3, 2)) + "}}",
            &doc);
    c.setPosition(0);
    c.setPosition(1);
    QCOMPARE(
        QSizeF(c.charFormat().toImageFormat().width(), c.charFormat().toImageFormat().height()),
        QSizeF(3, 2));
    CheckRoundTrip(doc);
}

void TestRtf::opaqueObjects() {
    // A WMF and an embedded object cannot be shown as pictures; each is kept whole as RTF in an
    // opaque object.
    const QByteArray wmf =
        "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 0100090000}";
    const QByteArray object = "{\\object\\objemb\\objw2880\\objh1440{\\*\\objclass Package}"
                              "{\\*\\objdata 01050000020000000800000050616b6167650000}"
                              "{\\result{\\pict\\pngblip " +
                              Hex(PngBytes(Qt::yellow, 4, 4)) + "}}}";
    const QByteArray rtf = "{\\rtf1\\ansi before " + wmf + " mid " + object + " after\\par}";
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(rtf, &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(doc.toPlainText(), QStringLiteral("before \ufffc mid \ufffc after"));
    QTextCursor c(&doc);
    // "before " is 7 characters, so the WMF's mark is at 7, read from position 8.
    c.setPosition(8);
    const QTextCharFormat pic = c.charFormat();
    QCOMPARE(pic.objectType(), int(OpaqueObjectType));
    QCOMPARE(pic.property(OpaqueRtfProperty).toByteArray(), wmf);
    QCOMPARE(pic.stringProperty(OpaqueLabelProperty), QStringLiteral("Picture (WMF)"));
    // \picwgoal1440 is 96 pixels at 15 twips per pixel.
    QCOMPARE(pic.doubleProperty(OpaqueWidthProperty), 96.0);
    // "before ", the mark and " mid " take 13 characters, so the object's mark is at 13.
    c.setPosition(14);
    const QTextCharFormat obj = c.charFormat();
    QCOMPARE(obj.objectType(), int(OpaqueObjectType));
    QCOMPARE(obj.property(OpaqueRtfProperty).toByteArray(), object);
    QCOMPARE(obj.stringProperty(OpaqueLabelProperty), QStringLiteral("Object: Package"));
    // The object's preview is its \result picture, the 4 × 4 PNG.
    QCOMPARE(obj.property(OpaquePreviewProperty).value<QImage>().size(), QSize(4, 4));
    {
        // Word gives an object's shown picture as {\*\shppict ...}{\nonshppict ...}.
        QTextDocument word;
        ReadRtf("{\\rtf1 {\\object\\objemb{\\*\\objclass PBrush}{\\*\\objdata 01}{\\result "
                "{\\*\\shppict{\\pict\\pngblip " +
                    Hex(PngBytes(Qt::red, 5, 3)) + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}}}",
                &word);
        // Inside \result, the PNG in \*\shppict becomes the preview, not the WMF.
        QCOMPARE(FormatOf(word, "\ufffc").property(OpaquePreviewProperty).value<QImage>().size(),
                 QSize(5, 3));
    }
    // Laid out at their size by the registered handler.
    QTextObjectInterface *handler = doc.documentLayout()->handlerForObject(OpaqueObjectType);
    QVERIFY(handler);
    // 1440 × 720 twips gives 96 × 48 pixels.
    QCOMPARE(handler->intrinsicSize(&doc, 7, pic), QSizeF(96, 48));
    // Written back byte for byte.
    const QByteArray out = WriteRtf(&doc);
    // Both groups are written back exactly as they were read, between the same text.
    QVERIFY(out.contains(" before " + wmf + " mid " + object + " after\\par"));
    CheckRoundTrip(doc);
}

void TestRtf::fields() {
    const QByteArray rtf =
        "{\\rtf1\\ansi "
        "{\\field{\\*\\fldinst{HYPERLINK \"http://a.example/x\"}}{\\fldrslt{\\ul link}}}"
        " {\\field{\\*\\fldinst HYPERLINK \\\\l \"Top\"}{\\fldrslt local{\\plain kept}}}"
        " {\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 7}}"
        " {\\field{\\*\\fldinst TIME}} end\\par}";
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    // A field's result is its text. TIME has no result and adds nothing, hence the two spaces
    // before "end".
    QCOMPARE(doc.toPlainText(), QStringLiteral("link localkept 7  end"));
    const QTextCharFormat link = FormatOf(doc, "link");
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), QStringLiteral("http://a.example/x"));
    QCOMPARE(link.underlineStyle(), QTextCharFormat::SingleUnderline);
    // A HYPERLINK with \l becomes a link to an anchor in the same document: "#Top".
    QCOMPARE(FormatOf(doc, "local").anchorHref(), QStringLiteral("#Top"));
    // A field that is not a link keeps its instruction with the RTF escaping undone: \\* becomes
    // \*.
    QCOMPARE(FormatOf(doc, "7").stringProperty(FieldInstructionProperty),
             QStringLiteral("PAGE \\* MERGEFORMAT"));
    QVERIFY(!FormatOf(doc, "end").isAnchor());
    QVERIFY(FormatOf(doc, "kept").isAnchor()); // \plain inside the result keeps the link
    const QByteArray out = WriteRtf(&doc);
    // The writer puts the instruction in a group of its own and adds \f0\fs24 to the result.
    QVERIFY(out.contains(
        "{\\field{\\*\\fldinst{HYPERLINK \"http://a.example/x\"}}{\\fldrslt{\\f0\\fs24\\ul "
        "link}}}"));
    QVERIFY(out.contains("{\\field{\\*\\fldinst{HYPERLINK \\\\l \"Top\"}}"));
    CheckRoundTrip(doc);
}

void TestRtf::tables() {
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(Fixture("tables.rtf"), &doc, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QTextCursor c = doc.find("A1");
    QTextTable *table = c.currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(table->cellAt(0, 2).firstCursorPosition().block().text(), QStringLiteral("C1"));
    const QTextTableCell b2 = table->cellAt(1, 1);
    QCOMPARE(b2.firstCursorPosition().block().text(), QStringLiteral("B2"));
    // Cell (1,1) holds two blocks, "B2" and "second line".
    QCOMPARE(b2.lastCursorPosition().block().text(), QStringLiteral("second line"));
    QVERIFY(table->cellAt(1, 2).firstCursorPosition().block().text().isEmpty());
    QVERIFY(!doc.find("Before").currentTable());
    QVERIFY(!doc.find("After").currentTable());
    QCOMPARE(doc.begin().text(), QStringLiteral("Before"));
    const QByteArray out = WriteRtf(&doc);
    // Each row gets \trgaph108 and one \cellx per cell at its right edge; each cell's paragraph is
    // \pard\intbl.
    QVERIFY(out.contains(
        "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\r\n"
        "\\pard\\intbl A1\\cell \\pard\\intbl B1\\cell \\pard\\intbl C1\\cell \\row\r\n"));
    CheckRoundTrip(doc);
}

void TestRtf::otherEditorsConventions_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // \chftn in the body becomes a running number, 1 then 2, while the footnote text is skipped.
    QTest::newRow("footnote marks numbered, footnotes skipped")
        << QByteArray("{\\rtf1 a{\\super\\chftn{\\footnote\\chftn x}} b{\\super\\chftn"
                      "{\\footnote\\chftn y}}}")
        << "a1 b2";
    // The inner PAGEREF field's result "3" shows; the outer GOTOBUTTON adds no text of its own.
    QTest::newRow("field in a field's instruction")
        << QByteArray("{\\rtf1 t\\tab{\\field{\\*\\fldinst GOTOBUTTON _Toc1\r\n"
                      "{\\field{\\*\\fldinst PAGEREF _Toc1}{\\fldrslt 3}}}}\\par}")
        << "t\t3";
    // SYMBOL 74 in Wingdings becomes U+F000 + 74 = U+F04A, taking the place of the field's empty
    // result.
    QTest::newRow("SYMBOL field")
        << QByteArray("{\\rtf1 ({\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 12}"
                      "{\\fldrslt\\f1 }})}")
        << "(\uf04a)";
    // In an ordinary font, SYMBOL 169 is the character 169, ©.
    QTest::newRow("SYMBOL field in an ordinary font, no result")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst SYMBOL 169}}}") << "\u00a9";
    // Only the text box's text is kept, decoded with \ansicpg1255; the "9" after \dpx929 is not
    // part of the text.
    QTest::newRow("text box of a drawing object")
        << QByteArray("{\\rtf1\\ansicpg1255 a{\\*\\do\\dobxpage{\\dptxbxtext \\'f2\\'e5\\par}"
                      "\\dpx929 9}b}")
        << "a\u05e2\u05d5\nb";
    QTest::newRow("nested table row definition holding text")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\intbl x\\par\\itap2{\\*\\nesttableprops"
                      "\\trowd\\cellx500 inner\\nestcell\\nestrow}\\itap1 y\\cell\\row}")
        << "\nx\ninner\n\ny\n";
    // 3000 opening braces and 3001 closing ones, so the outer \rtf1 group closes too.
    QTest::newRow("groups nested 3000 deep")
        << QByteArray(3000, '{').prepend("{\\rtf1 ").append("deep").append(QByteArray(3001, '}'))
        << "deep";
}

void TestRtf::otherEditorsConventions() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    QCOMPARE(doc.toPlainText(), text);
    CheckRoundTrip(doc);
}

void TestRtf::hiddenText() {
    QTextDocument doc;
    // The \b group inside the hidden text is not kept; the kept RTF holds only "{\v secret more}".
    ReadRtf("{\\rtf1 shown {\\v secret {\\b more}}\\v0 end\\par}", &doc);
    // Not shown: one object that draws nothing, holding the text as RTF.
    QCOMPARE(doc.toPlainText(), QStringLiteral("shown \ufffcend"));
    const QTextCharFormat f = FormatOf(doc, "\ufffc");
    QCOMPARE(f.objectType(), int(OpaqueObjectType));
    QCOMPARE(f.property(OpaqueRtfProperty).toByteArray(), QByteArray("{\\v secret more}"));
    // The handler is registered on the document here before its size is asked for, and it reports
    // 0 × 0.
    RegisterObjectHandler(&doc);
    QCOMPARE(doc.documentLayout()->handlerForObject(OpaqueObjectType)->intrinsicSize(&doc, 0, f),
             QSizeF(0, 0));
    // Written back and read again as hidden text.
    QVERIFY(WriteRtf(&doc).contains("{\\v secret more}end"));
    CheckRoundTrip(doc);
}

void TestRtf::writerEscapesAndHeader() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Tahoma")});
    f.setFontPointSize(8);
    // The text covers RTF specials, a Windows-1252 letter and the euro sign, a BMP character
    // outside 1252, a character outside the BMP and a tab.
    c.insertText(QStringLiteral("a{b}c\\d \u00e9\u20ac\u3042\U0001F600\tx"), f);
    c.insertBlock();
    c.insertText(QStringLiteral("second"), f);
    const QByteArray rtf = WriteRtf(&doc);
    // The header names only the used font, Tahoma, as \f0. The empty colour table still appears,
    // and 8 points is written as \fs16.
    QVERIFY2(rtf.startsWith(
                 "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\r\n"
                 "{\\colortbl ;}\r\n\\viewkind4\\uc1\\pard \\f0\\fs16 "),
             rtf.constData());
    QVERIFY(rtf.contains("a\\{b\\}c\\\\d \\'e9\\'80\\u12354?\\u-10179?\\u-8704?\\tab x\\par\r\n"
                         "\\pard second\\par\r\n}"));
    // Every byte is below 0x80, since everything outside ASCII is escaped.
    for (char ch : rtf)
        QVERIFY(uchar(ch) < 0x80); // 7-bit clean
}

void TestRtf::writerIsDeterministic() {
    QTextDocument doc;
    // HTML gives formats the reader never made: a colour span, a link, both kinds of list and a
    // table.
    doc.setHtml("<p><b>x</b> <span style='color:#123456'>y</span> <a href='http://q'>z</a></p>"
                "<ul><li>one</li><li>two</li></ul><ol><li>n</li></ol>"
                "<table><tr><td>1</td><td>2</td></tr></table>");
    const QByteArray first = WriteRtf(&doc);
    // Writing the same document twice gives the same bytes.
    QCOMPARE(WriteRtf(&doc), first);
    QTextDocument again;
    ReadRtf(first, &again);
    QCOMPARE(again.toPlainText(), doc.toPlainText());
    QVERIFY(BlockWith(again, "two").textList());
    QVERIFY(again.find("2").currentTable());
    QCOMPARE(FormatOf(again, "z").anchorHref(), QStringLiteral("http://q"));
    CheckRoundTrip(again);
}

// Text in a symbol font keeps its characters through the writer: the font's
// own codes (U+F0xx, the bullet) as its bytes, anything else (letters typed in
// the font, text from a font used before the font table named it) as \uN.
void TestRtf::symbolFontText_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    // The private-use codes U+F061 and U+F020 become their low bytes, and the bullet becomes \'b7.
    QTest::newRow("symbol codes and bullet")
        << "Symbol" << QStringLiteral("\uf061\uf020\u2022") << QByteArray("\\'61\\'20\\'b7");
    QTest::newRow("letters typed in Symbol")
        << "Symbol" << QStringLiteral("ab c") << QByteArray("\\u97?\\u98?\\u32?\\u99?");
    QTest::newRow("letters and codes in Wingdings")
        << "Wingdings" << QStringLiteral("J\uf04a\u00e9\t")
        << QByteArray("\\u74?\\'4a\\u233?\\tab ");
    // The symbol font is matched whatever its capitals: "SYMBOL" still gets \fcharset2 and byte
    // escapes.
    QTest::newRow("Symbol named in capitals")
        << "SYMBOL" << QStringLiteral("-a\uf061") << QByteArray("\\u45?\\u97?\\'61");
    QTest::newRow("escapes in a symbol font")
        << "Symbol" << QStringLiteral("{\\}\uf07b") << QByteArray("\\u123?\\u92?\\u125?\\'7b");
}

void TestRtf::symbolFontText() {
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(10);
    QTextCursor(&doc).insertText(text, f);
    const QByteArray rtf = WriteRtf(&doc);
    // The font table marks the family with \fcharset2, which makes the reader decode the \' bytes
    // as symbol codes.
    QVERIFY(rtf.contains("{\\f0\\fnil\\fcharset2 " + family.toLatin1() + ";}"));
    QVERIFY2(rtf.contains(written), rtf.constData());
    QTextDocument again;
    ReadRtf(rtf, &again);
    QCOMPARE(again.toRawText(), text);
    CheckRoundTrip(doc);
}

void TestRtf::malformed_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warns");
    // Each row gives the text expected and whether any warning is expected.
    QTest::newRow("truncated") << QByteArray("{\\rtf1 {\\b hello") << "hello" << true;
    // The text after the stray closing brace is still read.
    QTest::newRow("surplus close") << QByteArray("{\\rtf1 a}} b}") << "a b" << true;
    QTest::newRow("bin larger than file")
        << QByteArray("{\\rtf1 x{\\pict\\pngblip\\bin999999 abc}") << "x" << true;
    // \bin3 outside a picture skips "{}y" without a warning.
    QTest::newRow("bin outside picture") << QByteArray("{\\rtf1 x\\bin3 {}y z}") << "x z" << false;
    QTest::newRow("absurd font size")
        << QByteArray("{\\rtf1 \\fs999999999999 big\\par}") << "big" << false;
    QTest::newRow("absurd negative")
        << QByteArray("{\\rtf1 \\li-99999999999\\fi-2147483648 a\\par}") << "a" << false;
    // A broken escape takes its two characters with it, but never a brace or a backslash.
    QTest::newRow("invalid hex") << QByteArray("{\\rtf1 a\\'zzb\\'4}") << "ab" << true;
    QTest::newRow("invalid hex as \\u fallback")
        << QByteArray("{\\rtf1 x\\u345\\'3?x}") << "x\u0159x" << true;
    QTest::newRow("unknown words")
        << QByteArray("{\\rtf1 \\zimgir a{\\*\\nonesuch b}c}") << "ac" << false;
    QTest::newRow("header only") << QByteArray("{\\rtf1") << "" << true;
    QTest::newRow("huge uc") << QByteArray("{\\rtf1\\uc99999 \\u65 abcdefghijklmnop}") << "Aklmnop"
                             << false;
    QTest::newRow("colour index out of range")
        << QByteArray("{\\rtf1 \\cf77\\highlight99 a}") << "a" << false;
    // \cell outside a table ends the paragraph, and \row adds nothing.
    QTest::newRow("cell without table")
        << QByteArray("{\\rtf1 a\\cell b\\row c}") << "a\nbc" << false;
    QTest::newRow("picture word after text")
        << QByteArray("{\\rtf1 {a\\pict\\wmetafile8 01}b}") << "a\ufffcb" << false;
    QTest::newRow("control character in font name")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ar\\'06ial;}}\\f0 a}") << "a" << false;
    QTest::newRow("link to nowhere")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"\"}{\\fldrslt x}}}") << "x"
        << false;
    QTest::newRow("control character in field")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPER\\'01LINK a}{\\fldrslt x}}}") << "x"
        << false;
    // "x" in the Symbol font becomes U+F078; the list label's \pnf0 makes the later text Arial
    // again.
    QTest::newRow("number text in a symbol font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1 "
                      "x\\par\\pard{\\*\\pn\\pnlvlbody"
                      "\\pnf0\\pndec{\\pntxta .}}\\f0 a\\par b\\par}")
        << "\uf078\na\nb" << false;
    // \f0 before the table gives plain text. After the table defines f0 as Symbol, \'e9 still
    // reads as é until \f0 is given again, and then "d" becomes U+F064.
    QTest::newRow("font used before the table defines it")
        << QByteArray("{\\rtf1\\f0 abc{\\fonttbl{\\f0 Symbol;}}\\'e9\\f0 d\\par}")
        << "abc\u00e9\uf064" << false;
    QTest::newRow("header and footer skipped")
        << QByteArray("{\\rtf1 {\\header top}a{\\footnote note}}") << "a" << true;
}

void TestRtf::malformed() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(bool, warns);
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(rtf, &doc, &warnings);
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(!warnings.isEmpty(), warns);
    // Bad input gives fewer than ten warnings, not one per bad token.
    QVERIFY(warnings.size() < 10);
    // The absurd \fs row must not leave a size above 1638 points.
    QCOMPARE(FormatOf(doc, text.left(1)).fontPointSize() <= 1638, true);
    CheckRoundTrip(doc);
}

void TestRtf::deepNesting() {
    const int depth = 100000;
    QByteArray rtf = "{\\rtf1 start";
    rtf += QByteArray(depth, '{');
    rtf += "deep";
    rtf += QByteArray(depth, '}');
    rtf += "end}";
    QTextDocument doc;
    QStringList warnings;
    ReadRtf(rtf, &doc, &warnings);
    QCOMPARE(doc.toPlainText(), QStringLiteral("startend"));
    // Nesting 100,000 deep skips the deep group with exactly one warning, and the text around it
    // stays.
    QCOMPARE(warnings.size(), 1);
    // Unclosed, too: all of it is taken without running out of stack.
    ReadRtf("{\\rtf1 a" + QByteArray(depth, '{') + "b", &doc, &warnings);
    QCOMPARE(doc.toPlainText(), QStringLiteral("a")); // groups that deep are skipped
    QVERIFY(!warnings.isEmpty());
}

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
