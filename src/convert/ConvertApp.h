// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

namespace convert {

// The conversion tool: with no arguments its window, with arguments the
// command-line form. Returns the process's exit status.
int RunConvert(int argc, char *argv[]);

// The command-line form (arguments: the program's name first): converts
// without a window, the log lines to out, messages to err. The settings list
// must be loaded; it is written when the options ask for it.
int RunCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace convert
