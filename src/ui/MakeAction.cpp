// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MakeAction.h"

#include "ui/Icons.h"

#include <QAction>
#include <QWidget>

QAction *MakeAction(QWidget *owner, const char *name, const QString &caption, const QString &hint,
                    const QKeySequence &shortcut, const QIcon &icon, Qt::ShortcutContext context) {
    // An action made without an icon takes the one the program's icon table
    // gives its name, so that every command shows one.
    auto *action =
        new QAction(icon.isNull() ? ActionIcon(QLatin1String(name)) : icon, caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setShortcutContext(context);
    owner->addAction(action);
    return action;
}
