// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/NotesStore.h"
#include "store/RecoveryJournal.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextEdit>

#include <optional>

class ITopicOpener;
class TBlockWordCount;
class QTimer;
class ITopicWindow;
class TEmbeddedFile;
class TPictureResizer;
class TUrlHighlighter;

// The rich-text editor of one tab, bound to one topic record by its id.
// A double-click makes the word under the mouse a link and opens its topic;
// a click on a web address opens it with the desktop's handler.
class TTopicViewer : public QTextEdit {
    Q_OBJECT
public:
    TTopicViewer(QWidget *parent, ITopicWindow *window, ITopicOpener *opener);

    // Binds the viewer to the topic and loads it; creates the topic when it
    // does not exist (the editor then stays empty).
    void LoadNote(const QString &title, const QString &ns);
    // Writes the content and position under the topic's id with the given
    // title and namespace ("*" keeps the current one), and logs the save.
    void SaveNote(const QString &title, const QString &ns);

    void AttachTag(const QString &tag);
    void DetachTag(const QString &tag);
    std::optional<QStringList> ListTags();

    QString TopicFile() const { return FTopicFile; }
    QString Namespace() const { return FNamespace; }
    ITopicWindow *TopicWindow() const { return FTopicWindow; }
    int TopicID() const { return FTopicID; }
    TTopicPos Pos() const { return FPos; }
    void SetPos(const TTopicPos &pos) { FPos = pos; }
    bool AltDown() const { return FAltDown; }

    // The length of the text at the last word count caused by a change.
    int FCountedLength = 0;

    // The text length as the editor counts it, without building the text.
    int TextLength() const;
    // The number of words in the text, kept up to date as it changes.
    int WordCount() const;

    // Runs the link rule on the current selection, as a double-click does
    // after the editor selected the word under the mouse.
    void FollowLink(bool altHeld = false);

    // Writes the text to the recovery journal now when it has changes that
    // are not saved (normally done once typing pauses).
    void JournalChanges();
    // How long typing must pause before the journal gets the text, and how
    // long continuous typing may go on without it.
    static constexpr int JournalPauseMs = 2000;
    static constexpr int JournalLongestWaitMs = 30000;

    // Serves nothing that the document does not hold: no file, no network.
    QVariant loadResource(int type, const QUrl &name) override;

    // Resizing pictures with the mouse and the context menu.
    TPictureResizer *Pictures() const { return FPictures; }
    // Files embedded in the topic: opened, saved elsewhere.
    TEmbeddedFile *EmbeddedFiles() const { return FEmbeddedFiles; }
    // The overlay that draws web addresses and the find bar's matches.
    TUrlHighlighter *Highlighter() const { return FHighlighter; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // The clipboard and drag and drop: RTF, HTML and plain text out; RTF,
    // HTML, pictures and plain text in.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    // The handles of a selected picture are drawn over the text.
    void paintEvent(QPaintEvent *event) override;

private:
    // The character position under a point of the viewport, or -1.
    int CharacterAt(const QPoint &viewportPos) const;
    QString WebAddressAtPoint(const QPoint &viewportPos) const;
    void ViewerURLClick(const QString &address);
    void InstallObjects();
    // The editor's own menu, with the entries for a picture or embedded file.
    void ShowContextMenu(QContextMenuEvent *event);
    void DocumentChanged();
    TRecoveryJournal::TEntry JournalEntry(const QByteArray &content, bool saved) const;

    ITopicWindow *FTopicWindow;
    ITopicOpener *FOpener;
    TUrlHighlighter *FHighlighter;
    TBlockWordCount *FWordCount;
    TPictureResizer *FPictures = nullptr;
    TEmbeddedFile *FEmbeddedFiles = nullptr;
    QString FTopicFile;
    QString FNamespace;
    bool FAltDown = false;
    TTopicPos FPos;
    int FTopicID = -1;
    // The content as stored, kept while the user has not changed the text:
    // saving an untouched topic writes these bytes back unchanged, so nothing
    // that the RTF reader cannot hold (another editor's extras) is lost.
    QByteArray FStoredContent;
    QTimer *FJournalTimer;
    // Running from the first change the journal has not seen yet.
    QElapsedTimer FUnjournaledSince;
    QString FPressedAddress;
    Qt::MouseButton FPressedButton = Qt::NoButton;
};
