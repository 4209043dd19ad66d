// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMenu;
class QToolBar;
class QToolButton;

// Puts a button at the right end of a toolbar that opens menu when pressed
// (the menu is shared, not owned). Its icon is the desktop's "open-menu"; its
// text is the tool tip. name is the button's object name.
QToolButton *AddMenuButton(QToolBar *toolbar, QMenu *menu, const char *name,
                           const QString &toolTip);
