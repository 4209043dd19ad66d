// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

// Opens URLs with the desktop and finds and starts the program's own executables; each action goes
// to a test hook instead when one is set. FindOurProgram builds a list of candidate paths from the
// executable's folder, and StartOurProgram checks the file it returns before starting it detached.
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

QString FindOurProgram(const QString &name) {
#ifdef Q_OS_WIN
    const QString file = name + QStringLiteral(".exe");
#else
    // Elsewhere the program's file name is the name as given, with no suffix.
    const QString &file = name;
#endif
    const QString folder = ExecutableFolder();
    const QString beside = QDir(folder).filePath(file);
    // The search order is beside the executable, then a cleaned ../bin next to its folder: a
    // folder of /usr/lib/jotwell gives /usr/lib/bin/name.
    QStringList candidates = {
        beside, QDir::cleanPath(QDir(folder).filePath(QStringLiteral("../bin/") + file))};
#ifdef JOTWELL_INSTALL_BINDIR
    candidates.append(QDir(QStringLiteral(JOTWELL_INSTALL_BINDIR)).filePath(file));
#endif
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    // When no candidate is an executable file, the path beside the executable is returned, and
    // StartOurProgram then reports 2 if nothing is there.
    return beside;
}

int StartOurProgram(const QString &name) {
    const QString folder = ExecutableFolder();
    const QString program = FindOurProgram(name);
    // The hook gets the found path before any existence check.
    if (StartProgramHook)
        return StartProgramHook(program, folder);
    const QFileInfo info(program);
    // Existence is checked first, so a missing file gives 2 and not 5.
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
