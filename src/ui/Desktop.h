// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Icons.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// The desktop's "open" for files, folders and web addresses. Returns what the
// desktop reported; callers that do not care ignore it.
bool OpenWithDesktop(const QUrl &url);

// Where one of our programs ("JotwellConvert", "Jotwell") is: beside the
// running executable, else in the bin folder of an installed build (the one
// beside the executable's folder, then the one of the prefix the build was
// made for). When it is in none, the path beside the executable.
QString FindOurProgram(const QString &name);

// Starts one of our programs (found as FindOurProgram says), detached, with
// the running executable's folder as working directory.
// Returns 0 when the program started, else an error code in the manner of the
// shell's: 2 when the file is missing, 5 when it may not be run, 0x1F (31)
// when it exists but could not be started.
int StartOurProgram(const QString &name);

// The executable's folder: where we look for the database beside us, the
// settings file and the files we ship.
QString ExecutableFolder();

// Hooks for tests: when set, they are called instead of the desktop.
extern std::function<bool(const QUrl &url)> OpenUrlHook;
extern std::function<int(const QString &program, const QString &workingDir)> StartProgramHook;

// The font of the program's forms: the desktop's standard user-interface font
// and size, as every other program on the desktop uses. (Topic text keeps the
// fonts its RTF names.)
QFont FormFont();
