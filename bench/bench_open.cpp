// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a topic of 1 MB of formatted RTF into a new tab, next to
// QTextEdit::setHtml of the same document, in the same run. Prints medians.
#include "TestOpener.h"
#include "rtf/Rtf.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "topic/TopicOpener.h"
#include "topic/TopicRegistry.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// About 1 MB of RTF: paragraphs with bold, italic, coloured and linked words.
QByteArray MakeContent() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, link, red;
    bold.setFontWeight(QFont::Bold);
    link.setForeground(QColor(0, 128, 0));
    link.setUnderlineStyle(QTextCharFormat::DotLine);
    red.setForeground(Qt::red);
    red.setFontItalic(true);
    QByteArray rtf;
    // Each pass adds 400 more paragraphs to the same document and then writes the whole document
    // to RTF again, so the size is checked only once per batch and the result can exceed 1,000,000
    // bytes by up to one batch.
    for (int p = 0; rtf.size() < 1000000; ++p) {
        for (int i = 0; i < 400; ++i, ++p) {
            c.insertText(QStringLiteral("Paragraph %1 holds ").arg(p), plain);
            c.insertText(QStringLiteral("bold words"), bold);
            c.insertText(QStringLiteral(", a "), plain);
            c.insertText(QStringLiteral("Work:Link%1").arg(p), link);
            c.insertText(QStringLiteral(" and some "), plain);
            c.insertText(QStringLiteral("red italic text"), red);
            c.insertText(QStringLiteral(" to end it.\n"), plain);
        }
        rtf = rtf::WriteRtf(&doc);
    }
    return rtf;
}

// Takes the vector by value so that sorting leaves the caller's list alone; with an even count it
// returns the upper of the two middle values, and with 7 runs it returns the fourth smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CreateProperties();
    TTestOpener opener(dir.filePath(QStringLiteral("bench.jdb")));
    const QByteArray content = MakeContent();
    bool create = true;
    const int id = opener.Store->GetTopicID(QString(), QStringLiteral("Big"), create);
    opener.Store->SaveTopic(id, QString(), QStringLiteral("Big"), content, TTopicPos{});
    // The HTML is made from what the RTF reader built, so both timed sides load the same content.
    QTextDocument reference;
    rtf::ReadRtf(content, &reference);
    const QString html = reference.toHtml();

    const int runs = 7;
    std::vector<double> openMs, htmlMs;
    for (int i = 0; i < runs; ++i) {
        {
            TfrmTopic *window = opener.NewWindow();
            // A first tab is opened untimed, so the window's own creation and first showing stay
            // outside the measurement and only the second tab's opening is timed.
            window->OpenTab(QStringLiteral("Small"), QString());
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            window->OpenTab(QStringLiteral("Big"), QString());
            // Pending events are processed inside the timed span, so work posted to the event loop
            // by the opening, such as layout and painting, is counted.
            QApplication::processEvents();
            openMs.push_back(t.nsecsElapsed() / 1e6);
            // Closed and gone before the next run.
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        {
            QTextEdit edit;
            // The editor is shown and settled before the clock starts, so only setHtml and the
            // work it posts are timed.
            edit.resize(620, 300);
            edit.show();
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            edit.setHtml(html);
            QApplication::processEvents();
            htmlMs.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double open = Median(openMs), ref = Median(htmlMs);
    std::printf("content: %lld bytes of RTF, %lld characters\n", qint64(content.size()),
                qint64(reference.characterCount()));
    std::printf("open in a new tab (median of %d): %.1f ms\n", runs, open);
    std::printf("QTextEdit::setHtml  (median of %d): %.1f ms\n", runs, ref);
    // A ratio above 1 means opening the tab took longer than setHtml.
    std::printf("ratio: %.2f (goal: at most 1.2)\n", open / ref);
    return 0;
}
