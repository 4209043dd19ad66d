// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting commands of a topic window on a real viewer: what each one
// does to the text, that the result is written and read back identically by
// the RTF writer and reader, and that each is one undo step.
#include "DocumentChecks.h"
#include "TestOpener.h"

#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/TopicMessages.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QTemporaryDir>

#include "dialogs/frmInsertChar.h"

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"
#include "rtf/RtfFormat.h"
#include "topic/FormatCommands.h"
#include "topic/FormatEdits.h"
#include "topic/TopicViewer.h"

#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// A double-click as the window system delivers one: press, release, then the
// second press as a double-click.
inline void DoubleClick(QWidget *widget, QPoint at) {
    // The plain click supplies a complete press and release before the double-click event, as a
    // real window system delivers them, and the trailing release ends the sequence at the same
    // point.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// The body goes after a default paragraph (\pard) in a document with one font, f0, and a colour
// table whose first entry is empty. So \cf1 is the green entry, which Describe prints as #008000
// (0, 128, 0), and the closing \par ends the last paragraph.
QByteArray Rtf(const QByteArray &body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
           "{\\colortbl ;\\red0\\green128\\blue0;}\\pard " +
           body + "\\par}";
}

// One line per block: numbering, start indent / offset in twips, and each
// run of text with its flags (b bold, i italic, u single underline, d dotted
// underline, s strikeout), its size and an explicit colour.
QString Describe(const QTextDocument *doc) {
    // Builds one line per block and joins them with " | ", so expected strings in commands_data
    // read paragraph by paragraph.
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QString line;
        switch (format::NumberingOf(b)) {
        case format::TNumbering::None:
            line = QStringLiteral("-");
            break;
        case format::TNumbering::Bullet:
            line = QStringLiteral("*");
            break;
        case format::TNumbering::Arabic: {
            const QTextListFormat lf = b.textList()->format();
            // itemNumber counts from 0, so the first item of a list with no explicit start shows 1
            // + 0 = 1, followed by the list's suffix, for example "1.".
            const int start =
                lf.hasProperty(rtf::ListStartProperty) ? lf.intProperty(rtf::ListStartProperty) : 1;
            line = QString::number(start + b.textList()->itemNumber(b)) + lf.numberSuffix();
            break;
        }
        case format::TNumbering::Other:
            line = QStringLiteral("?");
            break;
        }
        // The start indent is where the first line begins. For \fi-190\li250 that is 60, and the
        // offset is the positive 190 of the hanging indent, both in twips.
        line += QStringLiteral(" %1/%2").arg(format::StartIndent(b)).arg(format::Offset(b));
        // Each fragment is a run of one character format, and the document merges neighbouring
        // runs with equal formats. That is why a fully unbolded "ABC" shows as the single run
        // "ABC:12".
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString flags;
            if (format::IsBold(f))
                flags += 'b';
            if (f.fontItalic())
                flags += 'i';
            if (f.underlineStyle() == QTextCharFormat::SingleUnderline)
                flags += 'u';
            if (f.underlineStyle() == QTextCharFormat::DotLine)
                flags += 'd';
            if (f.fontStrikeOut())
                flags += 's';
            // RTF sizes are in half points, so \fs21 shows here as 10.5 and \fs30 as 15.
            flags += QString::number(f.fontPointSize());
            // Only an explicit colour is printed. Plain text shows none, while Unlink writes black
            // as #000000.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                flags += f.foreground().color().name();
            line += QStringLiteral(" %1:%2").arg(it.fragment().text(), flags);
        }
        lines.append(line);
    }
    return lines.join(QStringLiteral(" | "));
}

// Selects the first occurrence of text; "*" selects everything, "" leaves the
// insertion point at the start.
void Select(QTextEdit *viewer, const QString &text) {
    // A default cursor sits at position 0 with no selection, which is the "" case. For any other
    // text, find returns a null cursor when nothing matches, and the QVERIFY2 reports that text.
    QTextCursor c(viewer->document());
    if (text == QLatin1String("*"))
        c.select(QTextCursor::Document);
    else if (!text.isEmpty())
        c = viewer->document()->find(text);
    QVERIFY2(!c.isNull(), qPrintable(text));
    // The commands act on the viewer's own cursor, so a found cursor counts only once it is set on
    // the viewer.
    viewer->setTextCursor(c);
}

} // namespace

// Each test gets a fresh program state, its own store file and a new topic window built in init.
class TestFormatCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void actionsAndToolbar_data();
    void actionsAndToolbar();
    void toolbarOrder();
    void dropDownButtons();
    void commands_data();
    void commands();
    void checkStatesFollowSelection();
    void strikeoutAlternates();
    void checkStatesPerWindow();
    void insertCharacter();

private:
    // Opens a tab titled Note and replaces its document with the parsed RTF. checkStatesPerWindow
    // returns to that tab by this title.
    TTopicViewer *OpenViewer(const QByteArray &rtf);

    // One temporary directory serves every test in the run. Each test opens a differently named
    // store file inside it.
    QTemporaryDir FDir;
    std::unique_ptr<TTestOpener> FOpener;
    TfrmTopic *FWindow = nullptr;
};

void TestFormatCommands::init() {
    ResetProgramState();
    // Topic messages are sent to a no-op, so nothing from the topic code waits on the user during
    // a test.
    TopicMessageHook = [](const QString &) {};
    // The static counter gives f1.jdb, f2.jdb and so on, so no test reuses the store of an earlier
    // one.
    static int n = 0;
    FOpener = std::make_unique<TTestOpener>(FDir.filePath(QStringLiteral("f%1.jdb").arg(++n)));
    // The window under test is created anew for each test.
    FWindow = FOpener->NewWindow();
}

void TestFormatCommands::cleanup() {
    FOpener.reset();
}

// The second argument of OpenTab is left empty here. ReadRtf then fills the new viewer's document.
TTopicViewer *TestFormatCommands::OpenViewer(const QByteArray &rtf) {
    FWindow->OpenTab(QStringLiteral("Note"), QString());
    TTopicViewer *viewer = FWindow->CurrentViewer();
    rtf::ReadRtf(rtf, viewer->document());
    return viewer;
}

// An empty hint leaves the tooltip unchecked. Shortcuts are the key sequences joined by "; ", and
// an empty string means the action has none.
void TestFormatCommands::actionsAndToolbar_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shortcuts");
    QTest::newRow("bold") << "aBold"
                          << "&Bold"
                          << "Make the selection bold."
                          << "Ctrl+B";
    QTest::newRow("underline") << "aUnderline"
                               << "&Underline"
                               << "Make the selection underlined."
                               << "Ctrl+U";
    QTest::newRow("italic") << "aItalic"
                            << "&Italic"
                            << "Make the selection italic."
                            << "Ctrl+I";
    QTest::newRow("strikeout") << "aStrikeout"
                               << "&Strikeout"
                               << "Make the selection struckout."
                               << "";
    QTest::newRow("bigger") << "aBigger"
                            << "&Bigger"
                            << "Make the selection bigger."
                            << "Alt+Up";
    QTest::newRow("normal") << "aNormal"
                            << "&Normal"
                            << "Make the selection normal size."
                            << "Alt+Left; Alt+Right";
    QTest::newRow("smaller") << "aSmaller"
                             << "&Smaller"
                             << "Make the selection smaller."
                             << "Alt+Down";
    QTest::newRow("unlink") << "aUnlink"
                            << "&Unlink"
                            << "Remove link formatting from the selection."
                            << "Alt+X";
    QTest::newRow("bulleted") << "aBulleted"
                              << "&Bulleted"
                              << "Set the paragraph to a bulleted list."
                              << "Alt+B";
    QTest::newRow("numbered") << "aNumbered"
                              << "&Numbered"
                              << "Set the paragraph to a numbered list."
                              << "Alt+N";
    QTest::newRow("indent") << "aIndent"
                            << "&Increse Indent"
                            << "Increase indent of the line or selection."
                            << "Alt+]";
    QTest::newRow("outdent") << "aOutdent"
                             << "&Decrease Indent"
                             << "Decrease indent of the line or selection."
                             << "Alt+[";
    QTest::newRow("paste") << "aPaste"
                           << "&Paste"
                           << "Paste the contents of the clipboard."
                           << "Ctrl+V";
    QTest::newRow("cut") << "aCut"
                         << "&Cut"
                         << "Cut the selection to the clipboard."
                         << "Ctrl+X";
    QTest::newRow("copy") << "aCopy"
                          << "&Copy"
                          << "Copy the selection to the clipboard."
                          << "Ctrl+C";
    QTest::newRow("insert char") << "aInsertChar"
                                 << "Sepcial &Character..."
                                 << ""
                                 << "";
    QTest::newRow("insert image") << "aInsertImage"
                                  << "&Image From File..."
                                  << ""
                                  << "";
    QTest::newRow("insert object") << "aInsertSpecial"
                                   << "&File Object..."
                                   << ""
                                   << "";
}

void TestFormatCommands::actionsAndToolbar() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, shortcuts);
    // Actions are found by object name anywhere under the window. That lets these rows name them
    // without a pointer to the command object.
    auto *a = FWindow->findChild<QAction *>(name);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    if (!hint.isEmpty())
        QCOMPARE(a->toolTip(), hint);
    QStringList keys;
    for (const QKeySequence &k : a->shortcuts())
        keys.append(k.toString());
    // An order check as well: Normal must carry Alt+Left before Alt+Right.
    QCOMPARE(keys.join(QStringLiteral("; ")), shortcuts);
    // A window-wide context lets the keys work whichever child of the window has focus.
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    // A QAction's shortcut only fires when the action belongs to a visible widget, so each action
    // must be on the window itself.
    QVERIFY(FWindow->actions().contains(a));
    // Only these four toggle. Every other action is a plain command, and none starts checked in a
    // fresh window.
    const bool checkable =
        name == "aBold" || name == "aUnderline" || name == "aItalic" || name == "aStrikeout";
    QCOMPARE(a->isCheckable(), checkable);
    QVERIFY(!a->isChecked());
}

// The window's buttons, then the commands in their places, then About.
void TestFormatCommands::toolbarOrder() {
    TFormatCommands *fc = FWindow->FormatCommands();
    QStringList order;
    for (QAction *a : FWindow->tbEdit->actions()) {
        if (a->isSeparator())
            order.append(QStringLiteral("|"));
        else if (QWidget *w = FWindow->tbEdit->widgetForAction(a); w && !a->objectName().size())
            order.append(w->objectName());
        else
            order.append(a->objectName());
    }
    QCOMPARE(
        order.join(' '),
        QStringLiteral("aNew aSave aTopicDelete aTopicRename aBacklinks | aBold aUnderline aItalic "
                       "aStrikeout | tbBulleted | aBigger aNormal aSmaller | aIndent aOutdent "
                       "| tbInsert tbCut aUnlink |"));
    // The popup menus hold the commands that their toolbar buttons stand for, in this order.
    QCOMPARE(fc->popList->actions(), QList<QAction *>({fc->aBulleted, fc->aNumbered}));
    QCOMPARE(fc->popEdit->actions(), QList<QAction *>({fc->aCut, fc->aCopy, fc->aPaste}));
    QCOMPARE(fc->popInsert->actions(),
             QList<QAction *>({fc->aInsertChar, fc->aInsertImage, fc->aInsertSpecial}));
    QCOMPARE(fc->tbInsert->text(), QString("Insert"));
    QCOMPARE(fc->tbInsert->toolTip(), QString("Insert..."));
    // With no default action, Insert has no face command: any press on it opens its menu, as
    // dropDownButtons shows.
    QCOMPARE(fc->tbInsert->defaultAction(), nullptr);
    QCOMPARE(fc->tbBulleted->defaultAction(), fc->aBulleted);
    QCOMPARE(fc->tbCut->defaultAction(), fc->aCut);
}

// A click on a drop-down button's face runs its command; a press on Insert
// opens its menu just under it.
void TestFormatCommands::dropDownButtons() {
    TTopicViewer *viewer = OpenViewer(Rtf("one"));
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    TFormatCommands *fc = FWindow->FormatCommands();
    // A click at x = 4 lands on the button face, not on its arrow. So the default action,
    // Bulleted, runs and the list menu stays closed.
    QTest::mouseClick(fc->tbBulleted, Qt::LeftButton, {}, QPoint(4, fc->tbBulleted->height() / 2));
    QCOMPARE(format::NumberingOf(viewer->document()->begin()), format::TNumbering::Bullet);
    QVERIFY(!fc->popList->isVisible());

    // A press alone opens Insert's menu. It appears through the event loop, hence the retrying
    // check.
    QTest::mousePress(fc->tbInsert, Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(fc->popInsert->isVisible());
    // The menu's top left corner is 2 pixels right of the button's left edge and 2 below its
    // bottom edge, in screen coordinates.
    QCOMPARE(fc->popInsert->pos(),
             fc->tbInsert->mapToGlobal(QPoint(2, fc->tbInsert->height() + 2)));
    // The popup is closed so it does not stay open into later tests.
    fc->popInsert->close();
}

void TestFormatCommands::commands_data() {
    // Each row gives an RTF body, what to select ("*" for all, "" for the insertion point at 0),
    // the actions to trigger in order, and the expected Describe output.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("expected");

    // Character formats.
    QTest::newRow("bold follows the first character") << QByteArray("{\\b A}BC") << "ABC"
                                                      << "aBold"
                                                      << "- 0/0 ABC:12";
    // The first character is plain, so Bold makes the whole selection bold and it merges into one
    // run.
    QTest::newRow("bold on plain") << QByteArray("A{\\b B}C") << "ABC"
                                   << "aBold"
                                   << "- 0/0 ABC:b12";
    QTest::newRow("italic") << QByteArray("ABC") << "B"
                            << "aItalic"
                            << "- 0/0 A:12 B:i12 C:12";
    QTest::newRow("underline of a link becomes single")
        << QByteArray("{\\cf1\\uld Link} text") << "Link"
        << "aUnderline"
        << "- 0/0 Link:u12#008000  text:12";
    // Unlink clears the underline and sets explicit black but keeps bold.
    QTest::newRow("unlink gives black without underline")
        << QByteArray("{\\cf1\\uld\\b Link} text") << "Link"
        << "aUnlink"
        << "- 0/0 Link:b12#000000  text:12";
    QTest::newRow("underline then unlink") << QByteArray("{\\cf1\\uld Link}") << "Link"
                                           << "aUnderline aUnlink"
                                           << "- 0/0 Link:12#000000";
    QTest::newRow("underline kind Qt lacks") << QByteArray("{\\uldb AB}") << "A"
                                             << "aUnderline"
                                             << "- 0/0 A:12 B:u12";
    // Starting from 10.5 pt, Bigger gives 11 and Smaller, in the next row, gives 9.
    QTest::newRow("bigger 10.5") << QByteArray("\\fs21 AB") << "*"
                                 << "aBigger"
                                 << "- 0/0 AB:11";
    QTest::newRow("smaller 10.5") << QByteArray("\\fs21 AB") << "*"
                                  << "aSmaller"
                                  << "- 0/0 AB:9";
    // The first character is 10 pt, so both runs become 11 pt, however large B was.
    QTest::newRow("bigger mixed takes the first size") << QByteArray("{\\fs20 A}{\\fs40 B}") << "AB"
                                                       << "aBigger"
                                                       << "- 0/0 AB:11";
    // The three sizes 20, 8 and 4.5 pt become a single 8 pt run.
    QTest::newRow("normal") << QByteArray("{\\fs40 A}{\\fs16 B}{\\fs9 C}") << "*"
                            << "aNormal"
                            << "- 0/0 ABC:8";
    // \fs2 is 1 pt, the smallest size Smaller leaves.
    QTest::newRow("smaller stops at 1 pt") << QByteArray("\\fs2 A") << "*"
                                           << "aSmaller"
                                           << "- 0/0 A:1";
    // \fs3276 is 1638 pt, the largest size Bigger leaves.
    QTest::newRow("bigger stops at 1638 pt") << QByteArray("\\fs3276 A") << "*"
                                             << "aBigger"
                                             << "- 0/0 A:1638";

    // Paragraph formats.
    QTest::newRow("indent 25 twips") << QByteArray("\\li25 one") << ""
                                     << "aIndent"
                                     << "- 220/0 one:12";
    QTest::newRow("indent keeps the offset") << QByteArray("\\fi-300\\li500 one") << ""
                                             << "aIndent"
                                             << "- 400/300 one:12";
    QTest::newRow("outdent") << QByteArray("\\li250 one") << ""
                             << "aOutdent"
                             << "- 40/0 one:12";
    // 100 twips is less than one outdent step, so the start stops at 0 instead of going negative.
    QTest::newRow("outdent stops at 0") << QByteArray("\\li100 one") << ""
                                        << "aOutdent"
                                        << "- 0/0 one:12";
    // The two paragraphs start at 100 and 900, and both end at the same 300.
    QTest::newRow("indent every selected paragraph")
        << QByteArray("\\li100 one\\par\\pard\\li900 two") << "*"
        << "aIndent"
        << "- 300/0 one:12 | - 300/0 two:12";
    // The hanging 300 twips (15 pt) stays as the bullet's offset, and the first line starts at 300
    // - 300 = 0.
    QTest::newRow("bulleted keeps an offset of 15 pt") << QByteArray("\\fi-300\\li300 one") << ""
                                                       << "aBulleted"
                                                       << "* 0/300 one:12";
    QTest::newRow("bulleted twice removes it, offset 0") << QByteArray("\\fi-300\\li300 one") << ""
                                                         << "aBulleted aBulleted"
                                                         << "- 0/0 one:12";
    // The first line starts at 250 - 190 = 60. The 190 offset is under 200 twips (10 pt), so the
    // bullet raises it to 200.
    QTest::newRow("bulleted sets 10 pt below 10 pt") << QByteArray("\\fi-190\\li250 one") << ""
                                                     << "aBulleted"
                                                     << "* 60/200 one:12";
    // Numbered turns the bulleted paragraphs into a numbered list and keeps the 200 offset that
    // Bulleted gave.
    QTest::newRow("numbered on bulleted") << QByteArray("one\\par two") << "*"
                                          << "aBulleted aNumbered"
                                          << "1. 0/200 one:12 | 2. 0/200 two:12";
    QTest::newRow("numbered twice removes it") << QByteArray("one") << ""
                                               << "aNumbered aNumbered"
                                               << "- 0/0 one:12";
    QTest::newRow("bulleted on numbered") << QByteArray("one") << ""
                                          << "aNumbered aBulleted"
                                          << "* 0/200 one:12";
    // The first paragraph is not bulleted, so every selected paragraph becomes bulleted, including
    // the one that already was.
    QTest::newRow("multi-paragraph, first not bulleted")
        << QByteArray("one\\par{\\pntext\\f0 \\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb \\'b7}}"
                      "\\fi-400\\li400 two\\par\\pard three")
        << "*"
        << "aBulleted"
        << "* 0/200 one:12 | * 0/200 two:12 | * 0/200 three:12";
    // The first paragraph is bulleted, so Bulleted removes the bullets from the whole selection.
    QTest::newRow("multi-paragraph, first bulleted")
        << QByteArray("{\\pntext\\f0 \\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb \\'b7}}"
                      "\\fi-400\\li400 one\\par\\pard two")
        << "*"
        << "aBulleted"
        << "- 0/0 one:12 | - 0/0 two:12";
    // Only "two" is selected, yet it joins the list above, so its number goes on to 2.
    QTest::newRow("numbering goes on after a numbered paragraph")
        << QByteArray("{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta .}}"
                      "\\fi-200\\li200 one\\par\\pard two")
        << "two"
        << "aNumbered"
        << "1. 0/200 one:12 | 2. 0/200 two:12";
    // Indenting a list item moves its start by 200 and leaves the 200 offset.
    QTest::newRow("indent a list item") << QByteArray("one") << ""
                                        << "aBulleted aIndent"
                                        << "* 200/200 one:12";
}

void TestFormatCommands::commands() {
    QFETCH(QByteArray, body);
    QFETCH(QString, select);
    QFETCH(QString, actions);
    QFETCH(QString, expected);
    TTopicViewer *viewer = OpenViewer(Rtf(body));
    // The baseline is taken before the selection and actions, so the undo check compares against
    // the document as read.
    const QString before = rtf::DescribeDocument(viewer->document()).join('\n');
    Select(viewer, select);
    const QStringList names = actions.split(' ');
    for (const QString &name : names) {
        auto *a = FWindow->findChild<QAction *>(name);
        QVERIFY(a);
        a->trigger();
    }
    QCOMPARE(Describe(viewer->document()), expected);
    // The edited document must pass the round trip through the RTF writer and reader unchanged.
    CheckRoundTrip(viewer->document());
    // Each command is one undo step.
    for (qsizetype k = 0; k < names.size(); ++k)
        viewer->document()->undo();
    QCOMPARE(rtf::DescribeDocument(viewer->document()).join('\n'), before);
}

// Bold, Underline and Italic show the state of the selection's first
// character, or of the insertion point; a link's dotted underline is no
// underline.
void TestFormatCommands::checkStatesFollowSelection() {
    TTopicViewer *viewer =
        OpenViewer(Rtf("{\\b bold}{\\i italic}{\\ul under}{\\cf1\\uld link}plain"));
    TFormatCommands *fc = FWindow->FormatCommands();
    // Three digits, one each for Bold, Underline and Italic, with 1 meaning checked.
    const auto states = [fc] {
        return QString::number(fc->aBold->isChecked()) +
               QString::number(fc->aUnderline->isChecked()) +
               QString::number(fc->aItalic->isChecked());
    };
    Select(viewer, "bold");
    QCOMPARE(states(), QString("100"));
    // The selection spans the italic and underlined words. Only its first character, which is
    // italic, sets the states.
    Select(viewer, "italicunder");
    QCOMPARE(states(), QString("001"));
    Select(viewer, "under");
    QCOMPARE(states(), QString("010"));
    Select(viewer, "link");
    QCOMPARE(states(), QString("000"));
    // The insertion point inside the bold word.
    QTextCursor c(viewer->document());
    // Position 2 is inside "bold", with no selection.
    c.setPosition(2);
    viewer->setTextCursor(c);
    QCOMPARE(states(), QString("100"));

    // Typing after Bold at an insertion point is bold.
    c.setPosition(viewer->document()->characterCount() - 1);
    viewer->setTextCursor(c);
    QCOMPARE(states(), QString("000"));
    // With no selection, Bold changes the format for what is typed next, and the action shows it
    // checked.
    fc->aBold->trigger();
    QVERIFY(fc->aBold->isChecked());
    viewer->insertPlainText(QStringLiteral("X"));
    QVERIFY(format::IsBold(viewer->document()->find(QStringLiteral("X")).charFormat()));
}

// Strikeout does not look at the text: it alternates.
void TestFormatCommands::strikeoutAlternates() {
    TTopicViewer *viewer = OpenViewer(Rtf("first second"));
    TFormatCommands *fc = FWindow->FormatCommands();
    Select(viewer, "first");
    fc->aStrikeout->trigger();
    QVERIFY(viewer->document()->find("first").charFormat().fontStrikeOut());
    Select(viewer, "second");
    // "second" is not struck, yet the action is still checked from the last use.
    QVERIFY(fc->aStrikeout->isChecked());
    // Toggling from checked makes "second" not struck, and triggering again strikes it.
    fc->aStrikeout->trigger();
    QVERIFY(!viewer->document()->find("second").charFormat().fontStrikeOut());
    fc->aStrikeout->trigger();
    QVERIFY(viewer->document()->find("second").charFormat().fontStrikeOut());
    CheckRoundTrip(viewer->document());
}

void TestFormatCommands::checkStatesPerWindow() {
    TTopicViewer *viewer = OpenViewer(Rtf("{\\b bold}"));
    Select(viewer, "bold");
    QVERIFY(FWindow->FormatCommands()->aBold->isChecked());
    TfrmTopic *other = FOpener->NewWindow();
    // Each window has its own command states, so the new window shows none of the bold from the
    // first.
    QVERIFY(!other->FormatCommands()->aBold->isChecked());
    QVERIFY(!other->FormatCommands()->aStrikeout->isChecked());
    // Switching tabs reads the new current viewer.
    FWindow->OpenTab(QStringLiteral("Second"), QString());
    QVERIFY(!FWindow->FormatCommands()->aBold->isChecked());
    QCOMPARE(FWindow->FormatCommands()->Viewer(), FWindow->CurrentViewer());
    // Going back to the Note tab reads the bold selection there again.
    FWindow->ShowTopic(QStringLiteral("Note"));
    QVERIFY(FWindow->FormatCommands()->aBold->isChecked());
}

// The chosen character replaces the selection in its format; closing the
// dialog without a choice changes nothing.
void TestFormatCommands::insertCharacter() {
    TfrmInsertChar dialog;
    // The opener shows this dialog instance, so the test can drive it while it is modal.
    FOpener->InsertChar = &dialog;
    TTopicViewer *viewer = OpenViewer(Rtf("a {\\b\\fs30 bold} z"));
    // Selecting "old" leaves the "b" before it, so the new character lands inside the bold 15 pt
    // run.
    Select(viewer, "old");
    // The timer fires inside the modal dialog's event loop, which the triggered action starts. A
    // negative row closes the dialog with no choice.
    const auto choose = [&](int row, int column) {
        QTimer::singleShot(0, &dialog, [&dialog, row, column] {
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            if (row < 0) {
                dialog.close();
                return;
            }
            const QRect cell = dialog.chars->visualItemRect(dialog.chars->item(row, column));
            DoubleClick(dialog.chars->viewport(), cell.center());
        });
        FWindow->FormatCommands()->aInsertChar->trigger();
    };
    choose(3, 0); // the euro sign
    QCOMPARE(viewer->toPlainText(), QStringLiteral("a b\u20AC z"));
    QCOMPARE(Describe(viewer->document()), QStringLiteral("- 0/0 a :12 b\u20AC:b15  z:12"));
    // The insertion point ends after the new character: a, space, b and the new character fill
    // positions 0 to 3, so it is at 4.
    QCOMPARE(viewer->textCursor().position(), 4);
    CheckRoundTrip(viewer->document());

    const QString before = Describe(viewer->document());
    // The first "a" in the text is the one at position 0.
    Select(viewer, "a");
    choose(-1, -1);
    QCOMPARE(Describe(viewer->document()), before);
    // The dialog is a local of this test, so the opener must not keep pointing at it once the test
    // returns.
    FOpener->InsertChar = nullptr;
}

// Builds the application object these widget tests need and runs every private slot as a test.
QTEST_MAIN(TestFormatCommands)
#include "tst_FormatCommands.moc"
