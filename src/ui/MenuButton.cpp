// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MenuButton.h"

#include "ui/Icons.h"

#include <QMenu>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

QToolButton *AddMenuButton(QToolBar *toolbar, QMenu *menu, const char *name,
                           const QString &toolTip) {
    // A stretch first, so that the button sits at the right end, where
    // desktops put a window's menu button.
    auto *stretch = new QWidget(toolbar);
    stretch->setObjectName(QLatin1String(name) + QStringLiteral("Stretch"));
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(stretch);
    auto *button = new QToolButton(toolbar);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ThemeIcon(QStringLiteral("open-menu")));
    button->setText(toolTip);
    button->setToolTip(toolTip);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    toolbar->addWidget(button);
    return button;
}
