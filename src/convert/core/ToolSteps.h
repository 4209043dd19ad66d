// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the conversion tool does after a conversion, as its options ask.
namespace convert {

// Makes targetFile the user's database (the settings key "database", as an
// absolute path) and writes the settings file at once, so that a Jotwell
// started next finds it. Throws std::runtime_error when the file cannot be
// written.
void SetUserDatabase(const QString &targetFile);

// The message for a Jotwell that could not be started: program is the path
// that was tried, error the code StartOurProgram gave.
QString LaunchFailedText(const QString &program, int error);

} // namespace convert
