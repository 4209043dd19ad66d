// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browse/core/ListedTopics.h"
#include "store/StoreSubscription.h"

#include <QString>
#include <QWidget>

class ITopicOpener;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class TCheckedComboBox;
class TTopicEntries;
struct TStoreEvent;

// The topic list: a small tool window that stays on top, lists the topics of
// the namespaces the user has chosen, and opens one on a double-click. A
// filter panel at the top (collapsible) chooses the namespaces; a filter line
// below it narrows the listed entries as the user types. One instance lives
// for the whole run; closing hides it. Its place, size and namespace choice
// are kept in the "list." properties.
class TfrmTopicsList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTopicsList(ITopicOpener &opener, QWidget *parent = nullptr);
    ~TfrmTopicsList() override;

    // Rebuilds the namespace selector from the store, checks back what the
    // selection text names and lists the topics again.
    void RefreshList();
    // Writes the "list." keys as closing does; the window stays as it is.
    void FormClose();
    // The store changed in a way its events do not tell (a rename): the next
    // refresh reads every topic again.
    void ForgetTopics() { FTopics.Invalidate(); }

    // The steps of the window, for the program and for tests.
    void ListOptions();
    void CheckOptions(const QString &s);
    void aAllNamespacesExecute();
    void aFilterExecute();
    // Opens the entry of a row of the list (a double-click).
    void lbTopicsDblClick(int row);
    void imgCollapseClick();
    void imgExpandClick();

    bool AllMode() const;
    bool AltDown() const { return FAltDown; }
    QString SavedNamespaces() const { return FSavedNamespaces; }
    int FilterHeight() const { return FFilterHeight; }
    // Every entry the namespace filter listed, in order (the filter line not applied).
    QStringList Entries() const;
    // The entries the list shows now.
    QStringList ShownEntries() const;

    QFrame *pnlFilter;
    QLabel *lblFilterTitle;
    QLabel *Label2;
    QToolButton *imgCollapse;
    QToolButton *imgExpand;
    TCheckedComboBox *cbNamespaces;
    QCheckBox *chkAllNamespaces;
    QPushButton *btnFilter;
    QAction *aAllNamespaces;
    QAction *aFilter;
    QLineEdit *eTypeFilter;
    QListView *lbTopics;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateLayout();
    void FormCreate();
    void pnlFilterResize();
    void cbNamespacesChange();
    void eTypeFilterChange(const QString &text);
    void MoveCurrent(int step);
    void OpenCurrent();
    void StoreEvent(const TStoreEvent &event);

    ITopicOpener &FOpener;
    TTopicEntries *FEntries;
    TStoreSubscription FStoreEvents;
    TListedTopics FTopics;
    bool FAltDown = false;
    int FFilterHeight = 0;
    QString FSavedNamespaces;
};
