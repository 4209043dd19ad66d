// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes (as UTF-8) as the "session" text that
// start-up reads from the database. The blocks read must write as a text that
// reads back as the same blocks (a last block without its "%" line comes back
// closed).

#include "topic/core/SessionText.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QList<TSessionBlock> blocks = ParseSessionText(text);
    for (qsizetype i = 0; i + 1 < blocks.size(); ++i)
        if (!blocks.at(i).Closed)
            qFatal("a block before the last is not closed");
    if (!blocks.isEmpty())
        blocks.last().Closed = true;
    if (ParseSessionText(BuildSessionText(blocks)) != blocks)
        qFatal("the session text does not read back as the same blocks");
    return 0;
}
