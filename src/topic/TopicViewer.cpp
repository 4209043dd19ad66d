// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/TopicViewer.h"

#include "rtf/Rtf.h"
#include "topic/BlockWordCount.h"
#include "topic/Clipboard.h"
#include "topic/EmbeddedFile.h"
#include "topic/OpenReference.h"
#include "topic/PictureHandler.h"
#include "topic/PictureResizer.h"
#include "topic/TopicMessages.h"
#include "topic/TopicOpener.h"
#include "topic/TopicWindow.h"
#include "topic/UrlHighlighter.h"
#include "topic/core/LinkRule.h"
#include "topic/core/WebAddress.h"
#include "ui/Guarded.h"
#include "ui/SelfContainedDocument.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Qt lays out a change to a document that has a page size at once, in one pass
// over the whole changed range, and past 2^23 pixels of text (about half a
// million short lines) that pass never ends; a document whose page size is
// set anew is laid out lazily, a screen at a time, in the event loop. While
// one of these lives the document has no page size, and the change is then
// laid out the lazy way when the size is given back.
class TLazyLayout {
public:
    explicit TLazyLayout(QTextDocument *doc) : FDoc(doc), FPage(doc->pageSize()) {
        doc->setPageSize(QSizeF(0, 0));
    }
    ~TLazyLayout() { FDoc->setPageSize(FPage); }
    TLazyLayout(const TLazyLayout &) = delete;
    TLazyLayout &operator=(const TLazyLayout &) = delete;

private:
    QTextDocument *FDoc;
    QSizeF FPage;
};

// A paste this large (in bytes of the largest form offered) is laid out lazily.
constexpr qsizetype LargePasteBytes = 64 * 1024;

qsizetype LargestForm(const QMimeData *source) {
    qsizetype largest = 0;
    for (const QString &format : source->formats())
        largest = std::max(largest, source->data(format).size());
    return largest;
}

} // namespace

TTopicViewer::TTopicViewer(QWidget *parent, ITopicWindow *window, ITopicOpener *opener)
    : QTextEdit(parent), FTopicWindow(window), FOpener(opener) {
    setObjectName(QStringLiteral("TopicViewer"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    FHighlighter = new TUrlHighlighter(document());
    FWordCount = new TBlockWordCount(document());
    FJournalTimer = new QTimer(this);
    FJournalTimer->setSingleShot(true);
    FJournalTimer->setInterval(JournalPauseMs);
    connect(FJournalTimer, &QTimer::timeout, this,
            [this] { guarded([this] { JournalChanges(); }, this); });
    connect(document(), &QTextDocument::contentsChanged, this,
            [this] { guarded([this] { DocumentChanged(); }, this); });
    InstallObjects();
}

void TTopicViewer::DocumentChanged() {
    if (!document()->isModified())
        return;
    // Restarting a timer is all a keystroke costs; the text is written once
    // typing pauses, or after a long stretch of typing without a pause.
    if (!FUnjournaledSince.isValid())
        FUnjournaledSince.start();
    if (FUnjournaledSince.elapsed() >= JournalLongestWaitMs)
        JournalChanges();
    else
        FJournalTimer->start();
}

TRecoveryJournal::TEntry TTopicViewer::JournalEntry(const QByteArray &content, bool saved) const {
    TRecoveryJournal::TEntry entry;
    entry.TopicID = FTopicID;
    entry.Title = FTopicFile;
    entry.Namespace = FNamespace;
    entry.Content = content;
    // The content last loaded or saved; the journal keeps the base of an entry
    // it already holds, which is then the committed content.
    entry.BaseFingerprint = TRecoveryJournal::Fingerprint(FStoredContent);
    entry.Saved = saved;
    entry.Written = QDateTime::currentDateTime();
    return entry;
}

void TTopicViewer::JournalChanges() {
    FJournalTimer->stop();
    FUnjournaledSince.invalidate();
    if (FTopicID < 0 || !document()->isModified())
        return;
    FOpener->WriteJournal(JournalEntry(rtf::WriteRtf(document()), false));
}

int TTopicViewer::TextLength() const {
    return document()->characterCount() - 1;
}

int TTopicViewer::WordCount() const {
    return FWordCount->Count();
}

void TTopicViewer::LoadNote(const QString &title, const QString &ns) {
    FAltDown = false;
    FTopicFile = title;
    FNamespace = ns;
    bool create = true;
    FStoredContent.clear();
    FTopicID = FOpener->NotesStore().GetTopicID(ns, title, create);
    if (!create) {
        TTopicPos pos;
        const std::optional<QByteArray> content = FOpener->NotesStore().GetTopic(FTopicID, pos);
        if (content) {
            const TLazyLayout lazy(document());
            rtf::ReadRtf(*content, document());
            FStoredContent = *content;
            FPos = pos;
        }
        document()->clearUndoRedoStacks();
        document()->setModified(false);
        moveCursor(QTextCursor::Start);
    }
}

void TTopicViewer::SaveNote(const QString &title, const QString &ns) {
    const QString t = title == QLatin1String("*") ? FTopicFile : title;
    const QString n = ns == QLatin1String("*") ? FNamespace : ns;
    FOpener->LogMessage(QStringLiteral("Save note: ") + n + QLatin1Char(' ') + t);
    FNamespace = n;
    FTopicFile = t;
    if (document()->isModified()) {
        const QByteArray content = rtf::WriteRtf(document());
        // The journal holds what the open transaction holds until a commit: a
        // transaction that SQLite rolls back is written again from it.
        FOpener->WriteJournal(JournalEntry(content, true));
        FStoredContent = content;
        FJournalTimer->stop();
        FUnjournaledSince.invalidate();
    }
    FOpener->NotesStore().SaveTopic(FTopicID, n, t, FStoredContent, FPos);
    document()->setModified(false);
}

void TTopicViewer::AttachTag(const QString &tag) {
    FOpener->NotesStore().AttachTag(FTopicID, tag);
}

void TTopicViewer::DetachTag(const QString &tag) {
    FOpener->NotesStore().DetachTag(FTopicID, tag);
}

std::optional<QStringList> TTopicViewer::ListTags() {
    return FOpener->NotesStore().ListTags(FTopicID);
}

void TTopicViewer::FollowLink(bool altHeld) {
    const QTextCursor sel = textCursor();
    const std::optional<TLinkTarget> link =
        ResolveLink(toPlainText(), sel.selectionStart(), sel.selectionEnd() - sel.selectionStart(),
                    FNamespace, LinkLettersSetting());
    if (!link)
        return;

    QTextCursor cursor(document());
    cursor.setPosition(int(link->SelStart));
    cursor.setPosition(int(link->SelStart + link->SelLength), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    QTextCharFormat linkFormat;
    linkFormat.setForeground(QColor(0, 128, 0));
    linkFormat.setUnderlineStyle(QTextCharFormat::DotLine);
    mergeCurrentCharFormat(linkFormat);

    if (LinkWantsNewWindow(OpenTopicSetting(), NamespaceWindowsSetting(), FAltDown || altHeld,
                           link->Namespace, FNamespace))
        FOpener->OpenReference(link->Word, link->Namespace, true);
    else
        FTopicWindow->OpenTab(link->Word, link->Namespace);
}

int TTopicViewer::CharacterAt(const QPoint &viewportPos) const {
    const QTextCursor c = cursorForPosition(viewportPos);
    int pos = c.position();
    // The cursor lands on the nearest character boundary: on the right half
    // of a character that is the boundary behind it. Past the end of a line
    // the line's last character counts.
    const QRect r = cursorRect(c);
    const QTextBlock block = c.block();
    if (c.positionInBlock() > 0 &&
        (viewportPos.x() < r.x() || c.positionInBlock() == block.length() - 1))
        --pos;
    return pos;
}

void TTopicViewer::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double-click on an embedded file opens it.
    if (event->button() == Qt::LeftButton &&
        FEmbeddedFiles->DoubleClick(event->position().toPoint()))
        return;
    QTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    guarded(
        [&] {
            // Select the word under the mouse by our own rule: the link rule
            // starts from that selection.
            const QString text = toPlainText();
            const int at = CharacterAt(event->position().toPoint());
            if (at < 0 || at >= text.size())
                return;
            const TTextRange word = DoubleClickSelection(text, at, LinkLettersSetting());
            QTextCursor cursor(document());
            cursor.setPosition(int(word.Start));
            cursor.setPosition(int(word.Start + word.Length), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            FollowLink(event->modifiers().testFlag(Qt::AltModifier));
        },
        this);
}

QString TTopicViewer::WebAddressAtPoint(const QPoint &viewportPos) const {
    const QTextCursor c = cursorForPosition(viewportPos);
    const QTextBlock block = c.block();
    const int at = CharacterAt(viewportPos);
    if (at < block.position())
        return QString();
    return WebAddressAt(block.text(), at - block.position());
}

void TTopicViewer::mousePressEvent(QMouseEvent *event) {
    FPressedButton = event->button();
    FPressedAddress = (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
                          ? WebAddressAtPoint(event->position().toPoint())
                          : QString();
    QTextEdit::mousePressEvent(event);
}

void TTopicViewer::mouseReleaseEvent(QMouseEvent *event) {
    QTextEdit::mouseReleaseEvent(event);
    if (FPressedAddress.isEmpty() || event->button() != FPressedButton)
        return;
    const QString address = WebAddressAtPoint(event->position().toPoint());
    const bool dragged = textCursor().hasSelection() && event->button() == Qt::LeftButton;
    if (address == FPressedAddress && !dragged)
        ViewerURLClick(address);
    FPressedAddress.clear();
}

void TTopicViewer::contextMenuEvent(QContextMenuEvent *event) {
    // A right click on a web address opens it (on release) instead of the menu.
    if (event->reason() == QContextMenuEvent::Mouse && !WebAddressAtPoint(event->pos()).isEmpty()) {
        event->accept();
        return;
    }
    ShowContextMenu(event);
}

void TTopicViewer::ViewerURLClick(const QString &address) {
    guarded([&] { OpenClickedAddress(address, this); }, this);
}

void TTopicViewer::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Alt)
        FAltDown = true;
    QTextEdit::keyPressEvent(event);
}

void TTopicViewer::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Alt)
        FAltDown = false;
    QTextEdit::keyReleaseEvent(event);
}

QMimeData *TTopicViewer::createMimeDataFromSelection() const {
    return clipboard::MimeDataFromSelection(textCursor());
}

bool TTopicViewer::canInsertFromMimeData(const QMimeData *source) const {
    return clipboard::CanInsert(source);
}

void TTopicViewer::insertFromMimeData(const QMimeData *source) {
    guarded(
        [&] {
            QTextCursor c = textCursor();
            bool inserted = false;
            {
                std::optional<TLazyLayout> lazy;
                if (LargestForm(source) >= LargePasteBytes)
                    lazy.emplace(document());
                inserted = clipboard::Insert(source, c);
            }
            if (inserted) {
                setTextCursor(c);
                ensureCursorVisible();
            }
        },
        this);
}

QVariant TTopicViewer::loadResource(int, const QUrl &) {
    // Text from elsewhere (a paste, an imported topic) may name pictures and
    // backgrounds by file or web address: the document shows only the
    // pictures it holds and reads nothing from outside.
    return TSelfContainedDocument::Refused();
}

void TTopicViewer::InstallObjects() {
    TPictureHandler::Install(document(), this);
    FPictures = new TPictureResizer(this);
    FEmbeddedFiles = new TEmbeddedFile(this);
}

void TTopicViewer::paintEvent(QPaintEvent *event) {
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    FPictures->Paint(painter);
}

void TTopicViewer::ShowContextMenu(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FPictures->AddContextEntries(menu, event->pos());
    FEmbeddedFiles->AddContextEntries(menu, event->pos());
    menu->popup(event->globalPos());
}
