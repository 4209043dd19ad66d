// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rtf/core/PackageObject.h"

#include <QObject>

#include <optional>

class QImage;
class QMenu;
class QPoint;
class QTemporaryDir;
class QTextEdit;

// Files embedded in a topic. A file chosen by the user goes into the topic's
// RTF whole, as a package object, and is shown as an icon with its name and
// size. A double-click on it, or "Open" in its context menu, writes it to a
// private temporary folder and opens it with the desktop's handler; "Save As..."
// writes it anywhere.
class TEmbeddedFile : public QObject {
    Q_OBJECT
public:
    explicit TEmbeddedFile(QTextEdit *editor);
    ~TEmbeddedFile() override;

    // The topic is one value of the database: larger files are refused.
    static constexpr qint64 MaxBytes = 50LL * 1024 * 1024;

    // Embeds the file at the editor's selection, as one undo step. Throws
    // std::runtime_error with the message for the user when the file is too
    // large or cannot be read.
    static void Insert(QTextEdit *editor, const QString &path);
    // The icon, name and size a file is shown as.
    static QImage Preview(const QString &name, qint64 size);

    // The embedded file at a position or under a point of the viewport.
    std::optional<rtf::TPackagedFile> FileAt(int pos) const;
    int FilePositionAt(const QPoint &viewportPos) const;

    // Writes the file to the temporary folder and opens it; returns the path.
    QString Open(int pos);
    // Writes the file to path; throws with a message when that fails.
    static void Save(const rtf::TPackagedFile &file, const QString &path);

    // Opens the file under the point; false when there is none.
    bool DoubleClick(const QPoint &viewportPos);
    void AddContextEntries(QMenu *menu, const QPoint &viewportPos);

private:
    void SaveAs(int pos);

    QTextEdit *FEditor;
    QTemporaryDir *FTempDir = nullptr;
};
