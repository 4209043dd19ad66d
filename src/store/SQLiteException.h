// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>
#include <utility>

// The one error class of the SQLite access layer. what() gives the message in UTF-8.
// Code() is SQLite's primary result code when SQLite reported one (SQLITE_FULL,
// SQLITE_BUSY, ...), 0 for the layer's own errors: callers that must tell a
// full disk from a locked file look at it, never at the text.
class ESQLiteException : public std::runtime_error {
public:
    explicit ESQLiteException(const QString &message, int code = 0, QString detail = QString())
        : std::runtime_error(message.toUtf8().toStdString()), FCode(code),
          FDetail(std::move(detail)) {}
    int Code() const { return FCode; }
    // What SQLite said, statement included, when the message is put in words
    // for the user: for the log. Otherwise the message itself.
    QString Detail() const { return FDetail.isEmpty() ? QString::fromUtf8(what()) : FDetail; }
    // The result codes callers tell apart (SQLite's own numbers).
    static constexpr int Busy = 5;
    static constexpr int Corrupt = 11;
    static constexpr int Full = 13;
    static constexpr int NotADatabase = 26;
    // The file itself is damaged or is no database at all.
    bool IsDamagedFile() const { return FCode == Corrupt || FCode == NotADatabase; }

private:
    int FCode;
    QString FDetail;
};
