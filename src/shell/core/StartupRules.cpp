// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/core/StartupRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TDatabaseChoice ChooseDatabase(const QString &exeDir, const QString &settingsDatabase) {
    const QString beside = QDir(exeDir).filePath(QStringLiteral("Jotwell.jdb"));
    // A file beside the executable wins over the settings key, even when that key names another
    // file.
    if (QFileInfo::exists(beside))
        return {TDatabaseSource::BesideExecutable, beside};
    if (!settingsDatabase.isEmpty())
        return {TDatabaseSource::SettingsKey, settingsDatabase};
    return {TDatabaseSource::FirstLaunch, QString()};
}

QString ShippedFilePath(const QString &exeDir, const QString &name) {
    const QString beside = QDir(exeDir).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // Example: exeDir "/usr/bin" and name "Default.jdb" give "/usr/share/jotwell/Default.jdb" once
    // cleanPath has removed the "..".
    const QString installed =
        QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral("../share/jotwell/") + name));
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

namespace {
// Tries it: permission bits do not tell for every user (root) or file system.
bool CanWriteIn(const QString &file) {
    // Opening in Append mode creates a missing file, so the probe removes it again and leaves
    // nothing behind, while an existing file keeps its contents.
    const bool existed = QFileInfo::exists(file);
    QFile probe(file);
    if (!probe.open(QIODevice::Append))
        return false;
    probe.close();
    if (!existed)
        probe.remove();
    return true;
}
} // namespace

QString LogFilePath(const QString &exeDir, const QString &dataDir) {
    return LogFilePathNamed(exeDir, dataDir, QStringLiteral("Jotwell.log"));
}

QString LogFilePathNamed(const QString &exeDir, const QString &dataDir, const QString &name) {
    const QString beside = QDir(exeDir).filePath(name);
    // With no dataDir, the path beside the executable is returned even when it cannot be written.
    if (CanWriteIn(beside) || dataDir.isEmpty())
        return beside;
    QDir().mkpath(dataDir);
    return QDir(dataDir).filePath(name);
}

QString VolumeRootOf(const QString &path) {
#ifdef Q_OS_WIN
    return path.isEmpty() ? QString() : path.left(1) + QStringLiteral(":\\");
#else
    QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    QString candidate = info.absoluteFilePath();
    // Climbs parent by parent until the path is an existing folder; a path that is its own parent
    // ends the climb, so the loop cannot run forever.
    while (!candidate.isEmpty() && !QFileInfo(candidate).isDir()) {
        const QString parent = QFileInfo(candidate).absolutePath();
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return candidate;
#endif
}

bool ReadBooleanText(const QString &text) {
    const QString &trimmed = text;
    if (trimmed.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // A whole number reads as a boolean, so "2" is true and "0" is false, while "1.5" fails here
    // and throws below.
    const qlonglong number = trimmed.toLongLong(&isNumber);
    if (isNumber)
        return number != 0;
    throw std::runtime_error(
        QStringLiteral("'%1' is not a valid boolean value").arg(text).toStdString());
}
