// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TopicCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

// The file: a header of fixed size, then the rows.
//   magic "JWTOPICS", format version (u32),
//   identity: change counter (u32), size (i64), modification time in ms (i64),
//   length of the rows (u64), hash of the rows (u64: FNV-1a over their
//   little-endian 8-byte words, then over the bytes left);
// the rows:
//   namespace count (u32), per namespace: id (i64), title length (u32), title;
//   topic count (u32), per topic: id (i32), namespace (i64), title flag (u8:
//   1 when the title is text), title length (u32), title.
// Numbers are little-endian.
namespace {

constexpr char Magic[8] = {'J', 'W', 'T', 'O', 'P', 'I', 'C', 'S'};
constexpr quint32 FormatVersion = 2;
constexpr int HeaderSize = 8 + 4 + 4 + 8 + 8 + 8 + 8;

// FNV-1a taken eight bytes at a step: the rows are checked at every start,
// and at 100,000 topics a step per byte cost several milliseconds of it.
quint64 RowsHash(const char *data, qsizetype size) {
    constexpr quint64 Prime = 1099511628211ULL;
    quint64 hash = 14695981039346656037ULL;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        hash ^= qFromLittleEndian<quint64>(data + i);
        hash *= Prime;
    }
    for (; i < size; ++i) {
        hash ^= quint8(data[i]);
        hash *= Prime;
    }
    return hash;
}

template <class T> void Put(QByteArray &out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void PutBytes(QByteArray &out, const QByteArray &bytes) {
    Put<quint32>(out, quint32(bytes.size()));
    out.append(bytes);
}

// Reads numbers and byte strings from a buffer; once it runs past the end it
// stays failed.
class TReader {
public:
    TReader(const char *data, qsizetype size) : FData(data), FLeft(size) {}
    template <class T> T Get() {
        if (FLeft < qsizetype(sizeof(T))) {
            FFailed = true;
            FLeft = 0;
            return T();
        }
        const T value = qFromLittleEndian<T>(FData);
        FData += sizeof(T);
        FLeft -= sizeof(T);
        return value;
    }
    QByteArrayView View() {
        const quint32 size = Get<quint32>();
        if (FFailed || FLeft < qsizetype(size)) {
            FFailed = true;
            FLeft = 0;
            return QByteArrayView();
        }
        const QByteArrayView bytes(FData, size);
        FData += size;
        FLeft -= size;
        return bytes;
    }
    bool Failed() const { return FFailed; }
    bool AtEnd() const { return FLeft == 0; }
    qsizetype Left() const { return FLeft; }

private:
    const char *FData;
    qsizetype FLeft;
    bool FFailed = false;
};

} // namespace

std::optional<TDatabaseIdentity> TDatabaseIdentity::Of(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return std::nullopt;
    const QFileInfo info(fileName);
    TDatabaseIdentity identity;
    identity.ChangeCounter = qFromBigEndian<quint32>(header.constData() + 24);
    identity.Size = info.size();
    identity.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
    return identity;
}

QString TTopicCache::FileFor(const QString &databasePath) {
    const QString absolute = QDir::cleanPath(QFileInfo(databasePath).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/jotwell");
    return folder + QLatin1Char('/') + QFileInfo(databasePath).completeBaseName() +
           QLatin1Char('-') + QString::fromLatin1(hash) + QStringLiteral(".topics");
}

QByteArray TTopicCache::ReadIfCurrent(const QString &cacheFile, const TDatabaseIdentity &identity) {
    QFile file(cacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray header = file.read(HeaderSize);
    if (header.size() != HeaderSize || std::memcmp(header.constData(), Magic, sizeof Magic) != 0)
        return QByteArray();
    TReader reader(header.constData() + sizeof Magic, HeaderSize - qsizetype(sizeof Magic));
    if (reader.Get<quint32>() != FormatVersion)
        return QByteArray();
    TDatabaseIdentity written;
    written.ChangeCounter = reader.Get<quint32>();
    written.Size = reader.Get<qint64>();
    written.ModifiedMs = reader.Get<qint64>();
    if (!(written == identity))
        return QByteArray();
    // The rows are read only when the identity matches: a stale cache costs
    // one small read.
    const quint64 length = reader.Get<quint64>();
    if (length != quint64(file.size() - HeaderSize))
        return QByteArray();
    return header + file.readAll();
}

namespace {

// Walks the rows of contents whose header has been read; false when they do
// not end where the contents do.
bool WalkRows(const char *rows, qsizetype size, const TTopicCache::TNamespaceRow &onNamespace,
              const TTopicCache::TTopicRow &onTopic) {
    TReader reader(rows, size);
    const quint32 namespaces = reader.Get<quint32>();
    for (quint32 i = 0; i < namespaces && !reader.Failed(); ++i) {
        const qint64 id = reader.Get<qint64>();
        const QByteArrayView title = reader.View();
        if (!reader.Failed() && onNamespace)
            onNamespace(id, title);
    }
    const quint32 topics = reader.Get<quint32>();
    for (quint32 i = 0; i < topics && !reader.Failed(); ++i) {
        const qint32 id = reader.Get<qint32>();
        const qint64 ns = reader.Get<qint64>();
        const bool isText = reader.Get<quint8>() == 1;
        const QByteArrayView title = reader.View();
        if (!reader.Failed() && onTopic)
            onTopic(id, ns, title, isText);
    }
    return !reader.Failed() && reader.AtEnd();
}

} // namespace

bool TTopicCache::Parse(const QByteArray &contents, const TNamespaceRow &onNamespace,
                        const TTopicRow &onTopic) {
    if (contents.size() < HeaderSize)
        return false;
    const char *rows = contents.constData() + HeaderSize;
    const qsizetype rowsSize = contents.size() - HeaderSize;
    TReader header(contents.constData() + HeaderSize - 16, 16);
    const quint64 length = header.Get<quint64>();
    const quint64 hash = header.Get<quint64>();
    if (length != quint64(rowsSize) || hash != RowsHash(rows, rowsSize))
        return false;
    return WalkRows(rows, rowsSize, onNamespace, onTopic);
}

void TTopicCache::Rows(const QByteArray &contents, const TNamespaceRow &onNamespace,
                       const TTopicRow &onTopic) {
    if (contents.size() >= HeaderSize)
        WalkRows(contents.constData() + HeaderSize, contents.size() - HeaderSize, onNamespace,
                 onTopic);
}

bool TTopicCache::Check(const QByteArray &contents) {
    return Parse(contents, nullptr, nullptr);
}

std::optional<qint32> TTopicCache::Find(const QByteArray &contents, qint64 ns,
                                        QByteArrayView title) {
    if (contents.size() < HeaderSize)
        return std::nullopt;
    std::optional<qint32> found;
    WalkRows(contents.constData() + HeaderSize, contents.size() - HeaderSize, nullptr,
             [&](qint32 id, qint64 rowNs, QByteArrayView rowTitle, bool isText) {
                 if (isText && rowNs == ns && (!found || id < *found) && rowTitle == title)
                     found = id;
             });
    return found;
}

void TTopicCache::AddNamespace(qint64 id, const QByteArray &title) {
    Put<qint64>(FNamespaces, id);
    PutBytes(FNamespaces, title);
    ++FNamespaceCount;
}

void TTopicCache::AddTopic(qint32 id, qint64 ns, const QByteArray *title) {
    AddTopic(id, ns, title ? QByteArrayView(*title) : QByteArrayView(), title != nullptr);
}

void TTopicCache::AddTopic(qint32 id, qint64 ns, QByteArrayView title, bool isText) {
    Put<qint32>(FTopics, id);
    Put<qint64>(FTopics, ns);
    Put<quint8>(FTopics, isText ? 1 : 0);
    Put<quint32>(FTopics, quint32(title.size()));
    FTopics.append(title.data(), title.size());
    ++FTopicCount;
}

void TTopicCache::AddTopicsOf(const QByteArray &contents) {
    if (contents.size() < HeaderSize)
        return;
    // Past the namespaces, the topic count and the topic rows to the end.
    TReader reader(contents.constData() + HeaderSize, contents.size() - HeaderSize);
    const quint32 namespaces = reader.Get<quint32>();
    for (quint32 i = 0; i < namespaces && !reader.Failed(); ++i) {
        reader.Get<qint64>();
        reader.View();
    }
    const quint32 topics = reader.Get<quint32>();
    if (reader.Failed())
        return;
    const qsizetype start = contents.size() - reader.Left();
    FTopics.append(contents.constData() + start, reader.Left());
    FTopicCount += topics;
}

bool TTopicCache::Write(const QString &cacheFile, const TDatabaseIdentity &identity) const {
    QByteArray rows;
    rows.reserve(8 + FNamespaces.size() + FTopics.size());
    Put<quint32>(rows, FNamespaceCount);
    rows.append(FNamespaces);
    Put<quint32>(rows, FTopicCount);
    rows.append(FTopics);

    QByteArray header(Magic, sizeof Magic);
    Put<quint32>(header, FormatVersion);
    Put<quint32>(header, identity.ChangeCounter);
    Put<qint64>(header, identity.Size);
    Put<qint64>(header, identity.ModifiedMs);
    Put<quint64>(header, quint64(rows.size()));
    Put<quint64>(header, RowsHash(rows.constData(), rows.size()));

    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    QSaveFile file(cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    file.write(rows);
    return file.commit();
}
