// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Settings.h"

#include "store/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

namespace {

const QString SettingsFileName = QStringLiteral("Jotwell3.ini");

// The one list and its file path, shared by Settings, SettingsPath, LoadSettings, SaveSettings and
// ResetSettingsForTests.
struct TSettingsState {
    TSettingsList List;
    QString Path;
};

// As a function-local static, it is built on its first call, whatever order the program's statics
// start in.
TSettingsState &State() {
    static TSettingsState state;
    return state;
}

[[noreturn]] void Fail(const QString &message) {
    // std::runtime_error takes a narrow string, so the message is passed as UTF-8.
    throw std::runtime_error(message.toUtf8().toStdString());
}

// UTF-8 (a BOM is dropped); a file that is not valid UTF-8 was written by an
// older Windows program and is read as Windows-1252.
QString DecodeSettings(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // The decoder reports errors only after it has seen the whole buffer, so the check follows the
    // decode.
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi.decode(bytes);
    // Latin-1 is the last resort, used when no Windows-1252 codec is available: each byte becomes
    // the code point of the same number.
    return QString::fromLatin1(bytes);
}

void LoadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Could not read the settings file \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    State().List.SetText(DecodeSettings(file.readAll()));
}

// Any value other than the two, including an absent key or a different letter case such as "Tab",
// is set to first, since the comparison is exact. An absent key gets a new line appended.
void Repair(const QString &key, const QString &first, const QString &second) {
    const QString value = Settings().Value(key);
    if (value != first && value != second)
        Settings().SetValue(key, first);
}

} // namespace

TSettingsList &Settings() {
    return State().List;
}

QString SettingsPath() {
    return State().Path;
}

void LoadSettings(const QString &exeDir, const QString &documentsDir) {
    TSettingsState &state = State();
    // Clearing first keeps a second load from mixing in lines of the previous file.
    state.List.Clear();
    state.Path = QDir(exeDir).filePath(SettingsFileName);
    if (QFileInfo::exists(state.Path)) {
        LoadFile(state.Path);
    } else {
        state.Path = QDir(documentsDir).filePath(SettingsFileName);
        // When neither file exists, the list stays empty. The repairs below then add
        // "OpenTopic=tab" and "NamespaceWindows=yes" in memory only, until SaveSettings writes
        // them.
        if (QFileInfo::exists(state.Path))
            LoadFile(state.Path);
    }
    Repair(SettingKeys::OpenTopic, QStringLiteral("tab"), QStringLiteral("window"));
    Repair(SettingKeys::NamespaceWindows, QStringLiteral("yes"), QStringLiteral("no"));
}

void SaveSettings() {
    const QString path = State().Path;
    // The path is empty only before LoadSettings, or after ResetSettingsForTests.
    if (path.isEmpty())
        Fail(QStringLiteral("Could not save the settings: no settings file was chosen"));
    // A fresh account may have no documents folder yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file that commit moves into place. If it throws before
    // commit, the old settings file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Could not save the settings file \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = State().List.Text().toUtf8();
    // A short write is caught here too, so a partly written file is never committed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        Fail(QStringLiteral("Could not save the settings file \"%1\": %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void ResetSettingsForTests() {
    State().List.Clear();
    // With the path cleared, SaveSettings fails until LoadSettings runs again.
    State().Path.clear();
}
