// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Splits RTF bytes into tokens. It knows RTF's lexical rules only: braces,
// control words with their optional numeric parameter, control symbols, hex
// escapes, binary data and runs of text. What a control word means is for
// whoever reads the tokens.

#include <QByteArrayView>

#include <string_view>

namespace rtf {

enum class TTokenKind : uint8_t {
    End,           // no more input
    GroupStart,    // {
    GroupEnd,      // }
    ControlWord,   // \word or \wordN (word and param)
    ControlSymbol, // \ and one character that is not a letter (symbol)
    HexChar,       // \'hh (byte)
    BadHex,        // \' not followed by two hex digits; what it took is skipped
    Binary,        // \binN and the N bytes after it (bytes)
    Text,          // a run of characters other than \ { } CR LF NUL (bytes)
};

// The value of a hex digit, or -1 for any other character.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct TToken {
    TTokenKind kind = TTokenKind::End;
    bool hasParam = false;
    bool truncated = false; // Binary: the file ends before the bytes it announced
    char symbol = 0;
    uchar byte = 0;
    int param = 0;         // clamped to the range of int
    qsizetype start = 0;   // where the token begins in the input (the backslash of a word)
    qsizetype end = 0;     // just past the token
    std::string_view word; // at most MaxWordLength letters
    QByteArrayView bytes;
};

class TRtfTokenizer {
public:
    // The longest control word kept; longer ones are cut (no real word is that long).
    static constexpr qsizetype MaxWordLength = 32;

    explicit TRtfTokenizer(QByteArrayView data) : FData(data) {}
    TToken Next();
    qsizetype Position() const { return FPos; }
    // True when only white space and control characters are left.
    bool RestIsBlank() const;

private:
    QByteArrayView FData;
    qsizetype FPos = 0;
};

} // namespace rtf
