#include "browse/NamespaceVisualizer.h"

#include "browse/core/OverviewPage.h"
#include "shell/Guarded.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

TNamespaceVisualizer::TNamespaceVisualizer(QWidget *parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("Visualizer"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FPageFont = font();
    // The page's links carry topic references, not URLs: report the target
    // exactly as the page wrote it (QUrl would lower-case a "Namespace:").
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        QString href = FReleasedAnchor;
        if (href.isEmpty())
            href = textCursor().charFormat().anchorHref();
        if (href.isEmpty())
            href = url.toString();
        FReleasedAnchor.clear();
        emit HotSpotClick(href);
    });
}

void TNamespaceVisualizer::AddTopic(const QString &ns, const QString &title) {
    FModel.AddTopic(ns, title);
}

void TNamespaceVisualizer::RemoveTopic(const QString &ns, const QString &title) {
    FModel.RemoveTopic(ns, title);
}

void TNamespaceVisualizer::SetPageFont(const QFont &font) {
    FPageFont = font;
    setFont(font);
    document()->setDefaultFont(font);
}

void TNamespaceVisualizer::Render() {
    const QFontMetrics metrics(FPageFont);
    const TOverviewPage page = BuildOverviewPage(
        FModel, width(), [&](const QString &text) { return metrics.horizontalAdvance(text); });
    FColumns = page.Columns;
    FPageHtml = page.Html;
    const int scroll = verticalScrollBar()->value();
    setHtml(page.Html);
    verticalScrollBar()->setValue(scroll);
}

void TNamespaceVisualizer::mouseReleaseEvent(QMouseEvent *event) {
    FReleasedAnchor = anchorAt(event->position().toPoint());
    QTextBrowser::mouseReleaseEvent(event);
    FReleasedAnchor.clear();
}

void TNamespaceVisualizer::resizeEvent(QResizeEvent *event) {
    const int before = width();
    QTextBrowser::resizeEvent(event);
    if (event->oldSize().width() != before && !FPageHtml.isEmpty())
        guarded([&] { Render(); }, this);
}
