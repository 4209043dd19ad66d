// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, copy and paste of topic viewers through the real (in-process)
// clipboard: what a copy offers, a copy pasted into another viewer, and
// pastes of what other programs put there.
//
// data/libreoffice-note.rtf is LibreOffice 7.4's RTF of data/libreoffice-note.html
// (soffice --headless --convert-to rtf libreoffice-note.html).
#include "DocumentChecks.h"
#include "TestOpener.h"

#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicMessages.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QTemporaryDir>

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"
#include "rtf/RtfFormat.h"
#include "topic/FormatCommands.h"
#include "topic/TopicViewer.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace {

// Reads a test data file from the directory named by JOTWELL_TEST_DATA. A missing or unreadable
// file stops the whole run through qFatal instead of failing one case, so every caller can use the
// bytes without checking them.
QByteArray Fixture(const char *name) {
    QFile f(QStringLiteral(JOTWELL_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Builds a w×h image of one colour and returns its PNG bytes through rtf::PngBytes. The tests tell
// pictures apart by their sizes (4×2, 3×5, 6×4), so the dimensions serve as a picture's identity
// after a paste or a round trip.
QByteArray Png(const QColor &colour, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return rtf::PngBytes(img);
}

// Bitwise CRC-32 as PNG uses for chunk checksums: the register starts as all ones and the result
// is inverted. Each byte is XORed into the low bits, followed by eight shifts. The mask 0u - (crc
// & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is applied
// without a branch.
quint32 Crc32(const QByteArray &bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims w x h pixels (with a valid checksum).
QByteArray PngClaiming(quint32 w, quint32 h) {
    // Starts from a real 1×1 PNG so that only the claimed dimensions are false and the rest of the
    // file still decodes.
    QByteArray png = Png(Qt::red, 1, 1);
    // Writes v most significant byte first, the byte order PNG uses for header integers.
    auto put32 = [&png](int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            png[at + k] = char((v >> (24 - 8 * k)) & 0xFF);
    };
    // In the PNG layout an 8-byte signature is followed by the IHDR chunk, with its length at 8
    // and its type at 12. Width therefore sits at 16 and height at 20.
    put32(16, w);
    put32(20, h);
    // The IHDR checksum at 29 covers the 4-byte chunk type plus the 13 data bytes, which are the
    // 17 bytes from offset 12. If it were left stale, a reader could reject the file for a bad
    // checksum before any size check ran.
    put32(29, Crc32(png.mid(12, 17)));
    return png;
}

// Returns the format of the first occurrence of text, or a default format if the text is absent. A
// cursor's charFormat is that of the character before its position, so stepping to
// selectionStart() + 1 reads the first matched character and not the one before it.
QTextCharFormat FormatOf(const QTextDocument *doc, const QString &text) {
    QTextCursor c = doc->find(text);
    if (c.isNull())
        return QTextCharFormat();
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

class TestClipboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyOffersRtfHtmlText();
    void copyAndPasteBetweenViewers();
    void cutIsOneUndoStep();
    void pasteFromLibreOffice();
    void pasteHtmlFetchesNothing();
    void pasteKeepsAltTextOfOutsidePictures();
    void pasteRefusesAbsurdPicture();
    void pastePicture();
    void pastePlainTextTakesTheFormat();

private:
    TTopicViewer *Viewer(const QString &title, const QByteArray &rtf = QByteArray());
    void Paste(TTopicViewer *viewer, QMimeData *mime);

    // One directory serves the whole class, and each test gets its own database file inside it.
    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
};

// Runs before each test. It resets global state, silences topic messages and opens a new database
// (c1.jdb, c2.jdb, … from the static counter), so no test sees another's topics. It also empties
// the clipboard so nothing copied earlier can be pasted.
void TestClipboard::init() {
    ResetProgramState();
    TopicMessageHook = [](const QString &) {};
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("c%1.jdb").arg(++n)));
    QGuiApplication::clipboard()->clear();
}

void TestClipboard::cleanup() {
    // Drops the opener made in init, so the next test starts from a new one.
    FOpener.reset();
}

// A viewer in a window of its own, holding rtf.
TTopicViewer *TestClipboard::Viewer(const QString &title, const QByteArray &rtf) {
    // Each call opens a new window, so every viewer has its own window and format commands. An
    // empty rtf leaves the new tab as OpenTab made it.
    TfrmTopic *w = FOpener->NewWindow();
    w->OpenTab(title, QString());
    TTopicViewer *viewer = w->CurrentViewer();
    if (!rtf.isEmpty())
        rtf::ReadRtf(rtf, viewer->document());
    return viewer;
}

// The clipboard takes ownership of mime through QClipboard::setMimeData, so callers allocate it
// with new and never delete it. The paste then goes through the window's aPaste action, the same
// path as the menu command.
void TestClipboard::Paste(TTopicViewer *viewer, QMimeData *mime) {
    QGuiApplication::clipboard()->setMimeData(mime);
    auto *w = static_cast<TfrmTopic *>(viewer->window());
    w->FormatCommands()->aPaste->trigger();
}

// Shared note covering the formatting the tests check: indent, bold, coloured italic, underline,
// another font and size, raised text, a two-item numbered list in \pn form, and a picture. It ends
// inside the \pict group, and callers append the PNG's hex plus "}}" to close the picture and the
// document.
const QByteArray Rich = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                        "{\\colortbl ;\\red0\\green128\\blue0;\\red200\\green0\\blue0;}"
                        "\\pard\\li300 Plain {\\b bold} {\\i\\cf2 red} {\\cf1\\uld Link} "
                        "{\\f1\\fs30 code} E = mc{\\up8 2}\\par"
                        "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta .}}"
                        "\\pard\\fi-200\\li200 one\\par"
                        "{\\pntext\\f0 2.\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta .}}"
                        "\\pard\\fi-200\\li200 two\\par"
                        "\\pard picture {\\pict\\pngblip\\picw4\\pich2\\picwgoal120\\pichgoal60 ";

void TestClipboard::copyOffersRtfHtmlText() {
    TTopicViewer *viewer = Viewer(QStringLiteral("A"), Rich + Png(Qt::red, 4, 2).toHex() + "}}");
    QTextCursor c = viewer->document()->find(QStringLiteral("bold"));
    viewer->setTextCursor(c);
    static_cast<TfrmTopic *>(viewer->window())->FormatCommands()->aCopy->trigger();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), QString("bold"));
    QVERIFY(mime->data("text/rtf").startsWith("{\\rtf1"));
    QVERIFY(mime->data("text/rtf").contains("\\b bold"));
    // The HTML must carry bold as font-weight:700, its CSS weight.
    QVERIFY(mime->html().contains("font-weight:700"));

    // A picture on its own also goes as a picture.
    c = viewer->document()->find(QStringLiteral("picture "));
    // The cursor moves to just after "picture " and selects one character forward, which is the
    // picture's object character, so the selection is the picture alone.
    c.setPosition(c.selectionEnd());
    c.setPosition(c.position() + 1, QTextCursor::KeepAnchor);
    viewer->setTextCursor(c);
    // Calling copy() on the viewer directly, not through the action, must fill the clipboard the
    // same way.
    viewer->copy();
    mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime->hasImage());
    QCOMPARE(qvariant_cast<QImage>(mime->imageData()).size(), QSize(4, 2));
    QVERIFY(mime->data("text/rtf").contains("\\pngblip"));
}

// Everything copied comes out the same in another viewer, and survives saving.
void TestClipboard::copyAndPasteBetweenViewers() {
    TTopicViewer *from = Viewer(QStringLiteral("A"), Rich + Png(Qt::red, 4, 2).toHex() + "}}");
    TTopicViewer *to = Viewer(QStringLiteral("B"));
    from->selectAll();
    static_cast<TfrmTopic *>(from->window())->FormatCommands()->aCopy->trigger();
    static_cast<TfrmTopic *>(to->window())->FormatCommands()->aPaste->trigger();
    // DocumentDifference returns an empty string when the documents match and otherwise describes
    // the difference, which QVERIFY2 prints on failure.
    const QString diff = rtf::DocumentDifference(from->document(), to->document());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(Images(to->document()).size(), 1);
    CheckRoundTrip(to->document());
    // The pasted picture is in the other document, not only named there.
    to->SaveNote(QStringLiteral("*"), QStringLiteral("*"));
    from->document()->clear();
    QTextDocument stored;
    TTopicPos pos;
    rtf::ReadRtf(*FOpener->Store->GetTopic(to->TopicID(), pos), &stored);
    QCOMPARE(Images(&stored).size(), 1);
    // The first 64 hex digits of the red 4×2 PNG identify that picture inside the rewritten RTF.
    QVERIFY(rtf::WriteRtf(&stored).contains(Png(Qt::red, 4, 2).toHex().left(64)));
}

void TestClipboard::cutIsOneUndoStep() {
    TTopicViewer *viewer = Viewer(QStringLiteral("A"), Rich + Png(Qt::red, 4, 2).toHex() + "}}");
    // DescribeDocument gives a comparable description of the whole document, taken before the cut
    // and compared after each undo.
    const QStringList before = rtf::DescribeDocument(viewer->document());
    viewer->selectAll();
    static_cast<TfrmTopic *>(viewer->window())->FormatCommands()->aCut->trigger();
    QCOMPARE(viewer->toPlainText(), QString());
    QVERIFY(QGuiApplication::clipboard()->mimeData()->data("text/rtf").contains("\\b bold"));
    // A single undo must bring back everything the cut removed. A cut split into several steps
    // would leave the comparison unequal.
    viewer->document()->undo();
    QCOMPARE(rtf::DescribeDocument(viewer->document()), before);
    // The paste of it is one step too.
    viewer->moveCursor(QTextCursor::End);
    static_cast<TfrmTopic *>(viewer->window())->FormatCommands()->aPaste->trigger();
    // The paste lands after the restored text, so "bold" appears twice.
    QVERIFY(viewer->toPlainText().count(QStringLiteral("bold")) == 2);
    viewer->document()->undo();
    QCOMPARE(rtf::DescribeDocument(viewer->document()), before);
}

// LibreOffice's RTF keeps bold, italic, colour, the list and raised text.
void TestClipboard::pasteFromLibreOffice() {
    TTopicViewer *viewer = Viewer(QStringLiteral("A"));
    auto *mime = new QMimeData;
    // RTF and plain text are offered together. The text is a decoy, and the check below fails if
    // it is the one pasted.
    mime->setData(QStringLiteral("text/rtf"), Fixture("libreoffice-note.rtf"));
    mime->setText(QStringLiteral("plain text that must not be used"));
    Paste(viewer, mime);
    const QTextDocument *doc = viewer->document();
    QVERIFY2(!doc->toPlainText().contains("must not"), qPrintable(doc->toPlainText()));
    QCOMPARE(FormatOf(doc, "bold").fontWeight(), int(QFont::Bold));
    QVERIFY(!FormatOf(doc, "Plain").fontItalic());
    QVERIFY(FormatOf(doc, "italic").fontItalic());
    QCOMPARE(FormatOf(doc, "red").foreground().color(), QColor(0xc0, 0, 0));
    // FormatOf reads the first character, "m", which must stay normal. The raised "2" is read
    // separately with a cursor at the end of "mc2", since charFormat gives the character before
    // the cursor.
    QCOMPARE(FormatOf(doc, "mc").verticalAlignment(), QTextCharFormat::AlignNormal);
    QTextCursor two = doc->find(QStringLiteral("mc2"));
    two.setPosition(two.selectionEnd());
    QCOMPARE(two.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(FormatOf(doc, "2O").verticalAlignment(), QTextCharFormat::AlignSubScript);
    const QTextBlock first = doc->find(QStringLiteral("first item")).block();
    const QTextBlock second = doc->find(QStringLiteral("second item")).block();
    QVERIFY(first.textList());
    QCOMPARE(first.textList(), second.textList());
    QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
    CheckRoundTrip(doc);
}

// Pictures of pasted HTML: one carried in the text is kept, one named by a web
// address is left out (never fetched).
void TestClipboard::pasteHtmlFetchesNothing() {
    TTopicViewer *viewer = Viewer(QStringLiteral("A"));
    auto *mime = new QMimeData;
    // Three pictures: one at a web address, one a local file URL, and one a 3×5 blue PNG carried
    // in the HTML as a base64 data URL. Only the last may end up in the note.
    mime->setHtml(QStringLiteral("<p>Some <b>bold</b> "
                                 "<img src=\"http://192.0.2.1/remote.png\" width=\"20\"> "
                                 "<img src=\"file:///etc/hostname\"> "
                                 "<img src=\"data:image/png;base64,%1\"> end</p>")
                      .arg(QString::fromLatin1(Png(Qt::blue, 3, 5).toBase64())));
    Paste(viewer, mime);
    const QTextDocument *doc = viewer->document();
    QCOMPARE(FormatOf(doc, "bold").fontWeight(), int(QFont::Bold));
    const QList<QTextImageFormat> images = Images(doc);
    QCOMPARE(images.size(), 1);
    // A kept picture is stored under a name starting with rtfimage:, and its bytes are read back
    // from the document resource of that name.
    QVERIFY(images.first().name().startsWith("rtfimage:"));
    const QVariant picture =
        doc->resource(QTextDocument::ImageResource, QUrl(images.first().name()));
    QCOMPARE(QImage::fromData(picture.toByteArray()).size(), QSize(3, 5));
    // HTML text has no size of its own; saved, it has the size it is shown in.
    QTextDocument saved;
    rtf::ReadRtf(rtf::WriteRtf(doc), &saved);
    QCOMPARE(FormatOf(&saved, "bold").fontWeight(), int(QFont::Bold));
    QCOMPARE(Images(&saved).size(), 1);
    QCOMPARE(saved.toPlainText(), doc->toPlainText());
}

// A picture that pasted HTML names by a file or web address is never loaded:
// its alternative text stays in its place. One carried in the text is kept.
void TestClipboard::pasteKeepsAltTextOfOutsidePictures() {
    // A real, decodable 7×7 yellow PNG is written, so any local load would show up as a second
    // image or a visible picture.
    QTemporaryDir dir;
    const QString local = dir.filePath("private.png");
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Png(Qt::yellow, 7, 7));
    file.close();
    TTopicViewer *viewer = Viewer(QStringLiteral("A"));
    auto *mime = new QMimeData;
    // The HTML mixes spellings: a file URL with an entity in its alt, upper-case tag and attribute
    // names with single quotes and an unquoted source, a bare path with no alt, a data URL, and a
    // table-cell background naming the local file.
    mime->setHtml(QStringLiteral("<p>Some <img src=\"%1\" alt=\"local &amp; private\"> and "
                                 "<IMG alt='remote <b>' SRC=http://192.0.2.1/a.png /> and "
                                 "<img src=\"%2\"> and "
                                 "<img alt=x src=\"data:image/png;base64,%3\"> end</p>"
                                 "<table><tr><td background=\"%1\">cell</td></tr></table>")
                      .arg(QUrl::fromLocalFile(local).toString(), local,
                           QString::fromLatin1(Png(Qt::blue, 3, 5).toBase64())));
    Paste(viewer, mime);
    // Painting makes the layout ask the document for image resources, so a load triggered only by
    // drawing would also be caught.
    viewer->repaint();
    const QTextDocument *doc = viewer->document();
    // The alts come out decoded as plain text. The image with no alt leaves nothing, hence "and
    // and ", and one object character stands for the data picture.
    QVERIFY2(doc->toPlainText().startsWith(QStringLiteral("Some local & private and remote <b> "
                                                          "and and ") +
                                           QChar::ObjectReplacementCharacter +
                                           QStringLiteral(" end")),
             qPrintable(doc->toPlainText()));
    const QList<QTextImageFormat> images = Images(doc);
    QCOMPARE(images.size(), 1);
    QCOMPARE(
        QImage::fromData(
            doc->resource(QTextDocument::ImageResource, QUrl(images.first().name())).toByteArray())
            .size(),
        QSize(3, 5));
    // The viewer's document reads no file, whatever names it.
    for (const QUrl &url : {QUrl::fromLocalFile(local), QUrl(local), QUrl("file:///dev/zero")})
        for (int type : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource}) {
            // Each URL is asked for directly as an image and as a style sheet. The answer passes
            // only if it is invalid or empty, and it must never be a pixmap or an image.
            const QVariant res = doc->resource(type, url);
            QVERIFY2(!res.isValid() || res.toByteArray().isEmpty() || res.toString().isEmpty(),
                     qPrintable(url.toString()));
            QVERIFY(res.typeId() != QMetaType::QPixmap && res.typeId() != QMetaType::QImage);
        }
}

// A picture whose header declares more than 100 megapixels is refused with a
// message before anything is decoded; the note is unchanged.
void TestClipboard::pasteRefusesAbsurdPicture() {
    QStringList errors;
    // Error messages are collected instead of shown. The scope guard clears the hook on any exit,
    // including a failed comparison.
    ErrorBoxHook = [&errors](const QString &m) { errors.append(m); };
    const auto unhook = qScopeGuard([] { ErrorBoxHook = nullptr; });
    TTopicViewer *viewer = Viewer(QStringLiteral("A"), "{\\rtf1 text\\par}");
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<p>big <img src=\"data:image/png;base64,%1\"></p>")
                      .arg(QString::fromLatin1(PngClaiming(20000, 20000).toBase64())));
    Paste(viewer, html);
    auto *picture = new QMimeData;
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::red);
    picture->setImageData(small);
    // The PNG header claims 100000×1001, which is 100.1 million pixels, just over 100 million. A
    // valid 1×1 image is offered alongside, and the expected message names the header's size.
    picture->setData("image/png", PngClaiming(100000, 1001));
    Paste(viewer, picture);
    const QString message =
        QStringLiteral("The picture is too large (%1 \u00d7 %2 pixels; at most 100 megapixels).");
    // Both refusals are reported in the order of the pastes, and the note still holds only "text".
    QCOMPARE(errors, QStringList({message.arg(20000).arg(20000), message.arg(100000).arg(1001)}));
    QCOMPARE(viewer->toPlainText(), QStringLiteral("text"));
    QVERIFY(Images(viewer->document()).isEmpty());
}

void TestClipboard::pastePicture() {
    TTopicViewer *viewer = Viewer(QStringLiteral("A"), "{\\rtf1 before after\\par}");
    QTextCursor c = viewer->document()->find(QStringLiteral("before "));
    c.clearSelection();
    viewer->setTextCursor(c);
    auto *mime = new QMimeData;
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    mime->setImageData(img);
    // A picture copied from a web page comes with HTML that only points at it.
    mime->setHtml(QStringLiteral("<img src=\"https://192.0.2.1/picture.png\">"));
    Paste(viewer, mime);
    const QList<QTextImageFormat> images = Images(viewer->document());
    QCOMPARE(images.size(), 1);
    QCOMPARE(viewer->toPlainText(), QStringLiteral("before ") + QChar::ObjectReplacementCharacter +
                                        QStringLiteral("after"));
    // The inserted picture is sized to its 6×4 pixels.
    QCOMPARE(QSizeF(images.first().width(), images.first().height()), QSizeF(6, 4));
    CheckRoundTrip(viewer->document());
}

void TestClipboard::pastePlainTextTakesTheFormat() {
    TTopicViewer *viewer = Viewer(QStringLiteral("A"), "{\\rtf1 {\\b bold}\\par}");
    // The cursor is placed between "bo" and "ld", inside the bold run, with no selection.
    QTextCursor c = viewer->document()->find(QStringLiteral("bo"));
    c.clearSelection();
    viewer->setTextCursor(c);
    auto *mime = new QMimeData;
    mime->setText(QStringLiteral("XY\nZ"));
    Paste(viewer, mime);
    // The newline in the pasted text splits the block, and "ld" follows "Z".
    QCOMPARE(viewer->toPlainText(), QString("boXY\nZld"));
    // The pasted text takes the bold of the place it was inserted.
    QCOMPARE(FormatOf(viewer->document(), "XY").fontWeight(), int(QFont::Bold));
}

// QTEST_MAIN creates the application and runs every private slot as a test, with init before and
// cleanup after each one.
QTEST_MAIN(TestClipboard)
#include "tst_Clipboard.moc"
