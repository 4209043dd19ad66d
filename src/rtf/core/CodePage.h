// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringDecoder>

#include <array>
#include <map>
#include <memory>

namespace rtf {

// Decodes the bytes of one Windows code page. Single-byte pages go through a
// table built once; double-byte pages (932, 936, 949, 950) through ICU.
class TCodePage {
public:
    explicit TCodePage(int codePage);
    int Number() const { return FNumber; }
    bool IsValid() const { return FValid; }
    // Appends the decoded bytes to out.
    void Decode(const char *bytes, qsizetype length, QString &out);

    static constexpr int Symbol = -2; // the Symbol font's private character set

private:
    int FNumber;
    bool FValid = false;
    bool FSingleByte = true;
    std::array<char16_t, 256> FTable{};
    std::unique_ptr<QStringDecoder> FDecoder;
};

// The code page of an RTF \fcharset value; 0 when the document's own page applies.
int CodePageOfCharset(int charset);

// Code pages made once each, as a document names them.
class TCodePages {
public:
    TCodePage &Get(int codePage);

private:
    std::map<int, std::unique_ptr<TCodePage>> FPages;
};

} // namespace rtf
