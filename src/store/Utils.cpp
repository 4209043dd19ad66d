// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Utils.h"

#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/statvfs.h>
#endif

namespace {

// Only the ASCII letters, the ASCII digits and "_" count here. Any other character, including a
// letter such as "é" or a space, is a separator.
bool IsWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

} // namespace

// Counts each step from a word character (or from the start) into a separator, so each maximal run
// of separators adds one. "ab cd" gives 1, " ab " gives 2, and both "ab" and the empty text give
// 0.
int WordCount(const QString &text) {
    int runs = 0;
    bool inSeparators = false;
    for (const QChar c : text) {
        const bool separator = !IsWordChar(c);
        if (separator && !inSeparators)
            ++runs;
        inSeparators = separator;
    }
    return runs;
}

namespace {

// Unlike IsWordChar, letters and digits of any script count, and so do combining marks, so "é"
// written as "e" plus a mark stays one word.
bool IsReaderWordChar(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_';
}

// Whether c between before and after keeps one word: a hyphen or an
// apostrophe between two word characters, a decimal or thousands separator
// between two digits ("3.14", "1,000").
bool JoinsWord(char32_t before, char32_t c, char32_t after) {
    if (c == U'-' || c == U'\u2010' || c == U'\u2011' || c == U'\'' || c == U'\u2019')
        return IsReaderWordChar(before) && IsReaderWordChar(after);
    if (c == U'.' || c == U',')
        return QChar::isDigit(before) && QChar::isDigit(after);
    return false;
}

// The code point at i (a surrogate pair counts as one) and its length in QChars.
char32_t CodePointAt(const QString &text, qsizetype i, qsizetype &length) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    length = 1;
    return c.unicode();
}

} // namespace

// A word starts at a word character met outside a word. A joiner keeps inWord set only when
// JoinsWord sees a word character on both sides. So "don't stop" gives 2 and "3.14" gives 1.
// "a--b" gives 2, because the second hyphen follows a hyphen and not a word character.
int ReaderWordCount(const QString &text) {
    int words = 0;
    bool inWord = false;
    char32_t before = 0;
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); i += length) {
        const char32_t c = CodePointAt(text, i, length);
        if (IsReaderWordChar(c)) {
            if (!inWord)
                ++words;
            inWord = true;
        } else if (inWord && i + length < text.size()) {
            qsizetype afterLength = 0;
            inWord = JoinsWord(before, c, CodePointAt(text, i + length, afterLength));
        } else {
            inWord = false;
        }
        before = c;
    }
    return words;
}

QString VolumeSerial(const QString &path) {
    if (path.isEmpty())
        return QString();
    quint32 serial = 0;
#ifdef Q_OS_WIN
    DWORD number = 0;
    if (!GetVolumeInformationW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, 0, &number,
                               nullptr, nullptr, nullptr, 0))
        return QString();
    serial = number;
#else
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    // The id may be 64 bits wide: fold it into the 8 digits shown.
    const quint64 fsid = info.f_fsid;
    // XOR folds the high half into the low half: 0x0000000100000002 becomes 0x00000003, which is
    // shown as "00000003".
    serial = quint32(fsid) ^ quint32(fsid >> 32);
#endif
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

QString DocumentsFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

int Larger(int a, int b) {
    return a > b ? a : b;
}

int Smaller(int a, int b) {
    return a < b ? a : b;
}
