// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace rtf {

// Collects reader warnings without flooding: each distinct message is kept
// once, in the order first seen, with a count of repeats.
class TWarnings {
public:
    void Add(const QString &message);
    // Appends "message" or "message (N times)" for every distinct message.
    void AppendTo(QStringList &out) const;

private:
    QStringList FOrder;
    QHash<QString, int> FCount;
};

} // namespace rtf
