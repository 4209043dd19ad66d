// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>

class QWidget;

// Shows the web addresses of a topic's text as links, in the link colour of
// the palette of the editor that shows the document (it follows a change of
// that palette). It only draws: the document's own formatting, and so the
// stored RTF, stays as it is.
class TUrlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TUrlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FView;
};
