// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/frmTopic.h"

#include "browse/NamespaceVisualizer.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmRename.h"
#include "search/frmBacklinks.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/PropertyKeys.h"
#include "store/Utils.h"
#include "topic/FindBar.h"
#include "topic/FormatCommands.h"
#include "topic/TopicMessages.h"
#include "topic/TopicOpener.h"
#include "topic/TopicRegistry.h"
#include "topic/TopicViewer.h"
#include "topic/core/TopicReference.h"
#include "topic/core/WindowPlacement.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"
#include "ui/MakeAction.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace {
// Tab captions are topic references; "&" would otherwise mark a mnemonic.
QString TabDisplayText(const QString &caption) {
    // The replace works on a copy, so the caption passed in keeps its single ampersands. "R&D"
    // becomes "R&&D", which the tab draws as "R&D".
    QString shown = caption;
    return shown.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// ---- Window placement ----

QList<TScreenArea> ScreenAreas() {
    // One entry per screen in the order Qt lists them. With no screens the list is empty, and
    // KeepReachable then returns the frame unchanged.
    QList<TScreenArea> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

// The height of a window's title bar as the window manager draws it; a
// likely figure while no frame is known (the window not shown yet, or no
// window manager at all).
int TitleBarHeight(const QWidget *window) {
    // Gives the client area's top minus the frame's top. When no frame is known the two tops
    // agree, so drawn is 0 and falls back to 28. A measured 30 is used as it is, while 60 is out
    // of range and also becomes 28.
    const int drawn = window->geometry().top() - window->frameGeometry().top();
    return drawn >= 16 && drawn <= 48 ? drawn : 28;
}

// The window a new one is cascaded from: the active topic window, else the
// one created last that is on the screen.
const TfrmTopic *CascadeAnchor(const TfrmTopic *window) {
    // Leaves out the window being placed, windows already closed and hidden ones, so a new window
    // never cascades from itself or from something the user can't see.
    auto usable = [window](const TfrmTopic *w) {
        return w && w != window && !w->IsClosed() && w->isVisible();
    };
    TTopicRegistry &registry = TopicRegistry();
    if (const TfrmTopic *active = registry.ActiveTopicWindow(); usable(active))
        return active;
    // Walks the list from its end, so the first usable window found is the last one in it.
    const QList<TfrmTopic *> all = registry.AllTopicWindows();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (usable(*it))
            return *it;
    return nullptr;
}

// Places a window that has just received its first tab. A stored position
// (left or top above 0) is applied measure by measure, as it always was; a
// window without one is cascaded from the last window. Either way the window
// ends up where the user can reach it, even when the screen it was saved on is
// gone.
void PlaceNewWindow(TfrmTopic *window, const TTopicPos &pos) {
    // A stored width or height of 0 or less counts as none. The window's current size is used
    // instead, which is 620 x 374 as the constructor leaves it.
    const int width = pos.W > 0 ? pos.W : window->width();
    const int height = pos.H > 0 ? pos.H : window->height();
    const TfrmTopic *anchor = CascadeAnchor(window);
    // The new window is not shown yet and has no frame to measure, so the anchor's title bar
    // stands in. The same height is the cascade step, so each window opens exactly one title bar
    // right of and below the one before it.
    const int titleBar = TitleBarHeight(anchor ? anchor : window);
    // Placement works on outer frames, so the title bar is added to the client height: 374 + 28
    // gives a frame 402 high.
    const QSize frameSize(width, height + titleBar);
    QPoint topLeft;
    // Either coordinate above 0 makes the position stored; a coordinate that is 0 or below keeps
    // the window's current one. A window saved at exactly (0, 0) is therefore cascaded like a new
    // one.
    if (pos.X > 0 || pos.Y > 0) {
        topLeft = QPoint(pos.X > 0 ? pos.X : window->x(), pos.Y > 0 ? pos.Y : window->y());
    } else {
        const QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
        // With no screen, or an empty available area, there is nothing to cascade within, so the
        // window keeps its current position.
        const QRect available = screen ? screen->availableGeometry() : QRect();
        topLeft =
            available.isEmpty()
                ? window->pos()
                : CascadePosition(anchor ? std::optional(anchor->frameGeometry()) : std::nullopt,
                                  frameSize, available, titleBar);
    }
    // KeepReachable still moves and shrinks this frame, so even a stored position from a screen
    // that is gone ends up on a present one.
    const QRect frame = KeepReachable(QRect(topLeft, frameSize), ScreenAreas());
    window->move(frame.topLeft());
    // move takes the frame's top-left, but resize takes the client size, so the title bar comes
    // off again: a frame 402 high gives a window 374 high.
    window->resize(frame.width(), frame.height() - titleBar);
}
} // namespace

TfrmTopic::TfrmTopic(ITopicOpener &opener) : QWidget(nullptr), FOpener(opener) {
    setObjectName(QStringLiteral("frmTopic"));
    // Closing does not delete the window. FormClose hands its end to the topic registry.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(FormFont());
    // The actions must exist before CreateLayout, which puts them on the toolbar and the tab menu.
    CreateActions();
    CreateLayout();
    // These are the defaults that PlaceNewWindow reads when a note has no stored size or position.
    resize(620, 374);
    move(0, 0);
}

TfrmTopic::~TfrmTopic() = default;

void TfrmTopic::CreateActions() {
    // The window's own commands: their shortcuts work in this window.
    auto make = [this](const char *name, const QString &caption, const QString &hint,
                       const QKeySequence &shortcut, const QString &icon) {
        // Every topic window has its own set of actions. Ctrl+W or F2 therefore acts only on the
        // active window, never on a tab of another one.
        return MakeAction(this, name, caption, hint, shortcut, ThemeIcon(icon), Qt::WindowShortcut);
    };
    aNew = make("aNew", QStringLiteral("&New Note..."), QString(), QKeySequence(),
                QStringLiteral("document-new"));
    aSave = make("aSave", QStringLiteral("&Save"),
                 QStringLiteral("Save all notes in the current window."),
                 QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("document-save"));
    aTopicDelete =
        make("aTopicDelete", QStringLiteral("&Delete"), QStringLiteral("Delete the open note."),
             QKeySequence(), QStringLiteral("edit-delete"));
    aTopicRename = make("aTopicRename", QStringLiteral("&Rename / Move"),
                        QStringLiteral("Rename / move the open note."), QKeySequence(Qt::Key_F2),
                        QStringLiteral("document-properties"));
    aBacklinks = make("aBacklinks", QStringLiteral("&Links to This Topic..."),
                      QStringLiteral("Show the notes that link to the open note."), QKeySequence(),
                      QStringLiteral("go-jump"));
    aCloseTab =
        make("aCloseTab", QStringLiteral("&Close Current Tab"),
             QStringLiteral(
                 "Close the current tab. If this is the last tab, the window will be closed."),
             QKeySequence(Qt::CTRL | Qt::Key_W), QStringLiteral("window-close"));
    connectGuarded(
        aSave, &QAction::triggered, this, [this] { aSaveExecute(); }, this);
    connectGuarded(
        aCloseTab, &QAction::triggered, this, [this] { aCloseTabExecute(); }, this);
    connectGuarded(
        aTopicDelete, &QAction::triggered, this, [this] { aTopicDeleteExecute(); }, this);
    connectGuarded(
        aNew, &QAction::triggered, this, [this] { aNewExecute(); }, this);
    connectGuarded(
        aTopicRename, &QAction::triggered, this, [this] { aTopicRenameExecute(); }, this);
    connectGuarded(
        aBacklinks, &QAction::triggered, this, [this] { aBacklinksExecute(); }, this);
}

void TfrmTopic::CreateLayout() {
    // From top to bottom: the toolbar, the client frame (home tab bar, pages, find bar, status
    // bar), and the row of topic tabs with the close box.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbEdit = new QToolBar(this);
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbEdit->setFixedHeight(27);
    tbEdit->setIconSize(QSize(16, 16));
    tbEdit->addAction(aNew);
    tbEdit->addAction(aSave);
    tbEdit->addAction(aTopicDelete);
    tbEdit->addAction(aTopicRename);
    tbEdit->addAction(aBacklinks);
    tbEdit->addSeparator();
    // The format commands get the toolbar after the separator, so anything they add comes before
    // the optional about action.
    FFormatCommands = new TFormatCommands(this, tbEdit, FOpener);
    if (QAction *about = FOpener.AboutAction())
        tbEdit->addAction(about);
    layout->addWidget(tbEdit);

    pnlClient = new QFrame(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    pnlClient->setFrameShape(QFrame::Box);
    pnlClient->setFrameShadow(QFrame::Plain);
    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(1, 1, 1, 1);
    client->setSpacing(0);

    // Index 0 is the content and index 1 the overview. ShowTopic, tsHomeTabsChange and the
    // "home.tab" property all rely on these numbers. The bar stays hidden until a Home topic is
    // shown.
    tsHomeTabs = new QTabBar(pnlClient);
    tsHomeTabs->setObjectName(QStringLiteral("tsHomeTabs"));
    tsHomeTabs->setDrawBase(false);
    tsHomeTabs->setExpanding(false);
    tsHomeTabs->addTab(QStringLiteral("Content"));
    tsHomeTabs->addTab(QStringLiteral("Visualizer"));
    tsHomeTabs->setCurrentIndex(0);
    tsHomeTabs->setVisible(false);
    connectGuarded(
        tsHomeTabs, &QTabBar::currentChanged, this, [this](int index) { tsHomeTabsChange(index); },
        this);
    client->addWidget(tsHomeTabs);

    FPages = new QWidget(pnlClient);
    FPages->setObjectName(QStringLiteral("pnlPages"));
    // Every viewer and the visualizer go into cell (0, 0) of this grid. They lie on top of one
    // another, and only the one left visible is seen.
    FPagesLayout = new QGridLayout(FPages);
    FPagesLayout->setContentsMargins(0, 0, 0, 0);
    client->addWidget(FPages, 1);

    pnlFind = new TFindBar(this, pnlClient);
    client->addWidget(pnlFind);

    StatusBar = new QStatusBar(pnlClient);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    lblWordCount = new QLabel(StatusBar);
    lblWordCount->setObjectName(QStringLiteral("lblWordCount"));
    lblWordCount->setMinimumWidth(50);
    StatusBar->addWidget(lblWordCount);
    client->addWidget(StatusBar);
    layout->addWidget(pnlClient, 1);

    auto *tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    tsTabs = new QTabBar(this);
    tsTabs->setObjectName(QStringLiteral("tsTabs"));
    tsTabs->setShape(QTabBar::RoundedSouth);
    tsTabs->setExpanding(false);
    tsTabs->setUsesScrollButtons(true);
    tsTabs->setElideMode(Qt::ElideNone);
    // The bar picks the next tab on its own only for its own index. aCloseTabExecute removes tabs
    // with signals blocked and then shows the tab it chose itself.
    tsTabs->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    tsTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    popTabs = new QMenu(this);
    popTabs->setObjectName(QStringLiteral("popTabs"));
    popTabs->addAction(aCloseTab);
    connect(tsTabs, &QTabBar::customContextMenuRequested, this,
            [this](const QPoint &pos) { popTabs->popup(tsTabs->mapToGlobal(pos)); });
    connectGuarded(
        tsTabs, &QTabBar::currentChanged, this, [this](int index) { tsTabsClick(index); }, this);
    tabRow->addWidget(tsTabs, 1, Qt::AlignBottom);

    const QString closeHint =
        QStringLiteral("Close the last tag. If this is the last tab, the window will be closed.");
    // This small frame acts as the close button. The event filter gives it pressed and released
    // looks and the click.
    pnlCloseTab = new QFrame(this);
    pnlCloseTab->setObjectName(QStringLiteral("pnlCloseTab"));
    pnlCloseTab->setFixedSize(16, 16);
    pnlCloseTab->setFrameShape(QFrame::Panel);
    pnlCloseTab->setFrameShadow(QFrame::Raised);
    pnlCloseTab->setToolTip(closeHint);
    auto *closeLayout = new QHBoxLayout(pnlCloseTab);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    lblCloseTab = new QLabel(QString(QChar(0x00D7)), pnlCloseTab);
    lblCloseTab->setObjectName(QStringLiteral("lblCloseTab"));
    lblCloseTab->setAlignment(Qt::AlignCenter);
    lblCloseTab->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
    lblCloseTab->setToolTip(closeHint);
    // The label passes its mouse events on to the panel.
    lblCloseTab->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeLayout->addWidget(lblCloseTab);
    // Presses and releases on the panel reach eventFilter, which takes the place of a button.
    pnlCloseTab->installEventFilter(this);
    tabRow->addWidget(pnlCloseTab, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(tabRow);
}

// A press only sinks the frame. The release raises it again, and triggers aCloseTab only for the
// left button with the pointer still inside the panel, so dragging off cancels the click. Both
// events are consumed; every other event and object goes to QWidget.
bool TfrmTopic::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnlCloseTab) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pnlCloseTab->setFrameShadow(QFrame::Sunken);
            return true;
        case QEvent::MouseButtonRelease: {
            pnlCloseTab->setFrameShadow(QFrame::Raised);
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton &&
                pnlCloseTab->rect().contains(me->position().toPoint()))
                aCloseTab->trigger();
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TTopicViewer *TfrmTopic::CurrentViewer() const {
    return FCurrentViewer;
}

TNamespaceVisualizer *TfrmTopic::Visualizer() const {
    return FVisualizer;
}

QString TfrmTopic::TabCaption(int index) const {
    // The tab data holds the plain reference, while the tab text has doubled ampersands, so
    // captions are read from the data.
    return tsTabs->tabData(index).toString();
}

QStringList TfrmTopic::TabCaptions() const {
    QStringList captions;
    for (int i = 0; i < tsTabs->count(); ++i)
        captions.append(TabCaption(i));
    return captions;
}

// Searches FViewers from the front. It returns -1 when no key matches, which ViewerFor turns into
// nullptr.
qsizetype TfrmTopic::ViewerIndex(const QString &reference) const {
    for (qsizetype i = 0; i < FViewers.size(); ++i)
        // Keys are upper-cased references; comparing upper case with upper
        // case also matches titles whose upper case is longer ("ß" -> "SS").
        if (FViewers.at(i).Key == reference.toUpper())
            return i;
    return -1;
}

TTopicViewer *TfrmTopic::ViewerFor(const QString &reference) const {
    const qsizetype i = ViewerIndex(reference);
    return i < 0 ? nullptr : FViewers.at(i).Viewer;
}

// When the registry already knows a window holding the topic, that window only shows it. Otherwise
// this window gets a tab, a hidden viewer and, for Home, an overview, then shows the topic. The
// window is raised unless FKeepHidden is set.
void TfrmTopic::OpenTab(const QString &title, const QString &ns) {
    const TTopicReference r = SplitReference(title, ns);
    const QString ref = ReferenceText(r.Namespace, r.Title);
    const QString key = ref.toUpper();
    TTopicRegistry &registry = TopicRegistry();

    TfrmTopic *holder = registry.WindowByTopic(key);
    if (!holder) {
        // Read "home.tab" before anything changes, so that a bad value leaves
        // no half-opened tab behind.
        int homeTab = 0;
        // With no properties list, or no "home.tab" key, homeTab stays 0, the content page. A
        // value of "1" opens the overview, and "x" throws before anything is added.
        if (TPropertiesList *props = Properties(); props && props->HasKey(PropertyKeys::HomeTab)) {
            const QString value = props->Value(PropertyKeys::HomeTab);
            bool ok = false;
            homeTab = value.toInt(&ok);
            if (!ok)
                throw std::runtime_error(
                    QStringLiteral("'%1' is not a valid integer value").arg(value).toStdString());
        }

        {
            // Adding the first tab to an empty bar makes it current and would fire tsTabsClick,
            // which calls ShowTopic before the viewer exists.
            const QSignalBlocker block(tsTabs);
            const int index = tsTabs->addTab(TabDisplayText(ref));
            tsTabs->setTabData(index, ref);
        }
        // A window takes the namespace of its first topic and is registered under it, upper-cased.
        if (tsTabs->count() == 1) {
            FWindowNamespace = r.Namespace;
            registry.RegisterNamespace(r.Namespace.toUpper(), this);
        }

        auto *viewer = new TTopicViewer(FPages, this, &FOpener);
        viewer->setVisible(false);
        FPagesLayout->addWidget(viewer, 0, 0);
        connectGuarded(
            viewer, &QTextEdit::textChanged, this, [this, viewer] { ViewerChange(viewer); }, this);

        // A Home tab replaces this window's earlier overview. The registry's home visualizer now
        // points at the new one, so overviews in other windows stop following the store, and
        // FOverviewEvents drops its earlier subscription for the new one.
        if (IsHomeTopic(r.Title, r.Namespace)) {
            if (FVisualizer)
                FVisualizer->deleteLater();
            auto *visualizer = new TNamespaceVisualizer(FPages);
            visualizer->setVisible(false);
            FVisualizer = visualizer;
            registry.SetHomeVisualizer(visualizer);
            FPagesLayout->addWidget(visualizer, 0, 0);
            connectGuarded(
                visualizer, &TNamespaceVisualizer::HotSpotClick, this,
                [this](const QString &href) { VisualizerHotSpotClick(href); }, this);
            visualizer->SetPageFont(FOpener.MainFormFont());
            FillVisualizer();
            FOverviewEvents = FOpener.NotesStore().Events().Subscribe(
                [this](const TStoreEvent &event) { OverviewStoreEvent(event); });
            tsHomeTabs->setVisible(true);
        }

        // FCurrentViewer must be set first. If setCurrentIndex changes the index, it fires
        // tsHomeTabsChange, which shows or hides the current viewer and writes the index back to
        // "home.tab".
        FCurrentViewer = viewer;
        tsHomeTabs->setCurrentIndex(homeTab);
        viewer->LoadNote(r.Title, r.Namespace);

        // Only the first tab places the window. It uses the position the loaded note carries,
        // which is what Save stores in the first tab's viewer.
        if (tsTabs->count() == 1)
            PlaceNewWindow(this, viewer->Pos());
        // The key and the registry entry are added only after the viewer is loaded and the window
        // placed.
        FViewers.append({key, viewer});
        registry.RegisterTopic(key, this);
        holder = this;
    }
    holder->ShowTopic(r.Title, r.Namespace);
    if (FKeepHidden)
        return;
    show();
    raise();
    activateWindow();
    // Typing goes on in the topic just opened, not into nowhere.
    FocusCurrentTopic();
}

void TfrmTopic::OpenTabsHidden(const QStringList &tabs) {
    // The scope guard puts the earlier value back even when OpenTab throws, for example on a bad
    // "home.tab". A nested call therefore leaves the outer one hidden.
    const bool before = std::exchange(FKeepHidden, true);
    const auto restore = qScopeGuard([this, before] { FKeepHidden = before; });
    for (const QString &tab : tabs)
        OpenTab(tab, QString());
}

void TfrmTopic::FocusCurrentTopic() {
    // A hidden window takes no focus. On the overview page (viewer hidden) the visualizer gets the
    // focus instead.
    if (!isVisible() || !FCurrentViewer)
        return;
    if (!FCurrentViewer->isHidden())
        FCurrentViewer->setFocus();
    else if (FVisualizer)
        FVisualizer->setFocus();
}

void TfrmTopic::CloseTopic(const QString &reference) {
    // aCloseTab closes the current tab, so ShowTopic must make the topic current first. Nothing
    // closes when this window lacks the topic; ShowTopic then only reports it.
    if (ShowTopic(reference))
        aCloseTab->trigger();
}

bool TfrmTopic::ShowTopic(const QString &title, const QString &ns) {
    return ShowTopic(ReferenceText(ns, title));
}

// Returns false and shows a message when this window has no viewer for the reference. The tab is
// found case-insensitively, and the window title shows the reference either way.
bool TfrmTopic::ShowTopic(const QString &reference) {
    TTopicViewer *viewer = ViewerFor(reference);
    // Only the tab's own viewer may show: every other one is hidden, whatever
    // the previous reference was (the empty title is a reference too).
    for (const TViewerEntry &entry : std::as_const(FViewers))
        if (entry.Viewer != viewer)
            entry.Viewer->setVisible(false);
    {
        // The tab bar's own change handler would run this again for the tab.
        const QSignalBlocker block(tsTabs);
        for (int i = 0; i < tsTabs->count(); ++i)
            if (TabCaption(i).toUpper() == reference.toUpper())
                tsTabs->setCurrentIndex(i);
    }
    FCurrentRef = reference;
    setWindowTitle(reference);

    if (!viewer) {
        ShowTopicMessage(
            QStringLiteral("This window doesn't have this topic: ") + reference.toUpper(), this);
        return false;
    }
    FCurrentViewer = viewer;
    FFormatCommands->SetViewer(viewer);
    // Only a reference whose upper case is exactly "HOME" gets the content/overview switch. Any
    // other topic shows its viewer and status bar and hides the overview.
    if (reference.toUpper() != QLatin1String("HOME")) {
        viewer->setVisible(true);
        tsHomeTabs->setVisible(false);
        StatusBar->setVisible(true);
        if (FVisualizer)
            FVisualizer->setVisible(false);
    } else {
        tsHomeTabs->setVisible(true);
        // Index 0 shows the viewer and the status bar, and index 1 the overview. The page last
        // chosen is kept from one showing to the next.
        const bool content = tsHomeTabs->currentIndex() == 0;
        viewer->setVisible(content);
        StatusBar->setVisible(content);
        if (FVisualizer)
            FVisualizer->setVisible(tsHomeTabs->currentIndex() == 1);
    }
    // Visibility is settled before this call, because UpdateFindBar reads it. Focus comes after.
    UpdateFindBar();
    ActiveTopicChanged();
    FocusCurrentTopic();
    UpdateWordCount();
    return true;
}

void TfrmTopic::UpdateWordCount() {
    if (!FCurrentViewer)
        return;
    const int words = FCurrentViewer->WordCount();
    // 1 gives "1 word", while 0 or 2 give "0 words" and "2 words".
    lblWordCount->setText(QString::number(words) +
                          (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words")));
}

void TfrmTopic::UpdateFindBar() {
    // The find bar finds in the text shown: the overview has none.
    const bool text = FCurrentViewer && FCurrentViewer->isVisibleTo(this);
    pnlFind->SetViewer(text ? FCurrentViewer.data() : nullptr);
    for (QAction *action : {pnlFind->aFind, pnlFind->aFindNext, pnlFind->aFindPrevious})
        action->setEnabled(text);
    if (!text)
        pnlFind->setVisible(false);
}

void TfrmTopic::tsTabsClick(int index) {
    // The bar reports -1 when it has no tabs left, and that is ignored.
    if (index >= 0)
        ShowTopic(TabCaption(index));
}

// Runs both when the user switches pages and when OpenTab sets the stored index. Saving the index
// makes the next Home opening start on the same page.
void TfrmTopic::tsHomeTabsChange(int index) {
    if (FCurrentViewer)
        FCurrentViewer->setVisible(index == 0);
    StatusBar->setVisible(index == 0);
    if (FVisualizer)
        FVisualizer->setVisible(index == 1);
    UpdateFindBar();
    if (TPropertiesList *props = Properties())
        props->SetValue(PropertyKeys::HomeTab, QString::number(index));
}

// A window without tabs saves nothing. The window's place and size are kept only with the first
// tab's note, the one OpenTab reads them back from.
void TfrmTopic::Save() {
    if (FViewers.isEmpty())
        return;
    FViewers.first().Viewer->SetPos({x(), y(), width(), height()});
    for (const TViewerEntry &entry : FViewers)
        entry.Viewer->SaveNote(QStringLiteral("*"), QStringLiteral("*"));
}

void TfrmTopic::aSaveExecute() {
    // Saved means safe: the window's topics are committed, not only written
    // into the open transaction that a crash would lose.
    Save();
    // Save comes first, so the commit holds this window's notes.
    FOpener.CommitStore();
}

// The next tab is chosen from the count and index before removal and is used after it. Closing the
// last of 5 tabs (t = 4) gives next 3, the tab left of it.
void TfrmTopic::aCloseTabExecute() {
    const int n = tsTabs->count();
    const int t = tsTabs->currentIndex();
    if (t < 0)
        return;
    const int next = t < n - 2 ? t + 1 : (t > 0 ? t - 1 : 0);
    const QString caption = TabCaption(t);

    const qsizetype vi = ViewerIndex(caption);
    if (vi >= 0) {
        TTopicViewer *viewer = FViewers.at(vi).Viewer;
        // The note is saved before its viewer leaves FViewers. The viewer is deleted only after
        // the current event, not at once.
        viewer->SaveNote(QStringLiteral("*"), QStringLiteral("*"));
        FViewers.removeAt(vi);
        viewer->setVisible(false);
        viewer->deleteLater();
    }
    TopicRegistry().UnregisterTopic(caption);
    {
        // Blocked so the bar's own choice of tab runs no ShowTopic; the tab chosen above is shown
        // at the end.
        const QSignalBlocker block(tsTabs);
        tsTabs->removeTab(t);
    }
    // Closing the only tab closes the window, and closeEvent then runs FormClose.
    if (tsTabs->count() == 0) {
        close();
        return;
    }
    ShowTopic(TabCaption(next));
}

void TfrmTopic::aNewExecute() {
    TfrmNew *dialog = FOpener.NewNoteDialog();
    if (!dialog)
        return;
    // The new note goes to the namespace of the topic shown here, unless the
    // user types another.
    const TTopicViewer *viewer = CurrentViewer();
    dialog->cbNamespace->setEditText(viewer ? viewer->Namespace() : QString());
    dialog->exec();
}

void TfrmTopic::aTopicRenameExecute() {
    TfrmRename *dialog = FOpener.RenameDialog();
    TTopicViewer *viewer = CurrentViewer();
    if (!dialog || !viewer)
        return;
    dialog->RenameTopic(viewer);
    // The rename can change titles and namespaces, so the visible topic list is refreshed after
    // the dialog.
    FOpener.RefreshVisibleTopicList();
}

void TfrmTopic::aBacklinksExecute() {
    TTopicViewer *viewer = CurrentViewer();
    if (!viewer)
        return;
    // The dialog has this window as its parent, so Qt deletes it with the window at the latest.
    auto *dialog = new TfrmBacklinks(FOpener, viewer->Namespace(), viewer->TopicFile(), this);
    dialog->show();
}

void TfrmTopic::aTopicDeleteExecute() {
    TTopicViewer *viewer = FCurrentViewer;
    if (!viewer)
        return;
    // Only Home with an empty namespace is refused; a Home topic in another namespace can be
    // deleted.
    if (viewer->Namespace().isEmpty() && viewer->TopicFile().toUpper() == QLatin1String("HOME")) {
        ShowTopicMessage(QStringLiteral("You can't delete the Home topic."), this);
        return;
    }
    if (!ConfirmTopicAction(QStringLiteral("Are you sure you want to delete ") +
                                viewer->TopicFile() + QStringLiteral("?\nThis cannot be undone."),
                            this))
        return;
    // Read before the tab closes, because aCloseTabExecute takes the viewer out of FViewers and
    // schedules it for deletion.
    const int id = viewer->TopicID();
    const QString title = viewer->TopicFile(), ns = viewer->Namespace();
    // The tab that closes must be the deleted topic's own, or a still open
    // tab would write the deleted topic back later.
    for (int i = 0; i < tsTabs->count(); ++i) {
        // Selected with signals blocked, so no ShowTopic runs; aCloseTabExecute then closes this
        // tab as the current one.
        if (ViewerFor(TabCaption(i)) == viewer && tsTabs->currentIndex() != i) {
            const QSignalBlocker block(tsTabs);
            tsTabs->setCurrentIndex(i);
        }
    }
    aCloseTabExecute();
    // Deleting only after the close keeps the save made while closing from writing the topic back.
    FOpener.NotesStore().DeleteTopic(id);
    // Until the next commit the deletion is one of the things a rolled-back
    // transaction would have to do again.
    TRecoveryJournal::TEntry deleted;
    deleted.TopicID = id;
    deleted.Title = title;
    deleted.Namespace = ns;
    deleted.Deleted = true;
    deleted.Written = QDateTime::currentDateTime();
    FOpener.WriteJournal(deleted);
}

void TfrmTopic::ViewerChange(TTopicViewer *viewer) {
    // Only the viewer on show updates the count. A change of more than 5 characters, or an empty
    // text, counts again: counted at 100, a length of 104 keeps the old count, while 106 or 0
    // recounts.
    if (viewer != FCurrentViewer)
        return;
    const int len = viewer->TextLength();
    if (std::abs(len - viewer->FCountedLength) > 5 || len == 0) {
        UpdateWordCount();
        viewer->FCountedLength = len;
    }
}

void TfrmTopic::FillVisualizer() {
    // Read when the overview is first shown or asked for: a Home tab that
    // starts on its content costs no walk over every topic.
    FVisualizer->SetModelSource([this](TNamespaceModel &model) {
        // Adds one batch per namespace, with each namespace's name passed through
        // DisplayNamespace.
        for (const TNotesStore::TNamespaceTitles &ns : FOpener.NotesStore().ListTitlesByNamespace())
            model.AddTopics(DisplayNamespace(ns.Namespace), ns.Titles, ns.Ids);
    });
    FVisualizer->Render();
}

void TfrmTopic::OverviewStoreEvent(const TStoreEvent &event) {
    // Only the overview made last follows the store; one left in another
    // window when Home opened again keeps the page it had.
    if (!FVisualizer || TopicRegistry().HomeVisualizer() != FVisualizer)
        return;
    // A rename removes the old entry and adds the new one. New namespaces, tags and saves leave
    // the page as it is.
    switch (event.Kind) {
    case TStoreEvent::TKind::NewTopic:
        FVisualizer->AddTopic(DisplayNamespace(event.Namespace), event.Title);
        FVisualizer->Render();
        break;
    case TStoreEvent::TKind::DeleteTopic:
        FVisualizer->RemoveTopic(DisplayNamespace(event.Namespace), event.Title);
        FVisualizer->Render();
        break;
    case TStoreEvent::TKind::RenameTopic:
        // Only the two namespaces concerned change.
        FVisualizer->RemoveTopic(DisplayNamespace(event.OldNamespace), event.OldTitle);
        FVisualizer->AddTopic(DisplayNamespace(event.Namespace), event.Title);
        FVisualizer->Render();
        break;
    case TStoreEvent::TKind::NewNamespace:
    case TStoreEvent::TKind::NewTag:
    case TStoreEvent::TKind::SaveTopic:
        break;
    }
}

void TfrmTopic::VisualizerHotSpotClick(const QString &href) {
    FOpener.OpenReference(OverviewLinkReference(href), QString(), false);
}

void TfrmTopic::CloseSaved() {
    // FSaved is true only while close() runs and goes back afterwards. FormClose then skips Save
    // and asks the registry to destroy the window together with it.
    const QScopedValueRollback<bool> saved(FSaved, true);
    close();
}

void TfrmTopic::FormClose() {
    // Saving comes first. If it throws, FClosed stays false and the subscription stays, so a later
    // close tries again.
    if (!FSaved)
        Save();
    FClosed = true;
    // Every registry lets go of the window, and it is destroyed soon after
    // (at shutdown, when the program ends).
    FOverviewEvents.Reset();
    TopicRegistry().WindowClosed(this, FSaved ? TTopicRegistry::TDestroy::WithRegistry
                                              : TTopicRegistry::TDestroy::Soon);
}

void TfrmTopic::closeEvent(QCloseEvent *event) {
    // FClosed keeps a second close from running FormClose again and lets it through at once.
    if (!FClosed && !guarded([this] { FormClose(); }, this)) {
        // Saving failed: the window stays open so that nothing is lost.
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmTopic::changeEvent(QEvent *event) {
    // The registry's active window is what CascadeAnchor cascades from first. It is cleared only
    // while it still points here, so a window activated in the meantime is not overwritten.
    if (event->type() == QEvent::ActivationChange) {
        TTopicRegistry &registry = TopicRegistry();
        if (isActiveWindow() && !FClosed) {
            registry.SetActiveTopicWindow(this);
            if (FCurrentViewer)
                ActiveTopicChanged();
        } else if (registry.ActiveTopicWindow() == this) {
            registry.SetActiveTopicWindow(nullptr);
        }
    }
    QWidget::changeEvent(event);
}

void TfrmTopic::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (FCurrentViewer)
        FCurrentViewer->viewport()->update();
}
