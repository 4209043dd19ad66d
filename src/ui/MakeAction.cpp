// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MakeAction.h"

#include <QAction>
#include <QWidget>

QAction *MakeAction(QWidget *owner, const char *name, const QString &caption, const QString &hint,
                    const QKeySequence &shortcut, const QIcon &icon, Qt::ShortcutContext context) {
    auto *action = new QAction(icon, caption, owner);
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
