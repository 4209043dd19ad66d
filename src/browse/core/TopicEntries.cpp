// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/TopicEntries.h"

#include <utility>

void TTopicEntries::SetEntries(QStringList entries) {
    // The same entries again (a refresh that found nothing new) leave the
    // view as it is: its selection, its scroll position, a click under way.
    if (entries == FEntries)
        return;
    beginResetModel();
    FEntries = std::move(entries);
    ApplyFilter(false);
    endResetModel();
}

void TTopicEntries::SetFilter(const QString &text) {
    if (text == FFilter)
        return;
    // A longer text that holds the last one can only drop rows: only the rows
    // shown now need a look.
    const bool narrowing = !FFilter.isEmpty() && text.contains(FFilter, Qt::CaseInsensitive);
    beginResetModel();
    FFilter = text;
    ApplyFilter(narrowing);
    endResetModel();
}

void TTopicEntries::ApplyFilter(bool narrowing) {
    if (FFilter.isEmpty()) {
        FShown.clear();
        return;
    }
    std::vector<int> shown;
    auto keep = [&](int i) {
        if (FEntries.at(i).contains(FFilter, Qt::CaseInsensitive))
            shown.push_back(i);
    };
    if (narrowing) {
        for (int i : FShown)
            keep(i);
    } else {
        for (int i = 0; i < int(FEntries.size()); ++i)
            keep(i);
    }
    FShown = std::move(shown);
}

QString TTopicEntries::EntryAt(int row) const {
    if (row < 0 || row >= rowCount())
        return QString();
    return FFilter.isEmpty() ? FEntries.at(row) : FEntries.at(FShown.at(size_t(row)));
}

int TTopicEntries::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return FFilter.isEmpty() ? int(FEntries.size()) : int(FShown.size());
}

QVariant TTopicEntries::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    return EntryAt(index.row());
}
