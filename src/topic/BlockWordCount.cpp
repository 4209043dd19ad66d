// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/BlockWordCount.h"

#include "store/Utils.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

TBlockWordCount::TBlockWordCount(QTextDocument *document) : QObject(document), FDocument(document) {
    // The document reports contentsChange only once it has a layout; an
    // editor gives it one, a document on its own gets it here.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &TBlockWordCount::DocumentChange);
    Recount();
}

int TBlockWordCount::CountBlock(const QTextBlock &block) {
    ++FBlocksCounted;
    return ReaderWordCount(block.text());
}

void TBlockWordCount::Recount() {
    FCounts.assign(size_t(FDocument->blockCount()), 0);
    FTotal = 0;
    size_t i = 0;
    for (QTextBlock b = FDocument->begin(); b.isValid() && i < FCounts.size(); b = b.next(), ++i) {
        FCounts[i] = CountBlock(b);
        FTotal += FCounts[i];
    }
}

void TBlockWordCount::DocumentChange(int position, int removed, int added) {
    Q_UNUSED(removed);
    // The blocks that now hold the changed range replace the blocks that held
    // it before; how many those were follows from the change of the count.
    const QTextBlock first = FDocument->findBlock(position);
    QTextBlock last = FDocument->findBlock(position + added);
    if (!last.isValid())
        last = FDocument->lastBlock();
    if (!first.isValid() || !last.isValid()) {
        Recount();
        return;
    }
    const qsizetype from = first.blockNumber();
    const qsizetype newBlocks = last.blockNumber() - from + 1;
    const qsizetype oldBlocks = newBlocks - (FDocument->blockCount() - qsizetype(FCounts.size()));
    if (newBlocks < 1 || oldBlocks < 1 || from + oldBlocks > qsizetype(FCounts.size())) {
        Recount();
        return;
    }
    for (qsizetype i = from; i < from + oldBlocks; ++i)
        FTotal -= FCounts[size_t(i)];
    if (newBlocks > oldBlocks)
        FCounts.insert(FCounts.begin() + from, size_t(newBlocks - oldBlocks), 0);
    else if (newBlocks < oldBlocks)
        FCounts.erase(FCounts.begin() + from, FCounts.begin() + from + (oldBlocks - newBlocks));
    qsizetype i = from;
    for (QTextBlock b = first; i < from + newBlocks; b = b.next(), ++i) {
        FCounts[size_t(i)] = CountBlock(b);
        FTotal += FCounts[size_t(i)];
    }
}
