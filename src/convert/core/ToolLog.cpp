// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/core/ToolLog.h"

#include "shell/core/StartupRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace convert {

// Started here so that elapsed() is valid before the first flush.
TToolLog::TToolLog(const QString &fileName) : FFile(fileName) {
    FSinceFlush.start();
}

// Only an open file is flushed; after a failed Rewrite the file is closed, and the lines are not
// tried again here.
TToolLog::~TToolLog() {
    if (FFile.isOpen())
        Flush();
}

void TToolLog::SetFlushInterval(int milliseconds) {
    FFlushInterval = milliseconds;
}

// Every line joins FText first, so a Rewrite can write the whole log; the first line finds the
// file closed and so truncates it and writes everything.
bool TToolLog::Add(const QString &line) {
    const QByteArray bytes = line.toUtf8() + "\r\n";
    FText += bytes;
    // Not open yet, or a write failed: the file gets the whole text again.
    if (!FFile.isOpen() || FFile.write(bytes) != bytes.size())
        return Rewrite();
    // With an interval of 500, a line within 500 ms of the last flush stays in the file's buffer
    // and true is returned.
    if (FFlushInterval > 0 && FSinceFlush.elapsed() < FFlushInterval)
        return true;
    return Flush();
}

bool TToolLog::Flush() {
    if (FFile.isOpen() && FFile.flush()) {
        FSinceFlush.restart();
        FError.clear();
        return true;
    }
    return Rewrite();
}

// On failure the file is left closed, so the next Add starts from scratch again instead of
// appending to a partly written file.
bool TToolLog::Rewrite() {
    FFile.close();
    if (FFile.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        FFile.write(FText) == FText.size() && FFile.flush()) {
        FSinceFlush.restart();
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
    // dot > 0 keeps a leading dot: "convert.exe" gives "convert.log", ".tool" gives ".tool.log".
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
