// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/JournalRestore.h"

#include "store/NotesStore.h"
#include "store/RecoveryJournal.h"

#include <QHash>
#include <QSet>

namespace {

struct TTopicRow {
    QString Namespace, Title;
};

// Every topic's namespace and title by id, read without creating anything.
QHash<int, TTopicRow> TopicRows(TNotesStore &store) {
    QHash<int, TTopicRow> rows;
    for (const TNotesStore::TNamespaceTopics &ns : store.ListTopicsByNamespace()) {
        for (const QString &line : ns.Topics) {
            const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
            rows.insert(line.mid(eq + 1).toInt(), {ns.Namespace, line.left(eq)});
        }
    }
    return rows;
}

QString RecoveredTitle(const TRecoveryJournal::TEntry &entry, int attempt) {
    const QDateTime written =
        entry.Written.isValid() ? entry.Written : QDateTime::currentDateTime();
    QString title =
        QStringLiteral("(recovered %1)").arg(written.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (!entry.Title.isEmpty())
        title = entry.Title + QLatin1Char(' ') + title;
    if (attempt > 1)
        title += QStringLiteral(" (%1)").arg(attempt);
    return title;
}

enum class TPlace { Original, AlreadyThere, OwnTitle, NewTopic };

} // namespace

QList<TRecoveredTopic> RestoreFromJournal(TNotesStore &store, TRecoveryJournal &journal) {
    const QList<TRecoveryJournal::TEntry> entries = journal.Entries();
    if (entries.isEmpty())
        return {};

    // Decide every entry against the store as the last run left it, before any
    // topic is written or created.
    const QHash<int, TTopicRow> rows = TopicRows(store);
    QSet<std::pair<QString, QString>> titles; // namespace and title of every topic
    for (const TTopicRow &row : rows)
        titles.insert({row.Namespace, row.Title});
    struct TPlan {
        const TRecoveryJournal::TEntry *Entry;
        TPlace Place;
        TTopicPos Pos;
    };
    QList<TPlan> plans;
    for (const TRecoveryJournal::TEntry &entry : entries) {
        if (entry.Deleted)
            continue;
        TPlan plan{&entry, TPlace::NewTopic, {}};
        const auto row = rows.constFind(entry.TopicID);
        if (row != rows.constEnd() && row->Namespace == entry.Namespace &&
            row->Title == entry.Title) {
            if (const std::optional<QByteArray> stored = store.GetTopic(entry.TopicID, plan.Pos)) {
                if (TRecoveryJournal::Fingerprint(*stored) == entry.BaseFingerprint)
                    plan.Place = TPlace::Original;
                else if (*stored == entry.Content) // committed just before the run died
                    plan.Place = TPlace::AlreadyThere;
            }
        } else if (row == rows.constEnd() &&
                   entry.BaseFingerprint == TRecoveryJournal::Fingerprint(QByteArray()) &&
                   !titles.contains({entry.Namespace, entry.Title})) {
            // A topic created in the run that died (a link followed, then
            // typed into): it started empty, and a missing topic is empty too;
            // no topic has its title, so it overwrites nothing.
            plan.Place = TPlace::OwnTitle;
            titles.insert({entry.Namespace, entry.Title});
        }
        plans.append(plan);
    }

    QList<TRecoveredTopic> recovered;
    for (const TPlan &plan : std::as_const(plans)) {
        const TRecoveryJournal::TEntry &entry = *plan.Entry;
        TRecoveredTopic topic{entry.Title, entry.Namespace, entry.Title, true};
        if (plan.Place == TPlace::Original) {
            store.SaveTopic(entry.TopicID, entry.Namespace, entry.Title, entry.Content, plan.Pos);
        } else if (plan.Place == TPlace::OwnTitle) {
            bool create = true;
            const int id = store.GetTopicID(entry.Namespace, entry.Title, create);
            store.SaveTopic(id, entry.Namespace, entry.Title, entry.Content, {});
        } else if (plan.Place == TPlace::NewTopic) {
            // A title taken already (a restore earlier in the same minute) gets a number.
            int id = -1;
            for (int attempt = 1; id < 0; ++attempt) {
                topic.RestoredAs = RecoveredTitle(entry, attempt);
                bool create = true;
                const int found = store.GetTopicID(entry.Namespace, topic.RestoredAs, create);
                if (create)
                    id = found;
            }
            store.SaveTopic(id, entry.Namespace, topic.RestoredAs, entry.Content, {});
            topic.IntoOriginal = false;
        }
        recovered.append(topic);
    }
    store.Checkpoint();
    journal.Clear();
    return recovered;
}

int WriteBackJournal(TNotesStore &store, const TRecoveryJournal &journal) {
    int written = 0;
    for (const TRecoveryJournal::TEntry &entry : journal.SavedEntries()) {
        TTopicPos pos; // the committed position, when the row is there
        const bool exists = store.GetTopic(entry.TopicID, pos).has_value();
        if (entry.Deleted) {
            if (exists) {
                store.DeleteTopic(entry.TopicID);
                ++written;
            }
            continue;
        }
        store.SaveTopic(entry.TopicID, entry.Namespace, entry.Title, entry.Content, pos);
        ++written;
    }
    return written;
}
