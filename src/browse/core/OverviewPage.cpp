// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/OverviewPage.h"

#include <QList>

#include <algorithm>

QString OverviewShownText(const QString &title) {
    return title.isEmpty() ? QStringLiteral("[Root]") : title;
}

QString OverviewLink(const QString &ns, const QString &title) {
    // A title is text, never markup: "<b>", "&amp;" and a quote are shown as
    // they are, and the link's target reads back as the exact reference.
    return QLatin1String("<nobr>") + QChar(0x00BB) + QLatin1String(" <a href=\"") +
           (ns + QLatin1Char(':') + title).toHtmlEscaped() + QLatin1String("\">") +
           OverviewShownText(title).toHtmlEscaped() + QLatin1String("</nobr></a><br>");
}

int OverviewColumnCount(int width, int widest) {
    const int divisor = widest + widest / 2;
    if (divisor <= 0)
        return 1;
    return width / divisor;
}

TOverviewPage BuildOverviewPage(const TNamespaceModel &model, int width,
                                const std::function<int(const QString &)> &textWidth) {
    struct TBox {
        QString Name;
        QString Links;
    };
    int widest = 0;
    QList<TBox> boxes;
    for (const auto &entry : model.Namespaces()) {
        TBox box{entry.Name, {}};
        for (const QString &title : entry.Titles) {
            widest = std::max(widest, textWidth(OverviewShownText(title)));
            box.Links += OverviewLink(entry.Name, title);
        }
        boxes.append(box);
    }
    // By name; a name that is the prefix of another comes first whatever
    // character follows in the longer one, as if each name were followed by a
    // separator that sorts before every name character. Names are unique
    // ignoring case, so the links only break ties between equal names.
    std::stable_sort(boxes.begin(), boxes.end(), [](const TBox &a, const TBox &b) {
        const int byName = CompareTextIgnoringCase(a.Name, b.Name);
        if (byName != 0)
            return byName < 0;
        return CompareTextIgnoringCase(a.Links, b.Links) < 0;
    });

    TOverviewPage page;
    page.Columns = OverviewColumnCount(width, widest);
    QString html = QStringLiteral("<html><body><nobr>  <table width=\"100%\"><tr>");
    int inRow = 0;
    for (const TBox &box : boxes) {
        html += QLatin1String("<td valign=\"top\">"
                              "<table border=\"3\" bordercolor=\"#AAAAAA\" bgcolor=\"#DDDDDD\" "
                              "cellspacing=\"0\" cellpadding=\"4\" align=\"left\" width=\"100%\">"
                              "<tr><td><b><nobr>");
        html += box.Name.toHtmlEscaped();
        html += QLatin1String("</nobr></b><br>");
        html += box.Links;
        html += QLatin1String("</td></tr></table>");
        if (++inRow >= page.Columns) {
            html += QLatin1String("</tr><tr>");
            inRow = 0;
        }
    }
    html += QLatin1String("  </tr></table></nobr></body></html>");
    page.Html = html;
    return page;
}
