// SPDX-License-Identifier: GPL-3.0-or-later
// The links of a topic read from its RTF without a document: hand-written
// RTF, and what the program's own writer makes of a followed link and of
// Unlink.
#include "search/core/LinkTarget.h"
#include "search/core/RtfLinks.h"

#include "rtf/Rtf.h"

#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

// Hand-written RTF checks which formatting counts as a link; the second test runs the program's
// own RTF writer and the link rule over a document.
class TestRtfLinks : public QObject {
    Q_OBJECT
private slots:
    void handWritten_data();
    void handWritten();
    void writtenByTheProgram();
};

void TestRtfLinks::handWritten_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("want");
    const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
    QTest::newRow("groups") << "{\\rtf1\\ansi" + colors +
                                   "See {\\cf2\\uld Work:Ideas} and {\\cf2\\uld Next}.\\par}"
                            << QStringList{"Work:Ideas", "Next"};
    QTest::newRow("switched off") << "{\\rtf1\\ansi" + colors +
                                         "a \\cf2\\uld One\\ulnone  b \\uld Two\\cf0  c\\par}"
                                  << QStringList{"One", "Two"};
    // \plain resets the formatting, so " rest" is not part of the link.
    QTest::newRow("plain ends it")
        << "{\\rtf1\\ansi" + colors + "\\cf2\\uld Three\\plain  rest\\par}" << QStringList{"Three"};
    // \par ends a run, yet the formatting carries on, so "Five" in the next paragraph is a second
    // link.
    QTest::newRow("paragraph ends it")
        << "{\\rtf1\\ansi" + colors + "\\cf2\\uld Four\\par Five\\par}"
        << QStringList{"Four", "Five"};
    QTest::newRow("other colour or underline")
        << "{\\rtf1\\ansi" + colors + "{\\cf1\\uld red} {\\cf2\\ul single} {\\cf2 plain}\\par}"
        << QStringList{};
    // Hidden text (\v) is not taken as a link even when its colour and underline fit.
    QTest::newRow("hidden text") << "{\\rtf1\\ansi" + colors + "{\\cf2\\uld\\v Hidden}\\par}"
                                 << QStringList{};
    // Without a colour table \cf2 names no colour, so there is no green and no link.
    QTest::newRow("no colour table")
        << QByteArray("{\\rtf1\\ansi {\\cf2\\uld Six}\\par}") << QStringList{};
    // Input that is not RTF gives an empty list.
    QTest::newRow("not rtf") << QByteArray("plain text") << QStringList{};
}

void TestRtfLinks::handWritten() {
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, want);
    QCOMPARE(LinkRunsOfRtf(rtf), want);
}

void TestRtfLinks::writtenByTheProgram() {
    // As following links formats them: green with a dotted underline.
    QTextDocument doc;
    // The links are made as the program formats them, then written with rtf::WriteRtf and read
    // back from that RTF.
    QTextCursor c(&doc);
    QTextCharFormat link;
    link.setForeground(QColor(0, 128, 0));
    link.setUnderlineStyle(QTextCharFormat::DotLine);
    const QTextCharFormat none;
    c.insertText("Ideas are in ", none);
    c.insertText("Work:Ideas", link);
    c.insertText(", see ", none);
    c.insertText(":Home", link);
    c.insertText(" and ", none);
    c.insertText("Draft", link);
    c.insertText(".", none);
    QCOMPARE(LinkRunsOfRtf(rtf::WriteRtf(&doc)), QStringList({"Work:Ideas", ":Home", "Draft"}));

    // Read by the link rule in a topic of namespace Work.
    QStringList targets;
    for (const QString &run : LinkRunsOfRtf(rtf::WriteRtf(&doc))) {
        // Read in a topic of namespace Work: "Work:Ideas" stays as it is, ":Home" goes to the
        // default namespace and "Draft" becomes Work:Draft.
        const std::optional<TLinkTargetName> t = LinkTargetOf(run, "Work");
        targets.append(t->Namespace + ":" + t->Title);
    }
    QCOMPARE(targets, QStringList({"Work:Ideas", ":Home", "Work:Draft"}));

    // Unlink takes the formatting away: no link is left there.
    c.setPosition(13);
    // "Ideas are in " is 13 characters long, so 13 to 23 selects the 10 characters of
    // "Work:Ideas".
    c.setPosition(23, QTextCursor::KeepAnchor);
    QCOMPARE(c.selectedText(), QString("Work:Ideas"));
    QTextCharFormat plain;
    plain.setForeground(QColor(0, 0, 0));
    plain.setUnderlineStyle(QTextCharFormat::NoUnderline);
    // mergeCharFormat changes only colour and underline on the selection; the other two links keep
    // their formatting and are still found.
    c.mergeCharFormat(plain);
    QCOMPARE(LinkRunsOfRtf(rtf::WriteRtf(&doc)), QStringList({":Home", "Draft"}));
}

QTEST_MAIN(TestRtfLinks)
#include "tst_RtfLinks.moc"
