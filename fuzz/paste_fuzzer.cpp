// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes (as UTF-8) as HTML on the clipboard,
// pasted into a topic's document through the viewer's paste path (pictures it
// names by address replaced by their alternative text, pictures it carries
// checked for size), then laid out and saved as RTF, as the recovery journal
// does two seconds later, and that RTF read again. The only error the paste
// may raise is the message for a picture that is too large.

#include "rtf/Rtf.h"
#include "topic/Clipboard.h"
#include "ui/SelfContainedDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// fontconfig's caches, built when Qt first looks up a font, live until exit.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "paste_fuzzer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("JOTWELL_FUZZ_VERBOSE"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QMimeData mime;
    mime.setHtml(
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    TSelfContainedDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("before after"));
    cursor.setPosition(7);
    try {
        clipboard::Insert(&mime, cursor);
    } catch (const std::runtime_error &e) {
        if (!QString::fromUtf8(e.what()).startsWith(QLatin1String("The picture is too large")))
            qFatal("the paste raised an unexpected error: %s", e.what());
        return 0;
    }
    doc.setTextWidth(400);
    doc.documentLayout()->documentSize();
    const QByteArray written = rtf::WriteRtf(&doc);
    QTextDocument again;
    rtf::ReadRtf(written, &again);
    return 0;
}
