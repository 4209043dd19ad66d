// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/frmBacklinks.h"

#include "browse/core/TopicListRules.h"
#include "search/core/SearchIndexer.h"
#include "topic/OpenReference.h"
#include "topic/TopicOpener.h"
#include "topic/core/TopicReference.h"
#include "ui/Guarded.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog deletes itself on close, so a caller must not use its pointer after the user closes
// it.
TfrmBacklinks::TfrmBacklinks(ITopicOpener &opener, const QString &ns, const QString &title,
                             QWidget *parent)
    : QDialog(parent), FOpener(opener), FNamespace(ns), FTitle(title) {
    setObjectName(QStringLiteral("frmBacklinks"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Links to This Topic"));
    auto *layout = new QVBoxLayout(this);
    lblTopic = new QLabel(this);
    lblTopic->setObjectName(QStringLiteral("lblTopic"));
    // Plain text, so a title holding markup characters is shown as written.
    lblTopic->setTextFormat(Qt::PlainText);
    layout->addWidget(lblTopic);
    lbLinks = new QListWidget(this);
    lbLinks->setObjectName(QStringLiteral("lbLinks"));
    layout->addWidget(lbLinks, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("btnsClose"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The activated row indexes FLinks directly, because Fill adds exactly one item per entry of
    // FLinks, in the same order.
    connectGuarded(
        lbLinks, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { OpenLink(lbLinks->row(item)); }, this);
    resize(320, 300);
    Fill();
}

void TfrmBacklinks::Fill() {
    TSearchIndexer *indexer = FOpener.SearchIndexer();
    // Without an indexer the list is empty, and the label says that no topic links here.
    FLinks = indexer ? indexer->LinksTo(FNamespace, FTitle) : QList<TSearchIndex::TTopicName>();
    const QString reference = ReferenceText(FNamespace, FTitle);
    QString text = FLinks.isEmpty() ? QStringLiteral("No topic links to %1.").arg(reference)
                                    : QStringLiteral("Topics that link to %1:").arg(reference);
    // While the index is still being built, the list may be incomplete, so the indexer's progress
    // is shown under the heading.
    if (indexer && !indexer->IsComplete())
        text += QLatin1Char('\n') + indexer->ProgressText();
    lblTopic->setText(text);
    lbLinks->clear();
    for (const TSearchIndex::TTopicName &name : std::as_const(FLinks))
        lbLinks->addItem(ReferenceText(name.Namespace, name.Title));
    // The first link is made current, so that keyboard activation has a target straight away.
    if (lbLinks->count() > 0)
        lbLinks->setCurrentRow(0);
}

void TfrmBacklinks::OpenLink(int row) {
    // A row of -1 (an item not in the list) or a row past a list that Fill has since shortened
    // opens nothing.
    if (row < 0 || row >= FLinks.size())
        return;
    const TSearchIndex::TTopicName &name = FLinks.at(row);
    // The Alt key held at activation and the open-topic setting go through ListOpensNewWindow,
    // whose result is passed to OpenReference.
    const bool alt = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    // A default-namespace topic is given a leading colon, so that a title holding a colon, e.g.
    // "A:B", is opened as ":A:B" and not read as namespace "A".
    FOpener.OpenReference(name.Namespace.isEmpty() ? QLatin1Char(':') + name.Title
                                                   : ReferenceText(name.Namespace, name.Title),
                          QString(), ListOpensNewWindow(OpenTopicSetting(), alt));
}
