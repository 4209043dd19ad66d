#pragma once

#include "browse/core/NamespaceModel.h"

#include <QFont>
#include <QTextBrowser>

// The overview of every namespace and its topics shown by the Home window: one
// box per namespace, as many columns as fit, each title a link. A click on a
// link raises HotSpotClick with the link's target as written in the page.
class TNamespaceVisualizer : public QTextBrowser {
    Q_OBJECT
public:
    explicit TNamespaceVisualizer(QWidget *parent = nullptr);

    void AddTopic(const QString &ns, const QString &title);
    void RemoveTopic(const QString &ns, const QString &title);
    // Rebuilds the page from the model, keeping the reader's scroll position.
    void Render();

    // The font titles are measured with and the page is shown in.
    void SetPageFont(const QFont &font);

    const TNamespaceModel &Model() const { return FModel; }
    QString PageHtml() const { return FPageHtml; }
    int FColumns = 1;

signals:
    void HotSpotClick(const QString &href);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TNamespaceModel FModel;
    QFont FPageFont;
    QString FPageHtml;
    QString FReleasedAnchor;
};
