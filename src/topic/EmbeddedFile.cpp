// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/EmbeddedFile.h"

#include "rtf/RtfFormat.h"
#include "topic/PictureResizer.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <stdexcept>

namespace {

// The message becomes the what() of a std::runtime_error, in UTF-8. Each failure below ends the
// operation at that point.
[[noreturn]] void Fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

// One decimal, powers of 1024 with the traditional unit names: 1536 bytes is shown as "1.5 KB" in
// the system locale.
QString SizeText(qint64 size) {
    return QLocale::system().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
}

// A name that is only a name: no folders, nothing a file system refuses.
QString SafeFileName(const QString &name) {
    // Backslashes become slashes first, so that a Windows path loses its folders on any platform.
    // Example: "..\x\a:b.txt" becomes "a:b.txt", and then "ab.txt" once the ':' is removed.
    QString safe = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    safe.removeIf(
        [](QChar c) { return c.unicode() < 0x20 || QStringLiteral(":*?\"<>|").contains(c); });
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("embedded file");
    return safe;
}

} // namespace

// Parented to the editor, so it is deleted with it.
TEmbeddedFile::TEmbeddedFile(QTextEdit *editor) : QObject(editor), FEditor(editor) {
    setObjectName(QStringLiteral("EmbeddedFile"));
}

// Deleting the temporary folder removes it with everything inside, including each opening's
// subfolder and file. Opened files therefore last until this object goes.
TEmbeddedFile::~TEmbeddedFile() {
    delete FTempDir;
}

// Lays out a 36-pixel icon column, the text, and an 8-pixel margin, at a height of 36. A name at
// most 260 pixels wide after eliding and a text width of 100 give a 144 by 36 image.
QImage TEmbeddedFile::Preview(const QString &name, qint64 size) {
    const QFont font = FormFont();
    const QFontMetrics metrics(font);
    const QString shownName = metrics.elidedText(name, Qt::ElideMiddle, 260);
    const QString sizeText = SizeText(size);
    const int textWidth =
        std::max(metrics.horizontalAdvance(shownName), metrics.horizontalAdvance(sizeText));
    const int w = 36 + textWidth + 8, h = 36;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xb0, 0xb0, 0xb0));
    // The half-pixel offset puts the one-pixel frame on pixel centres, so antialiasing keeps it
    // sharp.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // A page with a folded corner.
    QPainterPath page;
    page.moveTo(8, 5);
    page.lineTo(20, 5);
    page.lineTo(27, 12);
    page.lineTo(27, 31);
    page.lineTo(8, 31);
    page.closeSubpath();
    p.setBrush(QColor(0xf4, 0xf6, 0xfa));
    p.setPen(QPen(QColor(0x50, 0x60, 0x80), 1.2));
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(20, 5), QPointF(20, 12), QPointF(27, 12)}));
    p.setFont(font);
    p.setPen(Qt::black);
    // The name fills the upper half and the size the lower half, raised by 2 pixels.
    p.drawText(QRect(36, 2, textWidth + 4, h / 2), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawText(QRect(36, h / 2 - 2, textWidth + 4, h / 2), Qt::AlignLeft | Qt::AlignVCenter,
               sizeText);
    p.end();
    return img;
}

// The size from QFileInfo refuses a large file before it is read. The read itself takes at most
// MaxBytes + 1, so a file that grew since then is still caught by the second check.
void TEmbeddedFile::Insert(QTextEdit *editor, const QString &path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.size() > MaxBytes)
        Fail(QStringLiteral("\"%1\" is larger than 50 MB and cannot be embedded in a topic.")
                 .arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("\"%1\" cannot be read: %2").arg(shown, file.errorString()));
    rtf::TPackagedFile packaged;
    packaged.Name = info.fileName();
    packaged.Bytes = file.read(MaxBytes + 1);
    if (packaged.Bytes.size() > MaxBytes)
        Fail(QStringLiteral("\"%1\" is larger than 50 MB and cannot be embedded in a topic.")
                 .arg(shown));
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("\"%1\" cannot be read: %2").arg(shown, file.errorString()));

    // One preview serves both as the package's picture inside the RTF and as what the editor
    // draws.
    const QImage preview = Preview(packaged.Name, packaged.Bytes.size());
    QTextCharFormat f;
    f.setObjectType(rtf::OpaqueObjectType);
    f.setProperty(rtf::OpaqueRtfProperty,
                  rtf::TPackageObject::Group(packaged, rtf::PngBytes(preview), preview.size()));
    f.setProperty(rtf::OpaqueLabelProperty, QStringLiteral("Object: Package"));
    f.setProperty(rtf::OpaqueWidthProperty, qreal(preview.width()));
    f.setProperty(rtf::OpaqueHeightProperty, qreal(preview.height()));
    f.setProperty(rtf::OpaquePreviewProperty, preview);
    // The document needs the object handler before it can lay out the object character inserted
    // below.
    rtf::RegisterObjectHandler(editor->document());
    QTextCursor c = editor->textCursor();
    c.beginEditBlock();
    c.insertText(QString(QChar::ObjectReplacementCharacter), f);
    c.endEditBlock();
    editor->setTextCursor(c);
    editor->ensureCursorVisible();
}

// The position must hold an object replacement character. The cursor at pos + 1 reads that
// character's format, and only an opaque object's RTF is parsed as a package.
std::optional<rtf::TPackagedFile> TEmbeddedFile::FileAt(int pos) const {
    const QTextDocument *doc = FEditor->document();
    if (pos < 0 || doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
        return std::nullopt;
    QTextCursor c(FEditor->document());
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    if (f.objectType() != rtf::OpaqueObjectType)
        return std::nullopt;
    return rtf::TPackageObject::Parse(f.property(rtf::OpaqueRtfProperty).toByteArray());
}

int TEmbeddedFile::FilePositionAt(const QPoint &viewportPos) const {
    // cursorForPosition gives the nearest boundary, which lies before or after the object
    // depending on the half clicked, so both at and at - 1 are tried.
    const int at = FEditor->cursorForPosition(viewportPos).position();
    for (int pos : {at, at - 1}) {
        if (pos < 0 || FEditor->document()->characterAt(pos) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor c(FEditor->document());
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        if (f.objectType() != rtf::OpaqueObjectType)
            continue;
        const QSizeF size(f.doubleProperty(rtf::OpaqueWidthProperty),
                          f.doubleProperty(rtf::OpaqueHeightProperty));
        // Besides the character, the point must fall inside the object's drawn rectangle, so a
        // click beside it on the same line does not count.
        if (TPictureResizer::InlineObjectRect(FEditor, pos, size).contains(viewportPos) &&
            FileAt(pos))
            return pos;
    }
    return -1;
}

QString TEmbeddedFile::Open(int pos) {
    const std::optional<rtf::TPackagedFile> file = FileAt(pos);
    if (!file)
        return {};
    // The shared folder is made on the first opening, under the system temp folder, and made again
    // if it has become invalid.
    if (!FTempDir || !FTempDir->isValid()) {
        delete FTempDir;
        FTempDir = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("jotwell-XXXXXX")));
        if (!FTempDir->isValid())
            Fail(QStringLiteral("No temporary folder for opening \"%1\": %2")
                     .arg(file->Name, FTempDir->errorString()));
    }
    // A folder of its own for each opening: two files of one name stay apart.
    QTemporaryDir one(QDir(FTempDir->path()).filePath(QStringLiteral("XXXXXX")));
    // Without this, the subfolder and the file in it would be removed when one goes out of scope
    // at return, before the desktop handler reads the file. Removal is left to FTempDir.
    one.setAutoRemove(false);
    if (!one.isValid())
        Fail(QStringLiteral("No temporary folder for opening \"%1\": %2")
                 .arg(file->Name, one.errorString()));
    const QString path = QDir(one.path()).filePath(SafeFileName(file->Name));
    // Save throws when writing fails, so nothing is opened then.
    Save(*file, path);
    OpenWithDesktop(QUrl::fromLocalFile(path));
    return path;
}

void TEmbeddedFile::Save(const rtf::TPackagedFile &file, const QString &path) {
    QFile out(path);
    // A short write or a failed flush counts as failure, not just a failed open. The existing file
    // is truncated.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(file.Bytes) != file.Bytes.size() || !out.flush())
        Fail(QStringLiteral("\"%1\" cannot be written: %2")
                 .arg(QDir::toNativeSeparators(path), out.errorString()));
}

void TEmbeddedFile::SaveAs(int pos) {
    const std::optional<rtf::TPackagedFile> file = FileAt(pos);
    if (!file)
        return;
    // The dialog proposes the documents folder and the cleaned name. Cancelling gives the empty
    // path, and then nothing is written.
    const QString path = QFileDialog::getSaveFileName(
        FEditor, QStringLiteral("Save As"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(SafeFileName(file->Name)));
    if (!path.isEmpty())
        Save(*file, path);
}

// Returns true as soon as a file is under the point, whatever opening it then does.
bool TEmbeddedFile::DoubleClick(const QPoint &viewportPos) {
    const int pos = FilePositionAt(viewportPos);
    if (pos < 0)
        return false;
    guarded([&] { Open(pos); }, FEditor);
    return true;
}

void TEmbeddedFile::AddContextEntries(QMenu *menu, const QPoint &viewportPos) {
    const int pos = FilePositionAt(viewportPos);
    if (pos < 0)
        return;
    menu->addSeparator();
    QAction *open = menu->addAction(QStringLiteral("&Open"));
    open->setObjectName(QStringLiteral("aEmbeddedOpen"));
    // The position is captured when the menu is built, so the actions act on the file that was
    // under the point then.
    connect(open, &QAction::triggered, this, [this, pos] { guarded([&] { Open(pos); }, FEditor); });
    QAction *save = menu->addAction(QStringLiteral("Save &As..."));
    save->setObjectName(QStringLiteral("aEmbeddedSaveAs"));
    connect(save, &QAction::triggered, this,
            [this, pos] { guarded([&] { SaveAs(pos); }, FEditor); });
}
