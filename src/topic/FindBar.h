// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

#include "search/core/TextMatches.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TTopicViewer;

// The find bar under a topic window's text: finds as the user types, marks
// every occurrence (an overlay: the topic's formatting stays as it is),
// selects the current one in the editor and says which of how many it is.
// Letter case counts only while "Match case" is checked. Enter and F3 go to
// the next occurrence, Shift+Enter and Shift+F3 to the previous one, both
// wrapping round; Escape closes the bar and leaves the last occurrence
// selected.
class TFindBar : public QFrame {
    Q_OBJECT
public:
    // Builds the bar's commands into window (their shortcuts work anywhere in
    // it) and the bar itself, hidden, as a child of parent.
    TFindBar(QWidget *window, QWidget *parent);

    // The editor the bar searches: the window's current tab. While the bar is
    // open it marks the occurrences there from now on.
    void SetViewer(TTopicViewer *viewer);
    TTopicViewer *Viewer() const { return FViewer; }

    // Shows the bar with the keyboard focus in its field; a selection of one
    // line in the editor becomes the text looked for. Searching starts at the
    // selection.
    void Open();
    // Shows the bar finding text from the start of the topic, its first
    // occurrence selected (a topic opened from the search window).
    void FindFromStart(const QString &text);
    void FindNext();
    void FindPrevious();
    // Hides the bar and its marks; the editor gets the focus back with the
    // current occurrence still selected.
    void Close();

    QAction *aFind;
    QAction *aFindNext;
    QAction *aFindPrevious;
    QLineEdit *eFind;
    QToolButton *btnFindPrevious;
    QToolButton *btnFindNext;
    QCheckBox *chkMatchCase;
    QLabel *lblFindCount;
    QToolButton *btnFindClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Opens the bar when needed; false when there is nothing to find.
    bool ReadyToFind();
    Qt::CaseSensitivity CaseSensitivity() const;
    // The occurrences in the viewer's text now.
    QList<TTextMatch> Matches() const;
    // Find as you type: the first occurrence from where the search started.
    void SearchFromAnchor();
    void SelectMatch(const QList<TTextMatch> &matches, qsizetype index);
    void UpdateMarks();
    void UpdateCount();

    QPointer<TTopicViewer> FViewer;
    QMetaObject::Connection FViewerChanges;
    // Where find as you type looks from: the start of the selection when the
    // bar opened, then the occurrence last moved to.
    qsizetype FAnchor = 0;
    // The count follows edits of the text once typing pauses.
    QTimer *FRecount;
};
