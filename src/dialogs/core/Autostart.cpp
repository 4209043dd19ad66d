// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/core/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// Builds a message of the form what "path": reason, with the path in the platform's separators,
// and throws it. SetAutostart relies on this never returning.
[[noreturn]] void Fail(const QString &what, const QString &path, const QString &reason) {
    throw std::runtime_error(QStringLiteral("%1 \"%2\": %3")
                                 .arg(what, QDir::toNativeSeparators(path), reason)
                                 .toStdString());
}

// The value of a key of the [Desktop Entry] group; empty when it is not there.
QString EntryValue(const QByteArray &text, const QByteArray &key) {
    // True only between the "[Desktop Entry]" header and the next group header, so the same key in
    // another group is not read.
    bool inEntry = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        // eq > 0 skips lines that start with "=" and lines with no "=". A comment such as
        // "#Hidden=true" has the key "#Hidden" and never matches.
        const qsizetype eq = line.indexOf('=');
        // The first matching line wins: with "Hidden=false" and then "Hidden=true" in the group,
        // the result is "false".
        if (eq > 0 && line.left(eq).trimmed() == key)
            return QString::fromUtf8(line.mid(eq + 1).trimmed());
    }
    return QString();
}

} // namespace

QString UserConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString AutostartFilePath(const QString &configFolder) {
    return QDir(configFolder).filePath(QStringLiteral("autostart/jotwell.desktop"));
}

bool AutostartEnabled(const QString &configFolder) {
    // A missing or unreadable file counts as not enabled.
    QFile file(AutostartFilePath(configFolder));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // A missing key gives an empty value, which passes both tests. So a file with neither key
    // counts as enabled.
    return EntryValue(text, "Hidden") != QLatin1String("true") &&
           EntryValue(text, "X-GNOME-Autostart-enabled") != QLatin1String("false");
}

QString DesktopExecValue(const QString &program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // One reserved character anywhere is enough to quote the whole path. For example, "/opt/my
    // app/jotwell" becomes "/opt/my app/jotwell" inside double quotes.
    bool quote = false;
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    QString value;
    if (quote) {
        // Inside double quotes, '"', '`', '$' and '\' take a backslash.
        value += QLatin1Char('"');
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                value += QLatin1Char('\\');
            value += c;
        }
        value += QLatin1Char('"');
    } else {
        value = program;
    }
    // This runs after the quoting and is needed whether or not the path was quoted:
    // "/opt/100%/jotwell" has nothing reserved and becomes "/opt/100%%/jotwell".
    value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The key is a string value as well: its own escapes come on top.
    QString escaped;
    // For example, one backslash in the path becomes two inside the quotes and then four in the
    // file. A tab or newline has already forced quoting and is written as \t or \n.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QString AutostartEntry(const QString &executable) {
    // Only the Exec line depends on the executable; each other key is fixed.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Jotwell\n"
                          "Comment=A personal note wiki that lives in the system tray\n"
                          "Exec=%1\n"
                          "Icon=jotwell\n"
                          "Terminal=false\n")
        .arg(DesktopExecValue(executable));
}

void SetAutostart(const QString &configFolder, bool enabled, const QString &executable) {
    const QString path = AutostartFilePath(configFolder);
    // Turning off an entry that is not there does nothing and does not throw.
    if (!enabled) {
        QFile file(path);
        if (file.exists() && !file.remove())
            Fail(QStringLiteral("Cannot remove"), path, file.errorString());
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // The autostart folder may not exist yet in a new configuration folder.
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("Cannot create the folder"), folder, QStringLiteral("mkdir failed"));
    // QSaveFile writes to a temporary file and replaces the entry only on commit. A failed write
    // therefore leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot write"), path, file.errorString());
    file.write(AutostartEntry(executable).toUtf8());
    // A failed write makes commit return false, so the unchecked write above is still reported
    // here.
    if (!file.commit())
        Fail(QStringLiteral("Cannot write"), path, file.errorString());
}
