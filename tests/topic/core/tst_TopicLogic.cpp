// SPDX-License-Identifier: GPL-3.0-or-later
// Topic references and the link rule, without widgets.
#include "topic/core/LinkRule.h"
#include "topic/core/TopicReference.h"
#include "topic/core/WebAddress.h"

#include <QTest>

class TestTopicLogic : public QObject {
    Q_OBJECT
private slots:
    void splitReference_data();
    void splitReference();
    void keysAndHome();
    void overviewLinkAndDialogField();
    void linkRule_data();
    void linkRule();
    void linkRuleBlankSelection();
    void linkLettersSetting();
    void newWindowDecision_data();
    void newWindowDecision();
    void webAddresses();
    void webAddressesInLongRuns();
};

// The rows pin down how a reference is read. A colon in the reference decides the namespace and
// beats the given one. It splits at the first colon only. Text before that colon is taken as it
// stands, so "Default" is an ordinary namespace name here. With no colon, the given namespace is
// used.
void TestTopicLogic::splitReference_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("wantNs");
    QTest::addColumn<QString>("wantTitle");
    QTest::newRow("title alone, default ns") << "Home"
                                             << ""
                                             << ""
                                             << "Home";
    QTest::newRow("title alone takes given ns") << "Ideas"
                                                << "Work"
                                                << "Work"
                                                << "Ideas";
    QTest::newRow("colon wins over given ns") << "Work:Ideas"
                                              << "Other"
                                              << "Work"
                                              << "Ideas";
    QTest::newRow("leading colon is default ns") << ":Ideas"
                                                 << "Work"
                                                 << ""
                                                 << "Ideas";
    // Because the split is at the first colon, a namespace read this way holds no colon, while a
    // title may: "a:b:c" gives namespace "a" and title "b:c".
    QTest::newRow("split at first colon") << "a:b:c"
                                          << ""
                                          << "a"
                                          << "b:c";
    // Unlike OverviewLinkReference and NamespaceFromField below, SplitReference gives the word
    // "Default" no meaning of its own.
    QTest::newRow("Default is not special") << "Default:Ideas"
                                            << ""
                                            << "Default"
                                            << "Ideas";
    // An empty title is returned as it is rather than refused, so callers must check for it
    // themselves.
    QTest::newRow("empty title") << "Work:"
                                 << ""
                                 << "Work"
                                 << "";
}

void TestTopicLogic::splitReference() {
    QFETCH(QString, reference);
    QFETCH(QString, ns);
    QFETCH(QString, wantNs);
    QFETCH(QString, wantTitle);
    const TTopicReference r = SplitReference(reference, ns);
    QCOMPARE(r.Namespace, wantNs);
    QCOMPARE(r.Title, wantTitle);
}

// ReferenceText leaves out the colon for the default (empty) namespace. ReferenceKey upper-cases
// the whole text, so keys compare without regard to case, and the one-argument form gives the same
// key as the two-part one.
void TestTopicLogic::keysAndHome() {
    QCOMPARE(ReferenceText("", "Home"), QString("Home"));
    QCOMPARE(ReferenceText("Work", "Ideas"), QString("Work:Ideas"));
    QCOMPARE(ReferenceKey("Work", "Ideas"), QString("WORK:IDEAS"));
    QCOMPARE(ReferenceKey("", "Ideas"), QString("IDEAS"));
    QCOMPARE(ReferenceKey("work:ideas"), ReferenceKey("Work", "Ideas"));
    // Upper-casing reaches letters beyond ASCII, so "Über:naïve" and "ÜBER:NAÏVE" share a key.
    QCOMPARE(ReferenceKey(QString::fromUtf8("Über:naïve")), QString::fromUtf8("ÜBER:NAÏVE"));
    // The home topic is matched on the whole title without regard to case, and only in the default
    // namespace; "Homes" and "Work:Home" are not home.
    QVERIFY(IsHomeTopic("Home", ""));
    QVERIFY(IsHomeTopic("hOmE", ""));
    QVERIFY(!IsHomeTopic("Home", "Work"));
    QVERIFY(!IsHomeTopic("Homes", ""));
    // The empty namespace is shown to the user as "Default", which is why the functions below map
    // that word back.
    QCOMPARE(DisplayNamespace(""), QString("Default"));
    QCOMPARE(DisplayNamespace("Work"), QString("Work"));
}

void TestTopicLogic::overviewLinkAndDialogField() {
    // Only one leading "Default:", in any case, is stripped, and only when that is the whole
    // namespace: "Default:a:b" keeps "a:b", and "Defaults:Plan" is left alone.
    QCOMPARE(OverviewLinkReference("Default:Ideas"), QString("Ideas"));
    QCOMPARE(OverviewLinkReference("dEfAuLt:Ideas"), QString("Ideas"));
    QCOMPARE(OverviewLinkReference("Default:a:b"), QString("a:b"));
    QCOMPARE(OverviewLinkReference("Work:Plan"), QString("Work:Plan"));
    QCOMPARE(OverviewLinkReference("Defaults:Plan"), QString("Defaults:Plan"));
    // The dialog's namespace field turns "default" in any case into the empty namespace, but any
    // longer word stays a namespace.
    QCOMPARE(NamespaceFromField("default"), QString());
    QCOMPARE(NamespaceFromField("DEFAULT"), QString());
    QCOMPARE(NamespaceFromField("Defaults"), QString("Defaults"));
}

// Each row: the text, the position double-clicked (the editor first selects the
// word there), the viewer's namespace, and what the rule makes of it.
void TestTopicLogic::linkRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("click");
    QTest::addColumn<QString>("viewerNs");
    QTest::addColumn<QString>("wantWord");
    QTest::addColumn<QString>("wantNs");
    // wantStart and wantLength are the range ResolveLink reports for formatting. It can be wider
    // than the double-click selection, for example the whole "Work:Ideas" when only one part was
    // clicked.
    QTest::addColumn<int>("wantStart");
    QTest::addColumn<int>("wantLength");
    // A row marked "both" runs under the ASCII and the Unicode rule with the same expectations.
    QTest::addColumn<QString>("letters"); // "ascii", "unicode" or "both"

    QTest::newRow("plain word, default ns") << "an Ideas here" << 5 << ""
                                            << "Ideas"
                                            << "" << 3 << 5 << "both";
    QTest::newRow("plain word, ns Work") << "an Ideas here" << 5 << "Work"
                                         << "Ideas"
                                         << "Work" << 3 << 5 << "both";
    // In "see Work:Ideas now", a click at 11 (in "Ideas"), 5 (in "Work") or 8 (the colon) all
    // resolve to the same link, range 4 with length 10 covering "Work:Ideas".
    QTest::newRow("ns:title on title") << "see Work:Ideas now" << 11 << ""
                                       << "Ideas"
                                       << "Work" << 4 << 10 << "both";
    QTest::newRow("ns:title on ns") << "see Work:Ideas now" << 5 << ""
                                    << "Ideas"
                                    << "Work" << 4 << 10 << "both";
    QTest::newRow("ns:title on colon") << "see Work:Ideas now" << 8 << ""
                                       << "Ideas"
                                       << "Work" << 4 << 10 << "both";
    // A colon with a blank or a line start right before it puts the title in the default
    // namespace, overriding the viewer's "Work". The colon is part of the range: in "go :Ideas" it
    // starts at 3 with length 6.
    QTest::newRow(":title after blank") << "go :Ideas" << 6 << "Work"
                                        << "Ideas"
                                        << "" << 3 << 6 << "both";
    QTest::newRow(":title at line start") << "x\n:Ideas" << 4 << "Work"
                                          << "Ideas"
                                          << "" << 2 << 6 << "both";
    QTest::newRow("colon clicked, blank before") << "a :Ideas" << 2 << "Work"
                                                 << "Ideas"
                                                 << "" << 2 << 6 << "both";
    // Punctuation and trailing blanks end the word, so "Ideas, more" and "Ideas   next" both give
    // range 0 with length 5.
    QTest::newRow("comma stays out") << "Ideas, more" << 1 << ""
                                     << "Ideas"
                                     << "" << 0 << 5 << "both";
    QTest::newRow("trailing blanks cut") << "Ideas   next" << 2 << ""
                                         << "Ideas"
                                         << "" << 0 << 5 << "both";
    // Under the ASCII rule "ï" ends the word, and even a click at 4, after "ï", yields "na" at 0
    // with length 2.
    QTest::newRow("accented letter ends word") << QString::fromUtf8("naïve") << 0 << ""
                                               << "na"
                                               << "" << 0 << 2 << "ascii";
    QTest::newRow("clicked behind accent") << QString::fromUtf8("naïve") << 4 << ""
                                           << "na"
                                           << "" << 0 << 2 << "ascii";
    // With two colons, which pair is read depends on the part clicked. A click in "Ideas" reads it
    // as the namespace of "Draft" over the whole 16 characters. A click in "Work" pairs "Work"
    // with "Ideas" over the first 10.
    QTest::newRow("Work:Ideas:Draft on Ideas") << "Work:Ideas:Draft" << 6 << ""
                                               << "Draft"
                                               << "Ideas" << 0 << 16 << "both";
    QTest::newRow("Work:Ideas:Draft on Work") << "Work:Ideas:Draft" << 1 << ""
                                              << "Ideas"
                                              << "Work" << 0 << 10 << "both";
    // A word followed by a colon becomes the namespace with an empty title. A blank after the
    // colon is not crossed: "Work: Ideas" clicked at the colon gives namespace "Work" over range 0
    // with length 5.
    QTest::newRow("colon behind word") << "Ideas: x" << 2 << "Work"
                                       << ""
                                       << "Ideas" << 0 << 6 << "both";
    QTest::newRow("colon and blank after ns") << "Work: Ideas" << 4 << ""
                                              << ""
                                              << "Work" << 0 << 5 << "both";
    // A click on a bracket still resolves, but to an empty word in the viewer's namespace over
    // range 0 with length 0. This differs from the blank selections in linkRuleBlankSelection,
    // which resolve to nothing.
    QTest::newRow("bracket gives empty word") << "(x)" << 0 << "Work"
                                              << ""
                                              << "Work" << 0 << 0 << "both";
    // Hyphens and underscores stay inside a word, so "well-known_x" is one link of 12 characters.
    QTest::newRow("hyphen and underscore") << "a well-known_x b" << 4 << ""
                                           << "well-known_x"
                                           << "" << 2 << 12 << "both";
    QTest::newRow("Default is a namespace") << "Default:Ideas" << 9 << "Work"
                                            << "Ideas"
                                            << "Default" << 0 << 13 << "both";
    // Positions count across line breaks: "first\n" is 6 characters, so the link on the second
    // line starts at 6.
    QTest::newRow("second line") << "first\nWork:Ideas" << 12 << ""
                                 << "Ideas"
                                 << "Work" << 6 << 10 << "both";

    // Letters of every language, with the "LinkLetters=unicode" setting; the
    // same texts under the default ASCII rule for comparison.
    const QString pair1 = QString::fromUtf8("\U00020000"); // a letter outside the BMP
    // Each of these is two UTF-16 units, and positions count units. In "x " + pair1 + pair2 + "y
    // z", pair1 is at 2–3, pair2 at 4–5 and "y" at 6, so the word covers 2 with length 5.
    const QString pair2 = QString::fromUtf8("\U00020001");
    QTest::newRow("accented word, unicode")
        << QString::fromUtf8("naïve") << 4 << "" << QString::fromUtf8("naïve") << "" << 0 << 5
        << "unicode";
    QTest::newRow("Grüße, ascii") << QString::fromUtf8("Grüße gut") << 1 << "Work"
                                  << "Gr"
                                  << "Work" << 0 << 2 << "ascii";
    QTest::newRow("Grüße, unicode") << QString::fromUtf8("Grüße gut") << 1 << "Work"
                                    << QString::fromUtf8("Grüße") << "Work" << 0 << 5 << "unicode";
    // Under the ASCII rule a click in letters outside ASCII leaves an empty word, yet a result is
    // still returned. For "見て 日本語 と", clicked at 4, the range is 3 with length 0.
    QTest::newRow("Japanese, ascii") << QString::fromUtf8("見て 日本語 と") << 4 << "Work"
                                     << ""
                                     << "Work" << 3 << 0 << "ascii";
    QTest::newRow("Japanese, unicode")
        << QString::fromUtf8("見て 日本語 と") << 4 << "Work" << QString::fromUtf8("日本語")
        << "Work" << 3 << 3 << "unicode";
    QTest::newRow("Russian, ascii") << QString::fromUtf8("Привет, мир") << 2 << ""
                                    << ""
                                    << "" << 0 << 0 << "ascii";
    QTest::newRow("Russian, unicode") << QString::fromUtf8("Привет, мир") << 2 << ""
                                      << QString::fromUtf8("Привет") << "" << 0 << 6 << "unicode";
    QTest::newRow("ns:title in Russian")
        << QString::fromUtf8("Работа:Идеи") << 2 << "" << QString::fromUtf8("Идеи")
        << QString::fromUtf8("Работа") << 0 << 11 << "unicode";
    // Under the ASCII rule the namespace is cut to the ASCII letters next to the colon. "Küche"
    // becomes "che" from 6, giving 3 + 1 + 7 = 11 characters, while the Unicode rule keeps "Küche"
    // from 4 with length 13.
    QTest::newRow("mixed ns:title, ascii") << QString::fromUtf8("see Küche:Rezepte now") << 12 << ""
                                           << "Rezepte"
                                           << "che" << 6 << 11 << "ascii";
    QTest::newRow("mixed ns:title, unicode")
        << QString::fromUtf8("see Küche:Rezepte now") << 12 << ""
        << "Rezepte" << QString::fromUtf8("Küche") << 4 << 13 << "unicode";
    // A combining accent after "e" counts as part of the word only under the Unicode rule, giving
    // length 5 against 4.
    QTest::newRow("combining mark, ascii") << QString::fromUtf8("cafe\u0301 ok") << 1 << ""
                                           << "cafe"
                                           << "" << 0 << 4 << "ascii";
    QTest::newRow("combining mark, unicode")
        << QString::fromUtf8("cafe\u0301 ok") << 1 << "" << QString::fromUtf8("cafe\u0301") << ""
        << 0 << 5 << "unicode";
    QTest::newRow("surrogate pairs, second half clicked")
        << "x " + pair1 + pair2 + "y z" << 3 << "" << pair1 + pair2 + "y"
        << "" << 2 << 5 << "unicode";
    QTest::newRow("surrogate pairs, clicked behind")
        << "x " + pair1 + pair2 + "y z" << 6 << "" << pair1 + pair2 + "y"
        << "" << 2 << 5 << "unicode";
    // pair1 takes positions 0–1, the colon 2 and "Ideas" 3–7, so a click at 4 gives the range 0
    // with length 8.
    QTest::newRow("surrogate pair namespace") << pair1 + ":Ideas" << 4 << "Work"
                                              << "Ideas" << pair1 << 0 << 8 << "unicode";
    // The colon at 2 follows a blank, so the default namespace applies. The range is the colon
    // plus two units of pair1 plus "b", length 4.
    QTest::newRow("colon clicked before a surrogate pair")
        << "a :" + pair1 + "b" << 2 << "Work" << pair1 + "b"
        << "" << 2 << 4 << "unicode";
    QTest::newRow("punctuation ends a word, unicode")
        << QString::fromUtf8("Grüße, Welt") << 3 << "" << QString::fromUtf8("Grüße") << "" << 0 << 5
        << "unicode";
}

// Runs the same two steps the editor does: the double-click selection first, then the link rule on
// that selection. The rule's name goes into each failure message so a failure shows which rule
// broke.
void TestTopicLogic::linkRule() {
    QFETCH(QString, text);
    QFETCH(int, click);
    QFETCH(QString, viewerNs);
    QFETCH(QString, wantWord);
    QFETCH(QString, wantNs);
    QFETCH(int, wantStart);
    QFETCH(int, wantLength);
    QFETCH(QString, letters);
    QList<TLinkLetters> rules;
    // "both" passes both tests, so those rows run twice.
    if (letters != "unicode")
        rules.append(TLinkLetters::Ascii);
    if (letters != "ascii")
        rules.append(TLinkLetters::Unicode);
    for (const TLinkLetters rule : rules) {
        const TTextRange sel = DoubleClickSelection(text, click, rule);
        const auto r = ResolveLink(text, sel.Start, sel.Length, viewerNs, rule);
        const char *name = rule == TLinkLetters::Unicode ? "unicode" : "ascii";
        // QVERIFY2 returns from the test when it fails, so the r-> dereferences below only run
        // when a result exists.
        QVERIFY2(r.has_value(), name);
        QVERIFY2(r->Word == wantWord, qPrintable(name + (": word " + r->Word)));
        QVERIFY2(r->Namespace == wantNs, qPrintable(name + (": namespace " + r->Namespace)));
        QVERIFY2(
            r->SelStart == wantStart && r->SelLength == wantLength,
            qPrintable(
                QStringLiteral("%1: range %2, %3").arg(name).arg(r->SelStart).arg(r->SelLength)));
    }
}

// Only the exact lower-case value "unicode" selects the Unicode rule; empty, "Unicode", "utf8" and
// anything else fall back to ASCII. Writing a rule's value and reading it back gives the same
// rule.
void TestTopicLogic::linkLettersSetting() {
    QCOMPARE(LinkLettersFromValue("unicode"), TLinkLetters::Unicode);
    for (const char *value : {"", "ascii", "Unicode", "utf8"})
        QVERIFY2(LinkLettersFromValue(value) == TLinkLetters::Ascii, value);
    for (const TLinkLetters letters : {TLinkLetters::Ascii, TLinkLetters::Unicode})
        QVERIFY(LinkLettersFromValue(LinkLettersValue(letters)) == letters);
    QCOMPARE(LinkLettersValue(TLinkLetters::Ascii), QString("ascii"));
}

void TestTopicLogic::linkRuleBlankSelection() {
    // A blank or empty selection formats and opens nothing.
    QVERIFY(!ResolveLink("a   b", 2, 2, "").has_value());
    QVERIFY(!ResolveLink("", 0, 0, "").has_value());
    QVERIFY(!ResolveLink("a\nb", 1, 1, "").has_value());
    // A colon at the very end: the character behind it is taken untested, and
    // there is none, so the selection is empty.
    QVERIFY(!ResolveLink("Work:", 4, 1, "").has_value());
    // A selection that starts with a colon keeps it in the word; the reading
    // rule of references then puts the title in the default namespace.
    const auto r = ResolveLink("x :Ideas", 2, 6, "Work");
    QVERIFY(r.has_value());
    QCOMPARE(r->Word, QString(":Ideas"));
    QVERIFY(r->ColonSeen);
    // Reading the word, with its leading colon, through SplitReference puts "Ideas" in the default
    // namespace although the viewer is in "Work".
    const TTopicReference ref = SplitReference(r->Word, r->Namespace);
    QCOMPARE(ref.Namespace, QString());
    QCOMPARE(ref.Title, QString("Ideas"));
}

// The rows give the rule. With "tab", a link opens in a new window when Alt is held, or when
// namespace windows are "yes" and the link's namespace differs from the viewer's. With "window",
// it opens in a new window unless Alt is held.
void TestTopicLogic::newWindowDecision_data() {
    QTest::addColumn<QString>("openTopic");
    QTest::addColumn<QString>("nsWindows");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QString>("linkNs");
    QTest::addColumn<QString>("viewerNs");
    QTest::addColumn<bool>("want");
    QTest::newRow("tab, same ns") << "tab"
                                  << "yes" << false << "Work"
                                  << "Work" << false;
    QTest::newRow("tab, other ns, ns windows") << "tab"
                                               << "yes" << false << ""
                                               << "Work" << true;
    QTest::newRow("tab, other ns, no ns windows") << "tab"
                                                  << "no" << false << ""
                                                  << "Work" << false;
    // The namespace comparison here is case-sensitive, unlike ReferenceKey: "work" against "Work"
    // still asks for a new window.
    QTest::newRow("tab, ns differs in case") << "tab"
                                             << "yes" << false << "work"
                                             << "Work" << true;
    // With "tab", Alt always asks for a new window, whatever the namespaces and the
    // namespace-window setting.
    QTest::newRow("tab + Alt") << "tab"
                               << "no" << true << "Work"
                               << "Work" << true;
    QTest::newRow("tab + Alt, other ns") << "tab"
                                         << "yes" << true << ""
                                         << "Work" << true;
    QTest::newRow("window") << "window"
                            << "yes" << false << "Work"
                            << "Work" << true;
    QTest::newRow("window + Alt") << "window"
                                  << "yes" << true << ""
                                  << "Work" << false;
}

void TestTopicLogic::newWindowDecision() {
    QFETCH(QString, openTopic);
    QFETCH(QString, nsWindows);
    QFETCH(bool, alt);
    QFETCH(QString, linkNs);
    QFETCH(QString, viewerNs);
    QFETCH(bool, want);
    QCOMPARE(LinkWantsNewWindow(openTopic, nsWindows, alt, linkNs, viewerNs), want);
}

// A bracket pair inside an address is kept, as in "x(1)", while the unmatched ")" and the "."
// after it are trimmed, as are "," and "!". Each found range must match its text in the line.
void TestTopicLogic::webAddresses() {
    const QString line = "See https://example.org/x(1)). Or www.qt.io, mailto:a@b.c and ftp://h/f!";
    QStringList found;
    for (const TWebAddress &a : FindWebAddresses(line)) {
        QCOMPARE(line.mid(a.Start, a.Length), a.Text);
        found.append(a.Text);
    }
    QCOMPARE(found,
             QStringList({"https://example.org/x(1)", "www.qt.io", "mailto:a@b.c", "ftp://h/f"}));
    QVERIFY(FindWebAddresses("no http:// here, nor www. nor name@www.x").isEmpty());
    // Position 4 is the "h" that starts the address; position 3 is the blank before it and gives
    // an empty string.
    QCOMPARE(WebAddressAt(line, 4), QString("https://example.org/x(1)"));
    QCOMPARE(WebAddressAt(line, 3), QString());
    QCOMPARE(WebAddressUrl("www.qt.io"), QString("http://www.qt.io"));
    QCOMPARE(WebAddressUrl("https://qt.io"), QString("https://qt.io"));
    // Scheme matching ignores case ("HTTPS" is accepted), and only web and mail schemes count, so
    // file, javascript and smb addresses are refused.
    for (const char *web : {"http://a.b", "HTTPS://a.b", "ftp://h/f", "mailto:a@b.c", "www.qt.io"})
        QVERIFY2(IsWebAddress(web), web);
    for (const char *other : {"file:///bin/sh", "FILE://host/x", "javascript:x", "smb://h/s"})
        QVERIFY2(!IsWebAddress(other), other);
}

// Closing brackets after an address are trimmed in one pass; a run longer than
// an address can be is no address, and a click in it looks no further than
// that length around the click.
void TestTopicLogic::webAddressesInLongRuns() {
    const QString closing = "see http://a.org/x" + QString(5000, u')') + " end";
    QCOMPARE(FindWebAddresses(closing).size(), 1);
    QCOMPARE(FindWebAddresses(closing).first().Text, QString("http://a.org/x"));
    QCOMPARE(WebAddressAt(closing, 6), QString("http://a.org/x"));
    QCOMPARE(WebAddressAt(closing, 20), QString());

    const QString huge = "see http://a.org/x" + QString(200000, u')') + " http://b.org";
    const QList<TWebAddress> found = FindWebAddresses(huge);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().Text, QString("http://b.org"));
    QCOMPARE(WebAddressAt(huge, 6), QString());
    QCOMPARE(WebAddressAt(huge, 100000), QString());
    QCOMPARE(WebAddressAt(huge, huge.size() - 3), QString("http://b.org"));
    const QString longest = "x http://a.org/" + QString(MaxWebAddressLength - 13, u'y');
    QCOMPARE(WebAddressAt(longest, 3).size(), MaxWebAddressLength);
}

// The functions tested need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTopicLogic)
#include "tst_TopicLogic.moc"
