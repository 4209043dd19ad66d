// libFuzzer target: feeds arbitrary bytes to the RTF reader, then writes what
// was read and reads that again, so the writer meets every odd document the
// reader can build.

#include "rtf/Rtf.h"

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly `size` bytes, so reading past the end is caught.
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    QStringList warnings;
    rtf::ReadRtf(content, &doc, &warnings);

    const QByteArray written = rtf::WriteRtf(&doc);
    QTextDocument again;
    rtf::ReadRtf(written, &again);
    return 0;
}
