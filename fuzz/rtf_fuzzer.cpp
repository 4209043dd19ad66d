// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: feeds arbitrary bytes to the RTF reader, then writes what
// was read and reads that again, so the writer meets every odd document the
// reader can build. The plain-text extractor reads the same bytes and must
// give the document's text.

#include "rtf/Rtf.h"
#include "rtf/core/RtfPlainText.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

// fontconfig's caches, built when Qt first looks up a font, live until exit.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Fonts and images need a GUI application; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc/argv for the application's lifetime, and
    // libFuzzer's own flags must not reach Qt's option parser.
    static int argc = 1;
    static char name[] = "rtf_fuzzer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Qt's warnings about broken pictures and fonts would flood the output and
    // slow the run down; JOTWELL_FUZZ_VERBOSE=1 keeps them.
    if (!qEnvironmentVariableIsSet("JOTWELL_FUZZ_VERBOSE"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly `size` bytes, so reading past the end is caught.
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    QStringList warnings;
    rtf::ReadRtf(content, &doc, &warnings);

    rtf::TPlainTextOptions marks;
    marks.objectMarks = true;
    if (rtf::RtfToPlainText(content, marks) != doc.toPlainText())
        qFatal("the plain-text extractor and the document differ");

    const QByteArray written = rtf::WriteRtf(&doc);
    QTextDocument again;
    rtf::ReadRtf(written, &again);

    // JOTWELL_FUZZ_ROUNDTRIP=1 also treats a change of the text on the way
    // through the writer as a finding.
    static const bool checkText = qEnvironmentVariableIntValue("JOTWELL_FUZZ_ROUNDTRIP") == 1;
    if (checkText && again.toPlainText() != doc.toPlainText())
        qFatal("round trip changed the text");
    return 0;
}
