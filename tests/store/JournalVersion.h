// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The content the journal writer of the tests writes as version n: its number
// first, then enough text to span many pages of the journal file.
inline QByteArray JournalVersion(int n) {
    QByteArray content = "version " + QByteArray::number(n) + "\n";
    while (content.size() < 256 * 1024)
        content += "line " + QByteArray::number(content.size()) + " of version " +
                   QByteArray::number(n) + "\n";
    return content;
}
