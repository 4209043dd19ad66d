// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace convert {

// The tool's command line: no arguments for the window, or
//   --source DIR --target FILE [--no-set-user-db] [--no-launch]
// to convert without one, or --help. Values may also follow "=".
struct TCommandLine {
    bool Window = false; // no arguments at all
    bool Help = false;
    QString Source;
    QString Target;
    bool SetUserDB = true;
    bool Launch = true;
    // Why the arguments cannot be used; empty when they can.
    QString Error;

    // args: the arguments after the program's name.
    static TCommandLine Parse(const QStringList &args);
    static QString Usage(const QString &program);
};

// The exit statuses of the command-line form.
namespace exitcode {
inline constexpr int Success = 0;
inline constexpr int Failed = 1;       // nothing converted: the database is as it was
inline constexpr int Usage = 2;        // bad arguments, no "Topics", no target folder
inline constexpr int SomeFailed = 3;   // converted, but some topic files were left out
inline constexpr int LaunchFailed = 4; // converted, but Jotwell could not be started
} // namespace exitcode

} // namespace convert
