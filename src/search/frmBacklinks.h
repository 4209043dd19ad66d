// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/core/SearchIndex.h"

#include <QDialog>
#include <QList>
#include <QString>

class ITopicOpener;
class QLabel;
class QListWidget;

// "Links to this topic": the topics whose text links to one topic (by the
// link rule, the namespace rule included), as the search index knows them. A
// double-click opens one as a link would. Closing it destroys it.
class TfrmBacklinks : public QDialog {
    Q_OBJECT
public:
    TfrmBacklinks(ITopicOpener &opener, const QString &ns, const QString &title,
                  QWidget *parent = nullptr);

    // Reads the links from the index again.
    void Fill();

    QLabel *lblTopic;
    QListWidget *lbLinks;

private:
    void OpenLink(int row);

    ITopicOpener &FOpener;
    const QString FNamespace;
    const QString FTitle;
    QList<TSearchIndex::TTopicName> FLinks;
};
