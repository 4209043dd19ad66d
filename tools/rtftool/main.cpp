// SPDX-License-Identifier: GPL-3.0-or-later
// rtftool: reads RTF files with the project's reader and writer.
//   rtftool text FILE            plain text, one line per paragraph
//   rtftool plain FILE           the same from the plain-text extractor (no document),
//                                with the list labels the file's writer drew
//   rtftool html FILE            QTextDocument::toHtml() of what was read
//   rtftool from-html FILE.html  our RTF of an HTML file read by Qt
//   rtftool rewrite FILE         our RTF of what was read
//   rtftool roundtrip FILE       read, write, read again, compare (exit 1 on a difference)
//   rtftool bench FILE [RUNS]    median times against Qt's own HTML import and export

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"
#include "rtf/core/RtfPlainText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Prints the command summary to stderr and returns 2. main also uses 2 for an unreadable file, and
// 1 only for a failed round trip.
int Usage() {
    std::fputs("usage: rtftool text|plain|html|from-html|rewrite|roundtrip FILE\n"
               "       rtftool bench FILE [RUNS]\n",
               stderr);
    return 2;
}

// Writes the bytes as they are, so RTF and UTF-8 output pass through without being turned back
// into a QString.
void Out(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void Warn(const QStringList &warnings, const QString &file) {
    for (const QString &w : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", qPrintable(file), qPrintable(w));
}

// Runs work the given number of times and returns the middle time in milliseconds after sorting.
// With an even count it takes the upper of the two middle values, e.g. index 2 of 4. runs must be
// at least 1, because an empty list has no middle; main rejects smaller counts.
double MedianMs(int runs, const std::function<void()> &work) {
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    // QTextDocument work runs under a QGuiApplication. Unless the caller chose a platform, the
    // offscreen one lets it start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return Usage();
    const QString command = args.at(1);
    const QString path = args.at(2);
    static const QStringList commands = {QStringLiteral("text"),    QStringLiteral("plain"),
                                         QStringLiteral("html"),    QStringLiteral("from-html"),
                                         QStringLiteral("rewrite"), QStringLiteral("roundtrip"),
                                         QStringLiteral("bench")};
    // The command is checked before the file is opened, so an unknown command gives the usage text
    // even when the file is missing.
    if (!commands.contains(command))
        return Usage();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtftool: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 2;
    }
    const QByteArray content = file.readAll();
    // readAll can fail after a successful open, so the device's error is checked again.
    if (file.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "rtftool: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 2;
    }

    // plain works on the raw bytes without a QTextDocument, so it is handled before one is made.
    if (command == QLatin1String("plain")) {
        rtf::TPlainTextOptions options;
        options.listLabels = true;
        Out(rtf::RtfToPlainText(content, options).toUtf8() + '\n');
        return 0;
    }
    QTextDocument doc;
    // from-html reads the file as UTF-8 HTML and never runs the RTF reader.
    if (command == QLatin1String("from-html")) {
        doc.setHtml(QString::fromUtf8(content));
        Out(rtf::WriteRtf(&doc));
        return 0;
    }

    QStringList warnings;
    rtf::ReadRtf(content, &doc, &warnings);
    // Warnings go to stderr and do not stop the command.
    Warn(warnings, path);

    if (command == QLatin1String("text")) {
        QString text = doc.toPlainText();
        // Inline objects such as images appear as U+FFFC in the plain text; they are dropped so
        // that only text is output.
        text.remove(QChar::ObjectReplacementCharacter);
        Out(text.toUtf8() + '\n');
        return 0;
    }
    if (command == QLatin1String("html")) {
        Out(doc.toHtml().toUtf8());
        return 0;
    }
    if (command == QLatin1String("rewrite")) {
        Out(rtf::WriteRtf(&doc));
        return 0;
    }
    // Runs two checks. The reread document must match the first one, and writing it again must
    // give the very same bytes, so the writer is stable on its own output.
    if (command == QLatin1String("roundtrip")) {
        const QByteArray written = rtf::WriteRtf(&doc);
        QTextDocument again;
        QStringList warnings2;
        rtf::ReadRtf(written, &again, &warnings2);
        Warn(warnings2, path + QStringLiteral(" (rewritten)"));
        const QString diff = rtf::DocumentDifference(&doc, &again);
        if (!diff.isEmpty()) {
            std::fprintf(stderr, "%s: round trip differs: %s\n", qPrintable(path),
                         qPrintable(diff));
            return 1;
        }
        if (rtf::WriteRtf(&again) != written) {
            std::fprintf(stderr, "%s: the second writing differs from the first\n",
                         qPrintable(path));
            return 1;
        }
        std::printf("%s: round trip ok\n", qPrintable(path));
        return 0;
    }
    // bench
    bool ok = true;
    // RUNS defaults to 5. A non-number, zero or a negative count gives the usage text. The
    // document read above is reused for the writing and export timings.
    const int runs = args.size() > 3 ? args.at(3).toInt(&ok) : 5;
    if (!ok || runs < 1)
        return Usage();
    // The HTML is taken once from the same document, so Qt's import is timed on equal content.
    const QString html = doc.toHtml();
    const double readMs = MedianMs(runs, [&] {
        // A fresh document is made on each run, so no run reads into one filled by the run before.
        QTextDocument d;
        rtf::ReadRtf(content, &d);
    });
    const double writeMs = MedianMs(runs, [&] { (void)rtf::WriteRtf(&doc); });
    const double setHtmlMs = MedianMs(runs, [&] {
        QTextDocument d;
        d.setHtml(html);
    });
    const double toHtmlMs = MedianMs(runs, [&] { (void)doc.toHtml(); });
    std::printf("read_ms=%.3f\nwrite_ms=%.3f\nqt_sethtml_ms=%.3f\nqt_tohtml_ms=%.3f\n", readMs,
                writeMs, setHtmlMs, toHtmlMs);
    // Each ratio is our time over Qt's, so below 1 means ours is faster: 2 ms against 8 ms gives
    // 0.250. A Qt time of 0 prints 0.0 instead of dividing by zero.
    std::printf("read_ratio=%.3f\nwrite_ratio=%.3f\n", setHtmlMs > 0 ? readMs / setHtmlMs : 0.0,
                toHtmlMs > 0 ? writeMs / toHtmlMs : 0.0);
    return 0;
}
