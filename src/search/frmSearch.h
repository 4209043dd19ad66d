// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/core/SearchIndex.h"

#include <QList>
#include <QString>
#include <QWidget>

class ITopicOpener;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTimer;

// The one search window of the program: a query line and the topics the
// search index finds for it, updated as the user types; each result shows the
// topic's reference, its namespace and a piece of its text with the words
// found in bold. Enter or a double-click opens the result as a link would
// (Alt inverts new window or tab) with the find bar on the match. A second
// page lists the topics that links name but that do not exist yet. While the
// index is being built it says how far it got.
class TfrmSearch : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSearch(ITopicOpener &opener);
    ~TfrmSearch() override;

    // Shows the window, raised, with the query selected for typing anew.
    void ShowSearch();
    // Runs the query now instead of after the pause that typing waits for.
    void RunQuery();

    // The rich text a result is shown with (title and text escaped).
    static QString ResultHtml(const TSearchIndex::TResult &result);
    // The text the find bar looks for in the opened topic: the first words of
    // the snippet in bold, as the topic writes them; else the query's first word.
    static QString MatchText(const TSearchIndex::TResult &result, const QString &query);

    QLineEdit *eQuery;
    QLabel *lblProgress;
    QTabWidget *pcPages;
    QListWidget *lbResults;
    QListWidget *lbMissing;
    QTimer *tQuery;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateLayout();
    void ConnectIndexer();
    void UpdateProgress();
    void FillMissing();
    void OpenResult(int row);
    void OpenMissing(int row);
    void OpenTopic(const QString &ns, const QString &title, const QString &findText);

    ITopicOpener &FOpener;
    QList<TSearchIndex::TResult> FResults;
    QList<TSearchIndex::TTopicName> FMissing;
    bool FIndexerConnected = false;
    // Alt held with the Enter that opens a result.
    bool FAltDown = false;
};
