// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/SessionText.h"

#include "store/LineList.h"

namespace {
// Turns the list of topic windows into session text and back: BuildSessionText writes each window
// as its current reference, its tab captions and a "%" line, and ParseSessionText reads such lines
// back, using one flag that tells whether a window is open.
const QString kEndOfBlock = QStringLiteral("%");
const QString kLineEnd = QStringLiteral("\r\n");
} // namespace

QString BuildSessionText(const QList<TSessionBlock> &blocks) {
    QString text;
    for (const TSessionBlock &block : blocks) {
        text += block.CurrentRef + kLineEnd;
        for (const QString &tab : block.Tabs)
            text += tab + kLineEnd;
        text += kEndOfBlock + kLineEnd;
    }
    return text;
}

QList<TSessionBlock> ParseSessionText(const QString &text) {
    QList<TSessionBlock> blocks;
    bool inWindow = false;
    for (const QString &line : linelist::SplitLines(text)) {
        if (!inWindow) {
            TSessionBlock block;
            block.CurrentRef = line;
            // Set to true only when this window's "%" line is read, so a text that stops
            // mid-window leaves its last block open.
            block.Closed = false;
            blocks.append(block);
            inWindow = true;
        } else if (line == kEndOfBlock) {
            blocks.last().Closed = true;
            inWindow = false;
        } else {
            blocks.last().Tabs.append(line);
        }
    }
    return blocks;
}
