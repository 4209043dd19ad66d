#pragma once

#include <QSyntaxHighlighter>

// Shows the web addresses of a topic's text as links. It only draws: the
// document's own formatting, and so the stored RTF, stays as it is.
class TUrlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TUrlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};
