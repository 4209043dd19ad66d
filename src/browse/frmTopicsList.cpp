// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/frmTopicsList.h"

#include "browse/CheckedComboBox.h"
#include "browse/core/TopicEntries.h"
#include "browse/core/TopicListRules.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/PropertyKeys.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "topic/TopicOpener.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"
#include "ui/MakeAction.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The filter panel as designed: its width, and where its controls sit.
constexpr int DesignPanelWidth = 150;
constexpr int DesignFilterHeight = 89;
} // namespace

TfrmTopicsList::TfrmTopicsList(ITopicOpener &opener, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FOpener(opener),
      FEntries(new TTopicEntries(this)) {
    setObjectName(QStringLiteral("frmTopicsList"));
    setWindowTitle(QStringLiteral("Topics"));
    setFont(FormFont());
    CreateLayout();
    resize(155, 337);
    move(0, 0);
    // Taken before the stored keys are read, so that a bad stored value that
    // ends creation early still leaves a panel that expands again.
    FFilterHeight = pnlFilter->height();

    FStoreEvents = FOpener.NotesStore().Events().Subscribe(
        [this](const TStoreEvent &event) { StoreEvent(event); });
    // A bad stored value is shown; the window is still made, and its first
    // activation fills the selector and the list.
    guarded([this] { FormCreate(); });
}

TfrmTopicsList::~TfrmTopicsList() = default;

void TfrmTopicsList::CreateLayout() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlFilter = new QFrame(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    pnlFilter->setFrameShape(QFrame::NoFrame);
    pnlFilter->setContentsMargins(1, 1, 1, 1);
    pnlFilter->setFixedHeight(DesignFilterHeight);
    pnlFilter->installEventFilter(this);
    layout->addWidget(pnlFilter);

    lblFilterTitle = new QLabel(QStringLiteral("Filter Topics"), pnlFilter);
    lblFilterTitle->setObjectName(QStringLiteral("lblFilterTitle"));
    QFont bold = lblFilterTitle->font();
    bold.setBold(true);
    lblFilterTitle->setFont(bold);
    lblFilterTitle->move(4, 0);
    lblFilterTitle->adjustSize();

    Label2 = new QLabel(QStringLiteral("from namespaces"), pnlFilter);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(8, 16);
    Label2->adjustSize();

    // Two arrows at one place, after the title: one collapses the panel, the
    // other expands it.
    const int arrowX = std::max(75, lblFilterTitle->geometry().right() + 3);
    imgCollapse = new QToolButton(pnlFilter);
    imgCollapse->setObjectName(QStringLiteral("imgCollapse"));
    imgCollapse->setArrowType(Qt::UpArrow);
    imgCollapse->setAutoRaise(true);
    imgCollapse->setGeometry(arrowX, 2, 17, 9);
    imgExpand = new QToolButton(pnlFilter);
    imgExpand->setObjectName(QStringLiteral("imgExpand"));
    imgExpand->setArrowType(Qt::DownArrow);
    imgExpand->setAutoRaise(true);
    imgExpand->setGeometry(arrowX, 2, 17, 9);
    imgExpand->setVisible(false);
    connectGuarded(imgCollapse, &QToolButton::clicked, this, [this] { imgCollapseClick(); });
    connectGuarded(imgExpand, &QToolButton::clicked, this, [this] { imgExpandClick(); });

    cbNamespaces = new TCheckedComboBox(pnlFilter);
    cbNamespaces->setObjectName(QStringLiteral("cbNamespaces"));
    cbNamespaces->move(8, 32);
    cbNamespaces->resize(137, cbNamespaces->sizeHint().height());
    connectGuarded(cbNamespaces, &TCheckedComboBox::Change, this, [this] { cbNamespacesChange(); });

    aAllNamespaces = MakeAction(this, "aAllNamespaces", QStringLiteral("&All"), QString(),
                                QKeySequence(), QIcon(), Qt::WindowShortcut);
    aAllNamespaces->setCheckable(true);
    chkAllNamespaces = new QCheckBox(aAllNamespaces->text(), pnlFilter);
    chkAllNamespaces->setObjectName(QStringLiteral("chkAllNamespaces"));
    chkAllNamespaces->move(111, 16);
    chkAllNamespaces->adjustSize();
    // The check box shows the action's state; clicking it runs the action's
    // handler, which inverts that state itself.
    connect(aAllNamespaces, &QAction::toggled, chkAllNamespaces, &QCheckBox::setChecked);
    connectGuarded(chkAllNamespaces, &QCheckBox::clicked, this, [this] {
        chkAllNamespaces->setChecked(aAllNamespaces->isChecked());
        aAllNamespacesExecute();
    });

    aFilter = MakeAction(this, "aFilter", QStringLiteral("&Filter"), QString(), QKeySequence(),
                         QIcon(), Qt::WindowShortcut);
    btnFilter = new QPushButton(aFilter->icon(), aFilter->text(), pnlFilter);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setGeometry(88, 60, 57, 25);
    connectGuarded(btnFilter, &QPushButton::clicked, this, [this] { aFilterExecute(); });

    eTypeFilter = new QLineEdit(this);
    eTypeFilter->setObjectName(QStringLiteral("eTypeFilter"));
    eTypeFilter->setPlaceholderText(QStringLiteral("Type to filter"));
    eTypeFilter->setClearButtonEnabled(true);
    eTypeFilter->installEventFilter(this);
    connectGuarded(eTypeFilter, &QLineEdit::textChanged, this,
                   [this](const QString &text) { eTypeFilterChange(text); });
    layout->addWidget(eTypeFilter);

    lbTopics = new QListView(this);
    lbTopics->setObjectName(QStringLiteral("lbTopics"));
    // One line per entry, all of one height: the view lays out 100,000
    // entries without measuring each.
    lbTopics->setUniformItemSizes(true);
    lbTopics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbTopics->setSelectionMode(QAbstractItemView::SingleSelection);
    lbTopics->setModel(FEntries);
    lbTopics->installEventFilter(this);
    // A double-click that lands on no entry opens nothing.
    connectGuarded(lbTopics, &QListView::doubleClicked, this,
                   [this](const QModelIndex &index) { lbTopicsDblClick(index.row()); });
    layout->addWidget(lbTopics, 1);
    pnlFilterResize();
    // Shown, the window takes typing into its filter line.
    eTypeFilter->setFocus();
}

void TfrmTopicsList::StoreEvent(const TStoreEvent &event) {
    switch (event.Kind) {
    case TStoreEvent::TKind::NewTopic:
        if (FTopics.IsLoaded()) {
            bool create = false;
            FTopics.AddTopic(event.Namespace, event.Title,
                             FOpener.NotesStore().GetTopicID(event.Namespace, event.Title, create));
        }
        break;
    case TStoreEvent::TKind::DeleteTopic:
    case TStoreEvent::TKind::RenameTopic:
        // Which of two topics of one name went is not said: read them again.
        FTopics.Invalidate();
        break;
    case TStoreEvent::TKind::NewNamespace:
    case TStoreEvent::TKind::SaveTopic:
        return;
    case TStoreEvent::TKind::NewTag:
        break;
    }
    // A visible list follows new and deleted topics and new tags.
    if (isVisible())
        RefreshList();
}

void TfrmTopicsList::FormCreate() {
    TPropertiesList *properties = Properties();
    auto has = [properties](QLatin1String key) { return properties && properties->HasKey(key); };
    auto value = [properties](QLatin1String key) {
        return properties ? properties->Value(key) : QString();
    };
    if (has(PropertyKeys::ListLeft))
        move(ReadIntegerValue(value(PropertyKeys::ListLeft)), y());
    if (has(PropertyKeys::ListTop))
        move(x(), ReadIntegerValue(value(PropertyKeys::ListTop)));
    if (has(PropertyKeys::ListWidth))
        resize(ReadIntegerValue(value(PropertyKeys::ListWidth)), height());
    if (has(PropertyKeys::ListHeight))
        resize(width(), ReadIntegerValue(value(PropertyKeys::ListHeight)));
    const QString stored = value(PropertyKeys::ListNamespaces);
    ListOptions();
    CheckOptions(stored);
    if (has(PropertyKeys::ListNamespacesAll) &&
        ReadBooleanValue(value(PropertyKeys::ListNamespacesAll))) {
        aAllNamespacesExecute();
        cbNamespaces->SetText(QStringLiteral("All"));
    }
    // The list is filled when the window is first activated.
}

bool TfrmTopicsList::AllMode() const {
    return aAllNamespaces->isChecked();
}

void TfrmTopicsList::ListOptions() {
    QStringList items{DefaultNamespaceItem()};
    if (const auto namespaces = FOpener.NotesStore().ListNamespaces())
        for (const QString &line : *namespaces)
            if (const QString title = TitleOfLine(line); !title.isEmpty())
                items.append(title);
    cbNamespaces->SetItems(items);
    FOpener.LogMessage(ListOptionsLogLine(items));
}

void TfrmTopicsList::CheckOptions(const QString &s) {
    const QString upper = s.toUpper();
    FOpener.LogMessage(CheckOptionsLogLine(upper));
    // Every item whose name occurs anywhere in the text; a failure (the text
    // grew too long) stops here, and what was checked stays checked.
    for (qsizetype i : ItemsNamedIn(cbNamespaces->Selection().Items(), upper))
        cbNamespaces->CheckItem(i);
}

void TfrmTopicsList::cbNamespacesChange() {
    if (SelectionMeansAll(cbNamespaces->Text()))
        cbNamespaces->SetText(QStringLiteral("All"));
}

void TfrmTopicsList::aAllNamespacesExecute() {
    aAllNamespaces->setChecked(!aAllNamespaces->isChecked());
    const bool all = aAllNamespaces->isChecked();
    cbNamespaces->setEnabled(!all);
    if (all) {
        FSavedNamespaces = cbNamespaces->Text();
        cbNamespaces->SetText(QStringLiteral("All"));
    } else {
        // The marks are still there; the text comes back as it was.
        cbNamespaces->SetText(QString());
        CheckOptions(FSavedNamespaces);
        cbNamespaces->SetText(FSavedNamespaces);
    }
}

void TfrmTopicsList::aFilterExecute() {
    // The list is filled anew below, in one go: a list that comes out as it
    // was keeps its selection and scroll position.
    if (IsBlankSelection(cbNamespaces->Text()) && !AllMode())
        aAllNamespacesExecute();

    // Every namespace's topics come from one pass over the store, kept
    // current since: a namespace at a time would read the whole topic table
    // once for each.
    if (!FTopics.IsLoaded())
        FTopics.Load(FOpener.NotesStore());

    QStringList entries;
    const TCheckedSelection &selection = cbNamespaces->Selection();
    const bool all = AllMode();
    for (qsizetype i = 0; i < selection.Count(); ++i) {
        // Entries grouped by namespace in the selector's order; within one,
        // in the store's order.
        if (all || selection.IsChecked(i))
            entries.append(FTopics.EntriesOf(selection.Item(i)));
    }
    FEntries->SetEntries(std::move(entries));
    if (!FEntries->Filter().isEmpty() && FEntries->rowCount() > 0)
        lbTopics->setCurrentIndex(FEntries->index(0));
}

void TfrmTopicsList::RefreshList() {
    const QString t = cbNamespaces->Text().toUpper();
    ListOptions();
    if (t == QLatin1String("ALL"))
        cbNamespaces->SetText(QStringLiteral("All"));
    CheckOptions(t);
    FAltDown = false;
    aFilterExecute();
}

void TfrmTopicsList::lbTopicsDblClick(int row) {
    if (row < 0 || row >= FEntries->rowCount())
        return;
    const QString entry = FEntries->EntryAt(row);
    // Alt held down while the list had the focus, or held during the click.
    const bool alt = FAltDown || QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    const bool newWindow = ListOpensNewWindow(Settings().Value(SettingKeys::OpenTopic), alt);
    FOpener.OpenReference(entry, QString(), newWindow);
    FAltDown = false;
}

void TfrmTopicsList::imgCollapseClick() {
    pnlFilter->setFixedHeight(lblFilterTitle->height() + 3);
    imgCollapse->setVisible(false);
    imgExpand->setVisible(true);
}

void TfrmTopicsList::imgExpandClick() {
    pnlFilter->setFixedHeight(FFilterHeight);
    imgCollapse->setVisible(true);
    imgExpand->setVisible(false);
}

void TfrmTopicsList::pnlFilterResize() {
    // The selector's right edge stays 5 pixels inside the panel; the check
    // box and the button keep their distance from the right edge.
    const int w = pnlFilter->width();
    cbNamespaces->resize(w - cbNamespaces->x() - 5, cbNamespaces->height());
    chkAllNamespaces->move(w - (DesignPanelWidth - 111), chkAllNamespaces->y());
    btnFilter->move(w - (DesignPanelWidth - 88), btnFilter->y());
}

void TfrmTopicsList::eTypeFilterChange(const QString &text) {
    FEntries->SetFilter(text);
    // Enter opens the first match.
    if (!text.isEmpty() && FEntries->rowCount() > 0)
        lbTopics->setCurrentIndex(FEntries->index(0));
}

void TfrmTopicsList::MoveCurrent(int step) {
    const int rows = FEntries->rowCount();
    if (rows == 0)
        return;
    const int current = lbTopics->currentIndex().isValid() ? lbTopics->currentIndex().row() : -1;
    const int row = std::clamp(current < 0 ? 0 : current + step, 0, rows - 1);
    lbTopics->setCurrentIndex(FEntries->index(row));
}

void TfrmTopicsList::OpenCurrent() {
    const QModelIndex current = lbTopics->currentIndex();
    lbTopicsDblClick(current.isValid() ? current.row() : 0);
}

QStringList TfrmTopicsList::Entries() const {
    return FEntries->Entries();
}

QStringList TfrmTopicsList::ShownEntries() const {
    QStringList shown;
    for (int row = 0; row < FEntries->rowCount(); ++row)
        shown.append(FEntries->EntryAt(row));
    return shown;
}

void TfrmTopicsList::FormClose() {
    TPropertiesList *properties = Properties();
    if (!properties)
        return;
    properties->SetValue(PropertyKeys::ListLeft, QString::number(x()));
    properties->SetValue(PropertyKeys::ListTop, QString::number(y()));
    properties->SetValue(PropertyKeys::ListWidth, QString::number(width()));
    properties->SetValue(PropertyKeys::ListHeight, QString::number(height()));
    const bool all = AllMode();
    properties->SetValue(PropertyKeys::ListNamespacesAll, BooleanText(all));
    // The selection from before All mode is what is kept.
    if (all)
        aAllNamespacesExecute();
    properties->SetValue(PropertyKeys::ListNamespaces, cbNamespaces->Text());
    properties->SetValue(PropertyKeys::ListVisible, BooleanText(isVisible()));
}

void TfrmTopicsList::closeEvent(QCloseEvent *event) {
    guarded([this] { FormClose(); }, this);
    // Closing only hides the window: it lives for the whole run.
    event->accept();
}

void TfrmTopicsList::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] { RefreshList(); }, this);
}

bool TfrmTopicsList::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnlFilter && event->type() == QEvent::Resize) {
        pnlFilterResize();
    } else if (watched == lbTopics &&
               (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt)
            FAltDown = event->type() == QEvent::KeyPress;
    } else if (watched == eTypeFilter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
            MoveCurrent(1);
            return true;
        case Qt::Key_Up:
            MoveCurrent(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            guarded([this] { OpenCurrent(); }, this);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
