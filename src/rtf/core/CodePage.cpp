// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/CodePage.h"

#include <QByteArray>
#include <QList>

#include <mutex>

namespace rtf {

namespace {
QList<QByteArray> DecoderNames(int cp) {
    switch (cp) {
    case 932:
    case 10001: // Mac Japanese: close enough to Shift_JIS for text
        return {"windows-31j", "Shift_JIS"};
    case 936:
        return {"GBK", "windows-936"};
    case 949:
        return {"windows-949", "cp949"};
    case 950:
        return {"windows-950", "Big5"};
    case 437:
        return {"IBM437", "cp437"};
    case 10000:
        return {"macintosh"};
    case 20932:
        return {"EUC-JP"};
    case 54936:
        return {"GB18030"};
    case 65001:
        return {"UTF-8"};
    default:
        return {"windows-" + QByteArray::number(cp), "cp" + QByteArray::number(cp),
                "ibm-" + QByteArray::number(cp)};
    }
}

bool IsDoubleByte(int cp) {
    return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 10001 || cp == 20932 ||
           cp == 54936 || cp == 65001 || cp == 1361;
}
// The decoder of a code page; Windows-1252 (and number set to it) when
// there is none.
std::unique_ptr<QStringDecoder> MakeDecoder(int codePage, int &number) {
    for (const QByteArray &name : DecoderNames(codePage)) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (decoder->isValid())
            return decoder;
    }
    number = 1252;
    return std::make_unique<QStringDecoder>("windows-1252");
}

struct TSingleBytePage {
    int Number = 0;
    bool Valid = false;
    std::array<char16_t, 256> Table{};
};

// The table of a single-byte page, built once in the process: building it
// asks the decoder for each of the 256 bytes, which costs more than reading
// a short document, and every document makes its own code pages.
const TSingleBytePage &SingleBytePage(int codePage) {
    static std::mutex lock;
    static std::map<int, TSingleBytePage> pages;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = pages.find(codePage);
    if (found != pages.end())
        return found->second;
    TSingleBytePage page;
    page.Number = codePage;
    const std::unique_ptr<QStringDecoder> decoder = MakeDecoder(codePage, page.Number);
    page.Valid = decoder->isValid();
    for (int i = 0; i < 256; ++i) {
        const char byte = char(i);
        decoder->resetState();
        const QString s = (*decoder)(QByteArrayView(&byte, 1));
        page.Table[size_t(i)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
    }
    // Entries of a std::map stay where they are as others are added.
    return pages.emplace(codePage, page).first->second;
}
} // namespace

TCodePage::TCodePage(int codePage) : FNumber(codePage) {
    if (codePage == Symbol) {
        // The Symbol font's characters live in the private use area as on
        // Windows; its bullet is the one character people rely on.
        for (int i = 0; i < 256; ++i)
            FTable[i] = i < 0x20 ? char16_t(i) : char16_t(0xF000 + i);
        FTable[0xB7] = 0x2022;
        FValid = true;
        return;
    }
    FSingleByte = !IsDoubleByte(codePage);
    if (FSingleByte) {
        const TSingleBytePage &page = SingleBytePage(codePage);
        FNumber = page.Number;
        FValid = page.Valid;
        FTable = page.Table;
        return;
    }
    FDecoder = MakeDecoder(codePage, FNumber);
    FValid = FDecoder->isValid();
}

void TCodePage::Decode(const char *bytes, qsizetype length, QString &out) {
    if (FSingleByte || !FDecoder) {
        const qsizetype start = out.size();
        out.resize(start + length);
        QChar *dst = out.data() + start;
        for (qsizetype i = 0; i < length; ++i)
            dst[i] = QChar(FTable[static_cast<unsigned char>(bytes[i])]);
        return;
    }
    FDecoder->resetState();
    out += (*FDecoder)(QByteArrayView(bytes, length));
}

TCodePage &TCodePages::Get(int codePage) {
    auto it = FPages.find(codePage);
    if (it == FPages.end())
        it = FPages.emplace(codePage, std::make_unique<TCodePage>(codePage)).first;
    return *it->second;
}

int CodePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 1:
        return 0;
    case 2:
        return TCodePage::Symbol;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

} // namespace rtf
