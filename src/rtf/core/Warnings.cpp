// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/Warnings.h"

namespace rtf {

void TWarnings::Add(const QString &message) {
    auto it = FCount.find(message);
    if (it == FCount.end()) {
        if (FOrder.size() >= 200)
            return; // a pathological file: the first 200 kinds tell enough
        FOrder.append(message);
        FCount.insert(message, 1);
    } else {
        ++it.value();
    }
}

void TWarnings::AppendTo(QStringList &out) const {
    for (const QString &m : FOrder) {
        const int n = FCount.value(m);
        out.append(n > 1 ? QStringLiteral("%1 (%2 times)").arg(m).arg(n) : m);
    }
}

} // namespace rtf
