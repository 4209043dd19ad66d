// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A list of name=value lines with hashed lookup; names are compared without
// regard to letter case. Setting an empty value removes the line.
class TPropertiesList {
public:
    bool HasKey(const QString &name) const;
    // The empty text when the key is absent.
    QString Value(const QString &name) const;
    void SetValue(const QString &name, const QString &value);

    // Every line followed by CR LF.
    QString Text() const;
    // Accepts CR LF, LF or CR line ends.
    void SetText(const QString &text);

    const QStringList &Lines() const { return FLines; }

private:
    qsizetype IndexOfName(const QString &name) const;
    void RebuildIndex() const;

    QStringList FLines;
    mutable QHash<QString, qsizetype> FIndex;
    mutable bool FIndexValid = true;
};
