// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF tokenizer: RTF's lexical rules alone, in the core library.

#include "rtf/core/RtfTokenizer.h"

#include <QStringList>
#include <QTest>

namespace {

// The tokens of an input, one short description each.
QStringList Tokens(const QByteArray &input) {
    rtf::TRtfTokenizer tokens(input);
    QStringList out;
    // Next is called until End. Each kind gets its own short form, so a row can give the whole
    // token stream as a list of strings.
    for (;;) {
        const rtf::TToken t = tokens.Next();
        switch (t.kind) {
        case rtf::TTokenKind::End:
            return out;
        case rtf::TTokenKind::GroupStart:
            out << QStringLiteral("{");
            break;
        case rtf::TTokenKind::GroupEnd:
            out << QStringLiteral("}");
            break;
        case rtf::TTokenKind::ControlWord:
            // The parameter is appended only when hasParam is set, so \b and \b0 stay apart and a
            // parameter of 0 is still shown.
            out << QStringLiteral("\\") +
                       QString::fromLatin1(t.word.data(), qsizetype(t.word.size())) +
                       (t.hasParam ? QString::number(t.param) : QString());
            break;
        case rtf::TTokenKind::ControlSymbol:
            out << QStringLiteral("sym:") + QLatin1Char(t.symbol);
            break;
        case rtf::TTokenKind::HexChar:
            // The decoded byte is written as two lowercase hex digits, zero-padded, so \'0a shows
            // as hex:0a.
            out << QStringLiteral("hex:%1").arg(t.byte, 2, 16, QLatin1Char('0'));
            break;
        case rtf::TTokenKind::BadHex:
            // A broken escape is shown by its byte span, start to end (end exclusive), so a row
            // can check how much input it took.
            out << QStringLiteral("badhex@%1-%2").arg(t.start).arg(t.end);
            break;
        case rtf::TTokenKind::Binary:
            // "(cut)" marks a \bin whose count ran past the end of the input.
            out << QStringLiteral("bin:") + QString::fromLatin1(t.bytes.toByteArray()) +
                       (t.truncated ? QStringLiteral("(cut)") : QString());
            break;
        case rtf::TTokenKind::Text:
            out << QStringLiteral("text:") + QString::fromLatin1(t.bytes.toByteArray());
            break;
        }
    }
}

} // namespace

// tokens compares the descriptions built by Tokens with each row of tokens_data. positions checks
// the byte offsets and RestIsBlank, which the reader relies on to keep a group's bytes unchanged.
class TestRtfTokenizer : public QObject {
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void positions();
};

void TestRtfTokenizer::tokens_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("tokens");
    // The single space after \b0 is the word's delimiter and is consumed; the second space stays
    // as text, giving "text: x".
    QTest::newRow("words, parameters and the space that ends a word")
        << QByteArray("{\\rtf1\\b bold\\b0  x\\li-360\\fs24}")
        << QStringList{"{",       "\\rtf1",   "\\b",    "text:bold", "\\b0",
                       "text: x", "\\li-360", "\\fs24", "}"};
    QTest::newRow("a minus without digits is text")
        << QByteArray("\\word- x") << QStringList{"\\word", "text:- x"};
    // Out-of-range parameters clamp to 2147483647 on the positive side and to -2147483647, not
    // INT_MIN, on the negative.
    QTest::newRow("parameters beyond int are clamped")
        << QByteArray("\\u99999999999999\\u-99999999999999")
        << QStringList{"\\u2147483647", "\\u-2147483647"};
    // The word has 36 letters and is cut to 32 ("abcdefghijklmnopqrstuvwxyzabcdef"), while its
    // parameter 1 is still read.
    QTest::newRow("long words are cut") << QByteArray("\\abcdefghijklmnopqrstuvwxyzabcdefghij1")
                                        << QStringList{"\\abcdefghijklmnopqrstuvwxyzabcdef1"};
    QTest::newRow("symbols and hex")
        << QByteArray("\\{\\}\\\\\\~\\'e9\\'G1x")
        << QStringList{"sym:{", "sym:}", "sym:\\", "sym:~", "hex:e9", "badhex@12-16", "text:x"};
    // Here the character after \' is a brace, so the bad escape covers only bytes 0–2 and the
    // brace is tokenized as a group start.
    QTest::newRow("a broken escape does not take a brace")
        << QByteArray("\\'{x}") << QStringList{"badhex@0-2", "{", "text:x", "}"};
    // The explicit length 6 keeps the NUL byte in the input; CR, LF and NUL are dropped and split
    // the text into three tokens.
    QTest::newRow("line ends and NUL between tokens mean nothing")
        << QByteArray("a\r\nb\0c", 6) << QStringList{"text:a", "text:b", "text:c"};
    // The space after \bin3 delimits the word. The next three bytes, "{}\", are taken raw, so the
    // brace and backslash do not start a group or a word.
    QTest::newRow("binary data is not read as RTF")
        << QByteArray("\\bin3 {}\\x}") << QStringList{"bin:{}\\", "text:x", "}"};
    // Ten bytes are asked for but only two remain: the token holds "ab" and is marked truncated.
    QTest::newRow("binary data cut short")
        << QByteArray("\\bin10 ab") << QStringList{"bin:ab(cut)"};
    // A backslash with nothing after it yields no token, and End follows the text.
    QTest::newRow("a lone backslash at the end") << QByteArray("x\\") << QStringList{"text:x"};
}

void TestRtfTokenizer::tokens() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, tokens);
    QCOMPARE(Tokens(input), tokens);
}

// Where each token begins and ends: the reader keeps a picture's or object's
// group as it stands in the file, from its control word to its closing brace.
void TestRtfTokenizer::positions() {
    const QByteArray input = "{\\pict\\wmetafile8 0a}";
    rtf::TRtfTokenizer tokens(input);
    // The opening brace spans byte 0 to 1.
    QCOMPARE(tokens.Next().end, 1);
    const rtf::TToken pict = tokens.Next();
    QCOMPARE(pict.start, 1);
    QCOMPARE(pict.end, 6);
    const rtf::TToken meta = tokens.Next();
    QCOMPARE(meta.start, 6);
    // "\wmetafile8" is 11 bytes (6–17) and its delimiting space makes the end 18; the text "0a"
    // then runs 18–20.
    QCOMPARE(meta.end, 18); // with the space that ends it
    QCOMPARE(tokens.Next().kind, rtf::TTokenKind::Text);
    // Before the closing brace, the rest is not blank; after it, the last token ends at the
    // input's size (21) and nothing follows.
    QVERIFY(!tokens.RestIsBlank());
    QCOMPARE(tokens.Next().end, input.size());
    QVERIFY(tokens.RestIsBlank());
}

QTEST_GUILESS_MAIN(TestRtfTokenizer)
#include "tst_rtftokenizer.moc"
