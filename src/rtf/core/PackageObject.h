// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file embedded in RTF as an OLE package object, the way rich-edit controls
// keep an inserted file:
//   {\object\objemb{\*\objclass Package}\objwW\objhH{\*\objdata HEX}{\result{\pict ...}}}
// The object data is an OLE 1.0 embedded object of the class "Package" whose
// native data is the packager's: the file's name, its bytes, and the name
// again in UTF-16. A reader that knows no objects skips the group or shows
// its result picture.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace rtf {

struct TPackagedFile {
    QString Name;
    QByteArray Bytes;
};

class TPackageObject {
public:
    // The \object group of a file, shown as the PNG picture preview of the
    // given size in pixels.
    static QByteArray Group(const TPackagedFile &file, const QByteArray &previewPng,
                            QSize previewPixels);
    // The file an \object group holds, when it is a package.
    static std::optional<TPackagedFile> Parse(QByteArrayView group);

    // The OLE 1.0 object data alone, and back.
    static QByteArray ObjectData(const TPackagedFile &file);
    static std::optional<TPackagedFile> ParseObjectData(QByteArrayView data);
};

} // namespace rtf
