#pragma once

#include <QString>
#include <stdexcept>

// The one error class of the SQLite access layer. what() gives the message in UTF-8.
class ESQLiteException : public std::runtime_error {
public:
    explicit ESQLiteException(const QString &message)
        : std::runtime_error(message.toUtf8().toStdString()) {}
};
