// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SettingsList.h"

#include <QString>

// The program's one settings list, stored in "Jotwell3.ini".
TSettingsList &Settings();
// The file that was loaded, or that SaveSettings() will create.
QString SettingsPath();

// Loads "Jotwell3.ini" from exeDir, else from documentsDir (the path stays
// there when neither exists), then repairs "OpenTopic" and "NamespaceWindows".
// Throws std::runtime_error when a settings file exists but cannot be read, so
// that it is never overwritten with defaults.
void LoadSettings(const QString &exeDir, const QString &documentsDir);
// Writes the whole list to SettingsPath() atomically with CR LF line ends.
// Throws std::runtime_error with a clear message on failure.
void SaveSettings();
void ResetSettingsForTests();
