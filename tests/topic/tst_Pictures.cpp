// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in topics: Image From File with its formats and failures, and
// resizing with the mouse and the context menu, each kept by the RTF.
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
#include "topic/FormatCommands.h"
#include "topic/PictureHandler.h"
#include "topic/PictureResizer.h"
#include "topic/TopicViewer.h"
#include "ui/Guarded.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

// Encodes img in the given Qt image format into an in-memory buffer and returns the bytes, so rows
// can write real files or compare stored resources without a fixture on disk.
QByteArray Encoded(const QImage &img, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// A single flat colour, (30, 120, 200), so any pixel sampled later, at any scale, must show
// exactly this colour; the colour checks in insertFromFile and viewerDrawsWithItsOwnHandler depend
// on these three numbers.
QImage Picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    return img;
}

} // namespace

// Qt Test calls init before and cleanup after every slot, so each test starts from reset program
// state, a new store file and a new topic window.
class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void insertFromFile_data();
    void insertFromFile();
    void cancelInsertsNothing();
    void viewerDrawsWithItsOwnHandler();
    void resizeWithTheMouse_data();
    void resizeWithTheMouse();
    void clickSelectsPicture();
    void contextMenuSizes();

private:
    TTopicViewer *OpenViewer(const QByteArray &rtf);
    // Runs Image From File, answering the file dialog with path (or cancelling).
    void InsertImage(const QString &path);
    int InsertPicture(const QImage &img);

    // One temporary directory shared by all tests of the object; files from earlier rows stay in
    // it, which is why each store gets its own numbered name.
    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
    // Comes from FOpener in init and is not deleted here.
    TfrmTopic *FWindow = nullptr;
    // Messages that would have gone to an error box, collected so a test can compare their text
    // instead of being blocked by a modal box.
    QStringList FErrors;
};

void TestPictures::init() {
    ResetProgramState();
    TopicMessageHook = [](const QString &) {};
    FErrors.clear();
    ErrorBoxHook = [this](const QString &message) { FErrors.append(message); };
    // Counts across all tests of the run, giving p1.jdb, p2.jdb and so on, so no test reopens a
    // store left by another.
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("p%1.jdb").arg(++n)));
    FWindow = FOpener->NewWindow();
}

// The hook is cleared only after the opener is gone, so a message raised while it shuts down still
// lands in FErrors.
void TestPictures::cleanup() {
    FOpener.reset();
    ErrorBoxHook = nullptr;
}

// Loads the RTF straight into the new tab's document, bypassing the store, and returns that tab's
// viewer.
TTopicViewer *TestPictures::OpenViewer(const QByteArray &rtf) {
    FWindow->OpenTab(QStringLiteral("Note"), QString());
    TTopicViewer *viewer = FWindow->CurrentViewer();
    rtf::ReadRtf(rtf, viewer->document());
    return viewer;
}

void TestPictures::InsertImage(const QString &path) {
    TFormatCommands *fc = FWindow->FormatCommands();
    // Triggering the action opens the modal dialog and blocks in its event loop, so the answer is
    // queued first; QTRY_VERIFY then waits until the dialog really is the active modal widget
    // before checking its filters.
    QTimer::singleShot(0, fc->OpenDialog(), [fc, path] {
        QTRY_VERIFY(QApplication::activeModalWidget() == fc->OpenDialog());
        QCOMPARE(fc->OpenDialog()->nameFilters(),
                 QStringList({"Images (*.bmp *.gif *.jpg *.png)", "All Files (*)"}));
        // An empty path stands for Cancel.
        if (path.isEmpty()) {
            fc->OpenDialog()->reject();
            return;
        }
        fc->OpenDialog()->selectFile(path);
        QMetaObject::invokeMethod(fc->OpenDialog(), "accept");
    });
    // Returns only after the queued answer has closed the dialog.
    fc->aInsertImage->trigger();
}

// Puts a picture at the start of the viewer's text and returns its position.
int TestPictures::InsertPicture(const QImage &img) {
    // Always the same file name, overwritten on each call.
    const QString path = FDir.filePath(QStringLiteral("picture.png"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(Encoded(img, "PNG"));
    f.close();
    TTopicViewer *viewer = FWindow->CurrentViewer();
    // The picture goes in at position 0; the insert leaves it selected, so selectionStart below is
    // its position.
    viewer->moveCursor(QTextCursor::Start);
    InsertImage(path);
    return viewer->textCursor().selectionStart();
}

// Rows cover the four accepted formats, a file recognised by content alone, and three kinds of
// unreadable input, each with the message or storage form expected.
void TestPictures::insertFromFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("stored"); // "same" bytes, "png", or the error message
    const QImage img = Picture(5, 3);
    QTest::newRow("png") << "a.png" << Encoded(img, "PNG") << "same";
    QTest::newRow("jpeg") << "a.jpg" << Encoded(img, "JPEG") << "same";
    // BMP and GIF are not kept as read: their stored bytes must begin with the PNG signature.
    QTest::newRow("bitmap") << "a.bmp" << Encoded(img, "BMP") << "png";
    // Qt writes no GIF: a 5 x 3 GIF of the same colour, as ImageMagick wrote it.
    QTest::newRow("gif") << "a.gif"
                         << QByteArray("GIF89a\x05\x00\x03\x00\xf0\x00\x00\x1e\x78\xc8\x00\x00\x00"
                                       "\x21\xf9\x04\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x05"
                                       "\x00\x03\x00\x00\x02\x03\x84\x8f\x59\x00\x3b",
                                       44)
                         << "png";
    // The extension says nothing; the PNG content alone makes it accepted and kept unchanged.
    QTest::newRow("png by its content") << "a.dat" << Encoded(img, "PNG") << "same";
    // Starts like a bitmap but is not one, so the bitmap-specific message is expected.
    QTest::newRow("bad bitmap") << "bad.bmp" << QByteArray("BM not really")
                                << "Bitmap image is not valid";
    // Only the first 40 bytes of a real BMP: a valid start whose pixel data is missing.
    QTest::newRow("cut-short bitmap")
        << "short.bmp" << Encoded(img, "BMP").left(40) << "Bitmap image is not valid";
    // A PNG signature followed by junk gets the general message, not a PNG-specific one.
    QTest::newRow("bad png")
        << "bad.png" << QByteArray("\x89PNG\r\n\x1a\nrest is gone")
        << "\"%1\" is not a picture that can be inserted (BMP, GIF, JPEG or PNG).";
    QTest::newRow("text")
        << "notes.txt" << QByteArray("just text")
        << "\"%1\" is not a picture that can be inserted (BMP, GIF, JPEG or PNG).";
}

void TestPictures::insertFromFile() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, stored);
    const QString path = FDir.filePath(file);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The find below returns a cursor that selects REPLACED, so the insert replaces that word.
    TTopicViewer *viewer = OpenViewer("{\\rtf1 before REPLACED after\\par}");
    viewer->setTextCursor(viewer->document()->find(QStringLiteral("REPLACED")));
    const QStringList before = rtf::DescribeDocument(viewer->document());
    InsertImage(path);

    // Failure rows: exactly one message, with %1 filled by the native form of the path, and the
    // document unchanged.
    if (stored != "same" && stored != "png") {
        QCOMPARE(FErrors, QStringList({stored.arg(QDir::toNativeSeparators(path))}));
        QCOMPARE(rtf::DescribeDocument(viewer->document()), before);
        return;
    }
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join('\n')));
    const QList<QTextImageFormat> images = Images(viewer->document());
    QCOMPARE(images.size(), 1);
    // "before " is 7 characters, so the picture sits at 7 and the selection runs from 7 to 8.
    QCOMPARE(viewer->toPlainText(), QStringLiteral("before ") + QChar::ObjectReplacementCharacter +
                                        QStringLiteral(" after"));
    // Selected afterwards, and shown at its own size.
    QCOMPARE(viewer->textCursor().selectionStart(), 7);
    QCOMPARE(viewer->textCursor().selectionEnd(), 8);
    QCOMPARE(QSizeF(images.first().width(), images.first().height()), QSizeF(5, 3));
    // The bytes kept for saving are looked up under the URL derived from the image's resource
    // name.
    const QByteArray bytes =
        viewer->document()
            ->resource(QTextDocument::UserResource, rtf::OriginalBytesUrl(images.first().name()))
            .toByteArray();
    if (stored == "same")
        QCOMPARE(bytes, content);
    else
        QVERIFY(bytes.startsWith("\x89PNG"));
    // Pixel (2, 1) lies in the middle of the 5 x 3 picture; the summed channel difference may be
    // at most 6.
    const QColor colour = QImage::fromData(bytes).pixelColor(2, 1);
    // JPEG is lossy: near the colour.
    QVERIFY2(std::abs(colour.red() - 30) + std::abs(colour.green() - 120) +
                     std::abs(colour.blue() - 200) <=
                 6,
             qPrintable(colour.name()));
    const QByteArray rtf = rtf::WriteRtf(viewer->document());
    // The first 40 hex digits are the first 20 bytes of the picture, enough to show the kept bytes
    // were written.
    QVERIFY(rtf.contains(bytes.toHex().left(40)));
    // Goal size is the shown size times 15: 5 x 15 = 75 and 3 x 15 = 45.
    QVERIFY(rtf.contains("\\picwgoal75\\pichgoal45"));
    CheckRoundTrip(viewer->document());
    // A single undo removes the picture and restores REPLACED, so the insert is one undo step.
    viewer->document()->undo();
    QCOMPARE(rtf::DescribeDocument(viewer->document()), before);
}

void TestPictures::cancelInsertsNothing() {
    TTopicViewer *viewer = OpenViewer("{\\rtf1 text\\par}");
    InsertImage(QString());
    QCOMPARE(viewer->toPlainText(), QString("text"));
    QVERIFY(FErrors.isEmpty());
}

// The layout must draw images through TPictureHandler, and the grab below checks that it really
// paints the picture's pixels.
void TestPictures::viewerDrawsWithItsOwnHandler() {
    TTopicViewer *viewer = OpenViewer("{\\rtf1 text\\par}");
    QVERIFY(dynamic_cast<TPictureHandler *>(
        viewer->document()->documentLayout()->handlerForObject(QTextFormat::ImageObject)));
    // What it draws is the picture.
    viewer->moveCursor(QTextCursor::End);
    // A 40 x 30 picture shown at 80 x 60, so the drawn rectangle follows the format's size, not
    // the image's.
    QTextImageFormat f;
    f.setName(rtf::AddPicture(viewer->document(), Encoded(Picture(40, 30), "PNG")));
    f.setWidth(80);
    f.setHeight(60);
    viewer->textCursor().insertImage(f);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    // characterCount counts the final block separator: "text" plus picture plus separator is 6,
    // and 6 - 2 = 4 is the picture.
    const int pos = viewer->document()->characterCount() - 2;
    const QRectF r = viewer->Pictures()->PictureRect(pos);
    QCOMPARE(r.size(), QSizeF(80, 60));
    const QImage shot = viewer->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(r.center().toPoint()), QColor(30, 120, 200));
}

// Dragging a handle of the selected picture: a corner keeps the shape unless
// Shift is held; a side changes one direction.
void TestPictures::resizeWithTheMouse_data() {
    // From 40 x 20: corner 4 moved 20 right gives width 60, and keeping 2:1 gives 30; with Shift
    // the height stays 20; top-left moved (20, 4) gives width 20 and so height 10; side 3 moved
    // -10 gives 30 with the height kept; side 5 moved 15 down gives height 35; -100 on side 3
    // stops at 4.
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("corner keeps the shape") << 4 << QPoint(20, 0) << false << QSizeF(60, 30);
    QTest::newRow("corner with shift") << 4 << QPoint(20, 0) << true << QSizeF(60, 20);
    QTest::newRow("top-left corner") << 0 << QPoint(20, 4) << false << QSizeF(20, 10);
    QTest::newRow("right side") << 3 << QPoint(-10, 7) << false << QSizeF(30, 20);
    QTest::newRow("bottom side") << 5 << QPoint(3, 15) << false << QSizeF(40, 35);
    QTest::newRow("never below 4 px") << 3 << QPoint(-100, 0) << false << QSizeF(4, 20);
}

// The inserted picture is already selected, so its handles are there without a click.
void TestPictures::resizeWithTheMouse() {
    QFETCH(int, handle);
    QFETCH(QPoint, move);
    QFETCH(bool, shift);
    QFETCH(QSizeF, size);
    TTopicViewer *viewer = OpenViewer("{\\rtf1 text after\\par}");
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    const int pos = InsertPicture(Picture(40, 20));
    TPictureResizer *resizer = viewer->Pictures();
    QCOMPARE(resizer->SelectedPicture(), pos);
    const QRectF r = resizer->PictureRect(pos);
    QCOMPARE(r.size(), QSizeF(40, 20));
    const QPoint from = resizer->HandleRect(r, handle).center().toPoint();
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    // Modifiers go with the press and the release; the two moves, halfway then the full distance,
    // make the drag pass through the viewport's move handling.
    QTest::mousePress(viewer->viewport(), Qt::LeftButton, mods, from);
    QTest::mouseMove(viewer->viewport(), from + move / 2);
    QTest::mouseMove(viewer->viewport(), from + move);
    QTest::mouseRelease(viewer->viewport(), Qt::LeftButton, mods, from + move);
    const QList<QTextImageFormat> images = Images(viewer->document());
    QCOMPARE(QSizeF(images.first().width(), images.first().height()), size);
    QCOMPARE(resizer->SelectedPicture(), pos);
    // Saved as the goal size, and read back.
    const QByteArray rtf = rtf::WriteRtf(viewer->document());
    // For example 60 x 30 is written as \picwgoal900\pichgoal450.
    QVERIFY(rtf.contains(QStringLiteral("\\picwgoal%1\\pichgoal%2")
                             .arg(qRound(size.width() * 15))
                             .arg(qRound(size.height() * 15))
                             .toLatin1()));
    CheckRoundTrip(viewer->document());
    // One undo step.
    viewer->document()->undo();
    // One undo brings the width back to 40, so the whole drag, with both moves, is a single undo
    // step.
    QCOMPARE(Images(viewer->document()).first().width(), 40.0);
}

void TestPictures::clickSelectsPicture() {
    TTopicViewer *viewer = OpenViewer("{\\rtf1 text after\\par}");
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    const int pos = InsertPicture(Picture(40, 20));
    // Moving the cursor away deselects the picture, so the click alone must select it.
    viewer->moveCursor(QTextCursor::End);
    TPictureResizer *resizer = viewer->Pictures();
    QCOMPARE(resizer->SelectedPicture(), -1);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {},
                      resizer->PictureRect(pos).center().toPoint());
    QCOMPARE(resizer->SelectedPicture(), pos);
}

void TestPictures::contextMenuSizes() {
    TTopicViewer *viewer = OpenViewer("{\\rtf1 text\\par}");
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    const int pos = InsertPicture(Picture(40, 20));
    TPictureResizer *resizer = viewer->Pictures();
    // The percentage is taken of the picture's own 40 x 20, giving 20 x 10.
    QVERIFY(resizer->SetPictureScale(pos, 50));
    QCOMPARE(Images(viewer->document()).first().width(), 20.0);
    QCOMPARE(Images(viewer->document()).first().height(), 10.0);

    QMenu menu;
    // Entries are added only when the point lies on a picture; they are found by object name as
    // children of the menu.
    resizer->AddContextEntries(&menu, resizer->PictureRect(pos).center().toPoint());
    auto *original = menu.findChild<QAction *>(QStringLiteral("aPictureOriginalSize"));
    QVERIFY(original);
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("aPictureSize")));
    // Original size resets the 20 x 10 to the picture's own 40 x 20.
    original->trigger();
    QCOMPARE(Images(viewer->document()).first().width(), 40.0);

    // Percent asked in a box.
    QTimer::singleShot(0, viewer, [] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto *box = QApplication::activeModalWidget();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->focusWidget(), QStringLiteral("150"));
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    });
    menu.findChild<QAction *>(QStringLiteral("aPictureSize"))->trigger();
    QCOMPARE(Images(viewer->document()).first().width(), 60.0);
    QCOMPARE(Images(viewer->document()).first().height(), 30.0);

    // Elsewhere there are no picture entries.
    QMenu plain;
    // (300, 200) lies beyond the one short line of text and its picture, so no entry is added.
    resizer->AddContextEntries(&plain, QPoint(300, 200));
    QVERIFY(plain.actions().isEmpty());
    CheckRoundTrip(viewer->document());
}

QTEST_MAIN(TestPictures)
#include "tst_Pictures.moc"
