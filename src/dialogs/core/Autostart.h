// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Starting Jotwell when the user logs in, the freedesktop way: a desktop entry
// "jotwell.desktop" in the "autostart" folder of the user's configuration
// folder ($XDG_CONFIG_HOME, normally ~/.config), which the desktop session
// reads at login.

// The user's configuration folder, as the desktop knows it.
QString UserConfigFolder();
// <configFolder>/autostart/jotwell.desktop
QString AutostartFilePath(const QString &configFolder);
// Whether the desktop will start Jotwell at login: the entry is there and
// neither hidden ("Hidden=true") nor switched off by GNOME's own key.
bool AutostartEnabled(const QString &configFolder);
// Writes the entry (starting executable) or removes it. Throws
// std::runtime_error, with the file's path and the reason, when the file
// cannot be written or removed.
void SetAutostart(const QString &configFolder, bool enabled, const QString &executable);
// The text of the entry that starts executable.
QString AutostartEntry(const QString &executable);
// A program path as the Exec key of a desktop entry holds it: quoted where the
// path has characters the key reserves, "%" doubled, and backslashes escaped
// as the entry's string values need.
QString DesktopExecValue(const QString &program);
