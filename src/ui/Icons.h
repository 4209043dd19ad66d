// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The icons of the program's actions. Each action has a freedesktop icon name;
// the desktop's icon theme is asked first, so that the program looks like the
// rest of the desktop, and where the theme lacks the name (or there is no
// theme at all) our own drawing of the same name, compiled into the program,
// stands in.

// The freedesktop icon name of an action, by the action's object name
// ("aSave" -> "document-save"); empty for an action the table does not know.
QString ActionIconName(const QString &actionName);
// The icon of an action by its object name: ThemeIcon(ActionIconName(...)),
// or a null icon for an action the table does not know.
QIcon ActionIcon(const QString &actionName);
// Our own drawing of a freedesktop icon name, rendered at whatever size and
// scale it is asked for; a null icon when we ship none of that name.
QIcon ShippedIcon(const QString &iconName);
// The freedesktop names we ship drawings of.
QStringList ShippedIconNames();

// The program's own mark, drawn for exactly size x size pixels with its edges
// on whole pixels, so that it is sharp at every size a tray or menu asks for.
QImage JotwellIconImage(int size);

// The program's icon (tray, windows, dialogs): JotwellIconImage at every size.
QIcon JotwellIcon();
// An icon of the shared image list by its index (the program's commands).
QIcon ImageListIcon(int index);
// The desktop theme's icon of a freedesktop name, else our own drawing of it;
// looked up once per name for the run.
QIcon ThemeIcon(const QString &name);
