// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One record of the activity log.
struct TLogRecord {
    QString Time;
    QString Title;
    QString Description;

    bool operator==(const TLogRecord &) const = default;
};

// The activity log file: a list of records kept within a size limit and
// rewritten whole after each added record. The new contents replace the old
// in one step, so that a kill while it is written leaves one or the other.
//
// A line of the file is "[", the time text, "]", the title with every ">"
// doubled, ">" and the description, ended by CR LF.
class TLogFile {
public:
    static constexpr int SizeLimit = 8000;

    // Names the file. When a file of that name exists, its records replace the
    // list (no limit is applied and nothing is written). Returns false when an
    // existing file could not be read; the list is then empty.
    bool SetFileName(const QString &fileName);
    QString FileName() const { return FFileName; }

    // Appends a record, applies the size limit and rewrites the file. The record
    // is kept even when the file cannot be written; the result then is false and
    // ErrorString() says why.
    bool Add(const QString &time, const QString &title, const QString &description);

    const QList<TLogRecord> &Records() const { return FRecords; }
    QString ErrorString() const { return FError; }

    // The file line of a record, without its CR LF.
    static QString LineOf(const TLogRecord &record);
    // Reads one file line; false for a line without "[" or without a "]" after it.
    static bool ParseLine(const QString &line, TLogRecord &record);
    // Drops the oldest records so that the newest ones whose lines first reach
    // the limit (CR LF counted) are kept, or all while they stay below it.
    static void ApplySizeLimit(QList<TLogRecord> &records, int limit = SizeLimit);
    // The system's short date, a blank and its long time (without a time zone);
    // at exactly midnight the date alone.
    static QString TimeText(const QDateTime &when);

private:
    bool Rewrite();

    QString FFileName;
    QList<TLogRecord> FRecords;
    QString FError;
};
