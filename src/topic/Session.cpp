// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/Session.h"

#include "store/MetaNames.h"
#include "store/NotesStore.h"
#include "topic/core/SessionText.h"
#include "topic/core/TopicReference.h"
#include "topic/frmTopic.h"

QString SessionTextOf(const QList<TfrmTopic *> &windows) {
    QList<TSessionBlock> blocks;
    for (const TfrmTopic *w : windows)
        blocks.append({w->CurrentRef(), w->TabCaptions(), true});
    return BuildSessionText(blocks);
}

void SaveSession(TNotesStore &store, const QList<TfrmTopic *> &windows) {
    store.SetMetaValue(MetaNames::Session, SessionTextOf(windows).toUtf8());
}

void RestoreSession(TNotesStore &store, const std::function<TfrmTopic *()> &createWindow) {
    if (const std::optional<QByteArray> text = store.GetMetaValue(MetaNames::Session))
        RestoreSession(QString::fromUtf8(*text), createWindow, &store);
}

void RestoreSession(const QString &text, const std::function<TfrmTopic *()> &createWindow,
                    TNotesStore *store) {
    const QList<TSessionBlock> blocks = ParseSessionText(text);
    if (store) {
        QStringList titles;
        for (const TSessionBlock &block : blocks)
            for (const QString &tab : block.Tabs)
                titles.append(SplitReference(tab).Title);
        store->PrefetchTopicTitles(titles);
    }
    for (const TSessionBlock &block : blocks) {
        TfrmTopic *window = createWindow();
        window->hide();
        // The tabs open with the window hidden, and the current one is chosen
        // before it shows: only that tab's text is laid out.
        window->OpenTabsHidden(block.Tabs);
        const bool opened = !block.Tabs.isEmpty();
        // A current topic the window does not hold brings a message, over the
        // shown window as ever.
        const bool pickFirst = block.Closed && window->ViewerFor(block.CurrentRef);
        if (pickFirst)
            window->ShowTopic(block.CurrentRef);
        if (opened) {
            window->show();
            window->raise();
            window->activateWindow();
            window->FocusCurrentTopic();
        }
        if (block.Closed && !pickFirst) {
            window->ShowTopic(block.CurrentRef);
            window->show();
            window->raise();
        }
    }
}
