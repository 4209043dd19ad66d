// SPDX-License-Identifier: GPL-3.0-or-later
// The plain text we read from every file of the shared corpus against the
// text LibreOffice Writer reads from it (expected-lo/<path>.txt beside the
// corpus; the test skips when the corpus is not there).
//
// How both sides are brought to one form before they are compared, line by line:
// - Our side is one line per paragraph (table cells are paragraphs of their
//   own, in reading order), as `rtftool text` prints it; a line break (\line)
//   starts a new line, as it does in LibreOffice's text.
// - List items: LibreOffice prints the item's label (indented four spaces per
//   level) before the text. We print our own label the same way: the bullet
//   (disc "•", circle "◦", square "▪") or the number with its prefix and suffix,
//   counted from the list's first number. So numbering is compared too.
// - Pictures and objects: LibreOffice drops them; we drop the object
//   replacement character that stands for them.
// - Symbol fonts: we keep their characters as Windows does (U+F020..U+F0FF),
//   LibreOffice prints the font's byte as a Latin-1 character; those map to the
//   byte.
// - Bullets: LibreOffice's text export prints a bullet of its own choosing (a
//   Word "o" bullet as "▪", U+2043 as "◦"), and the Symbol font's \'b7 as U+00B7
//   where we have U+2022; so "•", "◦", "▪" and "·" all compare as "•": that an
//   item has a bullet is compared, not which one.
// - Whitespace: every run of white space (tabs, no-break and other Unicode
//   spaces) is one space, lines are trimmed, and empty lines are dropped (empty
//   paragraphs and empty table cells are not text).
// - Fields show their result on both sides; nothing to normalise.
//
// Files whose LibreOffice text differs for a reason we judged (by reading the
// RTF, and the other oracles where there are any) are in the table below with
// that reason. They are still read and compared: a file in the table that
// starts to match fails the test, so the table stays honest.

#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QString CorpusRoot = QStringLiteral(JOTWELL_SHARED_DIR "/rtf-corpus");

// Files where LibreOffice's text is not the right answer, and why.
const QHash<QString, QString> &Exceptions() {
    static const QHash<QString, QString> table = {
        // Not RTF: the content does not begin with "{\rtf". The rich-edit control
        // (and so Jotwell) shows such content as plain text; LibreOffice gives nothing.
        {QStringLiteral("rtfpipe/RtfParserTest_fail_0.rtf"),
         QStringLiteral("begins with \"/{\\rtf\": plain text for us, nothing for LibreOffice")},
        {QStringLiteral("osxcart/RtfInterpreterTest_fail_0.rtf"),
         QStringLiteral("\"{}\" is not RTF: plain text for us, nothing for LibreOffice")},
        // Fuzzed files: garbage in, and each reader salvages different garbage.
        {QStringLiteral("libreoffice/core-pass/forcepoint104.rtf"),
         QStringLiteral("fuzzed file (broken control words, ~500 surplus braces); we read on "
                        "where LibreOffice drops whole stretches")},
        {QStringLiteral("libreoffice/core-pass/forcepoint110.rtf"),
         QStringLiteral("fuzzed file, 127 groups never closed; both readers salvage different "
                        "fragments")},
        {QStringLiteral("libreoffice/core-pass/tabbox-1.rtf"),
         QStringLiteral("binary garbage after a broken header; both readers show different "
                        "garbage")},
        // A surplus closing brace in the middle ends the document group early.
        {QStringLiteral("libreoffice/rtfimport/tdf108947.rtf"),
         QStringLiteral("a surplus '}' closes the document group before the signature block; "
                        "LibreOffice stops there, we read the rest so no text is lost")},
        // Cells beyond the row's \cellx definitions.
        {QStringLiteral("pandoc/table_simple.rtf"),
         QStringLiteral("four cells per row but one \\cellx: LibreOffice keeps the first cell "
                        "only, we (and pandoc) keep all four")},
        // Absolutely positioned frames.
        {QStringLiteral("libreoffice/rtfimport/fdo52052.rtf"),
         QStringLiteral("all text is in positioned frames (\\posx, \\absw), which LibreOffice's "
                        "text export leaves out; we show their text in the flow")},
        // \upr: an ANSI text and its Unicode twin (\ud); only the twin is meant to be read.
        {QStringLiteral("rtfpipe/Test01.rtf"),
         QStringLiteral("LibreOffice prints both halves of \\upr{[G]}{\\*\\ud{[Gamma]}}; the "
                        "ANSI half is the fallback for readers without Unicode (rtfpipe agrees "
                        "with us)")},
        // Conflicting character sets.
        {QStringLiteral("libreoffice/rtfexport/tdf95706.rtf"),
         QStringLiteral("font 13 is named \"Arial Baltic\" but declares \\fcharset161 (Greek); "
                        "LibreOffice lets the name win, we follow the declared character set")},
        // Hidden text (\v): LibreOffice's text export prints it; the rich-edit control
        // and Word do not show it, and pandoc leaves it out too.
        {QStringLiteral("pandoc/formatting.rtf"),
         QStringLiteral("hidden text \"secret\" (\\v) is not shown by us")},
        {QStringLiteral("rtfjs/sample/source.rtf"),
         QStringLiteral("hidden text \"hidden\" (\\v) is not shown by us")},
        {QStringLiteral("rtfpipe/rtf2xml/inline_mix.rtf"),
         QStringLiteral("hidden text \"hidden\" (\\v) is not shown by us")},
        // Numbering.
        {QStringLiteral("pandoc/list_legacy.rtf"),
         QStringLiteral("\\ls names lists the file never defines; LibreOffice drops the "
                        "numbering, we (and pandoc) number by the \\pn groups beside them")},
        {QStringLiteral("libreoffice/rtftok/old-para-num-left-margin.rtf"),
         QStringLiteral("\\pn without \\pnstart: LibreOffice counts from 0, we from 1 (the "
                        "rich-edit control's and Word's default)")},
        {QStringLiteral("libreoffice/rtfexport/num-override-start.rtf"),
         QStringLiteral("level 2 text \"%1.%2\" with its start overridden to 3: the document "
                        "itself says \"This should be 1.3\"; LibreOffice prints \"1.\"")},
        {QStringLiteral("libreoffice/rtfimport/cp950listleveltext3.rtf"),
         QStringLiteral("\\levelnfc30 numbers with heavenly stems (甲, 乙, 丙), which Qt's "
                        "lists cannot draw: we number those items in decimal")},
    };
    return table;
}

// Brings one line of either side to the compared form; empty when nothing is left.
QString NormalLine(QString line) {
    for (QChar &ch : line) {
        const char16_t u = ch.unicode();
        if (u >= 0xF020 && u <= 0xF0FF)
            ch = QChar(char16_t(u - 0xF000));
        if (ch.unicode() == 0x00B7 || ch.unicode() == 0x25E6 || ch.unicode() == 0x25AA)
            ch = QChar(char16_t(0x2022));
    }
    line.remove(QChar::ObjectReplacementCharacter);
    return line.simplified();
}

QStringList NormalLines(const QString &text) {
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString n = NormalLine(line);
        if (!n.isEmpty())
            out.append(n);
    }
    return out;
}

QStringList OurLines(const QTextDocument &doc) {
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = b.text();
        line.replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (b.textList())
            line = rtf::ListItemLabel(b) + QLatin1Char(' ') + line;
        text += line + QLatin1Char('\n');
    }
    return NormalLines(text);
}

// The first differing line, for the failure message.
QString FirstDifference(const QStringList &ours, const QStringList &theirs) {
    const qsizetype n = std::max(ours.size(), theirs.size());
    for (qsizetype k = 0; k < n; ++k) {
        const QString a = k < ours.size() ? ours.at(k) : QStringLiteral("(nothing)");
        const QString b = k < theirs.size() ? theirs.at(k) : QStringLiteral("(nothing)");
        if (a != b)
            return QStringLiteral("line %1:\n  ours:        %2\n  LibreOffice: %3")
                .arg(k + 1)
                .arg(a.left(300), b.left(300));
    }
    return QString();
}

} // namespace

class TestRtfCorpusText : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void cleanupTestCase();

private:
    int FMatched = 0;
    int FExcepted = 0;
    int FCompared = 0;
};

void TestRtfCorpusText::text_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    if (!QDir(CorpusRoot).exists())
        QSKIP("the shared RTF corpus is not there");
    QStringList files;
    QDirIterator it(CorpusRoot, {QStringLiteral("*.rtf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    const QDir root(CorpusRoot);
    QSet<QString> used;
    for (const QString &f : files) {
        const QString rel = root.relativeFilePath(f);
        if (rel.startsWith(QLatin1String("expected-lo/")))
            continue;
        const QString expected =
            CorpusRoot + QStringLiteral("/expected-lo/") + rel.chopped(4) + QStringLiteral(".txt");
        if (!QFile::exists(expected))
            continue; // LibreOffice could not load it: no text to compare with
        QTest::newRow(qPrintable(rel)) << f << expected;
        used.insert(rel);
    }
    if (used.isEmpty())
        QSKIP("the corpus has no LibreOffice texts");
    // Every exception names a file that is there.
    for (auto it = Exceptions().cbegin(); it != Exceptions().cend(); ++it)
        if (!used.contains(it.key()))
            qFatal("exception for a file that is not compared: %s", qPrintable(it.key()));
}

void TestRtfCorpusText::text() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFile rtfFile(path);
    QVERIFY(rtfFile.open(QIODevice::ReadOnly));
    QFile loFile(expected);
    QVERIFY(loFile.open(QIODevice::ReadOnly));

    QTextDocument doc;
    rtf::ReadRtf(rtfFile.readAll(), &doc);
    const QStringList ours = OurLines(doc);
    const QStringList theirs = NormalLines(QString::fromUtf8(loFile.readAll()));

    ++FCompared;
    const QString rel = QDir(CorpusRoot).relativeFilePath(path);
    const auto exception = Exceptions().constFind(rel);
    if (exception != Exceptions().constEnd()) {
        ++FExcepted;
        QEXPECT_FAIL("", qPrintable(exception.value()), Continue);
    } else if (ours == theirs) {
        ++FMatched;
    }
    if (ours != theirs && qEnvironmentVariableIsSet("JOTWELL_CORPUS_DIFF"))
        qInfo("ours:\n%s\nLibreOffice:\n%s", qPrintable(ours.join('\n')),
              qPrintable(theirs.join('\n')));
    QVERIFY2(ours == theirs, qPrintable(FirstDifference(ours, theirs)));
}

void TestRtfCorpusText::cleanupTestCase() {
    if (FCompared > 0)
        qInfo("%d files compared with LibreOffice's text: %d match, %d excepted, %d differ",
              FCompared, FMatched, FExcepted, FCompared - FMatched - FExcepted);
}

QTEST_MAIN(TestRtfCorpusText)
#include "tst_rtfcorpustext.moc"
