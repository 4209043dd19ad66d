// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

std::function<bool(const QUrl &url)> OpenUrlHook;
std::function<int(const QString &program, const QString &workingDir)> StartProgramHook;

bool OpenWithDesktop(const QUrl &url) {
    if (OpenUrlHook)
        return OpenUrlHook(url);
    return QDesktopServices::openUrl(url);
}

QString ExecutableFolder() {
    return QCoreApplication::applicationDirPath();
}

int StartOurProgram(const QString &name) {
    const QString folder = ExecutableFolder();
#ifdef Q_OS_WIN
    const QString program = QDir(folder).filePath(name + QStringLiteral(".exe"));
#else
    const QString program = QDir(folder).filePath(name);
#endif
    if (StartProgramHook)
        return StartProgramHook(program, folder);
    const QFileInfo info(program);
    if (!info.exists())
        return 2;
    if (!info.isExecutable())
        return 5;
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    return process.startDetached() ? 0 : 31;
}

QFont FormFont() {
    return QApplication::font();
}
