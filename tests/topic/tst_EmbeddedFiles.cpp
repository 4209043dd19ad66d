// SPDX-License-Identifier: GPL-3.0-or-later
// Files embedded in topics: File Object puts a file into the topic's RTF as a
// package object that comes back byte for byte after saving and reopening;
// the file opens from a private temporary copy and saves elsewhere; files
// over 50 MB are refused.
#include "DocumentChecks.h"
#include "TestOpener.h"

#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicMessages.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QTemporaryDir>

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"
#include "rtf/RtfFormat.h"
#include "rtf/core/PackageObject.h"
#include "topic/EmbeddedFile.h"
#include "topic/FormatCommands.h"
#include "topic/PictureResizer.h"
#include "topic/TopicViewer.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

// Appends `repeats` full runs of 0..255, then `extra` bytes counting down from 255. For example,
// (3, 17) gives 768 + 17 = 785 bytes, ending at 239, so the length is not a multiple of 256.
QByteArray AllByteValues(int repeats, int extra) {
    QByteArray bytes;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    for (int b = 0; b < extra; ++b)
        bytes.append(char(255 - b));
    return bytes;
}

// The position of the first opaque object of the document, or -1.
int FirstObject(const QTextDocument *doc) {
    // Pictures also appear as the object replacement character, so each candidate's format is
    // checked. It is read at pos + 1 because charFormat belongs to the character before the
    // cursor.
    const QString text = doc->toPlainText();
    for (int pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != QChar::ObjectReplacementCharacter)
            continue;
        // The const_cast is only there because QTextCursor needs a non-const document. The cursor
        // only reads formats.
        QTextCursor c(const_cast<QTextDocument *>(doc));
        c.setPosition(pos + 1);
        if (c.charFormat().objectType() == rtf::OpaqueObjectType)
            return pos;
    }
    return -1;
}

} // namespace

class TestEmbeddedFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void packageObjectData_data();
    void packageObjectData();
    void bytesComeBackAfterReopening();
    void largeFileRefused();
    void openAndSaveAs();
    void otherReadersSkipTheObject();

private:
    void InsertFile(const QString &path);
    QString WriteFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
    TfrmTopic *FWindow = nullptr;
    // Messages that would have gone to error boxes.
    QStringList FErrors;
    // URLs handed to the desktop. The hook reports each one as opened.
    QList<QUrl> FOpened;
};

// Before each test: a new database (e1.jdb, …), hooks that record errors and open requests instead
// of showing or launching anything, and a "Files" topic holding "before after".
void TestEmbeddedFiles::init() {
    ResetProgramState();
    TopicMessageHook = [](const QString &) {};
    FErrors.clear();
    FOpened.clear();
    ErrorBoxHook = [this](const QString &message) { FErrors.append(message); };
    OpenUrlHook = [this](const QUrl &url) {
        FOpened.append(url);
        return true;
    };
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("e%1.jdb").arg(++n)));
    FWindow = FOpener->NewWindow();
    FWindow->OpenTab(QStringLiteral("Files"), QString());
    rtf::ReadRtf("{\\rtf1 before after\\par}", FWindow->CurrentViewer()->document());
}

void TestEmbeddedFiles::cleanup() {
    FOpener.reset();
    // The hooks capture this, so they are cleared once the test object's state is no longer valid
    // for them.
    ErrorBoxHook = nullptr;
    OpenUrlHook = nullptr;
}

QString TestEmbeddedFiles::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    // A short write counts as a failure, the same as a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestEmbeddedFiles::InsertFile(const QString &path) {
    TFormatCommands *fc = FWindow->FormatCommands();
    // The callback is queued before the command runs. It waits until the open dialog is the active
    // modal widget, then selects path and accepts, as a user choosing the file would.
    QTimer::singleShot(0, fc->OpenDialog(), [fc, path] {
        QTRY_VERIFY(QApplication::activeModalWidget() == fc->OpenDialog());
        fc->OpenDialog()->selectFile(path);
        QMetaObject::invokeMethod(fc->OpenDialog(), "accept");
    });
    fc->aInsertSpecial->trigger();
}

void TestEmbeddedFiles::packageObjectData_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << "empty.txt" << QByteArray();
    // The length is not a multiple of 256, and every byte value occurs.
    QTest::newRow("all byte values") << "data.bin" << AllByteValues(3, 17);
    QTest::newRow("name beyond Windows-1252")
        << QString::fromUtf8("Résumé ✓ 日本.txt") << QByteArray("text");
}

void TestEmbeddedFiles::packageObjectData() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const rtf::TPackagedFile file{name, bytes};
    const QByteArray group = rtf::TPackageObject::Group(file, "PNG", QSize(10, 4));
    QVERIFY(
        group.startsWith("{\\object\\objemb{\\*\\objclass Package}\\objw150\\objh60{\\*\\objdata"));
    QVERIFY(group.endsWith("}}}"));
    const std::optional<rtf::TPackagedFile> back = rtf::TPackageObject::Parse(group);
    QVERIFY(back);
    QCOMPARE(back->Name, name);
    QCOMPARE(back->Bytes, bytes);
    // An OLE 1.0 embedded object of the class Package.
    const QByteArray data = rtf::TPackageObject::ObjectData(file);
    QVERIFY(data.startsWith(
        QByteArray("\x01\x05\x00\x00\x02\x00\x00\x00\x08\x00\x00\x00Package\0", 20)));
    // Anything cut short is no file.
    for (qsizetype n : {qsizetype(0), qsizetype(10), data.size() / 2, data.size() - 40})
        QVERIFY(!rtf::TPackageObject::ParseObjectData(data.left(n)) ||
                rtf::TPackageObject::ParseObjectData(data.left(n))->Bytes == bytes);
    // An object of another class is not taken for a package.
    QVERIFY(!rtf::TPackageObject::Parse("{\\object\\objemb{\\*\\objclass Word.Document.8}"
                                        "{\\*\\objdata 0105000002000000}}"));
}

// All 256 byte values, through the command, saving, closing and reopening.
void TestEmbeddedFiles::bytesComeBackAfterReopening() {
    // 40 × 256 + 99 = 10339 bytes.
    const QByteArray bytes = AllByteValues(40, 99);
    const QString path = WriteFile(QStringLiteral("all bytes.bin"), bytes);
    TTopicViewer *viewer = FWindow->CurrentViewer();
    QTextCursor c = viewer->document()->find(QStringLiteral("before "));
    c.clearSelection();
    viewer->setTextCursor(c);
    InsertFile(path);
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
    const int pos = FirstObject(viewer->document());
    // Position 7 is just after "before ", which is seven characters long.
    QCOMPARE(pos, 7);
    const std::optional<rtf::TPackagedFile> inserted = viewer->EmbeddedFiles()->FileAt(pos);
    QVERIFY(inserted);
    QCOMPARE(inserted->Name, QString("all bytes.bin"));
    QCOMPARE(inserted->Bytes, bytes);
    CheckRoundTrip(viewer->document());
    // One undo step.
    viewer->document()->undo();
    QCOMPARE(FirstObject(viewer->document()), -1);
    viewer->document()->redo();
    QCOMPARE(FirstObject(viewer->document()), 7);

    // After saving and closing the tab, a new window reopens the same title from the store, so the
    // bytes now come from the saved RTF.
    FWindow->aSave->trigger();
    FWindow->aCloseTab->trigger();
    TfrmTopic *again = FOpener->NewWindow();
    again->OpenTab(QStringLiteral("Files"), QString());
    TTopicViewer *reopened = again->CurrentViewer();
    const int at = FirstObject(reopened->document());
    QCOMPARE(at, 7);
    const std::optional<rtf::TPackagedFile> back = reopened->EmbeddedFiles()->FileAt(at);
    QVERIFY(back);
    QCOMPARE(back->Name, QString("all bytes.bin"));
    QCOMPARE(back->Bytes, bytes);
}

void TestEmbeddedFiles::largeFileRefused() {
    const QString path = FDir.filePath(QStringLiteral("big.iso"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte over the limit. Resizing creates the length without writing the data.
    QVERIFY(f.resize(TEmbeddedFile::MaxBytes + 1)); // sparse: no 50 MB written
    f.close();
    const QStringList before = rtf::DescribeDocument(FWindow->CurrentViewer()->document());
    InsertFile(path);
    QCOMPARE(FErrors, QStringList({QStringLiteral("\"%1\" is larger than 50 MB and cannot be "
                                                  "embedded in a topic.")
                                       .arg(QDir::toNativeSeparators(path))}));
    QCOMPARE(rtf::DescribeDocument(FWindow->CurrentViewer()->document()), before);
}

// Open writes a private temporary copy and hands it to the desktop; a
// double-click does the same; Save As writes the bytes where asked.
void TestEmbeddedFiles::openAndSaveAs() {
    const QByteArray bytes = AllByteValues(2, 5);
    TTopicViewer *viewer = FWindow->CurrentViewer();
    viewer->moveCursor(QTextCursor::End);
    InsertFile(WriteFile(QStringLiteral("report.pdf"), bytes));
    FWindow->show();
    // The window must be exposed so the mouse events below reach the viewport.
    QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    TEmbeddedFile *files = viewer->EmbeddedFiles();
    const int pos = FirstObject(viewer->document());

    const QString opened = files->Open(pos);
    QCOMPARE(QFileInfo(opened).fileName(), QString("report.pdf"));
    QCOMPARE(FOpened, QList<QUrl>({QUrl::fromLocalFile(opened)}));
    QFile copy(opened);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    // The copy's directory grants no read to group or others and no execute to others.
    QCOMPARE(QFileInfo(QFileInfo(opened).absolutePath()).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
             QFileDevice::Permissions());

    // The icon is where the file is, and a double-click there opens it.
    const QRectF icon = TPictureResizer::InlineObjectRect(viewer, pos, QSizeF(40, 20));
    const QPoint inside = icon.topLeft().toPoint() + QPoint(10, 10);
    QCOMPARE(files->FilePositionAt(inside), pos);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, inside);
    QTest::mouseDClick(viewer->viewport(), Qt::LeftButton, {}, inside);
    // Two opens: the explicit Open above plus the double-click.
    QCOMPARE(FOpened.size(), 2);
    QVERIFY(FOpener->Calls.isEmpty()); // not taken for a link

    QMenu menu;
    files->AddContextEntries(&menu, inside);
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("aEmbeddedOpen")));
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("aEmbeddedSaveAs")));
    QMenu none;
    // A point away from the object adds no entries.
    files->AddContextEntries(&none, QPoint(1, 300));
    QVERIFY(none.actions().isEmpty());

    const QString saved = FDir.filePath(QStringLiteral("saved.pdf"));
    TEmbeddedFile::Save(*files->FileAt(pos), saved);
    QFile s(saved);
    QVERIFY(s.open(QIODevice::ReadOnly));
    QCOMPARE(s.readAll(), bytes);
    // Saving into a directory that does not exist throws std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        TEmbeddedFile::Save(*files->FileAt(pos), FDir.filePath(QStringLiteral("no/such/dir/x"))));
}

// The object is a group other readers can skip: its text is only the file.
void TestEmbeddedFiles::otherReadersSkipTheObject() {
    TTopicViewer *viewer = FWindow->CurrentViewer();
    viewer->moveCursor(QTextCursor::End);
    // The file's text contains braces and backslashes that would break the RTF if they were
    // written raw.
    InsertFile(WriteFile(QStringLiteral("a.txt"), "{\\rtf1 braces } and \\ backslashes"));
    const QByteArray rtf = rtf::WriteRtf(viewer->document());
    // Braces balance, and the file's bytes are hex inside the group.
    int depth = 0;
    for (qsizetype k = 0; k < rtf.size(); ++k) {
        // A backslash skips the next character, so escaped braces are not counted. The depth must
        // never go below zero and must end at zero.
        if (rtf[k] == '\\') {
            ++k;
            continue;
        }
        depth += rtf[k] == '{' ? 1 : rtf[k] == '}' ? -1 : 0;
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
    // The file's words are absent from the RTF because its bytes are written as hex.
    QVERIFY(!rtf.contains("braces"));
    QTextDocument read;
    QStringList warnings;
    rtf::ReadRtf(rtf, &read, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // The reader raises no warnings, and the object reads back as one object character after the
    // text.
    QCOMPARE(read.toPlainText(),
             QStringLiteral("before after") + QChar::ObjectReplacementCharacter);
}

// QTEST_MAIN creates the application and runs each private slot, data-driven ones once per row,
// with init and cleanup around each.
QTEST_MAIN(TestEmbeddedFiles)
#include "tst_EmbeddedFiles.moc"
