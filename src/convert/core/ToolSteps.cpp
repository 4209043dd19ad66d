// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/core/ToolSteps.h"

#include "store/SettingKeys.h"
#include "store/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace convert {

// A relative name is resolved against the tool's current folder, e.g. "x.jdb" run in "/home/u"
// gives "/home/u/x.jdb", in native separators; an absolute one is stored as typed.
void SetUserDatabase(const QString &targetFile) {
    // Jotwell may start in another folder than the tool: a relative path
    // would name another file there.
    const QString path = QDir::isRelativePath(targetFile)
                             ? QDir::toNativeSeparators(QFileInfo(targetFile).absoluteFilePath())
                             : targetFile;
    Settings().SetValue(SettingKeys::Database, path);
    SaveSettings();
}

QString LaunchFailedText(const QString &program, int error) {
    const QString shown = QDir::toNativeSeparators(program);
    QString why;
    // Codes 2 and 5 get their own wording; every other value, negative ones included, is shown as
    // its number.
    switch (error) {
    case 2:
        why = QStringLiteral("there is no program \"%1\".").arg(shown);
        break;
    case 5:
        why = QStringLiteral("\"%1\" may not be run.").arg(shown);
        break;
    default:
        why = QStringLiteral("\"%1\" did not start (error code %2).").arg(shown).arg(error);
        break;
    }
    return QStringLiteral("Jotwell could not be started: ") + why +
           QStringLiteral("\n\nThe conversion is finished; start Jotwell yourself.");
}

} // namespace convert
