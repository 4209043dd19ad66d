// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <vector>

// The entries of the topic list (topic references, in the order the window
// listed them) as a model for a list view, narrowed by a filter text: with
// one, only the entries that contain it (letter case ignored) are rows, in
// their order. Holds 100,000 entries without an item object each.
class TTopicEntries : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void SetEntries(QStringList entries);
    const QStringList &Entries() const { return FEntries; }
    void SetFilter(const QString &text);
    QString Filter() const { return FFilter; }

    // The entry shown in a row.
    QString EntryAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void ApplyFilter(bool narrowing);

    QStringList FEntries;
    QString FFilter;
    // The entries shown while a filter is set: their indexes in FEntries.
    std::vector<int> FShown;
};
