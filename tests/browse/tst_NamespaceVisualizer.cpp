// SPDX-License-Identifier: GPL-3.0-or-later
// The overview's view against the overview page: the same boxes, order, rows,
// columns, titles and links; a click on a title gives its exact reference;
// names and titles are text; the scroll position survives a new layout; and a
// change touches its own namespace only. Also its colours under a dark scheme.
#include "browse/NamespaceVisualizer.h"
#include "browse/core/OverviewPage.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x80, 0xb0, 0xff));
    return dark;
}

// Brightness apart, on the 0..255 scale of qGray.
int Contrast(const QColor &a, const QColor &b) {
    return qAbs(qGray(a.rgb()) - qGray(b.rgb()));
}

QString Unescape(QString text) {
    text.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">");
    return text.replace("&amp;", "&");
}

// One box as "row,column name | href=shown | href=shown ...", read from the
// page or from the view.
QStringList PageBoxes(const QString &html) {
    QStringList boxes;
    const QStringList cells = html.split("<td valign=\"top\">");
    const QRegularExpression name("<b><nobr>(.*?)</nobr></b><br>");
    const QRegularExpression link("<a href=\"([^\"]*)\">(.*?)</nobr></a>");
    int row = 0;
    int column = 0;
    for (qsizetype i = 1; i < cells.size(); ++i) {
        QString box = QStringLiteral("%1,%2 ").arg(row).arg(column) +
                      Unescape(name.match(cells.at(i)).captured(1));
        for (auto it = link.globalMatch(cells.at(i)); it.hasNext();) {
            const auto m = it.next();
            box += " | " + Unescape(m.captured(1)) + "=" + Unescape(m.captured(2));
        }
        boxes.append(box);
        ++column;
        if (cells.at(i).contains("</tr><tr>")) {
            ++row;
            column = 0;
        }
    }
    return boxes;
}

QStringList ViewBoxes(TNamespaceVisualizer &view) {
    QStringList boxes;
    for (const auto &b : view.Boxes()) {
        const auto &entry = view.Model().Namespaces().at(b.Entry);
        QString box = QStringLiteral("%1,%2 ").arg(b.Row).arg(b.Column) + entry.Name;
        for (const QString &title : entry.Titles)
            box += " | " + entry.Name + ":" + title + "=" + OverviewShownText(title);
        boxes.append(box);
    }
    return boxes;
}

using TChanges = std::function<void(TNamespaceVisualizer &)>;

} // namespace

Q_DECLARE_METATYPE(TChanges)

class TestNamespaceVisualizer : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QPalette()); }

    // Filled from the source, then changed one topic at a time as the store
    // reports them: the view lays out what the page holds.
    void sameAsThePage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<TChanges>("changes");
        QTest::addColumn<QStringList>("expected"); // empty: compare with the page only
        QTest::newRow("Default first, then Work") << 400 << TChanges([](TNamespaceVisualizer &v) {
            v.AddTopic("Work", "Plan");
            v.AddTopic("Default", "Ideas");
        }) << QStringList{"0,0 Default | Default:Ideas=Ideas", "0,1 Work | Work:Plan=Plan"};
        QTest::newRow("empty title is [Root]")
            << 400 << TChanges([](TNamespaceVisualizer &v) { v.AddTopic("Work", ""); })
            << QStringList{"0,0 Work | Work:=[Root]"};
        QTest::newRow("last title removed removes the box")
            << 400 << TChanges([](TNamespaceVisualizer &v) {
                   v.AddTopic("Default", "Ideas");
                   v.AddTopic("Work", "Plan");
                   v.RemoveTopic("work", "PLAN");
               })
            << QStringList{"0,0 Default | Default:Ideas=Ideas"};
        QTest::newRow("the widest title removed in other letter case")
            << 400 << TChanges([](TNamespaceVisualizer &v) {
                   v.AddTopic("Work", "WWWWWWWWWWWWWWWWWWWWWWWW");
                   v.AddTopic("Work", "x");
                   v.AddTopic("Other", "y");
                   v.Render();
                   v.RemoveTopic("Work", "wwwwwwwwwwwwwwwwwwwwwwww");
               })
            << QStringList{"0,0 Other | Other:y=y", "0,1 Work | Work:x=x"};
        QTest::newRow("a title differing only in case is not added")
            << 400 << TChanges([](TNamespaceVisualizer &v) {
                   v.AddTopic("Work", "Plan");
                   v.AddTopic("WORK", "plan");
               })
            << QStringList{"0,0 Work | Work:Plan=Plan"};
        QTest::newRow("many namespaces in rows and columns")
            << 500 << TChanges([](TNamespaceVisualizer &v) {
                   for (int i = 0; i < 23; ++i)
                       for (int j = 0; j <= i % 5; ++j)
                           v.AddTopic(QStringLiteral("ns%1").arg(i), QStringLiteral("t%1").arg(j));
                   // Laid out, then one namespace gets a title wider than all.
                   v.Render();
                   v.AddTopic("NS3", "a longer title than the others");
               })
            << QStringList{};
        QTest::newRow("narrower than one box: a box per row")
            << 60 << TChanges([](TNamespaceVisualizer &v) {
                   v.AddTopic("A", "a rather long title");
                   v.AddTopic("B", "x");
                   v.AddTopic("C", "y");
               })
            << QStringList{};
        QTest::newRow("names that are prefixes of others, and markup")
            << 700 << TChanges([](TNamespaceVisualizer &v) {
                   for (const char *ns : {"Work", "Work2", "work shop", "<i>ns&amp;", "Äpfel"})
                       for (const char *t : {"<b>x</b>", "&amp;", "a\"b", "&", "Zed", "alpha"})
                           v.AddTopic(QString::fromUtf8(ns), QString::fromUtf8(t));
                   v.RemoveTopic("Work2", "Zed");
               })
            << QStringList{};
    }
    void sameAsThePage() {
        QFETCH(int, width);
        QFETCH(TChanges, changes);
        QFETCH(QStringList, expected);
        TNamespaceVisualizer view;
        view.SetModelSource([](TNamespaceModel &model) { model.AddTopic("Default", "Home"); });
        view.resize(width, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.RemoveTopic("Default", "Home");
        changes(view);
        view.Render();
        const QStringList page = PageBoxes(view.PageHtml());
        QCOMPARE(ViewBoxes(view), page);
        if (!expected.isEmpty())
            QCOMPARE(page, expected);
        const QFontMetrics metrics(view.font());
        QCOMPARE(view.FColumns,
                 BuildOverviewPage(view.Model(), view.width(), [&](const QString &t) {
                     return metrics.horizontalAdvance(t);
                 }).Columns);
    }

    // The column count is the page's at every width, while laying out
    // measures few of the titles: their widths are bounded from their
    // characters' widths, and measured in full only when a column boundary
    // falls within the bounds. Titles with kerned pairs and ligatures, and
    // some wider characters the font may borrow, are among them.
    void columnsAsThePageWithoutMeasuringEveryTitle() {
        const QStringList odd = {"AVAVAVAV To Wa",     "office affluent fifty",
                                 "Yo! LT; P. F.",      "\u00c4rger \u00fcber \u00df",
                                 "\u4e2d\u6587 mixed", "WWWWWWWWWWWWWW"};
        qsizetype titles = 0;
        TNamespaceVisualizer view;
        view.SetModelSource([&](TNamespaceModel &model) {
            for (int n = 0; n < 12; ++n) {
                QStringList list;
                for (int t = 0; t < 200; ++t)
                    list.append(QStringLiteral("Topic %1 of the wiki").arg(t * 37 + n));
                list.append(odd.at(n % odd.size()));
                titles += list.size();
                model.AddTopics(QStringLiteral("Namespace %1").arg(n), list);
            }
        });
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY2(view.TitlesMeasured() < titles / 10,
                 qPrintable(QString::number(view.TitlesMeasured())));
        const QFontMetrics metrics(view.font());
        const auto pageColumns = [&] {
            return BuildOverviewPage(view.Model(), view.width(),
                                     [&](const QString &t) { return metrics.horizontalAdvance(t); })
                .Columns;
        };
        for (int width = 120; width <= 1500; width += 7) {
            view.resize(width, 300);
            view.Render();
            QCOMPARE(view.FColumns, pageColumns());
        }
    }

    // The title that looks widest by its characters is not always the widest
    // once kerned: a run of kerned pairs against plain letters just short of
    // it. The columns still follow the truly widest at every width.
    void columnsFollowTheTrulyWidestTitle() {
        TNamespaceVisualizer view;
        const QFontMetrics metrics(view.font());
        const QFontMetricsF exact(view.font());
        const auto charSum = [&](const QString &text) {
            qreal sum = 0;
            for (const QChar c : text)
                sum += exact.horizontalAdvance(c);
            return sum;
        };
        const QString kerned = QString("AV").repeated(12);
        QString plain;
        while (charSum(plain + 'n') < charSum(kerned))
            plain += 'n';
        while (charSum(plain + 'i') < charSum(kerned))
            plain += 'i';
        if (metrics.horizontalAdvance(plain) <= metrics.horizontalAdvance(kerned))
            QSKIP("the font kerns too little to make the case");
        view.SetModelSource([&](TNamespaceModel &model) {
            model.AddTopics("Work", {kerned, plain});
            model.AddTopics("Other", {"x"});
        });
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int width = 100; width <= 1200; ++width) {
            view.resize(width, 200);
            view.Render();
            QCOMPARE(view.FColumns,
                     OverviewColumnCount(view.width(), metrics.horizontalAdvance(plain)));
        }
    }

    // A click on a title gives its exact reference, whatever the title holds;
    // a click beside a link or on a heading gives nothing.
    void clickGivesTheExactTitle() {
        const QStringList titles = {
            "<b>x</b>", "&amp;", "<img src=file:///etc/hostname>", "a\"b", "&", "", "Plan"};
        TNamespaceVisualizer view;
        view.SetModelSource([&titles](TNamespaceModel &model) {
            model.AddTopics(QStringLiteral("Work"), titles);
            model.AddTopics(QStringLiteral("<i>ns&amp;"), {QStringLiteral("t")});
        });
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList clicked;
        connect(&view, &TNamespaceVisualizer::HotSpotClick, &view,
                [&clicked](const QString &href) { clicked.append(href); });
        for (const QString &title : titles) {
            const std::optional<QRect> r = view.LinkRect("Work", title);
            QVERIFY2(r, qPrintable(title));
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r->center());
            QVERIFY2(!clicked.isEmpty(), qPrintable(title));
            QCOMPARE(clicked.takeLast(), "Work:" + title);
        }
        const std::optional<QRect> t = view.LinkRect("<i>ns&amp;", "t");
        QVERIFY(t);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, t->center());
        QCOMPARE(clicked.takeLast(), QString("<i>ns&amp;:t"));
        // Beside the link, and on the heading above the first title.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, t->center() + QPoint(t->width(), 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          t->center() - QPoint(0, t->height()));
        // Pressed on one link, released on another: no click.
        const std::optional<QRect> plan = view.LinkRect("Work", "Plan");
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, plan->center());
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, t->center());
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked.join(", ")));
    }

    // Many topics: drawing and laying out cost what is on screen, a new topic
    // measures itself only, and the reader stays where they scrolled to.
    void largeOverview() {
        TNamespaceVisualizer view;
        view.SetModelSource([](TNamespaceModel &model) {
            for (int n = 0; n < 20; ++n) {
                QStringList titles;
                for (int t = 0; t < 500; ++t)
                    titles.append(QStringLiteral("Topic %1 of %2").arg(t).arg(n));
                model.AddTopics(QStringLiteral("Namespace %1").arg(n), titles);
            }
        });
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int perScreen = view.height() / view.fontMetrics().height() + 1;
        // One screen of lines per column at most.
        QVERIFY2(view.LinesDrawn() <= perScreen * std::max(1, view.FColumns),
                 qPrintable(QString::number(view.LinesDrawn())));

        QScrollBar *bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 5000);
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        const int scroll = bar->value();
        const QStringList before = ViewBoxes(view);
        const qint64 measured = view.TitlesMeasured();
        view.AddTopic("Namespace 7", "A new topic");
        view.Render();
        QCOMPARE(view.TitlesMeasured(), measured + 1);
        view.RemoveTopic("Namespace 3", "Topic 17 of 3");
        view.Render();
        QCOMPARE(view.TitlesMeasured(), measured + 1);
        QCOMPARE(bar->value(), scroll);
        QCOMPARE(ViewBoxes(view), PageBoxes(view.PageHtml()));
        QVERIFY(ViewBoxes(view) != before);
    }

    // The names and links stand out from the page's grey boxes and its
    // background whether the dark scheme was there before the view was made
    // or came while it was shown; the page itself stays as it was.
    void readableOnADarkScheme_data() {
        QTest::addColumn<bool>("darkFirst");
        QTest::newRow("dark before the view") << true;
        QTest::newRow("dark while shown") << false;
    }
    void readableOnADarkScheme() {
        QFETCH(bool, darkFirst);
        if (darkFirst)
            QApplication::setPalette(DarkPalette());
        TNamespaceVisualizer view;
        view.SetModelSource([](TNamespaceModel &model) {
            model.AddTopics(QStringLiteral("Default"), {QStringLiteral("Home")});
            model.AddTopics(QStringLiteral("Work"), {QStringLiteral("Ideas")});
        });
        view.resize(400, 300);
        const QString page = view.PageHtml();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (!darkFirst) {
            QApplication::setPalette(DarkPalette());
            QCoreApplication::processEvents();
        }
        QCOMPARE(view.PageHtml(), page);

        const QColor boxGrey(0xDD, 0xDD, 0xDD); // the page's boxes
        const QPalette &shown = view.viewport()->palette();
        QVERIFY(qGray(shown.color(QPalette::Base).rgb()) > 200);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::Link}) {
            const QColor c = shown.color(role);
            QVERIFY2(Contrast(c, boxGrey) > 100 && Contrast(c, shown.color(QPalette::Base)) > 100,
                     qPrintable(QStringLiteral("role %1 is %2").arg(int(role)).arg(c.name())));
        }

        // Drawn: a light page (below the boxes) with dark writing on it.
        const QImage image = view.viewport()->grab().toImage();
        QVERIFY(qGray(image.pixel(image.width() - 2, image.height() - 2)) > 200);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
    }
};

QTEST_MAIN(TestNamespaceVisualizer)
#include "tst_NamespaceVisualizer.moc"
