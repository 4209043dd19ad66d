// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ITopicOpener;
class QAction;
class QFileDialog;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TTopicViewer;

// The formatting and insertion commands of a topic window: their actions
// (shortcuts reach them anywhere in the window), the toolbar buttons and
// drop-down menus, and the handlers, which act on the window's current viewer.
// The check states of Bold, Underline and Italic follow that viewer's
// selection; Strikeout's changes only when it runs.
class TFormatCommands : public QObject {
    Q_OBJECT
public:
    // Builds the actions into window and appends the buttons to tbEdit, ending
    // with a separator.
    TFormatCommands(QWidget *window, QToolBar *tbEdit, ITopicOpener &opener);

    // The viewer the commands act on: the window's current tab. Its selection
    // changes refresh the check states from now on.
    void SetViewer(TTopicViewer *viewer);
    TTopicViewer *Viewer() const { return FViewer; }

    // Refreshes the check states of Bold, Underline and Italic from the
    // current viewer's selection.
    void ViewerSelectionChange();

    QAction *aBold;
    QAction *aUnderline;
    QAction *aItalic;
    QAction *aStrikeout;
    QAction *aBigger;
    QAction *aNormal;
    QAction *aSmaller;
    QAction *aUnlink;
    QAction *aBulleted;
    QAction *aNumbered;
    QAction *aIndent;
    QAction *aOutdent;
    QAction *aPaste;
    QAction *aCut;
    QAction *aCopy;
    QAction *aInsertChar;
    QAction *aInsertImage;
    QAction *aInsertSpecial;
    QMenu *popList;
    QMenu *popEdit;
    QMenu *popInsert;
    QToolButton *tbBulleted;
    QToolButton *tbCut;
    QToolButton *tbInsert;
    // The open-file dialog of the picture and object commands, made when first
    // needed: a file dialog lists and watches its folder as soon as it exists.
    QFileDialog *OpenDialog();

private:
    QFileDialog *FOpenDialog = nullptr;
    void CreateActions();
    void CreateButtons(QToolBar *tbEdit);
    // Connects an action to its handler, run guarded on the current viewer.
    void Handle(QAction *action, void (TFormatCommands::*handler)());

    void aBoldExecute();
    void aItalicExecute();
    void aUnderlineExecute();
    void aStrikeoutExecute();
    void aBiggerExecute();
    void aNormalExecute();
    void aSmallerExecute();
    void aUnlinkExecute();
    void aBulletedExecute();
    void aNumberedExecute();
    void aIndentExecute();
    void aOutdentExecute();
    void aPasteExecute();
    void aCutExecute();
    void aCopyExecute();
    void tbInsertMouseDown();
    void aInsertCharExecute();
    void aInsertImageExecute();
    void aInsertSpecialExecute();
    void ChangeSize(int deltaPoints);

    QWidget *FWindow;
    ITopicOpener &FOpener;
    QPointer<TTopicViewer> FViewer;
    QList<QMetaObject::Connection> FViewerConnections;
};
