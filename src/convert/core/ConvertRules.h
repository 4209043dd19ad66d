// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/NotesStore.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The rules of reading a pre-3.0 topic folder: a folder "Topics" below the
// source folder with one RTF file per topic, and "Topics/Pos" with an optional
// position file per topic. Folders copied from Windows may spell "Topics",
// "Pos" and the extensions in any letter case, so every name is matched
// without regard to it.
namespace convert {

// The name of a child of folder that equals name without regard to letter
// case (the exact spelling first), or nothing. wantFolder chooses between
// folders and files.
std::optional<QString> FindChildIgnoringCase(const QString &folder, const QString &name,
                                             bool wantFolder);

// The folder holding the topic files: sourceDir's "Topics" in whatever letter
// case it has on disk, or nothing when there is none.
std::optional<QString> TopicsFolderOf(const QString &sourceDir);

// The message shown when sourceDir holds no "Topics"; nothing when it does.
std::optional<QString> SourceDirProblem(const QString &sourceDir);
// The folder part of a target path: "/notes/x.jdb" gives "/notes", "/x.jdb"
// gives "/" (the root keeps its separator), a bare file name the empty text.
QString TargetFolderOf(const QString &targetFile);
// The message shown when the target's folder does not exist (also for an
// empty target or one without a folder part); nothing when it does.
std::optional<QString> TargetFileProblem(const QString &targetFile);

// A topic's title: the file name without the text from its last ".".
QString TopicNameOf(const QString &fileName);

// A topic file's text as the database keeps it: read as lines (each CR LF, CR
// or LF ends one) and joined again with CR LF after every line, the last
// included. The bytes themselves are kept as they are.
QByteArray TopicContentOf(const QByteArray &fileBytes);

// The position in a position file's text: the lines "l=", "t=", "w=" and "h="
// (names in any letter case, the first line of a name counts) give left, top,
// width and height; 0 for each one missing. Throws std::runtime_error
// "'<text>' is not a valid integer value" for a value that is not a 32-bit
// decimal integer (blanks around it are allowed).
TTopicPos PositionOf(const QByteArray &fileBytes);

} // namespace convert
