// Topic references and the link rule, without widgets.
#include "topic/core/LinkRule.h"
#include "topic/core/TopicReference.h"
#include "topic/core/WebAddress.h"

#include <QTest>

// Only plain functions on strings are tested, so a GUI-less main is enough.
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
    void newWindowDecision_data();
    void newWindowDecision();
    void webAddresses();
};

// Each row: the written reference, the namespace it is read in, and the namespace and title it
// must yield; an empty namespace is the default one.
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
    // A leading colon overrides the given namespace with the default one.
    QTest::newRow("leading colon is default ns") << ":Ideas"
                                                 << "Work"
                                                 << ""
                                                 << "Ideas";
    // Only the first colon splits; the title may itself contain colons.
    QTest::newRow("split at first colon") << "a:b:c"
                                          << ""
                                          << "a"
                                          << "b:c";
    // Here "Default" is an ordinary namespace name; only the overview and dialog helpers below map
    // it to the empty one.
    QTest::newRow("Default is not special") << "Default:Ideas"
                                            << ""
                                            << "Default"
                                            << "Ideas";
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

// Text form leaves the colon out for the default namespace; keys are uppercased, including
// non-ASCII letters, and the one-argument key of a written reference equals the two-argument key
// of its parts. The home topic is "Home" in any case, and only in the default namespace.
void TestTopicLogic::keysAndHome() {
    QCOMPARE(ReferenceText("", "Home"), QString("Home"));
    QCOMPARE(ReferenceText("Work", "Ideas"), QString("Work:Ideas"));
    QCOMPARE(ReferenceKey("Work", "Ideas"), QString("WORK:IDEAS"));
    QCOMPARE(ReferenceKey("", "Ideas"), QString("IDEAS"));
    QCOMPARE(ReferenceKey("work:ideas"), ReferenceKey("Work", "Ideas"));
    QCOMPARE(ReferenceKey(QString::fromUtf8("Über:naïve")), QString::fromUtf8("ÜBER:NAÏVE"));
    QVERIFY(IsHomeTopic("Home", ""));
    QVERIFY(IsHomeTopic("hOmE", ""));
    QVERIFY(!IsHomeTopic("Home", "Work"));
    QVERIFY(!IsHomeTopic("Homes", ""));
    QCOMPARE(DisplayNamespace(""), QString("Default"));
    QCOMPARE(DisplayNamespace("Work"), QString("Work"));
}

// A leading "Default:" in any case is removed once, keeping any later colons; "Defaults" is a
// different name and stays. A dialog field of "default" in any case means the empty namespace.
void TestTopicLogic::overviewLinkAndDialogField() {
    QCOMPARE(OverviewLinkReference("Default:Ideas"), QString("Ideas"));
    QCOMPARE(OverviewLinkReference("dEfAuLt:Ideas"), QString("Ideas"));
    QCOMPARE(OverviewLinkReference("Default:a:b"), QString("a:b"));
    QCOMPARE(OverviewLinkReference("Work:Plan"), QString("Work:Plan"));
    QCOMPARE(OverviewLinkReference("Defaults:Plan"), QString("Defaults:Plan"));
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
    QTest::addColumn<int>("wantStart");
    QTest::addColumn<int>("wantLength");

    // "an Ideas here", click at 5 inside Ideas: the word starts at 3 and is 5 long, and the
    // namespace is the viewer's.
    QTest::newRow("plain word, default ns") << "an Ideas here" << 5 << ""
                                            << "Ideas"
                                            << "" << 3 << 5;
    QTest::newRow("plain word, ns Work") << "an Ideas here" << 5 << "Work"
                                         << "Ideas"
                                         << "Work" << 3 << 5;
    // On the title, the namespace or the colon, the selection grows to all of "Work:Ideas": 10
    // characters from 4.
    QTest::newRow("ns:title on title") << "see Work:Ideas now" << 11 << ""
                                       << "Ideas"
                                       << "Work" << 4 << 10;
    QTest::newRow("ns:title on ns") << "see Work:Ideas now" << 5 << ""
                                    << "Ideas"
                                    << "Work" << 4 << 10;
    QTest::newRow("ns:title on colon") << "see Work:Ideas now" << 8 << ""
                                       << "Ideas"
                                       << "Work" << 4 << 10;
    // The selection keeps the colon, 6 characters from 3, and the namespace becomes the default
    // one although the viewer's is Work.
    QTest::newRow(":title after blank") << "go :Ideas" << 6 << "Work"
                                        << "Ideas"
                                        << "" << 3 << 6;
    QTest::newRow(":title at line start") << "x\n:Ideas" << 4 << "Work"
                                          << "Ideas"
                                          << "" << 2 << 6;
    QTest::newRow("colon clicked, blank before") << "a :Ideas" << 2 << "Work"
                                                 << "Ideas"
                                                 << "" << 2 << 6;
    QTest::newRow("comma stays out") << "Ideas, more" << 1 << ""
                                     << "Ideas"
                                     << "" << 0 << 5;
    QTest::newRow("trailing blanks cut") << "Ideas   next" << 2 << ""
                                         << "Ideas"
                                         << "" << 0 << 5;
    // The accented letter ends the word, even when the click lies behind it.
    QTest::newRow("accented letter ends word") << QString::fromUtf8("naïve") << 0 << ""
                                               << "na"
                                               << "" << 0 << 2;
    QTest::newRow("clicked behind accent") << QString::fromUtf8("naïve") << 4 << ""
                                           << "na"
                                           << "" << 0 << 2;
    // The selection grows by only one colon each way from the clicked word: clicking Ideas spans
    // all 16 characters with Ideas as namespace and Draft as word; clicking Work stops after
    // Ideas.
    QTest::newRow("Work:Ideas:Draft on Ideas") << "Work:Ideas:Draft" << 6 << ""
                                               << "Draft"
                                               << "Ideas" << 0 << 16;
    QTest::newRow("Work:Ideas:Draft on Work") << "Work:Ideas:Draft" << 1 << ""
                                              << "Ideas"
                                              << "Work" << 0 << 10;
    // A colon followed by a blank makes the word before it a namespace with an empty word: 6
    // characters including the colon.
    QTest::newRow("colon behind word") << "Ideas: x" << 2 << "Work"
                                       << ""
                                       << "Ideas" << 0 << 6;
    QTest::newRow("colon and blank after ns") << "Work: Ideas" << 4 << ""
                                              << ""
                                              << "Work" << 0 << 5;
    // A bracket yields an empty selection at 0, with the viewer's namespace.
    QTest::newRow("bracket gives empty word") << "(x)" << 0 << "Work"
                                              << ""
                                              << "Work" << 0 << 0;
    QTest::newRow("hyphen and underscore") << "a well-known_x b" << 4 << ""
                                           << "well-known_x"
                                           << "" << 2 << 12;
    QTest::newRow("Default is a namespace") << "Default:Ideas" << 9 << "Work"
                                            << "Ideas"
                                            << "Default" << 0 << 13;
    QTest::newRow("second line") << "first\nWork:Ideas" << 12 << ""
                                 << "Ideas"
                                 << "Work" << 6 << 10;
}

// The word is first selected as a double-click would, and the link rule then works on that range.
void TestTopicLogic::linkRule() {
    QFETCH(QString, text);
    QFETCH(int, click);
    QFETCH(QString, viewerNs);
    QFETCH(QString, wantWord);
    QFETCH(QString, wantNs);
    QFETCH(int, wantStart);
    QFETCH(int, wantLength);
    const TTextRange sel = DoubleClickSelection(text, click);
    const auto r = ResolveLink(text, sel.Start, sel.Length, viewerNs);
    QVERIFY(r.has_value());
    QCOMPARE(r->Word, wantWord);
    QCOMPARE(r->Namespace, wantNs);
    QCOMPARE(int(r->SelStart), wantStart);
    QCOMPARE(int(r->SelLength), wantLength);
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
    // The selection keeps its colon in the word, so reading it again with the given namespace puts
    // the title in the default one.
    const TTopicReference ref = SplitReference(r->Word, r->Namespace);
    QCOMPARE(ref.Namespace, QString());
    QCOMPARE(ref.Title, QString("Ideas"));
}

// Rows show: in "tab" mode a new window comes with Alt, or with namespace windows on and the
// namespaces differing, compared case-sensitively ("work" and "Work" differ); in "window" mode it
// comes unless Alt is held.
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
    QTest::newRow("tab, ns differs in case") << "tab"
                                             << "yes" << false << "work"
                                             << "Work" << true;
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
    // Position 4 is the "h" of https; position 3 is the blank before it and finds nothing.
    QCOMPARE(WebAddressAt(line, 4), QString("https://example.org/x(1)"));
    QCOMPARE(WebAddressAt(line, 3), QString());
    QCOMPARE(WebAddressUrl("www.qt.io"), QString("http://www.qt.io"));
    QCOMPARE(WebAddressUrl("https://qt.io"), QString("https://qt.io"));
}

QTEST_GUILESS_MAIN(TestTopicLogic)
#include "tst_TopicLogic.moc"
