// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Pasted HTML names its pictures by address. A picture carried in the text
// itself (a "data:" address) can be pasted; one that names a file, a web
// address or any other scheme is never loaded: its <img> tag is replaced by
// its alternative text, so that the words it stood for stay in the note.
// Works in one pass over the text, whatever it holds.
QString ReplaceOutsidePictures(const QString &html);
