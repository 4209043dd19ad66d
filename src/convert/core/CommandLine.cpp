// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/core/CommandLine.h"

namespace convert {

// Arguments are read left to right and parsing stops at the first error, which stays in Error.
// Window is set only for an empty list; a repeated option overwrites its earlier value.
TCommandLine TCommandLine::Parse(const QStringList &args) {
    TCommandLine line;
    line.Window = args.isEmpty();
    for (qsizetype i = 0; i < args.size() && line.Error.isEmpty(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool hasValue = false;
        // Only arguments that begin with two dashes split at the first "=": "--source=a=b" gives
        // the value "a=b", while "-h=x" stays whole and is unknown.
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(QLatin1Char('='))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            value = arg.mid(eq + 1);
            arg.truncate(eq);
            hasValue = true;
        }
        const bool takesValue =
            arg == QStringLiteral("--source") || arg == QStringLiteral("--target");
        // Without "=", --source and --target take the next argument even when it begins with
        // dashes: "--source --target" gives Source "--target" and then "--target is missing".
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) {
                line.Error = arg + QStringLiteral(" needs a value");
                break;
            }
            value = args.at(++i);
            hasValue = true;
        }
        // Checked before the name, so "--bogus=1" is reported as taking no value rather than as
        // unknown.
        if (!takesValue && hasValue) {
            line.Error = arg + QStringLiteral(" takes no value");
            break;
        }
        // An unknown argument is quoted as given, "=" and value included.
        if (arg == QStringLiteral("--source"))
            line.Source = value;
        else if (arg == QStringLiteral("--target"))
            line.Target = value;
        else if (arg == QStringLiteral("--no-set-user-db"))
            line.SetUserDB = false;
        else if (arg == QStringLiteral("--no-launch"))
            line.Launch = false;
        else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h"))
            line.Help = true;
        else
            line.Error = QStringLiteral("unknown argument \"%1\"").arg(args.at(i));
    }
    // Help skips these checks, so "--help" alone is valid. Source is checked first, so with both
    // missing only it is reported; an empty value such as "--source=" counts as missing.
    if (line.Error.isEmpty() && !line.Window && !line.Help) {
        if (line.Source.isEmpty())
            line.Error = QStringLiteral("--source is missing");
        else if (line.Target.isEmpty())
            line.Error = QStringLiteral("--target is missing");
    }
    return line;
}

// %1 occurs on three lines; arg replaces every occurrence with the program's name.
QString TCommandLine::Usage(const QString &program) {
    return QStringLiteral(
               "Usage: %1 --source DIR --target FILE [--no-set-user-db] [--no-launch]\n"
               "       %1 --help\n"
               "       %1            (no arguments: the conversion window)\n"
               "\n"
               "Converts a pre-3.0 Jotwell installation (DIR holds the folder \"Topics\" with\n"
               "one .rtf file per topic, and \"Topics/Pos\" with their window positions) into\n"
               "the Jotwell 3 database FILE, which is created when it does not exist. The log\n"
               "lines go to standard output.\n"
               "\n"
               "  --source DIR       the folder of the pre-3.0 installation\n"
               "  --target FILE      the database file to convert into\n"
               "  --no-set-user-db   do not make FILE the database Jotwell opens\n"
               "  --no-launch        do not start Jotwell after converting\n"
               "  --help             show this text\n"
               "\n"
               "Exit status: 0 converted; 1 the conversion failed and nothing of it was saved;\n"
               "2 bad arguments, no \"Topics\" folder, or no folder for FILE; 3 converted,\n"
               "but some topic files could not be; 4 converted, but Jotwell could not be\n"
               "started.\n")
        .arg(program);
}

} // namespace convert
