// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/FindBar.h"

#include "topic/TopicViewer.h"
#include "topic/UrlHighlighter.h"
#include "ui/Guarded.h"
#include "ui/Icons.h"
#include "ui/MakeAction.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {
// A selection longer than this, or of more than one line, is not taken as the
// text to look for.
constexpr int LongestTakenSelection = 200;

// With a default action, the button takes that action's text, icon and tooltip and triggers it.
// The close button gets none and is wired by hand.
QToolButton *MakeButton(QWidget *parent, const char *name, QAction *action) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    if (action)
        button->setDefaultAction(action);
    return button;
}
} // namespace

TFindBar::TFindBar(QWidget *window, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlFind"));
    // The actions belong to the window, with Qt::WindowShortcut, so Ctrl+F, F3 and Shift+F3 work
    // while the focus is in the editor, not only in the bar.
    aFind = MakeAction(window, "aFind", QStringLiteral("&Find..."),
                       QStringLiteral("Find text in the current note."),
                       QKeySequence(Qt::CTRL | Qt::Key_F), QIcon(), Qt::WindowShortcut);
    aFindNext = MakeAction(window, "aFindNext", QStringLiteral("Find &Next"),
                           QStringLiteral("Go to the next match."), QKeySequence(Qt::Key_F3),
                           QIcon(), Qt::WindowShortcut);
    aFindPrevious = MakeAction(window, "aFindPrevious", QStringLiteral("Find &Previous"),
                               QStringLiteral("Go to the previous match."),
                               QKeySequence(Qt::SHIFT | Qt::Key_F3), QIcon(), Qt::WindowShortcut);
    connectGuarded(
        aFind, &QAction::triggered, this, [this] { Open(); }, window);
    connectGuarded(
        aFindNext, &QAction::triggered, this, [this] { FindNext(); }, window);
    connectGuarded(
        aFindPrevious, &QAction::triggered, this, [this] { FindPrevious(); }, window);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    eFind = new QLineEdit(this);
    eFind->setObjectName(QStringLiteral("eFind"));
    eFind->setPlaceholderText(QStringLiteral("Find"));
    eFind->setClearButtonEnabled(true);
    // The filter sees Return and Escape before the line edit does.
    eFind->installEventFilter(this);
    layout->addWidget(eFind, 1);
    btnFindPrevious = MakeButton(this, "btnFindPrevious", aFindPrevious);
    btnFindNext = MakeButton(this, "btnFindNext", aFindNext);
    layout->addWidget(btnFindPrevious);
    layout->addWidget(btnFindNext);
    chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    layout->addWidget(chkMatchCase);
    lblFindCount = new QLabel(this);
    lblFindCount->setObjectName(QStringLiteral("lblFindCount"));
    lblFindCount->setMinimumWidth(80);
    layout->addWidget(lblFindCount);
    btnFindClose = MakeButton(this, "btnFindClose", nullptr);
    btnFindClose->setIcon(ThemeIcon(QStringLiteral("window-close")));
    btnFindClose->setToolTip(QStringLiteral("Close the find bar."));
    layout->addWidget(btnFindClose);

    // textEdited fires only on the user's typing, not on setText. Open therefore does not trigger
    // a search, and FindFromStart starts one itself.
    connectGuarded(
        eFind, &QLineEdit::textEdited, this, [this] { SearchFromAnchor(); }, window);
    connectGuarded(
        chkMatchCase, &QCheckBox::toggled, this, [this] { SearchFromAnchor(); }, window);
    connectGuarded(
        btnFindClose, &QToolButton::clicked, this, [this] { Close(); }, window);

    // Each document change restarts this single-shot timer, so the count is redone only once
    // typing has paused for 200 ms.
    FRecount = new QTimer(this);
    FRecount->setSingleShot(true);
    FRecount->setInterval(200);
    connectGuarded(
        FRecount, &QTimer::timeout, this, [this] { UpdateCount(); }, window);
    setVisible(false);
}

Qt::CaseSensitivity TFindBar::CaseSensitivity() const {
    return chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

QList<TTextMatch> TFindBar::Matches() const {
    if (!FViewer)
        return {};
    // The raw text's positions are the document's; the overlay looks at the
    // same characters block by block.
    return FindTextMatches(FViewer->document()->toRawText(), eFind->text(), CaseSensitivity());
}

// The old viewer's marks are cleared and its change connection is dropped before the switch. The
// new viewer's search starts from the start of its selection.
void TFindBar::SetViewer(TTopicViewer *viewer) {
    if (viewer == FViewer)
        return;
    if (FViewer)
        FViewer->Highlighter()->SetFindText(QString(), Qt::CaseInsensitive);
    disconnect(FViewerChanges);
    FViewer = viewer;
    if (!FViewer)
        return;
    // Kept so that the next switch can disconnect exactly this connection.
    FViewerChanges = connect(FViewer->document(), &QTextDocument::contentsChanged, FRecount,
                             qOverload<>(&QTimer::start));
    FAnchor = FViewer->textCursor().selectionStart();
    if (isVisible()) {
        UpdateMarks();
        UpdateCount();
    }
}

void TFindBar::Open() {
    if (FViewer) {
        const QTextCursor cursor = FViewer->textCursor();
        const QString selected = cursor.selectedText();
        // A selection is taken as the search text only when it is non-empty, at most 200
        // characters long and on one line. Otherwise the previous text stays.
        if (!selected.isEmpty() && selected.size() <= LongestTakenSelection &&
            !selected.contains(QChar::ParagraphSeparator) &&
            !selected.contains(QChar::LineSeparator))
            eFind->setText(selected);
        // Typing will search from the start of the selection, so a match at the cursor itself is
        // found.
        FAnchor = cursor.selectionStart();
    }
    setVisible(true);
    eFind->setFocus();
    // The text is selected so that typing replaces it.
    eFind->selectAll();
    UpdateMarks();
    UpdateCount();
}

void TFindBar::FindFromStart(const QString &text) {
    if (!FViewer)
        return;
    Open();
    // Overwrites whatever Open took from the selection. With the anchor at 0, the search finds the
    // first match in the document.
    eFind->setText(text);
    FAnchor = 0;
    SearchFromAnchor();
}

// A pending recount is stopped, the marks are cleared and the focus goes back to the viewer.
void TFindBar::Close() {
    setVisible(false);
    FRecount->stop();
    if (!FViewer)
        return;
    FViewer->Highlighter()->SetFindText(QString(), Qt::CaseInsensitive);
    FViewer->setFocus();
}

// The anchor stays put while the text is typed, so each keystroke searches again from the same
// place instead of from the last match.
void TFindBar::SearchFromAnchor() {
    UpdateMarks();
    if (!FViewer)
        return;
    const QList<TTextMatch> matches = Matches();
    if (matches.isEmpty()) {
        // Nothing to show: the cursor goes back to where the search started.
        QTextCursor cursor = FViewer->textCursor();
        // Clamped, because the document may have shrunk since the anchor was set.
        cursor.setPosition(int(std::min<qsizetype>(FAnchor, FViewer->TextLength())));
        FViewer->setTextCursor(cursor);
        UpdateCount();
        return;
    }
    SelectMatch(matches, NextMatchIndex(matches, FAnchor));
}

bool TFindBar::ReadyToFind() {
    // F3 with the bar closed or empty opens it first; with nothing to find
    // there is nothing to go to.
    if (!isVisible() || eFind->text().isEmpty()) {
        Open();
        if (eFind->text().isEmpty())
            return false;
    }
    return FViewer != nullptr;
}

void TFindBar::FindNext() {
    if (!ReadyToFind())
        return;
    const QList<TTextMatch> matches = Matches();
    const QTextCursor cursor = FViewer->textCursor();
    const qsizetype start = cursor.selectionStart(), end = cursor.selectionEnd();
    // From the end of an occurrence that is selected, else from the selection.
    const bool onMatch = MatchIndexAt(matches, start, end - start) >= 0;
    SelectMatch(matches, NextMatchIndex(matches, onMatch ? end : start));
}

void TFindBar::FindPrevious() {
    if (!ReadyToFind())
        return;
    const QList<TTextMatch> matches = Matches();
    SelectMatch(matches, PreviousMatchIndex(matches, FViewer->textCursor().selectionStart()));
}

// A negative index leaves the cursor where it is and updates only the label. A match found becomes
// the new anchor for later edits of the search text.
void TFindBar::SelectMatch(const QList<TTextMatch> &matches, qsizetype index) {
    if (index >= 0) {
        const TTextMatch &m = matches.at(index);
        QTextCursor cursor = FViewer->textCursor();
        cursor.setPosition(int(m.Start));
        cursor.setPosition(int(m.Start + m.Length), QTextCursor::KeepAnchor);
        FViewer->setTextCursor(cursor);
        FViewer->ensureCursorVisible();
        FAnchor = m.Start;
    }
    lblFindCount->setText(MatchCountText(index, matches.size(), !eFind->text().isEmpty()));
}

void TFindBar::UpdateMarks() {
    if (FViewer)
        FViewer->Highlighter()->SetFindText(eFind->text(), CaseSensitivity());
}

// The label shows a current match only when the selection is exactly one of the matches.
void TFindBar::UpdateCount() {
    if (!FViewer || !isVisible()) {
        lblFindCount->clear();
        return;
    }
    const QList<TTextMatch> matches = Matches();
    const QTextCursor cursor = FViewer->textCursor();
    const qsizetype start = cursor.selectionStart();
    lblFindCount->setText(
        MatchCountText(MatchIndexAt(matches, start, cursor.selectionEnd() - start), matches.size(),
                       !eFind->text().isEmpty()));
}

bool TFindBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == eFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return goes to the next match and Shift+Return to the previous one. Returning true keeps
        // the key from the line edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool back = key->modifiers() & Qt::ShiftModifier;
            guarded([this, back] { back ? FindPrevious() : FindNext(); }, window());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            guarded([this] { Close(); }, window());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TFindBar::keyPressEvent(QKeyEvent *event) {
    // Escape on the bar's buttons closes it as well.
    if (event->key() == Qt::Key_Escape) {
        guarded([this] { Close(); }, window());
        return;
    }
    QFrame::keyPressEvent(event);
}
