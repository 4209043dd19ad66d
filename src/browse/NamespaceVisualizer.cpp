// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/NamespaceVisualizer.h"

#include "browse/core/OverviewPage.h"
#include "ui/Guarded.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextCursor>

TNamespaceVisualizer::TNamespaceVisualizer(QWidget *parent) : TSelfContainedBrowser(parent) {
    setObjectName(QStringLiteral("Visualizer"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page draws light grey boxes of its own; its text and links take the
    // view's colours. Give the view the light colours the page was made for,
    // whatever the desktop's scheme, so that a dark scheme's white text does
    // not vanish on the grey. Roles set here are kept when the scheme changes.
    QPalette light;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        light.setColor(group, QPalette::Base, Qt::white);
        light.setColor(group, QPalette::Window, Qt::white);
        light.setColor(group, QPalette::Text, Qt::black);
        light.setColor(group, QPalette::WindowText, Qt::black);
        light.setColor(group, QPalette::Link, QColor(0, 0, 255));
        light.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    setPalette(light);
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

void TNamespaceVisualizer::SetModelSource(std::function<void(TNamespaceModel &)> fill) {
    FSource = std::move(fill);
    FPageStale = true;
}

void TNamespaceVisualizer::EnsureModel() {
    if (!FSource)
        return;
    auto fill = std::move(FSource);
    FSource = nullptr;
    try {
        fill(FModel);
    } catch (...) {
        // Read again next time rather than show a part of the store.
        FModel.Clear();
        FSource = std::move(fill);
        throw;
    }
}

const TNamespaceModel &TNamespaceVisualizer::Model() {
    EnsureModel();
    return FModel;
}

QString TNamespaceVisualizer::PageHtml() {
    BuildPage();
    return FPageHtml;
}

void TNamespaceVisualizer::AddTopic(const QString &ns, const QString &title) {
    if (FSource)
        return; // the source is read later and holds the topic
    FModel.AddTopic(ns, title);
    FPageStale = true;
}

void TNamespaceVisualizer::RemoveTopic(const QString &ns, const QString &title) {
    if (FSource)
        return;
    FModel.RemoveTopic(ns, title);
    FPageStale = true;
}

void TNamespaceVisualizer::SetPageFont(const QFont &font) {
    FPageFont = font;
    FTextWidths.clear();
    FPageStale = true;
    setFont(font);
    document()->setDefaultFont(font);
}

void TNamespaceVisualizer::BuildPage() {
    EnsureModel();
    if (!FPageStale && FPageWidth == width())
        return;
    const QFontMetrics metrics(FPageFont);
    const TOverviewPage page = BuildOverviewPage(FModel, width(), [&](const QString &text) {
        auto it = FTextWidths.constFind(text);
        if (it == FTextWidths.constEnd())
            it = FTextWidths.insert(text, metrics.horizontalAdvance(text));
        return it.value();
    });
    FColumns = page.Columns;
    FPageHtml = page.Html;
    FPageWidth = width();
    FPageStale = false;
}

void TNamespaceVisualizer::ShowPage() {
    BuildPage();
    if (FShown && FShownHtml == FPageHtml)
        return; // the document holds this page already, scrolled where the reader left it
    const int scroll = verticalScrollBar()->value();
    setHtml(FPageHtml);
    verticalScrollBar()->setValue(scroll);
    FShownHtml = FPageHtml;
    FShown = true;
}

void TNamespaceVisualizer::Render() {
    FPageStale = true;
    if (isVisible())
        ShowPage();
}

void TNamespaceVisualizer::mouseReleaseEvent(QMouseEvent *event) {
    FReleasedAnchor = anchorAt(event->position().toPoint());
    QTextBrowser::mouseReleaseEvent(event);
    FReleasedAnchor.clear();
}

void TNamespaceVisualizer::resizeEvent(QResizeEvent *event) {
    QTextBrowser::resizeEvent(event);
    if (event->oldSize().width() != width() && isVisible())
        guarded([&] { ShowPage(); }, this);
}

void TNamespaceVisualizer::showEvent(QShowEvent *event) {
    QTextBrowser::showEvent(event);
    guarded([&] { ShowPage(); }, this);
}
