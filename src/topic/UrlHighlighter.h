// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointer>
#include <QSyntaxHighlighter>

class QWidget;

// Shows the web addresses of a topic's text as links, in the link colour of
// the palette of the editor that shows the document (it follows a change of
// that palette), and marks what the find bar looks for. It only draws: the
// document's own formatting, and so the stored RTF, stays as it is. (A
// document has room for one such overlay, so both live here.)
class TUrlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TUrlHighlighter(QTextDocument *document);

    // Marks every occurrence of needle with a background from now on; an
    // empty needle marks nothing.
    void SetFindText(const QString &needle, Qt::CaseSensitivity cs);
    QString FindText() const { return FFindText; }

    // The colours of a marked occurrence.
    static QColor FindBackground();
    static QColor FindForeground();

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HighlightWebAddresses(const QString &text);
    void HighlightFindText(const QString &text);

    QPointer<QWidget> FView;
    QString FFindText;
    Qt::CaseSensitivity FFindCase = Qt::CaseInsensitive;
};
