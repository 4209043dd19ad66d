// Typing 1,000 keystrokes into a topic of 1 MB and into a small topic. The
// time per keystroke should not grow with the document: the word count runs
// only when the length moved by more than 5 characters.
#include "BenchOpener.h"
#include "rtf/Rtf.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "topic/TopicOpener.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>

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

double TypeInto(TBenchOpener &opener, const QString &title, const QByteArray &content) {
    bool create = true;
    const int id = opener.Store.GetTopicID(QString(), title, create);
    opener.Store.SaveTopic(id, QString(), title, content, TTopicPos{});
    TfrmTopic window(opener);
    window.OpenTab(title, QString());
    QApplication::processEvents();
    return TypeKeys(window.CurrentViewer());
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
    TBenchOpener opener(dir.filePath(QStringLiteral("bench.jdb")));
    const double small = TypeInto(opener, QStringLiteral("Small"), PlainContent(10000));
    const double big = TypeInto(opener, QStringLiteral("Big"), PlainContent(1000000));
    const double plainSmall = TypeIntoPlainEditor(PlainContent(10000));
    const double plainBig = TypeIntoPlainEditor(PlainContent(1000000));
    std::printf("per keystroke, 10 KB topic: %.3f ms (plain QTextEdit: %.3f ms)\n", small,
                plainSmall);
    std::printf("per keystroke, 1 MB topic:  %.3f ms (plain QTextEdit: %.3f ms)\n", big, plainBig);
    std::printf("ratio 1 MB / 10 KB: %.2f (100 times the text; near 1 means no work per keystroke "
                "that grows with the document)\n",
                big / small);
    return 0;
}
