// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing 200 topic windows, each with a topic of 1 MB of
// formatted RTF and a picture, in one run of the event loop, as a program
// that runs for weeks does: a window closed with its title-bar button must
// give back its viewers, documents and pictures. Prints resident memory at
// the start (after one window was opened and closed, so that what the first
// window sets up once is not counted) and at the end, and last the growth.
#include "TestOpener.h"
#include "rtf/Rtf.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {
constexpr int WindowCount = 200;

// About 1 MB of RTF: paragraphs with bold, coloured and linked words, and
// one picture at the top.
QByteArray MakeContent() {
    QTextDocument doc;
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setBrush(Qt::darkGreen);
        painter.drawEllipse(20, 10, 120, 100);
    }
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), picture);
    QTextCursor c(&doc);
    QTextImageFormat image;
    image.setName(QStringLiteral("picture"));
    c.insertImage(image);
    c.insertBlock();
    QTextCharFormat plain, bold, link;
    bold.setFontWeight(QFont::Bold);
    link.setForeground(QColor(0, 128, 0));
    link.setUnderlineStyle(QTextCharFormat::DotLine);
    QByteArray rtf;
    for (int p = 0; rtf.size() < 1000000; ++p) {
        for (int i = 0; i < 400; ++i, ++p) {
            c.insertText(QStringLiteral("Paragraph %1 holds ").arg(p), plain);
            c.insertText(QStringLiteral("bold words"), bold);
            c.insertText(QStringLiteral(", a "), plain);
            c.insertText(QStringLiteral("Work:Link%1").arg(p), link);
            c.insertText(QStringLiteral(" and a plain sentence to end it.\n"), plain);
        }
        rtf = rtf::WriteRtf(&doc);
    }
    return rtf;
}

// Resident memory of this process in MB, from /proc/self/statm.
double ResidentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QString Title(int i) {
    return QStringLiteral("Topic %1").arg(i);
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // A tray program: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    CreateProperties();
    TTestOpener opener(dir.filePath(QStringLiteral("bench.jdb")));
    const QByteArray content = MakeContent();
    {
        QTextDocument check;
        rtf::ReadRtf(content, &check);
        std::printf("topic: %lld bytes of RTF, %lld characters, picture %s\n",
                    qint64(content.size()), qint64(check.characterCount()),
                    check.toHtml().contains(QStringLiteral("<img")) ? "read back" : "missing");
    }
    for (int i = -1; i < WindowCount; ++i) {
        bool create = true;
        const QString title = i < 0 ? QStringLiteral("Warm-up") : Title(i);
        const int id = opener.Store->GetTopicID(QString(), title, create);
        opener.Store->SaveTopic(id, QString(), title, content, TTopicPos{});
    }
    opener.CommitStore();

    // Each step runs from the event loop, as a command does in the program:
    // the window opens (and is laid out and painted), the next tick closes it
    // with its title-bar button, and the deferred deletion comes when control
    // is back in the loop.
    double startMb = -1, oneOpenMb = -1;
    int opened = -1; // the warm-up window first
    QElapsedTimer timer;
    std::function<void()> openNext;
    openNext = [&] {
        if (opened == 0) {
            startMb = ResidentMb();
            timer.start();
        }
        if (opened == WindowCount) {
            QApplication::quit();
            return;
        }
        TfrmTopic *window = opener.NewWindow();
        window->OpenTab(opened < 0 ? QStringLiteral("Warm-up") : Title(opened), QString());
        QTimer::singleShot(0, qApp, [&, window] {
            if (opened == WindowCount / 2)
                oneOpenMb = ResidentMb();
            window->close();
            // The checkpoint commits what the windows saved now and then.
            if (++opened % 10 == 0)
                opener.CommitStore();
            QTimer::singleShot(0, qApp, openNext);
        });
    };
    QTimer::singleShot(0, qApp, openNext);
    QApplication::exec();
    const double endMb = ResidentMb();
    if (opened != WindowCount || !opener.Registry->AllTopicWindows().isEmpty()) {
        std::fprintf(stderr, "the run ended early\n");
        return 1;
    }

    std::printf("windows opened and closed: %d in %.1f s (each with the 1 MB topic)\n", WindowCount,
                timer.nsecsElapsed() / 1e9);
    std::printf("resident memory at start: %.1f MB\n", startMb);
    std::printf("resident memory at end:   %.1f MB\n", endMb);
    std::printf("resident memory while window %d of %d is open: %.1f MB\n", WindowCount / 2 + 1,
                WindowCount, oneOpenMb);
    std::printf("goal: growth within 20 MB\n");
    std::printf("memory_growth_mb=%.1f\n", endMb - startMb);
    std::fflush(stdout);
    return 0;
}
