// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class TNotesStore;

namespace convert {

// A conversion that did not reach its commit. Nothing of it is in the
// database: an existing file is as it was before, a new one is removed.
class EConversionFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns a pre-3.0 topic folder into topics of the default namespace of a
// notes database, gives the database its first session and list options, and
// commits, reporting every step as a log line.
//
// A topic file that cannot be read, or whose position file cannot be read or
// holds a value that is not an integer, is left out with its reason logged;
// the others are converted. Any failure of the database stops the conversion
// and rolls all of it back (EConversionFailed).
class TConverter {
public:
    TConverter(const QString &sourceDir, const QString &targetFile);

    // Every log line, in order.
    std::function<void(const QString &line)> OnLog;
    // After each topic file: how many of total have been handled.
    std::function<void(int done, int total)> OnProgress;

    struct TResult {
        int Converted = 0;
        // "<file>: <reason>" for each topic file that was left out.
        QStringList Failed;
    };
    // The conversion, from "Creating NotesStore" to "Conversion finished".
    // The source folder must hold "Topics" and the target's folder must exist
    // (ConvertRules says how to check both first).
    TResult Run();

    // The summary of a conversion that left files out.
    static QString SummaryOf(const TResult &result);

private:
    void Log(const QString &line);
    void ConvertTopic(TNotesStore &store, const QString &fileName, TResult &result);
    void ConvertTopics(TNotesStore &store, TResult &result);

    QString FSourceDir;
    QString FTargetFile;
    QString FTopicsDir;
    QString FPosDir; // empty when there is no "Pos" folder
    // The position files' names, and each by its name case-folded (the exact
    // spelling is tried first).
    QSet<QString> FPosExact;
    QHash<QString, QString> FPosFiles;
};

} // namespace convert
