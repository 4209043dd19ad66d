// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One topic window of the "session" meta value: the topic reference that was
// current in the window, then the captions of its tabs in tab order. A block
// is closed by a line that is exactly "%".
struct TSessionBlock {
    QString CurrentRef;
    QStringList Tabs;
    // False only for a last block whose "%" line is missing: its window keeps
    // whatever the opening of its tabs selected.
    bool Closed = true;

    bool operator==(const TSessionBlock &) const = default;
};

// The session text for the given windows, in order: per window its current
// reference, its tab captions and "%", every line ended by CR LF.
QString BuildSessionText(const QList<TSessionBlock> &blocks);

// Reads a session text back. Every line met between windows starts a window
// (an empty line too); lines inside a window are its tabs until "%".
QList<TSessionBlock> ParseSessionText(const QString &text);
