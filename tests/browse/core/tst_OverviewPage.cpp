// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace overview's model and page, without widgets.
#include "browse/core/NamespaceModel.h"
#include "browse/core/OverviewPage.h"

#include <QTest>

namespace {
// Every shown text measures 10 pixels per character.
int TenPerChar(const QString &s) {
    return int(s.size()) * 10;
}

const QString Head = QStringLiteral("<html><body><nobr>  <table width=\"100%\"><tr>");
const QString Tail = QStringLiteral("  </tr></table></nobr></body></html>");

QString BoxStart(const QString &name) {
    return QStringLiteral("<td valign=\"top\"><table border=\"3\" bordercolor=\"#AAAAAA\" "
                          "bgcolor=\"#DDDDDD\" cellspacing=\"0\" cellpadding=\"4\" align=\"left\" "
                          "width=\"100%\"><tr><td><b><nobr>") +
           name + QStringLiteral("</nobr></b><br>");
}
const QString BoxEnd = QStringLiteral("</td></tr></table>");

QString Link(const QString &href, const QString &shown) {
    return QStringLiteral("<nobr>") + QChar(0xBB) + QStringLiteral(" <a href=\"") + href +
           QStringLiteral("\">") + shown + QStringLiteral("</nobr></a><br>");
}
} // namespace

class TestOverviewPage : public QObject {
    Q_OBJECT
private slots:
    void twoNamespaces();
    void rootTitleAndEscaping();
    void emptyModel();
    void columnCount();
    void modelRules();
    void namespaceOrder();
    void bulkAddMatchesOneByOne();
    void bulkAddWithIdsKeepsTheFirstLine();
};

void TestOverviewPage::twoNamespaces() {
    TNamespaceModel m;
    m.AddTopic("Work", "Plan");
    m.AddTopic("Default", "Ideas");
    // 400 px, widest "Ideas" = 50 px: 400 / 75 = 5 columns, one row.
    const TOverviewPage page = BuildOverviewPage(m, 400, TenPerChar);
    QCOMPARE(page.Columns, 5);
    const QString want = Head + BoxStart("Default") + Link("Default:Ideas", "Ideas") + BoxEnd +
                         BoxStart("Work") + Link("Work:Plan", "Plan") + BoxEnd + Tail;
    QCOMPARE(page.Html, want);
    QVERIFY(page.Html.contains(QString::fromUtf8("<nobr>\xC2\xBB <a href=\"Work:Plan\">")));
}

void TestOverviewPage::rootTitleAndEscaping() {
    TNamespaceModel m;
    m.AddTopic("Work", "");
    m.AddTopic("Work", "<b>&bold</b>");
    m.AddTopic("a\"<i>", "q\"uote");
    const TOverviewPage page = BuildOverviewPage(m, 1000, TenPerChar);
    QVERIFY(page.Html.contains(Link("Work:", "[Root]")));
    QVERIFY(page.Html.contains(
        Link("Work:&lt;b&gt;&amp;bold&lt;/b&gt;", "&lt;b&gt;&amp;bold&lt;/b&gt;")));
    QVERIFY(page.Html.contains("<b><nobr>a&quot;&lt;i&gt;</nobr></b><br>" +
                               Link("a&quot;&lt;i&gt;:q&quot;uote", "q&quot;uote")));
    QVERIFY(!page.Html.contains("<i>"));
    // "[Root]" sorts by the empty title: first.
    QVERIFY(page.Html.indexOf("[Root]") < page.Html.indexOf("bold"));
}

void TestOverviewPage::emptyModel() {
    TNamespaceModel m;
    const TOverviewPage page = BuildOverviewPage(m, 400, TenPerChar);
    QCOMPARE(page.Columns, 1);
    QCOMPARE(page.Html, Head + Tail);
}

void TestOverviewPage::columnCount() {
    QCOMPARE(OverviewColumnCount(400, 60), 4);
    QCOMPARE(OverviewColumnCount(400, 0), 1);
    QCOMPARE(OverviewColumnCount(400, 1), 400);
    QCOMPARE(OverviewColumnCount(50, 60), 0);

    // Widest title 60 px in a 400 px view: 4 boxes per row, so four namespaces
    // end the page with an empty row.
    TNamespaceModel m;
    for (const char *ns : {"A", "B", "C", "D"})
        m.AddTopic(ns, "Sixpix");
    const TOverviewPage page = BuildOverviewPage(m, 400, TenPerChar);
    QCOMPARE(page.Columns, 4);
    QVERIFY(page.Html.endsWith(BoxEnd + "</tr><tr>" + Tail));
    QCOMPARE(page.Html.count("</tr><tr>"), 1);

    // A column count below 1 puts every box in a row of its own.
    const TOverviewPage narrow = BuildOverviewPage(m, 50, TenPerChar);
    QCOMPARE(narrow.Columns, 0);
    QCOMPARE(narrow.Html.count(BoxEnd + "</tr><tr>"), 4);
}

void TestOverviewPage::modelRules() {
    TNamespaceModel m;
    m.AddTopic("Work", "plan");
    m.AddTopic("work", "Plan"); // same namespace, same title ignoring case
    m.AddTopic("Work", "apple");
    m.AddTopic("Work", "Zebra");
    QCOMPARE(m.Namespaces().size(), 1);
    QCOMPARE(m.Namespaces().at(0).Name, QString("Work"));
    QCOMPARE(m.Namespaces().at(0).Titles, QStringList({"apple", "plan", "Zebra"}));
    m.RemoveTopic("WORK", "PLAN");
    QCOMPARE(m.Namespaces().at(0).Titles, QStringList({"apple", "Zebra"}));
    m.RemoveTopic("Work", "missing");
    m.RemoveTopic("Nowhere", "apple");
    QCOMPARE(m.Namespaces().at(0).Titles.size(), 2);
    m.RemoveTopic("Work", "apple");
    m.RemoveTopic("Work", "zebra");
    QVERIFY(m.IsEmpty());
    QCOMPARE(BuildOverviewPage(m, 400, TenPerChar).Html, Head + Tail);
}

void TestOverviewPage::namespaceOrder() {
    TNamespaceModel m;
    m.AddTopic("work2", "b");
    m.AddTopic("Work", "a");
    m.AddTopic("apple", "c");
    m.AddTopic("Work!", "d");
    const QString html = BuildOverviewPage(m, 400, TenPerChar).Html;
    const qsizetype apple = html.indexOf(BoxStart("apple"));
    const qsizetype work = html.indexOf(BoxStart("Work"));
    const qsizetype work2 = html.indexOf(BoxStart("work2"));
    QVERIFY(apple >= 0 && work >= 0 && work2 >= 0);
    QVERIFY(apple < work);
    QVERIFY(work < work2); // a prefix comes first
    QVERIFY(work < html.indexOf(BoxStart("Work!")));
}

void TestOverviewPage::bulkAddMatchesOneByOne() {
    // Adding a namespace's titles at once gives the model adding them one by
    // one gives: the same order, and of titles equal ignoring case the first.
    const QList<QStringList> cases = {
        {"plan", "Plan", "apple", "Zebra", "PLAN", "zebra"},
        {"", "b", "B", "a", "\u00c4rger", "\u00e4rger", "Arger", "z\u00df", "Z\u00df", "10", "9"},
        {"Stra\u00dfe", "strasse", "STRASSE", "\u00c9t\u00e9", "\u00e9t\u00e9", "ete"},
        {"same"},
    };
    for (const QStringList &titles : cases) {
        TNamespaceModel one, bulk;
        for (const QString &t : titles)
            one.AddTopic("Work", t);
        bulk.AddTopics("Work", titles);
        QCOMPARE(bulk.Namespaces().size(), 1);
        QCOMPARE(bulk.Namespaces().at(0).Titles, one.Namespaces().at(0).Titles);
        // Into a namespace that already holds titles.
        bulk.AddTopics("WORK", {"Plan", "new", "NEW"});
        for (const char *t : {"Plan", "new", "NEW"})
            one.AddTopic("WORK", t);
        QCOMPARE(bulk.Namespaces().at(0).Titles, one.Namespaces().at(0).Titles);
    }
    TNamespaceModel m;
    m.AddTopics("Empty", {});
    QVERIFY(m.IsEmpty());
}

void TestOverviewPage::bulkAddWithIdsKeepsTheFirstLine() {
    // Titles read from the store come with their ids in any order; of titles
    // equal ignoring case the one kept is the one whose title=id line sorts
    // first ("PLAN=100" < "Plan=12" < "plan=3"), not the lowest id nor the
    // first given.
    const QStringList titles = {"plan", "apple", "Plan", "PLAN", "Zebra", "zebra", "Minus"};
    const QList<qint32> ids = {3, 7, 12, 100, 9, 10, -4};
    TNamespaceModel withIds;
    withIds.AddTopics("Work", titles, ids);
    // One by one in the order of the store's sorted lines.
    TNamespaceModel oneByOne;
    for (const char *t : {"apple", "Minus", "PLAN", "Plan", "plan", "zebra", "Zebra"})
        oneByOne.AddTopic("Work", t);
    QCOMPARE(withIds.Namespaces().at(0).Titles, oneByOne.Namespaces().at(0).Titles);
    QCOMPARE(withIds.Namespaces().at(0).Titles, (QStringList{"apple", "Minus", "PLAN", "zebra"}));
    // Into a namespace that already holds titles, in the same way.
    withIds.AddTopics("WORK", {"New", "NEW", "new"}, {21, 2, 100});
    QVERIFY(withIds.Namespaces().at(0).Titles.contains("new"));
    QVERIFY(!withIds.Namespaces().at(0).Titles.contains("NEW"));
}

QTEST_GUILESS_MAIN(TestOverviewPage)
#include "tst_OverviewPage.moc"
