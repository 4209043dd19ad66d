// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/core/LogFile.h"

#include "store/LineList.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// The locale's long time format without its time-zone field: the log keeps
// local wall-clock time, as a desktop clock shows it.
QString LongTimeFormatWithoutZone(const QLocale &locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.simplified();
}

} // namespace

QString TLogFile::TimeText(const QDateTime &when) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0, 0))
        return date;
    return date + u' ' + locale.toString(when.time(), LongTimeFormatWithoutZone(locale));
}

QString TLogFile::LineOf(const TLogRecord &record) {
    QString title = record.Title;
    title.replace(u'>', QStringLiteral(">>"));
    return u'[' + record.Time + u']' + title + u'>' + record.Description;
}

bool TLogFile::ParseLine(const QString &line, TLogRecord &record) {
    const qsizetype open = line.indexOf(u'[');
    if (open < 0)
        return false;
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close < 0)
        return false;
    record.Time = line.mid(open + 1, close - open - 1);
    const QString rest = line.mid(close + 1);

    // ">>" pairs belong to the title; the first single ">" ends it.
    qsizetype end = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) != u'>')
            continue;
        if (i + 1 < rest.size() && rest.at(i + 1) == u'>') {
            ++i;
            continue;
        }
        end = i;
        break;
    }
    QString title = end < 0 ? rest : rest.left(end);
    title.replace(QStringLiteral(">>"), QStringLiteral(">"));
    record.Title = title;
    record.Description = end < 0 ? QString() : rest.mid(end + 1);
    return true;
}

void TLogFile::ApplySizeLimit(QList<TLogRecord> &records, int limit) {
    qsizetype sum = 0;
    qsizetype keepFrom = 0;
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        sum += LineOf(records.at(i)).size() + kLineEnd.size();
        if (sum >= limit) {
            keepFrom = i;
            break;
        }
    }
    if (keepFrom > 0)
        records.remove(0, keepFrom);
}

bool TLogFile::SetFileName(const QString &fileName) {
    FFileName = fileName;
    FRecords.clear();
    FError.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        FError = file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : linelist::SplitLines(text)) {
        TLogRecord record;
        if (ParseLine(line, record))
            FRecords.append(record);
    }
    return true;
}

bool TLogFile::Add(const QString &time, const QString &title, const QString &description) {
    FRecords.append(TLogRecord{time, title, description});
    ApplySizeLimit(FRecords);
    return Rewrite();
}

bool TLogFile::Rewrite() {
    if (FFileName.isEmpty()) {
        FError = QStringLiteral("The log file has no name.");
        return false;
    }
    QString text;
    for (const TLogRecord &record : std::as_const(FRecords))
        text += LineOf(record) + kLineEnd;
    const QByteArray bytes = text.toUtf8();
#ifdef Q_OS_UNIX
    // Written beside the file and renamed over it: a kill or a full disk in
    // the middle leaves the old contents, never an empty or cut file. Not
    // waited for on the disk: the file is rewritten at every record, start-up
    // alone adds a dozen, and a sync of each cost more than the rest of the
    // start-up. A crash of the whole system may lose the latest lines.
    {
        QTemporaryFile temp(FFileName + QStringLiteral(".XXXXXX"));
        if (temp.open()) {
            if (temp.write(bytes) != bytes.size() || !temp.flush()) {
                FError = temp.errorString();
                return false;
            }
            const QFileInfo old(FFileName);
            temp.setPermissions(old.exists() ? old.permissions()
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
            if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                            QFile::encodeName(FFileName).constData()) != 0) {
                FError = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            temp.setAutoRemove(false);
            FError.clear();
            return true;
        }
    }
#endif
    // Put in its place whole by QSaveFile, which also writes in place in a
    // folder where no new file may be made (but the log may be written).
    QSaveFile file(FFileName);
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a write cut short is seen here and the new file is
    // dropped rather than put in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        FError = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        FError = file.errorString();
        return false;
    }
    FError.clear();
    return true;
}
