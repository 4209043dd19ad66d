// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>

class TfrmTopic;
class TNotesStore;

// The "session" text of the given windows, in order: per window its current
// topic reference, its tab captions and "%".
QString SessionTextOf(const QList<TfrmTopic *> &windows);
// Writes that text as the store's "session" meta value (shutdown).
void SaveSession(TNotesStore &store, const QList<TfrmTopic *> &windows);

// Reopens a session: per block a window made by createWindow (kept hidden
// until its tabs open), its tabs opened in order, then the block's current
// topic selected and the window shown and brought to the front. With the
// store the windows open their topics from, the topics are looked up in one
// pass over it first.
void RestoreSession(const QString &text, const std::function<TfrmTopic *()> &createWindow,
                    TNotesStore *store = nullptr);
// Restores the session the store's "session" meta value holds (start-up);
// without one, no window opens.
void RestoreSession(TNotesStore &store, const std::function<TfrmTopic *()> &createWindow);
