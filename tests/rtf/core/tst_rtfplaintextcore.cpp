// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text extractor on its own, in the core library (no Qt Gui): what
// a reader sees of RTF, with the options for list labels and object marks.

#include "rtf/core/RtfPlainText.h"

#include <QTest>

// Each row of text_data is compared in text against rtf::RtfToPlainText with default options.
// options runs one fixed input three times, with no flags, with listLabels and with objectMarks,
// so each flag's effect shows against the same baseline.
class TestRtfPlainTextCore : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void options();
};

void TestRtfPlainTextCore::text_data() {
    // The raw RTF bytes to extract from; some rows are not RTF at all or are cut short.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraphs and breaks")
        << QByteArray("{\\rtf1\\ansi one\\par two\\line three\\par\r\nfour}")
        << QStringLiteral("one\ntwo\nthree\nfour");
    QTest::newRow("escapes and named characters")
        << QByteArray("{\\rtf1 a\\{b\\}c\\\\ d\\~e\\emdash f\\tab g\\bullet}")
        << QStringLiteral("a{b}c\\ d e\u2014f\tg\u2022");
    // With no font table, \ansicpg1251 alone decides how the \' bytes decode, so the six escapes
    // come out as six Cyrillic letters.
    QTest::newRow("document code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << QStringLiteral("Привет");
    // Each \fN switches decoding to that font's \fcharset, so the same kind of \' byte means
    // different letters per run. \f0 has no charset, and its \'e9 comes out as é.
    QTest::newRow("font code pages")
        << QByteArray(
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}{\\f2\\fcharset128 "
               "MS Mincho;}}\\f0 caf\\'e9 \\f1 \\'e1\\'e2 \\f2 \\'93\\'fa\\'96\\'7b}")
        << QStringLiteral("café αβ 日本");
    QTest::newRow("unicode and its fallback")
        << QByteArray("{\\rtf1 \\u8364?5 \\uc2\\u945\\'e1\\'e1 x{\\uc0\\u946}y}")
        << QStringLiteral("€5 α x\u03b2y");
    QTest::newRow("destinations left out")
        << QByteArray(
               "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{"
               "Normal;}}{\\info{\\title T}}{\\header head}{\\*\\unknown x}body{\\footnote note}}")
        << QStringLiteral("body");
    QTest::newRow("hidden text left out")
        << QByteArray("{\\rtf1 shown {\\v hidden}again \\v gone\\v0 back}")
        << QStringLiteral("shown again back");
    QTest::newRow("fields show their result")
        << QByteArray(
               "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt "
               "the site}} and {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt x}}}")
        << QStringLiteral("see the site and \u2022");
    // Each \cell ends a line. In the second row the empty cell gives an empty line, hence "c\n\n",
    // and \row adds none of its own.
    QTest::newRow("table cells one per line")
        << QByteArray("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx1000\\cellx2000\\intbl c\\cell\\cell\\row\\pard after\\par}")
        << QStringLiteral("before\na\nb\nc\n\nafter");
    QTest::newRow("unicode twin of an ANSI text")
        << QByteArray("{\\rtf1 {\\upr{G}{\\*\\ud{\\u915?}}}}") << QStringLiteral("\u0393");
    // Without an RTF header the bytes are plain text: CR LF becomes one newline, the tab stays and
    // the control byte \x01 is dropped.
    QTest::newRow("not RTF: plain text")
        << QByteArray("line one\r\nline\ttwo\x01") << QStringLiteral("line one\nline\ttwo");
    // Unclosed groups still give their text; the result has no trailing space after "more".
    QTest::newRow("cut short") << QByteArray("{\\rtf1 {\\b bold {\\i more")
                               << QStringLiteral("bold more");
}

void TestRtfPlainTextCore::text() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(rtf::RtfToPlainText(rtf), text);
}

void TestRtfPlainTextCore::options() {
    // \pntext and \listtext are list labels, \pict is a picture and {\v h} is hidden text. The
    // baseline drops all four.
    const QByteArray rtf =
        "{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}one\\par"
        "{\\listtext\\'b7\\tab}\\ls1 two\\par{\\pict\\pngblip 00}{\\v h}three}";
    QCOMPARE(rtf::RtfToPlainText(rtf), QStringLiteral("one\ntwo\nthree"));

    rtf::TPlainTextOptions labels;
    labels.listLabels = true;
    // listLabels brings back each label with its tab: "1." from \pntext and the \'b7 byte from
    // \listtext as U+00B7.
    QCOMPARE(rtf::RtfToPlainText(rtf, labels), QStringLiteral("1.\tone\n\u00b7\ttwo\nthree"));

    rtf::TPlainTextOptions marks;
    marks.objectMarks = true;
    // objectMarks puts U+FFFC before "three", once each for the picture group and the hidden-text
    // group; the list labels stay out.
    QCOMPARE(rtf::RtfToPlainText(rtf, marks), QStringLiteral("one\ntwo\n\ufffc\ufffcthree"));
}

QTEST_GUILESS_MAIN(TestRtfPlainTextCore)
#include "tst_rtfplaintextcore.moc"
