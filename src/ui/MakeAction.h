// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>

class QAction;
class QWidget;

// Makes one of a window's actions, as every window of the program does: the
// object name (for tests), the caption, the hint as tool tip and status tip
// (when there is one), the shortcut and the icon (when none is given, the one
// ActionIcon() names for the action). The action
// belongs to owner and is added to it. context says where its shortcut works:
// Qt::WindowShortcut for a window's own commands (Save in a topic window),
// Qt::ApplicationShortcut for the program's commands that every window
// carries (Hide, About).
QAction *MakeAction(QWidget *owner, const char *name, const QString &caption, const QString &hint,
                    const QKeySequence &shortcut, const QIcon &icon, Qt::ShortcutContext context);
