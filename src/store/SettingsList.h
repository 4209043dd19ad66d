// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A list of name=value lines. Keys are matched without regard to letter case
// (the first line whose text before its first "=" matches); values exactly.
// Lines of any other form are kept and written back unchanged.
class TSettingsList {
public:
    bool HasKey(const QString &name) const;
    // The empty text when the key is absent.
    QString Value(const QString &name) const;
    // Replaces the key's line, or appends one when the key is absent.
    void SetValue(const QString &name, const QString &value);

    // Every line followed by CR LF.
    QString Text() const;
    // Accepts CR LF, LF or CR line ends.
    void SetText(const QString &text);

    const QStringList &Lines() const { return FLines; }
    void Clear() { FLines.clear(); }

private:
    qsizetype IndexOfName(const QString &name) const;

    QStringList FLines;
};
