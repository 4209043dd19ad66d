// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/FormatCommands.h"

#include "dialogs/frmInsertChar.h"
#include "rtf/RtfFormat.h"
#include "topic/EmbeddedFile.h"
#include "topic/FormatEdits.h"
#include "topic/PictureFile.h"
#include "topic/TopicOpener.h"
#include "topic/TopicViewer.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"
#include "ui/MakeAction.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The window's action factory, with room for a second shortcut (Ctrl+V and
// Shift+Insert).
QAction *NewAction(QWidget *owner, const char *name, const QString &caption, const QString &hint,
                   const QList<QKeySequence> &shortcuts, const char *icon) {
    // MakeAction receives only the first shortcut; for an empty list value(0) yields an empty key
    // sequence, so the insert commands get no shortcut at all.
    QAction *a = MakeAction(owner, name, caption, hint, shortcuts.value(0),
                            ThemeIcon(QLatin1String(icon)), Qt::WindowShortcut);
    // With two or more sequences the whole list replaces the single one; aNormal, for example,
    // answers to both Alt+Left and Alt+Right.
    if (shortcuts.size() > 1)
        a->setShortcuts(shortcuts);
    return a;
}

// A split button: its main part runs whatever default action is set later, and its arrow part
// opens menu; auto-raise keeps it flat like the toolbar's plain action buttons.
QToolButton *DropDownButton(QWidget *parent, const char *name, QMenu *menu) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The actions must exist before CreateButtons, which puts them into the menus and onto tbEdit;
// parenting this object to window ties its lifetime to the window's.
TFormatCommands::TFormatCommands(QWidget *window, QToolBar *tbEdit, ITopicOpener &opener)
    : QObject(window), FWindow(window), FOpener(opener) {
    setObjectName(QStringLiteral("FormatCommands"));
    CreateActions();
    CreateButtons(tbEdit);
}

void TFormatCommands::CreateActions() {
    using QK = QKeySequence;
    // Turns the Latin-1 literals for captions and hints into QStrings.
    const auto S = [](const char *text) { return QString::fromLatin1(text); };
    aBold = NewAction(FWindow, "aBold", S("&Bold"), S("Make the selection bold."),
                      {QK(Qt::CTRL | Qt::Key_B)}, "format-text-bold");
    aUnderline =
        NewAction(FWindow, "aUnderline", S("&Underline"), S("Make the selection underlined."),
                  {QK(Qt::CTRL | Qt::Key_U)}, "format-text-underline");
    aItalic = NewAction(FWindow, "aItalic", S("&Italic"), S("Make the selection italic."),
                        {QK(Qt::CTRL | Qt::Key_I)}, "format-text-italic");
    aStrikeout = NewAction(FWindow, "aStrikeout", S("&Strikeout"),
                           S("Make the selection struckout."), {}, "format-text-strikethrough");
    aBigger = NewAction(FWindow, "aBigger", S("&Bigger"), S("Make the selection bigger."),
                        {QK(Qt::ALT | Qt::Key_Up)}, "zoom-in");
    aNormal = NewAction(FWindow, "aNormal", S("&Normal"), S("Make the selection normal size."),
                        {QK(Qt::ALT | Qt::Key_Left), QK(Qt::ALT | Qt::Key_Right)}, "zoom-original");
    aSmaller = NewAction(FWindow, "aSmaller", S("&Smaller"), S("Make the selection smaller."),
                         {QK(Qt::ALT | Qt::Key_Down)}, "zoom-out");
    aUnlink =
        NewAction(FWindow, "aUnlink", S("&Unlink"), S("Remove link formatting from the selection."),
                  {QK(Qt::ALT | Qt::Key_X)}, "edit-clear");
    aBulleted =
        NewAction(FWindow, "aBulleted", S("&Bulleted"), S("Set the paragraph to a bulleted list."),
                  {QK(Qt::ALT | Qt::Key_B)}, "format-list-unordered");
    aNumbered =
        NewAction(FWindow, "aNumbered", S("&Numbered"), S("Set the paragraph to a numbered list."),
                  {QK(Qt::ALT | Qt::Key_N)}, "format-list-ordered");
    aIndent = NewAction(FWindow, "aIndent", S("&Increse Indent"),
                        S("Increase indent of the line or selection."),
                        {QK(Qt::ALT | Qt::Key_BracketRight)}, "format-indent-more");
    aOutdent = NewAction(FWindow, "aOutdent", S("&Decrease Indent"),
                         S("Decrease indent of the line or selection."),
                         {QK(Qt::ALT | Qt::Key_BracketLeft)}, "format-indent-less");
    aPaste = NewAction(FWindow, "aPaste", S("&Paste"), S("Paste the contents of the clipboard."),
                       {QK(Qt::CTRL | Qt::Key_V)}, "edit-paste");
    aCut = NewAction(FWindow, "aCut", S("&Cut"), S("Cut the selection to the clipboard."),
                     {QK(Qt::CTRL | Qt::Key_X)}, "edit-cut");
    aCopy = NewAction(FWindow, "aCopy", S("&Copy"), S("Copy the selection to the clipboard."),
                      {QK(Qt::CTRL | Qt::Key_C)}, "edit-copy");
    aInsertChar =
        NewAction(FWindow, "aInsertChar", S("Sepcial &Character..."), {}, {}, "insert-text");
    aInsertImage =
        NewAction(FWindow, "aInsertImage", S("&Image From File..."), {}, {}, "insert-image");
    aInsertSpecial =
        NewAction(FWindow, "aInsertSpecial", S("&File Object..."), {}, {}, "insert-object");

    // The four style commands show their state as a pressed button.
    for (QAction *a : {aBold, aUnderline, aItalic, aStrikeout})
        a->setCheckable(true);

    // Every action goes through Handle, so no handler below runs while FViewer is null.
    Handle(aBold, &TFormatCommands::aBoldExecute);
    Handle(aUnderline, &TFormatCommands::aUnderlineExecute);
    Handle(aItalic, &TFormatCommands::aItalicExecute);
    Handle(aStrikeout, &TFormatCommands::aStrikeoutExecute);
    Handle(aBigger, &TFormatCommands::aBiggerExecute);
    Handle(aNormal, &TFormatCommands::aNormalExecute);
    Handle(aSmaller, &TFormatCommands::aSmallerExecute);
    Handle(aUnlink, &TFormatCommands::aUnlinkExecute);
    Handle(aBulleted, &TFormatCommands::aBulletedExecute);
    Handle(aNumbered, &TFormatCommands::aNumberedExecute);
    Handle(aIndent, &TFormatCommands::aIndentExecute);
    Handle(aOutdent, &TFormatCommands::aOutdentExecute);
    Handle(aPaste, &TFormatCommands::aPasteExecute);
    Handle(aCut, &TFormatCommands::aCutExecute);
    Handle(aCopy, &TFormatCommands::aCopyExecute);
    Handle(aInsertChar, &TFormatCommands::aInsertCharExecute);
    Handle(aInsertImage, &TFormatCommands::aInsertImageExecute);
    Handle(aInsertSpecial, &TFormatCommands::aInsertSpecialExecute);
}

// One dialog is shared by the image and object commands; each of them sets file mode, accept mode
// and filters again before every use, because the other command may have changed them.
QFileDialog *TFormatCommands::OpenDialog() {
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(FWindow);
        FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    }
    return FOpenDialog;
}

// The handler is captured by value and the viewer is looked up only when the action fires, so
// switching tabs needs no reconnection.
void TFormatCommands::Handle(QAction *action, void (TFormatCommands::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] {
        guarded(
            [&] {
                // FViewer is a QPointer, so a viewer that has been destroyed reads as null here
                // and the command is skipped.
                if (FViewer)
                    (this->*handler)();
            },
            FWindow);
    });
}

// Menus are parented to the window rather than the toolbar, like the actions they hold.
void TFormatCommands::CreateButtons(QToolBar *tbEdit) {
    popList = new QMenu(FWindow);
    popList->setObjectName(QStringLiteral("popList"));
    popList->addAction(aBulleted);
    popList->addAction(aNumbered);
    popEdit = new QMenu(FWindow);
    popEdit->setObjectName(QStringLiteral("popEdit"));
    popEdit->addAction(aCut);
    popEdit->addAction(aCopy);
    popEdit->addAction(aPaste);
    popInsert = new QMenu(FWindow);
    popInsert->setObjectName(QStringLiteral("popInsert"));
    popInsert->addAction(aInsertChar);
    popInsert->addAction(aInsertImage);
    popInsert->addAction(aInsertSpecial);

    // Pressing the main part runs Bulleted; the arrow offers both list kinds. tbCut works the same
    // way with Cut, Copy and Paste.
    tbBulleted = DropDownButton(tbEdit, "tbBulleted", popList);
    tbBulleted->setDefaultAction(aBulleted);
    tbCut = DropDownButton(tbEdit, "tbCut", popEdit);
    tbCut->setDefaultAction(aCut);
    // Bound to no command: a press anywhere on it opens the menu under it.
    tbInsert = DropDownButton(tbEdit, "tbInsert", popInsert);
    tbInsert->setText(QStringLiteral("Insert"));
    tbInsert->setToolTip(QStringLiteral("Insert..."));
    tbInsert->setIcon(ThemeIcon(QStringLiteral("insert-object")));
    // pressed rather than clicked: the menu appears on mouse down, since the release never reaches
    // the button.
    connect(tbInsert, &QToolButton::pressed, this,
            [this] { guarded([this] { tbInsertMouseDown(); }, FWindow); });

    // The toolbar order is actions and buttons interleaved with separators, and the whole run ends
    // with a separator.
    tbEdit->addAction(aBold);
    tbEdit->addAction(aUnderline);
    tbEdit->addAction(aItalic);
    tbEdit->addAction(aStrikeout);
    tbEdit->addSeparator();
    tbEdit->addWidget(tbBulleted);
    tbEdit->addSeparator();
    tbEdit->addAction(aBigger);
    tbEdit->addAction(aNormal);
    tbEdit->addAction(aSmaller);
    tbEdit->addSeparator();
    tbEdit->addAction(aIndent);
    tbEdit->addAction(aOutdent);
    tbEdit->addSeparator();
    tbEdit->addWidget(tbInsert);
    tbEdit->addWidget(tbCut);
    tbEdit->addAction(aUnlink);
    tbEdit->addSeparator();
}

// Setting the same viewer again returns early, so its signals are not connected twice.
void TFormatCommands::SetViewer(TTopicViewer *viewer) {
    if (viewer == FViewer)
        return;
    // The old viewer's connections go first, so its selection changes stop driving the check
    // states; a null viewer just leaves the states as they were.
    for (const QMetaObject::Connection &c : std::as_const(FViewerConnections))
        disconnect(c);
    FViewerConnections.clear();
    FViewer = viewer;
    if (viewer) {
        // selectionChanged covers moves of a selection, and currentCharFormatChanged covers cursor
        // moves and format changes without one; the immediate refresh makes the states match the
        // new viewer.
        const auto refresh = [this] { guarded([this] { ViewerSelectionChange(); }, FWindow); };
        FViewerConnections.append(connect(viewer, &QTextEdit::selectionChanged, this, refresh));
        FViewerConnections.append(
            connect(viewer, &QTextEdit::currentCharFormatChanged, this, refresh));
        ViewerSelectionChange();
    }
}

// Strikeout is deliberately left out, so its state changes only when it is triggered.
void TFormatCommands::ViewerSelectionChange() {
    if (!FViewer)
        return;
    const QTextCharFormat f = format::SelectionFormat(FViewer);
    aBold->setChecked(format::IsBold(f));
    aUnderline->setChecked(format::IsUnderlined(f));
    aItalic->setChecked(f.fontItalic());
}

// The style toggles: the action's check state was inverted by the trigger;
// the flag of the whole selection follows it.
void TFormatCommands::aBoldExecute() {
    // A weight of Normal, not "unbold", is written when unchecked; since IsBold counts DemiBold
    // and heavier, a semibold selection shows checked and one press turns it to Normal.
    QTextCharFormat f;
    f.setFontWeight(aBold->isChecked() ? QFont::Bold : QFont::Normal);
    format::WriteCharFormat(FViewer, f);
    // Re-reading after the write makes the button show the first selected character's actual
    // format rather than the trigger's toggled state.
    ViewerSelectionChange();
}

void TFormatCommands::aItalicExecute() {
    QTextCharFormat f;
    f.setFontItalic(aItalic->isChecked());
    format::WriteCharFormat(FViewer, f);
    ViewerSelectionChange();
}

void TFormatCommands::aUnderlineExecute() {
    // An underline turned on is single; Qt keeps the flag and the style in one
    // property, so turning it off leaves no style. A kind Qt lacks (kept by
    // name) goes with any change of the underline.
    QTextCharFormat f;
    f.setUnderlineStyle(aUnderline->isChecked() ? QTextCharFormat::SingleUnderline
                                                : QTextCharFormat::NoUnderline);
    // Clearing the named kind lets the Qt style just set take effect on every run of the
    // selection.
    format::WriteCharFormat(FViewer, f, {rtf::UnderlineKindProperty});
    ViewerSelectionChange();
}

// No refresh follows, so the check state stays as the trigger left it.
void TFormatCommands::aStrikeoutExecute() {
    QTextCharFormat f;
    f.setFontStrikeOut(aStrikeout->isChecked());
    format::WriteCharFormat(FViewer, f);
}

void TFormatCommands::ChangeSize(int deltaPoints) {
    // The whole selection gets one size derived from its first character: 10.6 pt reads as 10
    // whole points, so Bigger gives 11, always clamped to MinPoints..MaxPoints.
    const int points = format::WholePoints(format::SelectionFormat(FViewer), FViewer);
    QTextCharFormat f;
    f.setFontPointSize(std::clamp(points + deltaPoints, format::MinPoints, format::MaxPoints));
    // A size step or pixel size from pasted HTML would win over the point size.
    format::WriteCharFormat(FViewer, f,
                            {QTextFormat::FontSizeAdjustment, QTextFormat::FontPixelSize});
}

void TFormatCommands::aBiggerExecute() {
    // Steps are one point at a time.
    ChangeSize(+1);
}

void TFormatCommands::aSmallerExecute() {
    ChangeSize(-1);
}

void TFormatCommands::aNormalExecute() {
    QTextCharFormat f;
    // "Normal" is a fixed 8 points, with the same size properties cleared as in ChangeSize.
    f.setFontPointSize(8);
    format::WriteCharFormat(FViewer, f,
                            {QTextFormat::FontSizeAdjustment, QTextFormat::FontPixelSize});
}

void TFormatCommands::aUnlinkExecute() {
    QTextCharFormat f;
    // Only colour and underline change: black text, no underline and no underline kind; every
    // other property of the format is kept.
    f.setForeground(QColor(0, 0, 0));
    f.setUnderlineStyle(QTextCharFormat::NoUnderline);
    format::WriteCharFormat(FViewer, f, {rtf::UnderlineKindProperty});
    ViewerSelectionChange();
}

void TFormatCommands::aBulletedExecute() {
    const QList<QTextBlock> blocks = format::SelectedBlocks(FViewer);
    if (blocks.isEmpty())
        return;
    // The first selected paragraph decides: if it is bulleted, every selected paragraph loses its
    // numbering; otherwise all become bulleted, including numbered ones.
    const bool bulleted = format::NumberingOf(blocks.first()) == format::TNumbering::Bullet;
    format::SetNumbering(FViewer, bulleted ? format::TNumbering::None : format::TNumbering::Bullet);
}

void TFormatCommands::aNumberedExecute() {
    const QList<QTextBlock> blocks = format::SelectedBlocks(FViewer);
    if (blocks.isEmpty())
        return;
    // A numbered first paragraph toggles numbering off; otherwise the list starts at 1, which
    // matters only when SetNumbering makes a new list rather than joining the one before.
    if (format::NumberingOf(blocks.first()) == format::TNumbering::Arabic) {
        format::SetNumbering(FViewer, format::TNumbering::None);
        return;
    }
    format::SetNumbering(FViewer, format::TNumbering::Arabic, 1);
}

void TFormatCommands::aIndentExecute() {
    // Indent steps are 10 points each way.
    format::ShiftIndent(FViewer, +10);
}

void TFormatCommands::aOutdentExecute() {
    format::ShiftIndent(FViewer, -10);
}

void TFormatCommands::aPasteExecute() {
    // Cut, copy and paste are delegated to QTextEdit's own clipboard handling.
    FViewer->paste();
}

void TFormatCommands::aCutExecute() {
    FViewer->cut();
}

void TFormatCommands::aCopyExecute() {
    FViewer->copy();
}

void TFormatCommands::tbInsertMouseDown() {
    // Just under the button, 2 pixels in from its left edge.
    popInsert->popup(tbInsert->mapToGlobal(QPoint(2, tbInsert->height() + 2)));
    // The menu takes the mouse: the button never sees its release.
    tbInsert->setDown(false);
}

void TFormatCommands::aInsertCharExecute() {
    TfrmInsertChar *dialog = FOpener.InsertCharDialog();
    // The dialog runs its own event loop, during which the tab may close; FViewer is checked again
    // after exec for that reason.
    if (!dialog || dialog->exec() != QDialog::Accepted || !FViewer)
        return;
    // The character replaces the selection in the format in force there.
    QTextCharFormat f = format::SelectionFormat(FViewer);
    // A picture or object has no text format to give: the text's default then.
    if (f.isImageFormat() || f.objectType() != QTextFormat::NoObject)
        f = QTextCharFormat();
    // Inserting through a copy and setting it back leaves the editor's caret after the new
    // character.
    QTextCursor c = FViewer->textCursor();
    c.insertText(QString(dialog->SelectedChar), f);
    FViewer->setTextCursor(c);
}

void TFormatCommands::aInsertImageExecute() {
    QFileDialog *dialog = OpenDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(
        {QStringLiteral("Images (*.bmp *.gif *.jpg *.png)"), QStringLiteral("All Files (*)")});
    if (dialog->exec() != QDialog::Accepted || !FViewer)
        return;
    // value(0) gives an empty path when nothing is selected, and that case ends here.
    const QString path = dialog->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    TPictureFile::Load(path).InsertInto(FViewer);
}

// The insert-object dialog: a file chooser; the chosen file is embedded.
void TFormatCommands::aInsertSpecialExecute() {
    // The same shared dialog, narrowed to all files, and the path gets the same empty check as for
    // images.
    QFileDialog *dialog = OpenDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({QStringLiteral("All Files (*)")});
    if (dialog->exec() != QDialog::Accepted || !FViewer)
        return;
    const QString path = dialog->selectedFiles().value(0);
    if (!path.isEmpty())
        TEmbeddedFile::Insert(FViewer, path);
}
