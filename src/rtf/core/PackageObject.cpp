// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/PackageObject.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace rtf {

namespace {

// Written as the version both of the object header and of the presentation header that closes the
// data.
constexpr quint32 OleVersion = 0x00000501;
constexpr quint32 EmbeddedObject = 2;
// 15 twips per pixel, which is 96 pixels per inch: a preview 100 pixels wide is 1500 twips.
constexpr int TwipsPerPixel = 15;

// Little-endian: the low byte first.
void U16(QByteArray &out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void U32(QByteArray &out, quint32 v) {
    for (int k = 0; k < 4; ++k)
        out.append(char((v >> (8 * k)) & 0xFF));
}

// Zero bytes become '_' because each copy of the name is written ending in a zero byte. When no
// windows-1252 encoder is available, Latin-1 is used instead.
QByteArray Ansi(const QString &text) {
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    bytes.replace('\0', '_');
    return bytes;
}

// The length is the count of UTF-16 code units, followed by each unit in little-endian and no
// terminator.
void Unicode(QByteArray &out, const QString &text) {
    U32(out, quint32(text.size()));
    for (QChar c : text)
        U16(out, c.unicode());
}

// Writes two lowercase digits per byte and a CRLF after every 64th byte. The resize makes exactly
// that much room: 130 bytes give 260 digits plus two line ends, 264 bytes in all.
void Hex(QByteArray &out, QByteArrayView bytes) {
    static const char digits[] = "0123456789abcdef";
    const qsizetype start = out.size();
    out.resize(start + bytes.size() * 2 + bytes.size() / 64 * 2);
    char *p = out.data() + start;
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const uchar b = uchar(bytes[k]);
        *p++ = digits[b >> 4];
        *p++ = digits[b & 15];
        if (k % 64 == 63) {
            *p++ = '\r';
            *p++ = '\n';
        }
    }
    // Sets the size to the point the pointer reached.
    out.resize(p - out.constData());
}

// Reads little-endian numbers and strings, and remembers running past the end.
class TReader {
public:
    // Holds only a view, so the bytes must outlive the reader.
    explicit TReader(QByteArrayView data) : FData(data) {}
    bool Ok() const { return FOk; }
    qsizetype Left() const { return FData.size() - FPos; }
    // Once Ok is false, every later read returns 0 or an empty view. A chain of reads can
    // therefore be checked once, at its end.
    quint32 U32() {
        if (!Need(4))
            return 0;
        quint32 v = 0;
        for (int k = 0; k < 4; ++k)
            v |= quint32(uchar(FData[FPos + k])) << (8 * k);
        FPos += 4;
        return v;
    }
    quint16 U16() {
        if (!Need(2))
            return 0;
        const quint16 v = quint16(uchar(FData[FPos]) | uchar(FData[FPos + 1]) << 8);
        FPos += 2;
        return v;
    }
    QByteArrayView Bytes(qint64 n) {
        if (n < 0 || !Need(n))
            return {};
        const QByteArrayView v = FData.sliced(FPos, n);
        FPos += n;
        return v;
    }
    // A string ended by a zero byte.
    QByteArrayView ZeroEnded() {
        // With no zero byte left the reader fails. The terminator is consumed but is not part of
        // the view returned.
        const qsizetype end = FData.indexOf('\0', FPos);
        if (end < 0) {
            FOk = false;
            return {};
        }
        const QByteArrayView v = FData.sliced(FPos, end - FPos);
        FPos = end + 1;
        return v;
    }
    QString Utf16(quint32 chars) {
        // The count is doubled in qint64, so a count near 2^32 cannot overflow. A buffer too short
        // fails the reader and gives an empty string.
        const QByteArrayView b = Bytes(qint64(chars) * 2);
        QString s;
        for (qsizetype k = 0; k + 1 < b.size(); k += 2)
            s.append(QChar(char16_t(uchar(b[k]) | uchar(b[k + 1]) << 8)));
        return s;
    }

private:
    bool Need(qint64 n) {
        // Comparing n with the bytes left, rather than FPos + n with the size, keeps the sum from
        // overflowing for a huge n read from the data.
        if (!FOk || n > FData.size() - FPos) {
            FOk = false;
            return false;
        }
        return true;
    }
    QByteArrayView FData;
    qsizetype FPos = 0;
    bool FOk = true;
};

QString FromAnsi(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1252");
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}

} // namespace

QByteArray TPackageObject::ObjectData(const TPackagedFile &file) {
    // The packager's native data.
    const QByteArray name = Ansi(file.Name);
    QByteArray native;
    U16(native, 2);
    native += name + '\0'; // label
    native += name + '\0'; // where the file came from: its name only
    U16(native, 0);
    U16(native, 3); // an embedded file
    // The length counts the zero byte that follows the name.
    U32(native, quint32(name.size() + 1));
    native += name + '\0'; // the name it is written under when opened
    U32(native, quint32(file.Bytes.size()));
    native += file.Bytes;
    // Three UTF-16 copies of the name, in the order ParseObjectData reads them back: temporary
    // name, label, source.
    Unicode(native, file.Name);
    Unicode(native, file.Name);
    Unicode(native, file.Name);

    QByteArray data;
    U32(data, OleVersion);
    U32(data, EmbeddedObject);
    // The class name's length, 8, covers "Package" and its zero byte.
    U32(data, 8);
    data += QByteArray("Package", 8); // with its zero byte
    U32(data, 0);                     // no topic
    U32(data, 0);                     // no item
    // The native data is prefixed by its size, which ParseObjectData uses to slice it out.
    U32(data, quint32(native.size()));
    data += native;
    // No presentation of its own: the RTF's result picture shows it.
    U32(data, OleVersion);
    U32(data, 0);
    return data;
}

std::optional<TPackagedFile> TPackageObject::ParseObjectData(QByteArrayView data) {
    TReader r(data);
    // The version is read but not checked, so any value is accepted.
    r.U32(); // version
    if (r.U32() != EmbeddedObject)
        return std::nullopt;
    const quint32 classLength = r.U32();
    const QByteArrayView cls = r.Bytes(classLength);
    // The class only has to begin with "Package", so a length that counts the zero byte, as
    // ObjectData writes it, still matches.
    if (!r.Ok() || !cls.startsWith("Package"))
        return std::nullopt;
    // Topic and item are skipped whatever their length. A length past the end fails the reader,
    // and the check below catches that.
    r.Bytes(r.U32()); // topic
    r.Bytes(r.U32()); // item
    const QByteArrayView native = r.Bytes(r.U32());
    if (!r.Ok())
        return std::nullopt;

    TReader n(native);
    // The leading U16 is skipped, as is the one after the two names.
    n.U16();
    const QByteArrayView label = n.ZeroEnded();
    n.ZeroEnded(); // where it came from
    n.U16();
    // 3 is the same value ObjectData writes for an embedded file.
    if (n.U16() != 3) // only embedded files; a link names a file elsewhere
        return std::nullopt;
    n.Bytes(n.U32()); // the name it is written under
    const QByteArrayView bytes = n.Bytes(n.U32());
    if (!n.Ok())
        return std::nullopt;
    TPackagedFile file;
    file.Bytes = bytes.toByteArray();
    // The label, decoded as windows-1252, is the name unless a UTF-16 label follows.
    file.Name = FromAnsi(label);
    // The names in UTF-16, when the packager added them: temporary, label, source.
    if (n.Left() >= 4) {
        n.Utf16(n.U32());
        const QString unicodeLabel = n.Utf16(n.U32());
        if (n.Ok() && !unicodeLabel.isEmpty())
            file.Name = unicodeLabel;
    }
    return file;
}

QByteArray TPackageObject::Group(const TPackagedFile &file, const QByteArray &previewPng,
                                 QSize previewPixels) {
    // The object's size in twips: a 32 by 32 pixel preview gives \objw480\objh480.
    const QByteArray w = QByteArray::number(previewPixels.width() * TwipsPerPixel);
    const QByteArray h = QByteArray::number(previewPixels.height() * TwipsPerPixel);
    const QByteArray data = ObjectData(file);
    QByteArray group;
    // A guess at the final size: hex doubles both the data and the PNG, plus the line ends and
    // room for the keywords.
    group.reserve(data.size() * 2 + data.size() / 32 + previewPng.size() * 2 + 512);
    group +=
        "{\\object\\objemb{\\*\\objclass Package}\\objw" + w + "\\objh" + h + "{\\*\\objdata\r\n";
    Hex(group, data);
    // \picw and \pich are the preview's pixels. \picwgoal and \pichgoal are the same twips as
    // \objw and \objh.
    group += "}{\\result{\\pict\\pngblip\\picw" + QByteArray::number(previewPixels.width()) +
             "\\pich" + QByteArray::number(previewPixels.height()) + "\\picwgoal" + w +
             "\\pichgoal" + h + "\r\n";
    Hex(group, previewPng);
    group += "}}}";
    return group;
}

std::optional<TPackagedFile> TPackageObject::Parse(QByteArrayView group) {
    // Accepts only a group that starts exactly with {\object, so text before it, even a space,
    // gives nullopt.
    if (!group.startsWith("{\\object"))
        return std::nullopt;
    const qsizetype at = group.indexOf("\\objdata");
    if (at < 0)
        return std::nullopt;
    // The hex digits up to the end of the objdata group.
    QByteArray data;
    data.reserve((group.size() - at) / 2);
    int nibble = -1;
    // Starts just after the eight characters of \objdata and stops at the first brace or
    // backslash. Spaces and line ends between the digits are skipped.
    for (qsizetype k = at + 8; k < group.size(); ++k) {
        const char c = group[k];
        if (c == '}' || c == '{' || c == '\\')
            break;
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        // The first digit of each pair is the high half: "4f" gives 0x4F. An odd digit left at the
        // end is dropped.
        if (nibble < 0) {
            nibble = v;
        } else {
            data.append(char(nibble * 16 + v));
            nibble = -1;
        }
    }
    // Any failure inside the object data also gives nullopt.
    return ParseObjectData(data);
}

} // namespace rtf
