// SPDX-License-Identifier: GPL-3.0-or-later
// A separate process for the store tests.
//   store_helper crash <file>  writes, checkpoints, writes more, prints "ready"
//                              and waits to be killed
//   store_helper open <file>   opens the store and prints "ok" or the error
//   store_helper lock <file>   holds a write transaction, prints "locked" and
//                              waits for the end of its input
#include "store/NotesStore.h"
#include "store/SQLiteDatabase.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int Crash(const char *path) {
    TNotesStore store(QString::fromLocal8Bit(path));
    bool create = true;
    const int kept = store.GetTopicID(QStringLiteral("Work"), QStringLiteral("Kept"), create);
    store.SaveTopic(kept, QStringLiteral("Work"), QStringLiteral("Kept"), "checkpointed",
                    {1, 2, 3, 4});
    store.SetMetaValue(QStringLiteral("session"), "checkpointed");
    store.Checkpoint();

    // More than the page cache holds, so that uncommitted pages reach the file.
    const QByteArray big(4096, 'x');
    for (int i = 0; i < 3000; ++i) {
        create = true;
        const QString title = QStringLiteral("Lost %1").arg(i);
        const int id = store.GetTopicID(QStringLiteral("Gone"), title, create);
        store.SaveTopic(id, QStringLiteral("Gone"), title, big, {});
    }
    store.SaveTopic(kept, QStringLiteral("Work"), QStringLiteral("Renamed"), "lost", {9, 9, 9, 9});
    store.SetMetaValue(QStringLiteral("session"), "lost");
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        pause();
}

int Open(const char *path) {
    try {
        TNotesStore store(QString::fromLocal8Bit(path));
        std::puts("ok");
    } catch (const std::exception &e) {
        std::puts(e.what());
    }
    return 0;
}

int Lock(const char *path) {
    TSQLiteDatabase db(QString::fromLocal8Bit(path));
    db.Execute(QStringLiteral("BEGIN IMMEDIATE;"));
    db.Execute(QStringLiteral("INSERT INTO tag (id, title) VALUES(100, 'theirs');"));
    std::puts("locked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0; // closing rolls the transaction back
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "crash") == 0)
        return Crash(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "open") == 0)
        return Open(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0)
        return Lock(argv[2]);
    std::fputs("usage: store_helper crash|open|lock <file>\n", stderr);
    return 2;
}
