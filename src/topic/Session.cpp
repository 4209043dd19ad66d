#include "topic/Session.h"

#include "shell/core/SessionText.h"
#include "topic/frmTopic.h"

QString SessionTextOf(const QList<TfrmTopic *> &windows) {
    QList<TSessionBlock> blocks;
    for (const TfrmTopic *w : windows)
        blocks.append({w->CurrentRef(), w->TabCaptions(), true});
    return BuildSessionText(blocks);
}

void RestoreSession(const QString &text, const std::function<TfrmTopic *()> &createWindow) {
    for (const TSessionBlock &block : ParseSessionText(text)) {
        TfrmTopic *window = createWindow();
        window->hide();
        for (const QString &tab : block.Tabs)
            window->OpenTab(tab, QString());
        if (block.Closed) {
            window->ShowTopic(block.CurrentRef);
            window->show();
            window->raise();
        }
    }
}
