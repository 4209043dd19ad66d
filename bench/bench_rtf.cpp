// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the RTF reader and writer.
//
// Generates a rich-edit style RTF document (about 5 MB: paragraphs of mixed
// bold, italic, coloured and link runs, wiki links in green with a dotted
// underline, HYPERLINK fields, bullets and numbering the way the rich-edit
// control writes them, 20 PNG pictures), then measures in the same run:
//   read   rtf::ReadRtf of the RTF into a QTextDocument
//   write  rtf::WriteRtf of that document
//   Qt's QTextDocument::setHtml and toHtml of the same document (the HTML is
//   toHtml of what the reader built, with the same pictures available)
//   text   rtf::RtfToPlainText of the RTF, against ReadRtf followed by
//          QTextDocument::toPlainText on the same input
// and prints the medians, the ratios and the heap held by each loaded document.
//
// Usage: bench_rtf [RUNS] [SIZE_MB]     (defaults: 7 runs, 5 MB)

#include "rtf/Rtf.h"
#include "rtf/core/RtfPlainText.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// ---------------------------------------------------------------- generator

// A small picture with gradients and shapes, so its PNG is not trivially small.
QByteArray MakePng(int index) {
    QImage image(240, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 240, 160);
    g.setColorAt(0, QColor::fromHsv((index * 37) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 160, 120));
    p.fillRect(image.rect(), g);
    std::mt19937 rng(static_cast<unsigned>(index) + 1);
    for (int i = 0; i < 40; ++i) {
        p.setPen(QColor::fromRgb(rng() & 0xffffff));
        p.setBrush(QColor::fromRgb(rng() & 0xffffff));
        p.drawEllipse(int(rng() % 240), int(rng() % 160), int(rng() % 50) + 4, int(rng() % 50) + 4);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hex digits in lines of 128, as the rich-edit control writes picture data.
void AppendHex(QByteArray &out, const QByteArray &bytes) {
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0)
            out += "\r\n";
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    out += "\r\n";
}

struct TGenerated {
    QByteArray rtf;
    int paragraphs = 0;
    int listItems = 0;
    int wikiLinks = 0;
    int hyperlinks = 0;
    int pictures = 0;
    qint64 pictureBytes = 0;
};

class TGenerator {
public:
    explicit TGenerator(qsizetype targetBytes) : FTarget(targetBytes) {}

    TGenerated Run() {
        QByteArray &out = FResult.rtf;
        out.reserve(FTarget + FTarget / 10);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
               "{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}{\\f1\\fnil\\fcharset2 Symbol;}"
               "{\\f2\\fswiss\\fcharset0 Arial;}}\r\n"
               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;"
               "\\red0\\green0\\blue255;\\red0\\green0\\blue0;}\r\n"
               "\\viewkind4\\uc1";
        const int pictureCount = 20;
        while (out.size() < FTarget) {
            // Pictures are spread evenly over the document.
            if (FResult.pictures < pictureCount &&
                out.size() >= (FResult.pictures + 1) * FTarget / (pictureCount + 1))
                Picture();
            const unsigned kind = FRng() % 10;
            if (kind == 0)
                List(true);
            else if (kind == 1)
                List(false);
            else
                Paragraph();
        }
        while (FResult.pictures < pictureCount)
            Picture();
        out += "\\pard\\sa200\\sl276\\slmult1\\par\r\n}\r\n";
        return FResult;
    }

private:
    const char *Word() {
        static const char *const words[] = {
            "note",   "topic",   "wiki",     "link",   "desktop", "idea",   "meeting", "plan",
            "the",    "a",       "of",       "and",    "to",      "in",     "is",      "for",
            "review", "summary", "tomorrow", "budget", "draft",   "remind", "project", "list",
            "tray",   "window",  "search",   "index",  "garden",  "recipe", "travel",  "book"};
        return words[FRng() % (sizeof(words) / sizeof(words[0]))];
    }

    void Words(int n) {
        for (int i = 0; i < n; ++i) {
            if (i)
                FResult.rtf += ' ';
            FResult.rtf += Word();
        }
    }

    // One run of text with a formatting picked at random; the text between
    // runs is plain.
    void AddRun() {
        QByteArray &out = FResult.rtf;
        switch (FRng() % 12) {
        case 0:
            out += "\\b ";
            Words(1 + FRng() % 3);
            out += "\\b0 ";
            break;
        case 1:
            out += "\\i ";
            Words(1 + FRng() % 3);
            out += "\\i0 ";
            break;
        case 2:
            out += "\\b\\i ";
            Words(2);
            out += "\\b0\\i0 ";
            break;
        case 3:
            out += "\\cf1 ";
            Words(1 + FRng() % 2);
            out += "\\cf0 ";
            break;
        case 4:
            out += "\\cf3 ";
            Words(1);
            out += "\\cf0 ";
            break;
        case 5:
        case 6:
            // A wiki link: green with a dotted underline.
            out += "\\cf2\\uld ";
            Words(1 + FRng() % 2);
            out += "\\cf0\\ulnone ";
            ++FResult.wikiLinks;
            break;
        case 7:
            out += "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/";
            out += Word();
            out += '/';
            out += QByteArray::number(static_cast<unsigned>(FRng() % 10000));
            out += "\"}}{\\fldrslt{\\ul\\cf3 ";
            Words(1 + FRng() % 3);
            out += "}}}\\f0\\fs20 ";
            ++FResult.hyperlinks;
            break;
        case 8:
            // Characters of the code page and beyond it.
            out += "caf\\'e9 na\\'efve \\u8364?5 \\u945?\\u946? ";
            break;
        case 9:
            out += "\\ul ";
            Words(1);
            out += "\\ulnone ";
            break;
        case 10:
            out += "\\fs28 ";
            Words(1 + FRng() % 2);
            out += "\\fs20 ";
            break;
        default:
            out += "\\f2 ";
            Words(2);
            out += "\\f0 ";
            break;
        }
        Words(2 + FRng() % 8);
        out += ' ';
    }

    void Paragraph() {
        FResult.rtf += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs20 ";
        ParagraphText();
        ++FResult.paragraphs;
    }

    void ParagraphText() {
        const int runs = 3 + int(FRng() % 10);
        for (int i = 0; i < runs; ++i)
            AddRun();
        FResult.rtf += "\\par\r\n";
    }

    // Bullets or numbering as the rich-edit control writes them: the first
    // item carries the \pn group, every item its {\pntext} lead-in.
    void List(bool bullets) {
        QByteArray &out = FResult.rtf;
        const int items = 3 + int(FRng() % 4);
        for (int i = 0; i < items; ++i) {
            if (bullets)
                out += "{\\pntext\\f1\\'B7\\tab}";
            else
                out += "{\\pntext\\f0 " + QByteArray::number(i + 1) + ".\\tab}";
            if (i == 0) {
                out += bullets
                           ? "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                           : "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
                out += "\\fi-360\\li720\\sa200\\sl276\\slmult1\\f0\\fs20 ";
            }
            ParagraphText();
            ++FResult.listItems;
        }
        out += "\\pard";
    }

    void Picture() {
        const QByteArray png = MakePng(FResult.pictures);
        QByteArray &out = FResult.rtf;
        out += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs20 ";
        out += "{\\pict\\pngblip\\picw6350\\pich4233\\picwgoal3600\\pichgoal2400 ";
        AppendHex(out, png);
        out += "}\\par\r\n";
        ++FResult.pictures;
        FResult.pictureBytes += png.size();
    }

    qsizetype FTarget;
    TGenerated FResult;
    std::mt19937 FRng{20240601u};
};

// ---------------------------------------------------------------- measuring

// The document Qt's HTML import loads into: it finds the pictures the HTML
// names the way a document finds files, here from the generated PNG bytes.
class THtmlDocument : public QTextDocument {
public:
    explicit THtmlDocument(const QHash<QString, QByteArray> *pictures) : FPictures(pictures) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override {
        const auto it = FPictures->constFind(name.toString());
        if (type != QTextDocument::ImageResource || it == FPictures->constEnd())
            return QTextDocument::loadResource(type, name);
        const QImage image = QImage::fromData(*it);
        addResource(type, name, image);
        return image;
    }

private:
    const QHash<QString, QByteArray> *FPictures;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ElapsedMs(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Bytes of heap in use (glibc: small blocks plus mmap'ed blocks); -1 elsewhere.
qint64 HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#else
    return -1;
#endif
}

// The image names the reader gave the pictures, mapped to their PNG bytes.
QHash<QString, QByteArray> PicturesOf(const QTextDocument &doc) {
    QHash<QString, QByteArray> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            const QVariant bytes = doc.resource(QTextDocument::UserResource, QUrl(name));
            if (bytes.userType() == QMetaType::QByteArray) {
                pictures.insert(name, bytes.toByteArray());
            } else {
                // The reader kept only the decoded picture: hand Qt a PNG of it.
                const QImage image =
                    doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                pictures.insert(name, png);
            }
        }
    }
    return pictures;
}

void ForcePictures(QTextDocument &doc, const QHash<QString, QByteArray> &pictures) {
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it)
        doc.resource(QTextDocument::ImageResource, QUrl(it.key()));
}

QString Mb(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) + " MB";
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 7;
    const double sizeMb = args.size() > 2 ? std::max(0.01, args[2].toDouble()) : 5.0;

    const TGenerated gen = TGenerator(qsizetype(sizeMb * 1024 * 1024)).Run();
    std::printf("document: %s RTF, %d paragraphs, %d list items, %d wiki links, %d hyperlinks, "
                "%d PNG pictures (%s of PNG)\n",
                qPrintable(Mb(gen.rtf.size())), gen.paragraphs, gen.listItems, gen.wikiLinks,
                gen.hyperlinks, gen.pictures, qPrintable(Mb(gen.pictureBytes)));

    // The document as the reader builds it, and the same content as HTML.
    QTextDocument reference;
    QStringList warnings;
    rtf::ReadRtf(gen.rtf, &reference, &warnings);
    const QString html = reference.toHtml();
    const QHash<QString, QByteArray> pictures = PicturesOf(reference);
    std::printf("read: %d blocks, %d characters, %lld warnings; HTML: %s; pictures found: %lld\n",
                reference.blockCount(), reference.characterCount(),
                static_cast<long long>(warnings.size()), qPrintable(Mb(html.toUtf8().size())),
                static_cast<long long>(pictures.size()));

    std::vector<double> readMs, writeMs, setHtmlMs, toHtmlMs, extractMs, readTextMs;
    bool sameExtractedText = true;
    qsizetype writtenSize = 0;
    for (int run = 0; run < runs; ++run) {
        // Runs are interleaved so that a busy machine slows both sides alike.
        QElapsedTimer timer;
        {
            QTextDocument doc;
            timer.start();
            rtf::ReadRtf(gen.rtf, &doc);
            readMs.push_back(ElapsedMs(timer));
        }
        {
            THtmlDocument doc(&pictures);
            timer.start();
            doc.setHtml(html);
            setHtmlMs.push_back(ElapsedMs(timer));
        }
        timer.start();
        const QByteArray written = rtf::WriteRtf(&reference);
        writeMs.push_back(ElapsedMs(timer));
        writtenSize = written.size();
        timer.start();
        const QString exported = reference.toHtml();
        toHtmlMs.push_back(ElapsedMs(timer));
        Q_UNUSED(exported);
        QString viaDocument;
        {
            QTextDocument doc;
            timer.start();
            rtf::ReadRtf(gen.rtf, &doc);
            viaDocument = doc.toPlainText();
            readTextMs.push_back(ElapsedMs(timer));
        }
        timer.start();
        const QString extracted = rtf::RtfToPlainText(gen.rtf);
        extractMs.push_back(ElapsedMs(timer));
        viaDocument.remove(QChar::ObjectReplacementCharacter);
        sameExtractedText = sameExtractedText && extracted == viaDocument;
    }

    // Heap held by each loaded document: the growth of the heap in use from
    // before the document is made until it is loaded (the input stays alive
    // throughout, and the timed runs above have warmed Qt's caches).
    const qint64 heap0 = HeapInUse();
    auto ours = std::make_unique<QTextDocument>();
    rtf::ReadRtf(gen.rtf, ours.get());
    const qint64 oursHeap = HeapInUse() - heap0;
    const qint64 heap1 = HeapInUse();
    auto qts = std::make_unique<THtmlDocument>(&pictures);
    qts->setHtml(html);
    const qint64 qtHeap = HeapInUse() - heap1;
    ForcePictures(*qts, pictures);
    const qint64 qtHeapWithPictures = HeapInUse() - heap1;
    const bool sameText = ours->toPlainText() == qts->toPlainText();

    const double read = Median(readMs), write = Median(writeMs);
    const double setHtml = Median(setHtmlMs), toHtml = Median(toHtmlMs);
    std::printf("runs=%d (medians in ms; written RTF %s)\n", runs, qPrintable(Mb(writtenSize)));
    std::printf("read_ms=%.1f\n", read);
    std::printf("write_ms=%.1f\n", write);
    std::printf("qt_sethtml_ms=%.1f\n", setHtml);
    std::printf("qt_tohtml_ms=%.1f\n", toHtml);
    std::printf("read_ratio=%.3f\n", read / setHtml);
    std::printf("write_ratio=%.3f\n", write / toHtml);
    const double extract = Median(extractMs), readText = Median(readTextMs);
    std::printf("text_extract_ms=%.1f\n", extract);
    std::printf("text_via_document_ms=%.1f   (ReadRtf + toPlainText)\n", readText);
    std::printf("text_ratio=%.3f   (extractor over ReadRtf + toPlainText; %.1f times faster)\n",
                extract / readText, readText / extract);
    std::printf("same_extracted_text=%s\n", sameExtractedText ? "yes" : "NO");
    if (heap0 >= 0) {
        std::printf(
            "memory: heap in use after loading, glibc mallinfo2 (uordblks + hblkhd) growth\n");
        std::printf("mem_ours_mb=%.2f\n", double(oursHeap) / (1024.0 * 1024.0));
        std::printf("mem_qt_mb=%.2f   (setHtml; Qt loads pictures only when drawn)\n",
                    double(qtHeap) / (1024.0 * 1024.0));
        std::printf("mem_qt_pictures_mb=%.2f   (setHtml, then every picture loaded)\n",
                    double(qtHeapWithPictures) / (1024.0 * 1024.0));
        std::printf("mem_ratio=%.3f   (ours over Qt with pictures loaded)\n",
                    double(oursHeap) / double(qtHeapWithPictures));
    } else {
        std::printf("memory: not measured (needs glibc 2.33 or later)\n");
    }
    std::printf("same_plain_text=%s\n", sameText ? "yes" : "NO");
    return 0;
}
