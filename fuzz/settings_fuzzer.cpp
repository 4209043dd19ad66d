// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as the settings file "Jotwell3.ini", read
// the way the program reads it at start-up (UTF-8, else Windows-1252; then the
// two choices repaired). The list must write back to a text that reads as the
// same lines, and the repaired choices must hold one of their two values.

#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "store/SettingsList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {
QTemporaryDir *Folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static int argc = 1;
    static char name[] = "settings_fuzzer";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    Folder = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = QDir(Folder->path()).filePath(QStringLiteral("Jotwell3.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the settings file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        LoadSettings(Folder->path(), Folder->path());
    } catch (const std::exception &) {
        qFatal("a readable settings file was refused");
    }
    const TSettingsList &list = Settings();
    TSettingsList again;
    again.SetText(list.Text());
    if (again.Lines() != list.Lines())
        qFatal("the settings text does not read back as the same lines");
    const QString openTopic = list.Value(SettingKeys::OpenTopic);
    const QString namespaceWindows = list.Value(SettingKeys::NamespaceWindows);
    if ((openTopic != QLatin1String("tab") && openTopic != QLatin1String("window")) ||
        (namespaceWindows != QLatin1String("yes") && namespaceWindows != QLatin1String("no")))
        qFatal("a repaired choice holds another value");
    return 0;
}
