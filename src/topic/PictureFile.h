// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QTextEdit;

// A picture read from a file to be put into a topic: a Windows bitmap, GIF,
// JPEG or PNG. PNG and JPEG are kept as the file has them; bitmaps and GIFs
// become PNG, the form the RTF of a topic holds them in.
class TPictureFile {
public:
    // Reads the file. A file that is not a picture of the four kinds throws
    // std::runtime_error with the message for the user: "Bitmap image is not
    // valid" for a bitmap, otherwise one that names the file.
    static TPictureFile Load(const QString &path);

    // Puts the picture in place of the editor's selection, shown at its own
    // size, as one undo step; the picture is selected afterwards.
    void InsertInto(QTextEdit *editor) const;

    // The most pixels a picture may have: a picture whose header declares
    // more (or that decodes to more) is refused before it is decoded again.
    static constexpr qint64 MaxPixels = 100'000'000;
    // Throws std::runtime_error with the message for the user when pixels is
    // beyond MaxPixels: "The picture is too large (W × H pixels; at most 100
    // megapixels)."
    static void CheckPixels(QSize pixels);

    QByteArray Bytes; // PNG or JPEG
    QSize Pixels;
};
