// SPDX-License-Identifier: GPL-3.0-or-later
// The topic viewer: real double-clicks on words, the Alt rule, web addresses.
#include "TestOpener.h"

#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicMessages.h"
#include "topic/frmTopic.h"

#include "topic/TopicViewer.h"

#include "ui/Desktop.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

class TestTopicViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linkTable_data();
    void linkTable();
    void emptyWord();
    void linkLettersSetting();
    void altRule();
    void openTopicWindowMode();
    void webAddresses();
    void webAddressesInTheLinkColour();
    void fileAddressesAskFirst();
    void largeContentIsLaidOutLazily();
    void tags();
    void linkFormattingSaved();
    void untouchedTopicKeepsItsBytes();

private:
    TTopicViewer *OpenViewer(const QString &ns, const QString &text);
    void DoubleClickAt(TTopicViewer *v, int charIndex);
    QPoint PointOf(TTopicViewer *v, int charIndex);
    static bool IsLinkFormatted(TTopicViewer *v, int charIndex);

    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
};

void TestTopicViewer::init() {
    ResetProgramState();
    TopicMessageHook = [](const QString &text) { QFAIL(qPrintable("message: " + text)); };
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("v%1.jdb").arg(++n)));
}

void TestTopicViewer::cleanup() {
    FOpener.reset();
}

TTopicViewer *TestTopicViewer::OpenViewer(const QString &ns, const QString &text) {
    TfrmTopic *w = FOpener->NewWindow();
    w->OpenTab("Start", ns);
    [&] { QVERIFY(QTest::qWaitForWindowExposed(w)); }();
    TTopicViewer *v = w->CurrentViewer();
    v->setPlainText(text);
    FOpener->NewTopics.clear();
    FOpener->Calls.clear();
    return v;
}

QPoint TestTopicViewer::PointOf(TTopicViewer *v, int charIndex) {
    QTextCursor c(v->document());
    c.setPosition(charIndex);
    const QRect left = v->cursorRect(c);
    c.setPosition(charIndex + 1);
    const QRect right = v->cursorRect(c);
    const int x = right.y() == left.y() ? (left.x() + right.x()) / 2 : left.x() + 2;
    return QPoint(x, left.center().y());
}

void TestTopicViewer::DoubleClickAt(TTopicViewer *v, int charIndex) {
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, PointOf(v, charIndex));
}

bool TestTopicViewer::IsLinkFormatted(TTopicViewer *v, int charIndex) {
    QTextCursor c(v->document());
    c.setPosition(charIndex + 1);
    const QTextCharFormat f = c.charFormat();
    return f.foreground().color() == QColor(0, 128, 0) &&
           f.underlineStyle() == QTextCharFormat::DotLine;
}

// The text, the character double-clicked, the viewer's namespace, the topic
// that opens (its registry key) and the characters that get the link format.
void TestTopicViewer::linkTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("click");
    QTest::addColumn<QString>("viewerNs");
    QTest::addColumn<QString>("wantKey");
    QTest::addColumn<int>("linkStart");
    QTest::addColumn<int>("linkLength");
    QTest::newRow("word, default ns") << "go Ideas now" << 4 << ""
                                      << "IDEAS" << 3 << 5;
    QTest::newRow("word, ns Work") << "go Ideas now" << 4 << "Work"
                                   << "WORK:IDEAS" << 3 << 5;
    QTest::newRow("ns:title on title") << "go Work:Ideas" << 10 << ""
                                       << "WORK:IDEAS" << 3 << 10;
    QTest::newRow("ns:title on ns") << "go Work:Ideas" << 4 << "Other"
                                    << "WORK:IDEAS" << 3 << 10;
    QTest::newRow("ns:title on colon") << "go Work:Ideas" << 7 << ""
                                       << "WORK:IDEAS" << 3 << 10;
    QTest::newRow(":title after blank") << "go :Ideas" << 5 << "Work"
                                        << "IDEAS" << 3 << 6;
    QTest::newRow(":title at line start") << "x\n:Ideas" << 4 << "Work"
                                          << "IDEAS" << 2 << 6;
    QTest::newRow("comma stays out") << "Ideas, more" << 2 << ""
                                     << "IDEAS" << 0 << 5;
    QTest::newRow("accented letter") << QString::fromUtf8("a naïve b") << 3 << ""
                                     << "NA" << 2 << 2;
    QTest::newRow("Work:Ideas:Draft") << "Work:Ideas:Draft" << 7 << ""
                                      << "IDEAS:DRAFT" << 0 << 16;
    QTest::newRow("colon behind") << "Ideas: x" << 1 << ""
                                  << "IDEAS:" << 0 << 6;
    QTest::newRow("Default is a namespace") << "Default:Ideas" << 2 << ""
                                            << "DEFAULT:IDEAS" << 0 << 13;
    QTest::newRow("ns differs in case") << "work:Ideas" << 6 << "Work"
                                        << "WORK:IDEAS" << 0 << 10;
}

void TestTopicViewer::linkTable() {
    QFETCH(QString, text);
    QFETCH(int, click);
    QFETCH(QString, viewerNs);
    QFETCH(QString, wantKey);
    QFETCH(int, linkStart);
    QFETCH(int, linkLength);
    TTopicViewer *v = OpenViewer(viewerNs, text);
    DoubleClickAt(v, click);
    QVERIFY2(TopicRegistry().WindowByTopic(wantKey),
             qPrintable(TopicRegistry().TopicKeys().join(',')));
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            continue; // a block's end has no format of its own
        const bool inLink = i >= linkStart && i < linkStart + linkLength;
        QVERIFY2(IsLinkFormatted(v, i) == inLink, qPrintable(QString("char %1").arg(i)));
    }
    QCOMPARE(FOpener->NewTopics.size(), 1);

    // The same double-click on a link opens the open topic again, creating nothing.
    DoubleClickAt(v, click);
    QCOMPARE(FOpener->NewTopics.size(), 1);
}

void TestTopicViewer::emptyWord() {
    // A bracket leaves no word: the insertion point gets the link format and the
    // topic with the empty title in the viewer's namespace opens.
    TTopicViewer *v = OpenViewer("Work", "a (b) c");
    DoubleClickAt(v, 2);
    QVERIFY(TopicRegistry().WindowByTopic("WORK:"));
    QVERIFY(v->textCursor().charFormat().underlineStyle() == QTextCharFormat::DotLine);
    for (int i = 0; i < 7; ++i)
        QVERIFY(!IsLinkFormatted(v, i));
    // A blank: nothing is formatted and nothing opens.
    TTopicViewer *blank = OpenViewer("", "a     b");
    const int keys = int(TopicRegistry().TopicKeys().size());
    DoubleClickAt(blank, 3);
    QCOMPARE(int(TopicRegistry().TopicKeys().size()), keys);
    QVERIFY(FOpener->NewTopics.isEmpty());
}

// Without "LinkLetters" a link holds ASCII letters only; with "unicode" the
// double-clicked word of any script is the link.
void TestTopicViewer::linkLettersSetting() {
    TTopicViewer *v = OpenViewer("", QString::fromUtf8("Käse Привет"));
    DoubleClickAt(v, 1);
    QVERIFY2(TopicRegistry().WindowByTopic("K"), qPrintable(TopicRegistry().TopicKeys().join(',')));
    Settings().SetValue("LinkLetters", "unicode");
    DoubleClickAt(v, 1);
    QVERIFY(TopicRegistry().WindowByTopic(QString::fromUtf8("KÄSE")));
    for (int i = 0; i < 4; ++i)
        QVERIFY2(IsLinkFormatted(v, i), qPrintable(QString("char %1").arg(i)));
    DoubleClickAt(v, 7);
    QVERIFY2(TopicRegistry().WindowByTopic(QString::fromUtf8("ПРИВЕТ")),
             qPrintable(TopicRegistry().TopicKeys().join(',')));
    QCOMPARE(FOpener->NewTopics.size(), 3);
}

void TestTopicViewer::altRule() {
    // "tab": a link in the same namespace opens as a tab of the same window...
    TTopicViewer *v = OpenViewer("Work", "one two three");
    TfrmTopic *w = TopicRegistry().WindowByTopic("WORK:START");
    DoubleClickAt(v, 1);
    QVERIFY(FOpener->Calls.isEmpty());
    QCOMPARE(TopicRegistry().WindowByTopic("WORK:ONE"), w);
    // ...and with Alt held it asks for a new window.
    w->ShowTopic("Work:Start");
    QTest::keyPress(v, Qt::Key_Alt);
    QVERIFY(v->AltDown());
    DoubleClickAt(v, 5);
    QCOMPARE(FOpener->Calls.size(), 1);
    QCOMPARE(FOpener->Calls.at(0).Ref, QString("two"));
    QCOMPARE(FOpener->Calls.at(0).Ns, QString("Work"));
    QVERIFY(FOpener->Calls.at(0).NewWindow);
    // Following a link does not clear Alt; releasing it does.
    QVERIFY(v->AltDown());
    w->ShowTopic("Work:Start");
    QTest::keyRelease(v, Qt::Key_Alt);
    QVERIFY(!v->AltDown());
    // Another namespace goes to OpenReference with the new-window flag.
    v->setPlainText("Other:x");
    DoubleClickAt(v, 7);
    QCOMPARE(FOpener->Calls.size(), 2);
    QCOMPARE(FOpener->Calls.at(1).Ns, QString("Other"));
    QVERIFY(FOpener->Calls.at(1).NewWindow);
    // Without namespace windows it stays a tab.
    Settings().SetValue("NamespaceWindows", "no");
    w->ShowTopic("Work:Start");
    v->setPlainText("Third:y");
    DoubleClickAt(v, 6);
    QCOMPARE(FOpener->Calls.size(), 2);
    QCOMPARE(TopicRegistry().WindowByTopic("THIRD:Y"), w);
}

void TestTopicViewer::openTopicWindowMode() {
    Settings().SetValue("OpenTopic", "window");
    Settings().SetValue("NamespaceWindows", "no");
    TTopicViewer *v = OpenViewer("", "alpha beta");
    TfrmTopic *w = TopicRegistry().WindowByTopic("START");
    DoubleClickAt(v, 1);
    QCOMPARE(FOpener->Calls.size(), 1);
    QVERIFY(FOpener->Calls.at(0).NewWindow);
    QVERIFY(TopicRegistry().WindowByTopic("ALPHA") != w);
    // Alt inverts: a tab of the same window.
    w->ShowTopic("Start");
    QTest::keyPress(v, Qt::Key_Alt);
    DoubleClickAt(v, 7);
    QCOMPARE(FOpener->Calls.size(), 1);
    QCOMPARE(TopicRegistry().WindowByTopic("BETA"), w);
}

void TestTopicViewer::webAddresses() {
    QStringList opened;
    OpenWebAddressHook = [&](const QString &a) { opened.append(a); };
    TTopicViewer *v = OpenViewer("", "see https://example.org/a?b=1. and www.qt.io");
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, PointOf(v, 10));
    QCOMPARE(opened, QStringList({"https://example.org/a?b=1"}));
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, PointOf(v, 42));
    QCOMPARE(opened, QStringList({"https://example.org/a?b=1", "www.qt.io"}));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, PointOf(v, 1));
    QCOMPARE(opened.size(), 2);
    // Shown as links, but the document's own formatting is untouched.
    QTextCursor c(v->document());
    c.setPosition(11);
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!c.charFormat().fontUnderline());
    bool drawn = false;
    for (const QTextLayout::FormatRange &r : v->document()->firstBlock().layout()->formats())
        drawn = drawn || (r.start == 4 && r.length == 25);
    QVERIFY(drawn);
}

// A "file:" address in a note asks before it opens, with the full path, and
// never runs a program: for one, the folder that holds it opens. Web addresses
// are not asked about.
void TestTopicViewer::fileAddressesAskFirst() {
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes.txt");
    const QString program = dir.filePath("run");
    for (const QString &path : {notes, program}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QStringList webOpened;
    OpenWebAddressHook = [&](const QString &a) { webOpened.append(a); };
    QList<QUrl> opened;
    OpenUrlHook = [&opened](const QUrl &url) {
        opened.append(url);
        return true;
    };
    const auto unhook = qScopeGuard([] { OpenUrlHook = nullptr; });
    QStringList asked;
    bool answer = false;
    TopicConfirmHook = [&](const QString &text) {
        asked.append(text);
        return answer;
    };
    const QString notesUrl = QUrl::fromLocalFile(notes).toString();
    const QString programUrl = QUrl::fromLocalFile(program).toString();
    TTopicViewer *v = OpenViewer("", "a " + notesUrl + " b " + programUrl + " c https://x.org");
    const int atNotes = 4, atProgram = 2 + notesUrl.size() + 5;

    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, PointOf(v, atNotes));
    QCOMPARE(asked, QStringList({"Open the file " + QDir::toNativeSeparators(notes) + "?"}));
    QVERIFY(opened.isEmpty()); // answered No
    answer = true;
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, PointOf(v, atNotes));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(notes)}));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, PointOf(v, atProgram));
    QCOMPARE(asked.last(), "Open the file " + QDir::toNativeSeparators(program) + "?");
    QCOMPARE(opened.last(), QUrl::fromLocalFile(dir.path()));
    QVERIFY(webOpened.isEmpty());

    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, PointOf(v, v->toPlainText().size() - 3));
    QCOMPARE(webOpened, QStringList({"https://x.org"}));
    QCOMPARE(asked.size(), 3);
}

// Qt lays a large change to a document on the screen out in one pass, and
// past 2^23 pixels of text that pass never ends (a topic of a million short
// paragraphs froze the program). A topic loaded into a viewer on the screen
// and a large paste are laid out the lazy way instead. Lines of 100 points
// pass that height with 70,000 paragraphs; before, neither step came back.
void TestTopicViewer::largeContentIsLaidOutLazily() {
    QByteArray rtf = "{\\rtf1\\ansi\\fs200 ";
    QString pasted;
    for (int i = 0; i < 70000; ++i) {
        rtf += "p " + QByteArray::number(i) + "\\par\r\n";
        pasted += "line " + QString::number(i) + '\n';
    }
    rtf += "tall}";
    bool create = true;
    const int id = FOpener->Store->GetTopicID(QString(), "Tall", create);
    FOpener->Store->SaveTopic(id, QString(), "Tall", rtf, TTopicPos{});
    TTopicViewer *v = OpenViewer("", "small");
    QVERIFY(v->isVisible());

    v->LoadNote("Tall", "");
    QCOMPARE(v->document()->blockCount(), 70001);
    v->moveCursor(QTextCursor::End);
    QVERIFY(v->document()->size().height() > (1 << 23));

    auto *mime = new QMimeData;
    mime->setText(pasted);
    QGuiApplication::clipboard()->setMimeData(mime);
    v->paste();
    QCOMPARE(v->document()->blockCount(), 140001);
    QVERIFY(v->textCursor().atEnd());
    QVERIFY(v->document()->size().height() > (1 << 24));
}

// Web addresses take the link colour of the viewer's palette, so that a dark
// colour scheme (light links) shows them, and follow a change of the palette.
void TestTopicViewer::webAddressesInTheLinkColour() {
    const auto drawnColour = [](TTopicViewer *v) {
        for (const QTextLayout::FormatRange &r : v->document()->firstBlock().layout()->formats())
            if (r.start == 4 && r.length == 19)
                return r.format.foreground().color();
        return QColor();
    };
    const QPalette original = QApplication::palette();
    const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x80, 0xb0, 0xff));
    QApplication::setPalette(dark);
    TTopicViewer *v = OpenViewer("", "see https://example.org and more");
    QCOMPARE(drawnColour(v), QColor(0x80, 0xb0, 0xff));

    QPalette other = v->palette();
    other.setColor(QPalette::Link, QColor(0xff, 0xc0, 0x40));
    v->setPalette(other);
    QCOMPARE(drawnColour(v), QColor(0xff, 0xc0, 0x40));
}

void TestTopicViewer::tags() {
    TTopicViewer *v = OpenViewer("", "");
    QVERIFY(!v->ListTags().has_value());
    v->AttachTag("red");
    v->AttachTag("blue");
    v->AttachTag("red");
    QCOMPARE(v->ListTags().value_or(QStringList()).size(), 2);
    v->DetachTag("red");
    QCOMPARE(v->ListTags().value_or(QStringList()), QStringList({"blue"}));
}

void TestTopicViewer::linkFormattingSaved() {
    TTopicViewer *v = OpenViewer("", "go Work:Ideas now");
    DoubleClickAt(v, 4);
    TfrmTopic *w = TopicRegistry().WindowByTopic("START");
    TopicRegistry().WindowByTopic("WORK:IDEAS")->CloseTopic("Work:Ideas");
    w->CloseTopic("Start"); // saved as RTF, and the window closes
    bool create = false;
    TTopicPos pos;
    const int id = FOpener->Store->GetTopicID("", "Start", create);
    const QByteArray rtf = FOpener->Store->GetTopic(id, pos).value_or(QByteArray());
    QVERIFY(rtf.startsWith("{\\rtf"));
    QVERIFY(rtf.contains("\\uld"));

    // Opened again, the link is still green with a dotted underline.
    FOpener->OpenReference("Start", "", false);
    TTopicViewer *again = TopicRegistry().WindowByTopic("START")->CurrentViewer();
    QCOMPARE(again->toPlainText(), QString("go Work:Ideas now"));
    for (int i = 0; i < 17; ++i)
        QCOMPARE(IsLinkFormatted(again, i), i >= 3 && i < 13);
}

// A topic written by another editor may hold groups the viewer cannot show
// (here a footnote). Opening and closing it must store the same bytes; only an
// edit writes our own RTF.
void TestTopicViewer::untouchedTopicKeepsItsBytes() {
    const QByteArray original =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Kept{\\footnote\\pard A footnote.}\\par}";
    bool create = true;
    const int id = FOpener->Store->GetTopicID("", "Imported", create);
    FOpener->Store->SaveTopic(id, "", "Imported", original, TTopicPos{1, 2, 300, 200});
    const auto stored = [&] {
        TTopicPos pos;
        return FOpener->Store->GetTopic(id, pos).value_or(QByteArray());
    };

    FOpener->OpenReference("Imported", "", false);
    TfrmTopic *w = TopicRegistry().WindowByTopic("IMPORTED");
    QVERIFY(w);
    QCOMPARE(w->CurrentViewer()->toPlainText(), QString("Kept"));
    w->CloseTopic("Imported");
    QCOMPARE(stored(), original);

    FOpener->OpenReference("Imported", "", false);
    TTopicViewer *v = TopicRegistry().WindowByTopic("IMPORTED")->CurrentViewer();
    QTest::keyClicks(v, "More ");
    TopicRegistry().WindowByTopic("IMPORTED")->CloseTopic("Imported");
    const QByteArray edited = stored();
    QVERIFY(edited != original);
    QVERIFY(edited.startsWith("{\\rtf1"));
    QVERIFY(edited.contains("More Kept"));
}

QTEST_MAIN(TestTopicViewer)
#include "tst_TopicViewer.moc"
