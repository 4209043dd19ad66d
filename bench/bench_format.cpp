// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting commands on a 1 MB formatted topic, next to the same
// QTextCursor::mergeCharFormat calls on a plain QTextEdit holding the same
// document: Bold on the whole text, and 100 Bold toggles of single words.
// Then typing into a topic that holds 20 large pictures (12 megapixels each,
// shown at 320 x 240) against typing into the same text without them.
#include "TestOpener.h"
#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"
#include "store/Properties.h"
#include "topic/FormatCommands.h"
#include "topic/TopicViewer.h"
#include "topic/frmTopic.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray FormattedRtf(int bytes) {
    // Whole lines are appended until the size reaches the target, so the result is slightly longer
    // than bytes. Each line mixes bold, italic, colour 2, underlined colour 1 and font 1.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                     "{\\colortbl ;\\red0\\green128\\blue0;\\red200\\green0\\blue0;}\\fs20 ";
    for (int i = 0; rtf.size() < bytes; ++i)
        rtf += "\\pard Line " + QByteArray::number(i) +
               " has {\\b bold} and {\\i italic} words, {\\cf2 red} text, a {\\cf1\\uld Link} and "
               "{\\f1\\fs24 code} in it.\\par\r\n";
    return rtf + "}";
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Unlike the timer helpers elsewhere, this does not restart the timer; callers restart it
// themselves.
double Ms(const QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

// Start and end of 100 words spread over the document.
QList<QPair<int, int>> Words(QTextDocument *doc) {
    QList<QPair<int, int>> words;
    const int n = doc->characterCount();
    for (int k = 0; k < 100; ++k) {
        QTextCursor c(doc);
        // The offset is computed in 64 bits. With 1,000,000 characters, k = 50 starts at 500,000,
        // and the cursor then moves to the next word's start and selects up to its end.
        c.setPosition(int(qint64(n) * k / 100));
        c.movePosition(QTextCursor::NextWord);
        c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        words.append({c.anchor(), c.position()});
    }
    return words;
}

void Select(QTextEdit *edit, int from, int to) {
    QTextCursor c(edit->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    // The cursor must be installed on the editor, because the Bold command and mergeCharFormat act
    // on the editor's current selection.
    edit->setTextCursor(c);
}

// Milliseconds per keystroke over 300 keystrokes at pos.
double TypeKeys(QTextEdit *edit, int pos) {
    QTextCursor c = edit->textCursor();
    c.setPosition(pos);
    edit->setTextCursor(c);
    edit->ensureCursorVisible();
    // Layout and scrolling from placing the cursor are finished before the timer starts, so they
    // are not counted.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 300; ++i) {
        // Every seventh key is a space and the rest cycle a to z: i = 0 gives 'a', i = 6 a space,
        // i = 27 'b'.
        const QString ch = QString(QChar(i % 7 == 6 ? ' ' : 'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
        // Events are handled after every key, so the work each keystroke sets off counts in its
        // time.
        QApplication::processEvents();
    }
    return Ms(t) / 300;
}

QByteArray LargeJpeg(int index) {
    QImage img(4000, 3000, QImage::Format_RGB32);
    // The hue moves 17 degrees per index, and a line on every 100th row, with red index * 10, is
    // drawn over it; the image is saved as JPEG at quality 85.
    img.fill(QColor::fromHsv(index * 17 % 360, 160, 220));
    for (int y = 0; y < img.height(); y += 100)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(index * 10, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 85);
    return bytes;
}

// A topic of text paragraphs, with a picture after every tenth when pictures
// are given; the position to type at is in the paragraph after the first
// picture, which is then in view.
QByteArray PictureTopic(const QList<QByteArray> &pictures, int *typeAt) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat text;
    text.setFontPointSize(10);
    for (int p = 0; p < 200; ++p) {
        if (p > 0)
            c.insertBlock();
        c.insertText(
            QStringLiteral("Paragraph %1 of a topic about a journey, with its photos.").arg(p),
            text);
        // A picture follows paragraphs 1, 11, …, 191, twenty in all, and p / 10 picks pictures 0
        // to 19.
        if (p % 10 == 1 && !pictures.isEmpty()) {
            c.insertBlock();
            QTextImageFormat f;
            f.setName(rtf::AddPicture(&doc, pictures.at(p / 10)));
            f.setWidth(320);
            f.setHeight(240);
            c.insertImage(f);
        }
    }
    // With pictures, block 2 is the first picture and block 3 holds paragraph 2; without them,
    // paragraph 2 is block 2. So both cases type 10 characters into the same paragraph.
    const QTextBlock third = doc.findBlockByNumber(pictures.isEmpty() ? 2 : 3);
    *typeAt = third.position() + 10;
    return rtf::WriteRtf(&doc);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CreateProperties();
    TTestOpener opener(dir.filePath(QStringLiteral("bench.jdb")));

    const QByteArray content = FormattedRtf(1000000);
    bool create = true;
    // GetTopicID takes create by reference; true asks for the topic to be made when it does not
    // exist.
    const int id = opener.Store->GetTopicID(QString(), QStringLiteral("Big"), create);
    opener.Store->SaveTopic(id, QString(), QStringLiteral("Big"), content, TTopicPos{});
    TfrmTopic *window = opener.NewWindow();
    window->OpenTab(QStringLiteral("Big"), QString());
    window->show();
    TTopicViewer *viewer = window->CurrentViewer();
    QAction *aBold = window->FormatCommands()->aBold;

    QTextEdit plain;
    plain.resize(window->size());
    // The plain editor reads the same RTF and has the window's size, so both lay out comparable
    // text.
    rtf::ReadRtf(content, plain.document());
    plain.show();
    QApplication::processEvents();

    // Bold on everything, then off again, three times each.
    QList<double> whole, wholePlain;
    // The command toggles Bold on each trigger, so the plain editor alternates Bold and Normal by
    // run parity to match it; even runs set Bold.
    for (int run = 0; run < 6; ++run) {
        viewer->selectAll();
        QElapsedTimer t;
        t.start();
        aBold->trigger();
        // processEvents sits inside the timing, so the layout and repaint the change causes are
        // measured too.
        QApplication::processEvents();
        whole.append(Ms(t));

        QTextCursor c(plain.document());
        c.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontWeight(run % 2 == 0 ? QFont::Bold : QFont::Normal);
        t.restart();
        c.mergeCharFormat(f);
        QApplication::processEvents();
        wholePlain.append(Ms(t));
    }

    // The same call on the viewer's own document, without the command.
    QList<double> wholeRaw;
    for (int run = 0; run < 4; ++run) {
        QTextCursor c(viewer->document());
        c.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontWeight(run % 2 == 0 ? QFont::Bold : QFont::Normal);
        QElapsedTimer t;
        t.start();
        c.mergeCharFormat(f);
        QApplication::processEvents();
        wholeRaw.append(Ms(t));
    }

    // 100 single words, each toggled.
    const QList<QPair<int, int>> words = Words(viewer->document());
    QList<double> toggles, togglesPlain;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        for (const auto &w : words) {
            Select(viewer, w.first, w.second);
            aBold->trigger();
        }
        QApplication::processEvents();
        toggles.append(Ms(t));

        t.restart();
        for (const auto &w : words) {
            Select(&plain, w.first, w.second);
            QTextCharFormat f;
            // The toggle follows the format of the character just before the cursor's position,
            // which is the word's last character, the way the command reads its state from the
            // selection.
            f.setFontWeight(plain.textCursor().charFormat().fontWeight() >= QFont::DemiBold
                                ? QFont::Normal
                                : QFont::Bold);
            // textCursor() returns a copy, but it works on the same document, so the merge still
            // changes the text.
            plain.textCursor().mergeCharFormat(f);
        }
        QApplication::processEvents();
        togglesPlain.append(Ms(t));
    }
    std::printf("1 MB formatted topic, %d characters\n", viewer->document()->characterCount());
    std::printf("Bold on the whole text: %.1f ms; plain QTextEdit mergeCharFormat: %.1f ms; "
                "ratio %.2f (goal <= 1.2)\n",
                Median(whole), Median(wholePlain), Median(whole) / Median(wholePlain));
    std::printf(
        "  the same mergeCharFormat on the viewer's document, without the command: %.1f ms\n",
        Median(wholeRaw));
    std::printf("100 single-word Bold toggles: %.1f ms; plain QTextEdit: %.1f ms; ratio %.2f "
                "(goal <= 1.2)\n",
                Median(toggles), Median(togglesPlain), Median(toggles) / Median(togglesPlain));
    window->close();

    // Typing beside 20 large pictures, and in the same text without them.
    QList<QByteArray> pictures;
    for (int k = 0; k < 20; ++k)
        pictures.append(LargeJpeg(k));
    int atWith = 0, atWithout = 0;
    const QByteArray withPictures = PictureTopic(pictures, &atWith);
    const QByteArray withoutPictures = PictureTopic({}, &atWithout);
    // Each call saves the topic again and opens it in a new window of a fixed size, so every run
    // starts from the same stored text.
    const auto typeIn = [&](const QString &title, const QByteArray &rtf, int at) {
        bool made = true;
        const int topic = opener.Store->GetTopicID(QString(), title, made);
        opener.Store->SaveTopic(topic, QString(), title, rtf, TTopicPos{});
        TfrmTopic *w = opener.NewWindow();
        w->OpenTab(title, QString());
        w->resize(620, 600);
        w->show();
        QApplication::processEvents();
        const double ms = TypeKeys(w->CurrentViewer(), at);
        w->close();
        return ms;
    };
    QList<double> typedWith, typedWithout;
    // The two cases alternate for three runs, so a slow period of the machine falls on both.
    for (int run = 0; run < 3; ++run) {
        typedWith.append(typeIn(QStringLiteral("Pictures"), withPictures, atWith));
        typedWithout.append(typeIn(QStringLiteral("Text"), withoutPictures, atWithout));
    }
    std::printf("20 pictures of 4000 x 3000 (%.1f MB of JPEG), shown at 320 x 240, one in view\n",
                withPictures.size() / 2.0 / 1e6);
    std::printf("per keystroke with the pictures: %.3f ms; same text without them: %.3f ms; "
                "ratio %.2f (goal <= 1.2)\n",
                Median(typedWith), Median(typedWithout), Median(typedWith) / Median(typedWithout));
    return 0;
}
