// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/RtfTokenizer.h"

namespace rtf {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool EndsText(char c) {
    return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0';
}

} // namespace

// Any byte at or below the space counts as blank, including control characters, and only the bytes
// from the current position on are looked at.
bool TRtfTokenizer::RestIsBlank() const {
    for (qsizetype k = FPos; k < FData.size(); ++k)
        if (uchar(FData[k]) > ' ')
            return false;
    return true;
}

// Each call returns one token and moves past it; at the end of the input it returns an End token
// whose start and end are both the input's length, so calling again keeps giving End.
TToken TRtfTokenizer::Next() {
    const char *p = FData.data();
    const qsizetype n = FData.size();
    TToken t;
    // Line ends and NUL bytes between tokens mean nothing.
    while (FPos < n && (p[FPos] == '\r' || p[FPos] == '\n' || p[FPos] == '\0'))
        ++FPos;
    t.start = FPos;
    if (FPos >= n) {
        t.end = FPos;
        return t;
    }
    const char c = p[FPos];
    if (c == '{' || c == '}') {
        t.kind = c == '{' ? TTokenKind::GroupStart : TTokenKind::GroupEnd;
        t.end = ++FPos;
        return t;
    }
    // A text run stops before a backslash, a brace, CR, LF or NUL, so line ends never appear in a
    // Text token; the next call skips them.
    if (c != '\\') {
        const qsizetype s = FPos;
        while (FPos < n && !EndsText(p[FPos]))
            ++FPos;
        t.kind = TTokenKind::Text;
        t.bytes = FData.sliced(s, FPos - s);
        t.end = FPos;
        return t;
    }
    ++FPos;
    if (FPos >= n) {
        t.end = FPos;
        return t; // a lone backslash at the end: nothing more
    }
    const char d = p[FPos];
    if (IsLetter(d)) {
        const qsizetype ws = FPos;
        while (FPos < n && IsLetter(p[FPos]))
            ++FPos;
        t.kind = TTokenKind::ControlWord;
        // The position moves past every letter even when the word is cut to MaxWordLength, so an
        // overlong word still ends where its letters end.
        t.word = std::string_view(p + ws, std::min(FPos - ws, MaxWordLength));
        bool neg = false;
        qint64 value = 0;
        // A minus counts only when a digit follows it: in "\li-x" the word has no parameter and
        // "-x" is read as text.
        if (FPos + 1 < n && p[FPos] == '-' && p[FPos + 1] >= '0' && p[FPos + 1] <= '9') {
            neg = true;
            ++FPos;
        }
        while (FPos < n && p[FPos] >= '0' && p[FPos] <= '9') {
            t.hasParam = true;
            // Digits past the point where the value reaches 1e11 are still consumed but no longer
            // added, which keeps the value inside qint64. The clamp below then gives 2147483647
            // for "\fs99999999999999" and -2147483647 for its negative.
            if (value < 100000000000LL)
                value = value * 10 + (p[FPos] - '0');
            ++FPos;
        }
        if (FPos < n && p[FPos] == ' ')
            ++FPos; // the space that ends a word is part of it
        if (value > 2147483647LL)
            value = 2147483647LL;
        t.param = int(neg ? -value : value);
        // A negative count takes no bytes, and a count past the input's end takes only what is
        // left and sets truncated.
        if (t.word == "bin") {
            // Binary data: the parameter says how many bytes follow.
            const qsizetype len = std::max(0, t.param);
            const qsizetype take = std::min(len, n - FPos);
            t.kind = TTokenKind::Binary;
            t.truncated = take < len;
            t.bytes = FData.sliced(FPos, take);
            FPos += take;
        }
        t.end = FPos;
        return t;
    }
    if (d == '\'') {
        ++FPos;
        const int hi = FPos < n ? HexValue(p[FPos]) : -1;
        const int lo = FPos + 1 < n ? HexValue(p[FPos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            // The two characters of a broken escape are still the escape's
            // (a group's braces and a control word's backslash are not).
            t.kind = TTokenKind::BadHex;
            for (int k = 0; k < 2 && FPos < n && p[FPos] != '\\' && p[FPos] != '{' &&
                            p[FPos] != '}' && p[FPos] != '\r' && p[FPos] != '\n';
                 ++k)
                ++FPos;
        } else {
            t.kind = TTokenKind::HexChar;
            t.byte = uchar(hi * 16 + lo);
            FPos += 2;
        }
        t.end = FPos;
        return t;
    }
    // Any other character after the backslash, such as "*", "~", "\\", a digit or a space, becomes
    // a one-character ControlSymbol.
    t.kind = TTokenKind::ControlSymbol;
    t.symbol = d;
    t.end = ++FPos;
    return t;
}

} // namespace rtf
