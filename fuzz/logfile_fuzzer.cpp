// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as the activity log file, read by the log
// file's reading rules when its name is set. Every record read must write as
// a line that reads back as the same record, and the size limit must keep the
// newest records that reach it.

#include "shell/core/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *Folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static int argc = 1;
    static char name[] = "logfile_fuzzer";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    Folder = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = QDir(Folder->path()).filePath(QStringLiteral("Jotwell.log"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the log file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TLogFile log;
    if (!log.SetFileName(path))
        qFatal("an existing log file could not be read");
    for (const TLogRecord &record : log.Records()) {
        TLogRecord again;
        if (!TLogFile::ParseLine(TLogFile::LineOf(record), again) || !(again == record))
            qFatal("a record does not read back from its line");
    }
    QList<TLogRecord> limited = log.Records();
    TLogFile::ApplySizeLimit(limited);
    if (limited.size() > log.Records().size() ||
        (!log.Records().isEmpty() && !(limited.last() == log.Records().last())))
        qFatal("the size limit dropped the newest record");
    return 0;
}
