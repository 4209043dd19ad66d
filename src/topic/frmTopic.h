// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreSubscription.h"
#include "topic/TopicWindow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ITopicOpener;
class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QStatusBar;
class QTabBar;
class QToolBar;
class TFindBar;
class TFormatCommands;
class TNamespaceVisualizer;
struct TStoreEvent;
class TTopicViewer;

// The window in which topics are read and edited: one tab per open topic along
// the bottom, each backed by a viewer. The window that holds the Home topic
// also shows the overview of every namespace. Made and owned by the topic
// window registry (TTopicRegistry::NewWindow); a closed window leaves every
// registry and is destroyed.
class TfrmTopic : public QWidget, public ITopicWindow {
    Q_OBJECT
public:
    explicit TfrmTopic(ITopicOpener &opener);
    ~TfrmTopic() override;

    void OpenTab(const QString &title, const QString &ns) override;
    // OpenTab for each tab in turn, but the window stays hidden in between:
    // only the tab current when the window is shown gets laid out. The caller
    // shows the window (and then calls FocusCurrentTopic).
    void OpenTabsHidden(const QStringList &tabs);
    // Gives the keyboard focus to what the current tab shows, as ShowTopic
    // does in a visible window.
    void FocusCurrentTopic();
    void CloseTopic(const QString &reference) override;
    void ActiveTopicChanged() override {}

    // Makes the tab of the reference current; false (with a message) when the
    // window does not hold it.
    bool ShowTopic(const QString &reference);
    bool ShowTopic(const QString &title, const QString &ns);
    void UpdateWordCount();
    // Writes every topic of the window into the store's open transaction
    // without committing: errors reach the caller (the checkpoint stops at the
    // first window that fails). The Save command commits as well.
    void Save();
    // Closes a window whose topics were just saved and committed (shutdown),
    // without writing them a second time. The window is destroyed with the
    // registry, when the program ends.
    void CloseSaved();

    QString CurrentRef() const { return FCurrentRef; }
    QString WindowNamespace() const { return FWindowNamespace; }
    QStringList TabCaptions() const;
    TTopicViewer *CurrentViewer() const;
    TTopicViewer *ViewerFor(const QString &reference) const;
    TNamespaceVisualizer *Visualizer() const;
    TFormatCommands *FormatCommands() const { return FFormatCommands; }
    bool IsClosed() const { return FClosed; }

    QAction *aNew;
    QAction *aSave;
    QAction *aTopicDelete;
    QAction *aTopicRename;
    QAction *aBacklinks;
    QAction *aCloseTab;
    QToolBar *tbEdit;
    QFrame *pnlClient;
    QTabBar *tsHomeTabs;
    QStatusBar *StatusBar;
    QLabel *lblWordCount;
    QTabBar *tsTabs;
    QFrame *pnlCloseTab;
    QLabel *lblCloseTab;
    QMenu *popTabs;
    // The find bar under the text, hidden until Ctrl+F.
    TFindBar *pnlFind;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TViewerEntry {
        QString Key;
        TTopicViewer *Viewer;
    };

    void CreateActions();
    void CreateLayout();
    QString TabCaption(int index) const;
    qsizetype ViewerIndex(const QString &reference) const;

    void aSaveExecute();
    void aCloseTabExecute();
    void aTopicDeleteExecute();
    void aNewExecute();
    void aTopicRenameExecute();
    void aBacklinksExecute();
    void tsTabsClick(int index);
    void tsHomeTabsChange(int index);
    // Gives the find bar the current tab's text, or hides it over the overview.
    void UpdateFindBar();
    void ViewerChange(TTopicViewer *viewer);
    void FillVisualizer();
    void OverviewStoreEvent(const TStoreEvent &event);
    void VisualizerHotSpotClick(const QString &href);
    void FormClose();

    ITopicOpener &FOpener;
    QList<TViewerEntry> FViewers;
    QString FCurrentRef;
    QPointer<TTopicViewer> FCurrentViewer;
    QPointer<TNamespaceVisualizer> FVisualizer;
    // The overview follows the store's new and deleted topics.
    TStoreSubscription FOverviewEvents;
    QString FWindowNamespace;
    bool FClosed = false;
    bool FSaved = false;
    bool FKeepHidden = false;
    QWidget *FPages;
    QGridLayout *FPagesLayout;
    TFormatCommands *FFormatCommands;
};
