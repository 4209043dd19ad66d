// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/core/ConvertRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace convert {

// Tries the exact spelling first, so a folder holding both "Topics" and "topics" gives the exact
// one. Only then does it list the children, sorted by name with hidden and system entries
// included, and return the first that equals name in any letter case. An entry of the wrong kind
// is passed over: with wantFolder true, a file named "Topics" does not count.
std::optional<QString> FindChildIgnoringCase(const QString &folder, const QString &name,
                                             bool wantFolder) {
    const QFileInfo exact(QDir(folder).filePath(name));
    if (exact.exists() && exact.isDir() == wantFolder)
        return name;
    const QDir::Filters kind = wantFolder ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
    const QStringList children =
        QDir(folder).entryList(kind | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &child : children)
        if (child.compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return std::nullopt;
}

// Gives the joined path in its on-disk spelling, e.g. source "/old" holding "TOPICS" gives
// "/old/TOPICS"; a source that is missing or is a file gives nothing.
std::optional<QString> TopicsFolderOf(const QString &sourceDir) {
    // An empty source names no folder (QDir would take it for the current one).
    if (sourceDir.isEmpty() || !QFileInfo(sourceDir).isDir())
        return std::nullopt;
    const auto topics = FindChildIgnoringCase(sourceDir, QStringLiteral("Topics"), true);
    if (!topics)
        return std::nullopt;
    return QDir(sourceDir).filePath(*topics);
}

// Valid exactly when TopicsFolderOf finds a folder; the message ends with the path as typed, after
// a blank line.
std::optional<QString> SourceDirProblem(const QString &sourceDir) {
    if (TopicsFolderOf(sourceDir))
        return std::nullopt;
    return QStringLiteral("This is not a valid path for a pre-3.0\n"
                          "Jotwell installation. Please check the path:\n\n") +
           sourceDir;
}

// Cuts at the last separator: "/notes/x.jdb" has its last '/' at 6 and gives "/notes"; "x.jdb" has
// none and gives the empty text.
QString TargetFolderOf(const QString &targetFile) {
    qsizetype cut = targetFile.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    // On Windows a backslash or a drive colon also ends the folder part, whichever comes last:
    // "C:\a\x.jdb" cuts at 4 and gives "C:\a".
    cut = std::max(
        {cut, targetFile.lastIndexOf(QLatin1Char('\\')), targetFile.lastIndexOf(QLatin1Char(':'))});
    if (cut >= 0 && targetFile.at(cut) == QLatin1Char(':'))
        return targetFile.left(cut + 1); // "C:x.jdb": the drive's current folder
    // "C:\x.jdb": the drive's root keeps its separator.
    if (cut == 2 && targetFile.at(1) == QLatin1Char(':'))
        return targetFile.left(3);
#endif
    if (cut < 0)
        return QString();
    if (cut == 0) // the root keeps its separator
        return targetFile.left(1);
    return targetFile.left(cut);
}

// A bare file name gives an empty folder and so a problem, as does a folder that is missing or is
// a file; the message then ends with that folder part.
std::optional<QString> TargetFileProblem(const QString &targetFile) {
    const QString folder = TargetFolderOf(targetFile);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return std::nullopt;
    return QStringLiteral("The file selected for output is in a \n"
                          "nonexistent folder. Please select a file in a valid folder.\n\n") +
           folder;
}

// Only the last extension goes: "a.b.rtf" gives "a.b", and ".rtf" gives the empty text, which
// ConvertTopic skips.
QString TopicNameOf(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QByteArray TopicContentOf(const QByteArray &fileBytes) {
    const char *const begin = fileBytes.constData();
    const char *const end = begin + fileBytes.size();
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    // Most files already end every line with CR LF, the last one included:
    // their content is the file itself.
    bool asIs = fileBytes.isEmpty() || fileBytes.endsWith("\r\n");
    // Each break must be a CR directly followed by LF, and the search resumes after the pair; a
    // lone CR, a lone LF or LF CR ends the check, so "a\r\nb\r\n" is returned as it is.
    for (const char *p = std::find_if(begin, end, isBreak); asIs && p != end;
         p = std::find_if(p + 2, end, isBreak))
        asIs = *p == '\r' && p + 1 != end && p[1] == '\n';
    if (asIs)
        return fileBytes;

    QByteArray content;
    // Only a size hint for the CRs that LF-ended lines gain, plus a final CR LF; append grows past
    // it when needed.
    content.reserve(fileBytes.size() + fileBytes.size() / 32 + 2);
    // Trace of "a\nb": "a" and CR LF, start moves past the LF, then "b" and CR LF, and lineEnd at
    // end stops it, giving "a\r\nb\r\n". A trailing break adds no empty line, since start then
    // equals end.
    for (const char *start = begin; start != end;) {
        const char *const lineEnd = std::find_if(start, end, isBreak);
        content.append(start, lineEnd - start);
        content.append("\r\n", 2);
        if (lineEnd == end)
            break;
        // A CR LF pair is skipped as one break and any other CR or LF as one, so "a\n\n" keeps its
        // empty second line.
        start = lineEnd + (*lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n' ? 2 : 1);
    }
    return content;
}

TTopicPos PositionOf(const QByteArray &fileBytes) {
    // The file's lines: each CR LF, CR or LF ends one.
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < fileBytes.size()) {
        qsizetype end = start;
        while (end < fileBytes.size() && fileBytes.at(end) != '\r' && fileBytes.at(end) != '\n')
            ++end;
        lines.append(fileBytes.mid(start, end - start));
        if (end + 1 < fileBytes.size() && fileBytes.at(end) == '\r' &&
            fileBytes.at(end + 1) == '\n')
            ++end;
        start = end + 1;
    }
    TTopicPos pos;
    qint32 *const fields[] = {&pos.X, &pos.Y, &pos.W, &pos.H};
    const char names[] = {'l', 't', 'w', 'h'};
    // Only the first line of each name is read: "L=12" sets X to 12 and later "l=" lines are never
    // looked at. " 7 " is trimmed to 7, but an empty or non-numeric first value such as "l="
    // throws.
    for (int i = 0; i < 4; ++i) {
        for (const QByteArray &line : std::as_const(lines)) {
            if (line.size() < 2 || line.at(1) != '=' ||
                (line.at(0) != names[i] && line.at(0) != names[i] - 'a' + 'A'))
                continue;
            const QString value = QString::fromUtf8(line.mid(2));
            bool ok = false;
            const int number = value.trimmed().toInt(&ok, 10);
            if (!ok)
                throw std::runtime_error(
                    QStringLiteral("'%1' is not a valid integer value").arg(value).toStdString());
            *fields[i] = number;
            break;
        }
    }
    return pos;
}

} // namespace convert
