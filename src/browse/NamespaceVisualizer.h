// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browse/core/NamespaceModel.h"
#include "ui/SelfContainedBrowser.h"

#include <QFont>
#include <QHash>

#include <functional>

// The overview of every namespace and its topics shown by the Home window: one
// box per namespace, as many columns as fit, each title a link. A click on a
// link raises HotSpotClick with the link's target, the exact reference of the
// topic. Titles are text from the user: the view loads nothing they name.
//
// Work is done when it can be seen: the model is filled from its source when
// it is first needed, and the page is built and laid out while the overview is
// shown (or when PageHtml() asks for it), not while it is hidden.
class TNamespaceVisualizer : public TSelfContainedBrowser {
    Q_OBJECT
public:
    explicit TNamespaceVisualizer(QWidget *parent = nullptr);

    // Where the model comes from: called once, when the model is first needed
    // (the overview is shown, or Model() or PageHtml() is read). Until then
    // AddTopic and RemoveTopic leave the model alone, as the source already
    // holds what they report.
    void SetModelSource(std::function<void(TNamespaceModel &)> fill);

    void AddTopic(const QString &ns, const QString &title);
    void RemoveTopic(const QString &ns, const QString &title);
    // Rebuilds the page from the model, keeping the reader's scroll position.
    void Render();

    // The font titles are measured with and the page is shown in.
    void SetPageFont(const QFont &font);

    const TNamespaceModel &Model();
    QString PageHtml();
    int FColumns = 1;

signals:
    void HotSpotClick(const QString &href);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void EnsureModel();
    // Builds FPageHtml when the model or the width changed since it was built.
    void BuildPage();
    // Puts the page into the document when the document does not hold it yet.
    void ShowPage();

    std::function<void(TNamespaceModel &)> FSource;
    TNamespaceModel FModel;
    QFont FPageFont;
    QString FPageHtml;
    bool FPageStale = true;
    int FPageWidth = -1;
    QString FShownHtml;
    bool FShown = false;
    // Title widths measured with FPageFont: a page built again measures only
    // titles it has not seen.
    QHash<QString, int> FTextWidths;
    QString FReleasedAnchor;
};
