// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The number of maximal runs of separators in text. Word characters are the
// ASCII letters, the digits and "_"; everything else separates.
int WordCount(const QString &text);
// The number of words as a reader counts them: a word is a run of letters of
// any script (with their combining marks), digits and "_", which may hold a
// hyphen or an apostrophe ("well-known", "don't") between two such characters.
int ReaderWordCount(const QString &text);
// The serial number of the volume holding path as 8 upper-case hex digits,
// or the empty text when it cannot be read.
QString VolumeSerial(const QString &path);
// The user's documents folder, or the empty text when it cannot be resolved.
QString DocumentsFolderPath();
int Larger(int a, int b);
int Smaller(int a, int b);
