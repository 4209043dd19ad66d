// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/frmSearch.h"

#include "browse/core/TopicListRules.h"
#include "search/RichTextDelegate.h"
#include "search/core/SearchIndexer.h"
#include "search/core/SearchQuery.h"
#include "topic/FindBar.h"
#include "topic/OpenReference.h"
#include "topic/TopicOpener.h"
#include "topic/TopicRegistry.h"
#include "topic/TopicViewer.h"
#include "topic/core/TopicReference.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"
#include "ui/Icons.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pause in typing after which the results follow the query.
constexpr int QueryDelayMs = 150;

// The reference that opens the topic from any window: the default
// namespace's topics with the colon that names it, so that a title with a
// colon of its own is not read as a namespace.
QString OpeningReference(const QString &ns, const QString &title) {
    // Example: namespace "" and title "Q:4" give ":Q:4"; any other namespace goes through
    // ReferenceText.
    return ns.isEmpty() ? QLatin1Char(':') + title : ReferenceText(ns, title);
}

// Reverses four HTML entities; "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
QString UnescapeHtml(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

TfrmSearch::TfrmSearch(ITopicOpener &opener) : QWidget(nullptr), FOpener(opener) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setWindowIcon(JotwellIcon());
    CreateLayout();
    resize(420, 480);
}

TfrmSearch::~TfrmSearch() = default;

void TfrmSearch::CreateLayout() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    eQuery = new QLineEdit(this);
    eQuery->setObjectName(QStringLiteral("eQuery"));
    eQuery->setPlaceholderText(QStringLiteral("Words, \"a phrase\", title:word, ns:Namespace"));
    eQuery->setClearButtonEnabled(true);
    // The filter on the query line moves the result selection with Up and Down and records Alt
    // held with Enter.
    eQuery->installEventFilter(this);
    layout->addWidget(eQuery);

    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setTextFormat(Qt::PlainText);
    lblProgress->setVisible(false);
    layout->addWidget(lblProgress);

    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    lbResults = new QListWidget(pcPages);
    lbResults->setObjectName(QStringLiteral("lbResults"));
    // The delegate draws each item from the HTML stored under RichTextRole, not from its display
    // text.
    lbResults->setItemDelegate(new TRichTextDelegate(lbResults));
    lbResults->setWordWrap(true);
    // Rows differ in height because the snippets wrap, so each item is measured on its own.
    lbResults->setUniformItemSizes(false);
    lbResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter on the result list records Alt held with Enter there too.
    lbResults->installEventFilter(this);
    pcPages->addTab(lbResults, QStringLiteral("Results"));
    lbMissing = new QListWidget(pcPages);
    lbMissing->setObjectName(QStringLiteral("lbMissing"));
    pcPages->addTab(lbMissing, QStringLiteral("Links to topics that do not exist yet"));
    layout->addWidget(pcPages, 1);

    tQuery = new QTimer(this);
    tQuery->setObjectName(QStringLiteral("tQuery"));
    tQuery->setSingleShot(true);
    tQuery->setInterval(QueryDelayMs);

    // Each change restarts the single-shot timer, so the query runs QueryDelayMs after the last
    // keystroke, not after every one.
    connect(eQuery, &QLineEdit::textChanged, tQuery, qOverload<>(&QTimer::start));
    connectGuarded(
        tQuery, &QTimer::timeout, this, [this] { RunQuery(); }, this);
    connectGuarded(
        eQuery, &QLineEdit::returnPressed, this,
        [this] {
            // The pending run is dropped and the query runs now, so Enter opens a result for the
            // text as typed; with no current row, row 0 opens, and an empty list opens nothing.
            tQuery->stop();
            RunQuery();
            OpenResult(std::max(lbResults->currentRow(), 0));
        },
        this);
    connectGuarded(
        lbResults, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { OpenResult(lbResults->row(item)); }, this);
    connectGuarded(
        lbMissing, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { OpenMissing(lbMissing->row(item)); }, this);
    connectGuarded(
        pcPages, &QTabWidget::currentChanged, this,
        [this](int page) {
            // The missing-link list is filled only when its page (index 1) is shown, and again
            // each time it is shown.
            if (page == 1)
                FillMissing();
        },
        this);
}

void TfrmSearch::ConnectIndexer() {
    TSearchIndexer *indexer = FOpener.SearchIndexer();
    // Connects at most once; the opener may have no indexer at the first show, and each later show
    // tries again.
    if (FIndexerConnected || !indexer)
        return;
    FIndexerConnected = true;
    // While the index grows, the results grow with it: a query is run again
    // after the same pause as typing, so that progress does not run it often.
    auto follow = [this] {
        UpdateProgress();
        // A hidden window runs no query, and a pending run is left alone rather than restarted.
        if (isVisible() && !tQuery->isActive())
            tQuery->start();
    };
    connectGuarded(indexer, &TSearchIndexer::Progress, this, follow, this);
    connectGuarded(
        indexer, &TSearchIndexer::Changed, this,
        [this, follow] {
            follow();
            // Only Changed refreshes the missing-link page; Progress updates only the label and
            // the results.
            if (isVisible() && pcPages->currentIndex() == 1)
                FillMissing();
        },
        this);
}

void TfrmSearch::ShowSearch() {
    show();
    raise();
    activateWindow();
    eQuery->setFocus();
    // The old query is selected, so typing replaces it.
    eQuery->selectAll();
}

void TfrmSearch::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // An exception from the indexer shows an error box instead of leaving the show event.
    guarded(
        [this] {
            ConnectIndexer();
            UpdateProgress();
            RunQuery();
            if (pcPages->currentIndex() == 1)
                FillMissing();
        },
        this);
}

void TfrmSearch::UpdateProgress() {
    TSearchIndexer *indexer = FOpener.SearchIndexer();
    const QString text = indexer ? indexer->ProgressText() : QString();
    lblProgress->setText(text);
    lblProgress->setVisible(!text.isEmpty());
}

void TfrmSearch::RunQuery() {
    tQuery->stop();
    TSearchIndexer *indexer = FOpener.SearchIndexer();
    // The Id of the selected result is kept so the selection follows the topic: if Id 42 was at
    // row 2 and now comes first, row 0 becomes current; if it is gone, row 0.
    const qint64 kept = lbResults->currentRow() >= 0 && lbResults->currentRow() < FResults.size()
                            ? FResults.at(lbResults->currentRow()).Id
                            : -1;
    // After this, row i of lbResults always stands for FResults[i], which OpenResult relies on.
    FResults = indexer ? indexer->Search(eQuery->text()) : QList<TSearchIndex::TResult>();
    lbResults->clear();
    int current = 0;
    for (const TSearchIndex::TResult &result : std::as_const(FResults)) {
        // count() before the addItem below is the new item's row.
        if (result.Id == kept)
            current = lbResults->count();
        auto *item = new QListWidgetItem(ReferenceText(result.Namespace, result.Title));
        // The display text stays the plain reference; the delegate draws the rich text.
        item->setData(TRichTextDelegate::RichTextRole, ResultHtml(result));
        lbResults->addItem(item);
    }
    if (lbResults->count() > 0)
        lbResults->setCurrentRow(current);
}

void TfrmSearch::FillMissing() {
    TSearchIndexer *indexer = FOpener.SearchIndexer();
    // FMissing rows match lbMissing rows one for one, which OpenMissing relies on.
    FMissing = indexer ? indexer->MissingLinkTargets() : QList<TSearchIndex::TTopicName>();
    lbMissing->clear();
    for (const TSearchIndex::TTopicName &name : std::as_const(FMissing))
        lbMissing->addItem(ReferenceText(name.Namespace, name.Title));
}

QString TfrmSearch::ResultHtml(const TSearchIndex::TResult &result) {
    // Title and namespace are the user's text, shown as written; the snippet
    // is escaped already, its bold marks the words found.
    return QStringLiteral("<div><span style=\"font-weight:600\">%1</span>"
                          "&nbsp;&nbsp;<span style=\"color:#6e6e6e\">%2</span></div>"
                          "<div>%3</div>")
        .arg(ReferenceText(result.Namespace, result.Title).toHtmlEscaped(),
             DisplayNamespace(result.Namespace).toHtmlEscaped(), result.Snippet);
}

QString TfrmSearch::MatchText(const TSearchIndex::TResult &result, const QString &query) {
    // The text between the first "<b>" and the next "</b>" is used, unescaped, e.g. "x <b>fish
    // &amp; chips</b>" gives "fish & chips"; start + 3 skips the "<b>".
    const qsizetype start = result.Snippet.indexOf(QLatin1String("<b>"));
    if (start >= 0) {
        const qsizetype end = result.Snippet.indexOf(QLatin1String("</b>"), start);
        if (end > start)
            return UnescapeHtml(result.Snippet.mid(start + 3, end - start - 3));
    }
    const TSearchQuery parsed = ParseSearchQuery(query);
    // With no bold in the snippet, the first term's tokens are joined by spaces; an empty query
    // gives an empty text, and the find bar is then left alone.
    return parsed.IsEmpty() ? QString() : parsed.Terms.first().Tokens.join(QLatin1Char(' '));
}

void TfrmSearch::OpenResult(int row) {
    if (row < 0 || row >= FResults.size())
        return;
    const TSearchIndex::TResult &result = FResults.at(row);
    OpenTopic(result.Namespace, result.Title, MatchText(result, eQuery->text()));
}

void TfrmSearch::OpenMissing(int row) {
    if (row < 0 || row >= FMissing.size())
        return;
    OpenTopic(FMissing.at(row).Namespace, FMissing.at(row).Title, QString());
}

void TfrmSearch::OpenTopic(const QString &ns, const QString &title, const QString &findText) {
    // Alt recorded from Enter covers keyboard opening, and the live modifiers cover a
    // double-click; the flag is cleared so a later double-click does not reuse it.
    const bool alt = FAltDown || QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    FAltDown = false;
    FOpener.OpenReference(OpeningReference(ns, title), QString(),
                          ListOpensNewWindow(OpenTopicSetting(), alt));
    // The opened topic's window is looked up by its key; if none is registered, there is nothing
    // to raise or search in.
    TfrmTopic *window = TopicRegistry().WindowByTopic(ReferenceKey(ns, title));
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    // Missing topics pass an empty text, so their find bar is not touched.
    if (!findText.isEmpty())
        window->pnlFind->FindFromStart(findText);
}

bool TfrmSearch::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Recorded for both filtered widgets before they handle the key, so it is set when
        // returnPressed or itemActivated reaches OpenTopic.
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
            FAltDown = keyEvent->modifiers().testFlag(Qt::AltModifier);
    }
    // Up and down in the query line move through the results.
    if (watched == eQuery && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && lbResults->count() > 0) {
            // The step is kept within the list: Down on the last row stays there, and Up with no
            // current row (-1) goes to row 0.
            const int row = std::clamp(lbResults->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0,
                                       lbResults->count() - 1);
            lbResults->setCurrentRow(row);
            // The key is consumed, so the text cursor in the query line does not move.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
