// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/core/ToolLog.h"

#include "shell/core/StartupRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace convert {

TToolLog::TToolLog(const QString &fileName) : FFile(fileName) {}

bool TToolLog::Add(const QString &line) {
    const QByteArray bytes = line.toUtf8() + "\r\n";
    const qsizetype before = FText.size();
    FText += bytes;
    // Appending gives the file the whole text as long as it holds what was
    // written before; a file removed, replaced or cut short meanwhile, or a
    // failed write, gets the whole text again.
    const QFileInfo onDisk(FFile.fileName());
    if (FFile.isOpen() && onDisk.exists() && onDisk.size() == before &&
        FFile.write(bytes) == bytes.size() && FFile.flush()) {
        FError.clear();
        return true;
    }
    return Rewrite();
}

bool TToolLog::Rewrite() {
    FFile.close();
    if (FFile.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        FFile.write(FText) == FText.size() && FFile.flush()) {
        FError.clear();
        return true;
    }
    FError = FFile.errorString();
    FFile.close();
    return false;
}

QString TToolLog::PathFor(const QString &exeFilePath, const QString &dataDir) {
    const QFileInfo exe(exeFilePath);
    QString name = exe.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return LogFilePathNamed(exe.absolutePath(), dataDir, name + QStringLiteral(".log"));
}

QString TToolLog::JotwellDataFolder() {
    // The folder follows the application's name, which is Jotwell's only
    // while it is asked.
    const QString own = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Jotwell"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCoreApplication::setApplicationName(own);
    return folder;
}

} // namespace convert
