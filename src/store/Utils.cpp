#include "store/Utils.h"

#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/statvfs.h>
#endif

namespace {

bool IsWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

} // namespace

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
