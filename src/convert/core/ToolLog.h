// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace convert {

// The conversion tool's log file: after every line it holds every line logged
// so far, each ended by CR LF. The file is replaced when the first line is
// written and then grows line by line, which leaves the same text as writing
// it whole each time, in time proportional to the log's length (a conversion
// of many topics logs tens of thousands of lines).
class TToolLog {
public:
    explicit TToolLog(const QString &fileName);
    // Writes what waits.
    ~TToolLog();
    TToolLog(const TToolLog &) = delete;
    TToolLog &operator=(const TToolLog &) = delete;

    // Appends a line. The line is kept even when the file cannot be written;
    // the result then is false and ErrorString() says why.
    bool Add(const QString &line);
    // Lets lines wait up to this long before they reach the file, for a log
    // that is also shown elsewhere as it grows (the command line's standard
    // output). 0, the default: every line reaches the file at once.
    void SetFlushInterval(int milliseconds);
    // Writes the lines that wait.
    bool Flush();

    QString FileName() const { return FFile.fileName(); }
    QString ErrorString() const { return FError; }

    // The log file of the tool at exeFilePath: its path with the extension
    // changed to "log", beside it when that can be written there, else in
    // dataDir.
    static QString PathFor(const QString &exeFilePath, const QString &dataDir);
    // Jotwell's own data folder, the fallback of its activity log, whatever
    // name the running program has.
    static QString JotwellDataFolder();

private:
    bool Rewrite();

    QFile FFile;
    QByteArray FText;
    QString FError;
    int FFlushInterval = 0;
    QElapsedTimer FSinceFlush;
};

} // namespace convert
