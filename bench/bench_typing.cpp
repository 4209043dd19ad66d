// SPDX-License-Identifier: GPL-3.0-or-later
// Typing 1,000 keystrokes into a topic of 1 MB and into a small topic. The
// time per keystroke should not grow with the document: the word count
// recounts only the blocks an edit touched, and the status bar is refreshed
// only when the length moved by more than 5 characters. The 1 MB topic is typed
// into with the recovery journal off and on, in turns, and one journal write of
// it (what the pause after typing costs) is timed on its own.
#include "TestOpener.h"
#include "rtf/Rtf.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/RecoveryJournal.h"
#include "topic/TopicOpener.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

namespace {
QByteArray PlainContent(int bytes) {
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "Line " + QByteArray::number(i) + " of a long topic with words in it.\r\n";
    return text;
}

// Milliseconds per keystroke over 1,000 keystrokes in the middle of the text.
double TypeKeys(QTextEdit *viewer) {
    QTextCursor c = viewer->textCursor();
    c.setPosition(viewer->document()->characterCount() / 2);
    viewer->setTextCursor(c);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 1000; ++i) {
        const QString ch = QString(QChar(i % 7 == 6 ? ' ' : 'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(viewer, &press);
        QApplication::sendEvent(viewer, &release);
        QApplication::processEvents();
    }
    return t.nsecsElapsed() / 1e6 / 1000.0;
}

struct TTyping {
    double PerKeystrokeMs = 0;
    double JournalWriteMs = 0; // one write of the whole topic, -1 without a journal
};

TTyping TypeInto(TTestOpener &opener, const QString &title, const QByteArray &content) {
    bool create = true;
    const int id = opener.Store->GetTopicID(QString(), title, create);
    opener.Store->SaveTopic(id, QString(), title, content, TTopicPos{});
    TfrmTopic *window = opener.NewWindow();
    window->OpenTab(title, QString());
    QApplication::processEvents();
    TTyping result;
    result.PerKeystrokeMs = TypeKeys(window->CurrentViewer());
    result.JournalWriteMs = -1;
    if (opener.Journal) {
        QElapsedTimer t;
        t.start();
        window->CurrentViewer()->JournalChanges();
        result.JournalWriteMs = t.nsecsElapsed() / 1e6;
    }
    // Closed (and saved) and gone before the next run.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The same in a plain QTextEdit of the same size: what the editor itself costs.
double TypeIntoPlainEditor(const QByteArray &content) {
    QTextEdit edit;
    edit.resize(620, 300);
    edit.setPlainText(QString::fromLatin1(content));
    edit.show();
    QApplication::processEvents();
    return TypeKeys(&edit);
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CreateProperties();
    const QString db = dir.filePath(QStringLiteral("bench.jdb"));
    TTestOpener opener(db);
    const double small =
        TypeInto(opener, QStringLiteral("Small"), PlainContent(10000)).PerKeystrokeMs;
    const QByteArray bigContent = PlainContent(1000000);
    QList<double> bigOff, bigOn, journalWrites;
    for (int run = 0; run < 3; ++run) {
        opener.Journal.reset();
        bigOff.append(TypeInto(opener, QStringLiteral("Big"), bigContent).PerKeystrokeMs);
        opener.Journal = std::make_unique<TRecoveryJournal>(db);
        const TTyping on = TypeInto(opener, QStringLiteral("Big"), bigContent);
        bigOn.append(on.PerKeystrokeMs);
        journalWrites.append(on.JournalWriteMs);
    }
    const double big = Median(bigOff);
    const double plainSmall = TypeIntoPlainEditor(PlainContent(10000));
    const double plainBig = TypeIntoPlainEditor(bigContent);
    std::printf("per keystroke, 10 KB topic: %.3f ms (plain QTextEdit: %.3f ms)\n", small,
                plainSmall);
    std::printf("per keystroke, 1 MB topic:  %.3f ms (plain QTextEdit: %.3f ms); ratio to the "
                "plain editor %.3f (goal <= 1.05)\n",
                big, plainBig, big / plainBig);
    std::printf("ratio 1 MB / 10 KB: %.2f (100 times the text; near 1 means no work per keystroke "
                "that grows with the document)\n",
                big / small);
    std::printf("per keystroke, 1 MB topic with the recovery journal: %.3f ms; ratio on / off "
                "%.3f (goal <= 1.1)\n",
                Median(bigOn), Median(bigOn) / big);
    std::printf("journal write of the 1 MB topic (RTF, fingerprint, fsynced write): %.1f ms "
                "(median of 3)\n",
                Median(journalWrites));
    return 0;
}
