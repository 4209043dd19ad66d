// SPDX-License-Identifier: GPL-3.0-or-later
// A topic of 1,000,000 short paragraphs: open it in a topic window (as a new
// tab of a window on the screen, the way a link opens it), scroll to
// its end, type one character, and close the window (which saves it). Each
// step is timed, and the same steps in a bare QTextEdit holding the same text
// give the reference: what the editor itself costs. A step that takes longer
// than the watchdog's limit (default 300 s; JOTWELL_BENCH_LIMIT_S) ends the
// program with the step named: the topic froze.
#include "TestOpener.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<const char *> CurrentStep{"start"};

// Ends the process when one step runs past the limit: a frozen window never
// comes back to say so itself.
void StartWatchdog(int limitSeconds) {
    std::thread([limitSeconds] {
        const char *watched = nullptr;
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const char *step = CurrentStep.load();
            if (step != watched) {
                watched = step;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >
                       std::chrono::seconds(limitSeconds)) {
                std::printf("FROZEN: \"%s\" took more than %d s\n", step, limitSeconds);
                std::fflush(stdout);
                std::_Exit(2);
            }
        }
    }).detach();
}

QByteArray HugeRtf(int paragraphs) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    rtf.reserve(paragraphs * 16);
    for (int i = 0; i < paragraphs; ++i)
        rtf += "p " + QByteArray::number(i) + "\\par\r\n";
    return rtf + "}";
}

QString HugeText(int paragraphs) {
    QString text;
    text.reserve(paragraphs * 10);
    for (int i = 0; i < paragraphs; ++i) {
        if (i > 0)
            text += u'\n';
        text += QStringLiteral("p ") + QString::number(i);
    }
    return text;
}

struct TTimes {
    double Open = 0, Scroll = 0, Type = 0, Quit = 0;
};

double Ms(QElapsedTimer &t) {
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    return ms;
}

// The window is painted and idle.
void Settle(QWidget *w) {
    w->repaint();
    QApplication::processEvents();
}

void ScrollAndType(QTextEdit *editor, TTimes &times, QElapsedTimer &t) {
    CurrentStep = "scroll to the end";
    editor->moveCursor(QTextCursor::End);
    editor->ensureCursorVisible();
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
    Settle(editor->window());
    times.Scroll = Ms(t);

    CurrentStep = "type one character";
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    Settle(editor->window());
    times.Type = Ms(t);
}

TTimes InTopicWindow(TTestOpener &opener, const QByteArray &rtf) {
    bool create = true;
    const int id = opener.Store->GetTopicID(QString(), QStringLiteral("Huge"), create);
    opener.Store->SaveTopic(id, QString(), QStringLiteral("Huge"), rtf, TTopicPos{});
    TTimes times;
    QElapsedTimer t;
    t.start();
    // As a link opens it: a new tab of a window that is on the screen.
    TfrmTopic *window = opener.NewWindow();
    window->resize(700, 500);
    window->OpenTab(QStringLiteral("Start"), QString());
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::printf("the window was not shown\n");
    Settle(window);
    t.restart();
    CurrentStep = "open the topic";
    window->OpenTab(QStringLiteral("Huge"), QString());
    Settle(window);
    times.Open = Ms(t);
    ScrollAndType(window->CurrentViewer(), times, t);
    CurrentStep = "close the window (saves the topic)";
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    times.Quit = Ms(t);
    return times;
}

TTimes InPlainEditor(const QString &text) {
    TTimes times;
    QElapsedTimer t;
    t.start();
    CurrentStep = "plain editor: open";
    auto *edit = new QTextEdit;
    edit->resize(700, 500);
    edit->setPlainText(text);
    edit->show();
    if (!QTest::qWaitForWindowExposed(edit))
        std::printf("the editor was not shown\n");
    Settle(edit);
    times.Open = Ms(t);
    ScrollAndType(edit, times, t);
    CurrentStep = "plain editor: close";
    edit->close();
    delete edit;
    times.Quit = Ms(t);
    return times;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    int limit = qEnvironmentVariableIntValue("JOTWELL_BENCH_LIMIT_S");
    if (limit <= 0)
        limit = 300;
    int paragraphs = qEnvironmentVariableIntValue("JOTWELL_BENCH_PARAGRAPHS");
    if (paragraphs <= 0)
        paragraphs = 1000000;
    StartWatchdog(limit);
    QTemporaryDir dir;
    CreateProperties();
    TTestOpener opener(dir.filePath(QStringLiteral("bench.jdb")));

    const TTimes plain = InPlainEditor(HugeText(paragraphs));
    const TTimes ours = InTopicWindow(opener, HugeRtf(paragraphs));
    CurrentStep = "done";
    std::printf("topic of %d short paragraphs, milliseconds (bare QTextEdit with the same text; "
                "ratio):\n",
                paragraphs);
    const auto row = [](const char *step, double mine, double reference) {
        std::printf("  %-34s %9.0f  (%9.0f; %.2f)\n", step, mine, reference,
                    reference > 0 ? mine / reference : 0.0);
    };
    row("open and show", ours.Open, plain.Open);
    row("scroll to the end", ours.Scroll, plain.Scroll);
    row("type one character", ours.Type, plain.Type);
    row("close (the topic window saves)", ours.Quit, plain.Quit);
    return 0;
}
