// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <vector>

class QTextBlock;
class QTextDocument;

// The word count of a document, kept block by block. An edit recounts only the
// blocks it touched (from the document's contentsChange), so that typing in a
// long topic costs the same as in a short one. No word runs across a block
// boundary, so the sum over the blocks equals the count of the whole text.
class TBlockWordCount : public QObject {
    Q_OBJECT
public:
    explicit TBlockWordCount(QTextDocument *document);

    int Count() const { return int(FTotal); }
    // Counts every block again.
    void Recount();
    // How many blocks have been counted since creation: what the edits cost.
    qint64 BlocksCounted() const { return FBlocksCounted; }

private:
    void DocumentChange(int position, int removed, int added);
    int CountBlock(const QTextBlock &block);

    QTextDocument *FDocument;
    // The count of each block, indexed by block number.
    std::vector<int> FCounts;
    qint64 FTotal = 0;
    qint64 FBlocksCounted = 0;
};
