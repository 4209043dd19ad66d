// SPDX-License-Identifier: GPL-3.0-or-later
// The topic list's rules without widgets: the checked selector's selection
// text, the substring rule that checks a stored selection back, the log lines,
// how entries are named, the Alt rule, the stored values, and the filtered
// entries model.
#include "browse/core/CheckedSelection.h"
#include "browse/core/TopicEntries.h"
#include "browse/core/TopicListRules.h"

#include <QTest>

#include <stdexcept>

namespace {
// Runs a script of steps on a selection of items and returns the text; a step
// is "+i" (the user checks item i), "-i" (unchecks it), "pi" (the program
// checks it), "=text" (sets the text). A step that fails ends the script with
// "!" and the error appended to the text.
QString Run(TCheckedSelection &s, const QStringList &steps) {
    for (const QString &step : steps) {
        // Each step needs at least one character: the first is the operation and the rest its
        // argument.
        const QChar op = step.at(0);
        // For the index steps the argument is read with toInt, so a non-numeric argument reads as
        // item 0.
        const QString arg = step.mid(1);
        // Only the selection's calls are inside the try, so an error from one step stops the loop
        // before the next step runs.
        try {
            if (op == '+')
                s.SetChecked(arg.toInt(), true);
            else if (op == '-')
                s.SetChecked(arg.toInt(), false);
            else if (op == 'p')
                s.CheckItem(arg.toInt());
            else if (op == '=')
                s.SetText(arg);
        } catch (const std::exception &e) {
            // The text returned is the selection's text after the failed step, so a row can check
            // that the failure left the earlier words in place, as in "a,b!Too many items
            // selected".
            return s.Text() + "!" + e.what();
        }
    }
    return s.Text();
}

// One character per item in item order: 'x' when checked, '.' when not, so three items with the
// middle one unchecked read "x.x".
QString Marks(const TCheckedSelection &s) {
    QString marks;
    for (qsizetype i = 0; i < s.Count(); ++i)
        marks += s.IsChecked(i) ? 'x' : '.';
    return marks;
}
} // namespace

class TestTopicListRules : public QObject {
    Q_OBJECT
private slots:
    void selectionText_data();
    void selectionText();
    void itemListChangeClearsMarksAndText();
    void lengthLimit();
    void storedSelectionChecksBack_data();
    void storedSelectionChecksBack();
    void selectionMeansAll();
    void logLines();
    void entryNames();
    void altRule_data();
    void altRule();
    void storedValues();
    void filteredEntries();
};

// Each row gives the items, a script for Run, the text the script must leave and the marks it must
// leave.
void TestTopicListRules::selectionText_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marks");
    const QStringList three{"Default", "Work", "Home & Garden"};
    // The text follows the order of checking: checking items 2, 0 and 1 puts "Home & Garden"
    // first.
    QTest::newRow("checking order, not item order")
        << three << QStringList{"+2", "+0", "+1"} << "Home & Garden,Default,Work"
        << "xxx";
    QTest::newRow("uncheck takes the word out")
        << three << QStringList{"+0", "+1", "+2", "-1"} << "Default,Home & Garden"
        << "x.x";
    QTest::newRow("uncheck the only one") << three << QStringList{"+1", "-1"} << ""
                                          << "...";
    // When the user checks a name already in the text, the name is marked but not written a second
    // time.
    QTest::newRow("user check of a name in the text: mark only")
        << three << QStringList{"=Work", "+1"} << "Work"
        << ".x.";
    // When the program checks a name already in the text, neither the text nor the marks change.
    QTest::newRow("program check of a name in the text: nothing")
        << three << QStringList{"=Work", "p1"} << "Work"
        << "...";
    QTest::newRow("program check appends") << three << QStringList{"p1", "p0"} << "Work,Default"
                                           << "xx.";
    // Presence is decided by whole comma-separated words, so "or" inside "Work" does not count and
    // both names are appended.
    QTest::newRow("word, not substring")
        << QStringList{"Work", "or"} << QStringList{"+0", "+1"} << "Work,or"
        << "xx";
    QTest::newRow("words compare with letter case")
        << QStringList{"work", "Work"} << QStringList{"+0", "+1"} << "work,Work"
        << "xx";
    // Quotes, "=" and "%" stay as they are; unchecking "Größe" removes only its own word.
    QTest::newRow("non-ASCII, quotes and =") << QStringList{"Größe", "a\"b", "x=y%"}
                                             << QStringList{"+1", "+0", "+2", "-0"} << "a\"b,x=y%"
                                             << ".xx";
}

void TestTopicListRules::selectionText() {
    QFETCH(QStringList, items);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QString, marks);
    TCheckedSelection s;
    s.SetItems(items);
    QCOMPARE(Run(s, steps), text);
    QCOMPARE(Marks(s), marks);
}

// Adding an item after two were checked clears every mark and the text, so the three items read
// "...".
void TestTopicListRules::itemListChangeClearsMarksAndText() {
    TCheckedSelection s;
    s.SetItems({"Default", "Work"});
    s.SetChecked(0, true);
    s.SetChecked(1, true);
    s.AddItem("Later");
    QCOMPARE(s.Text(), QString());
    QCOMPARE(Marks(s), QString("..."));
    s.SetChecked(1, true);
    s.Clear();
    QCOMPARE(s.Count(), 0);
    QCOMPARE(s.Text(), QString());
}

// The text may hold 255 characters; a name that would make it 256 (the
// separator counted even before the first name) fails and changes nothing,
// and the items checked before stay checked.
void TestTopicListRules::lengthLimit() {
    // A plain check is counted as text length + 1 + name length ≤ 255. Here "a,b" is 201
    // characters, so c53 gives 201+1+53 = 255 and fits, while c54 gives 256 and fails.
    TCheckedSelection s;
    const QString a(100, 'a'), b(100, 'b'), c53(53, 'c'), c54(54, 'c'), big(255, 'x');
    s.SetItems({a, b, c53, c54, big});
    // The "+3" step fails, so a and b stay checked and item 3 stays unchecked.
    QCOMPARE(Run(s, {"+0", "+1", "+3"}), a + "," + b + "!Too many items selected");
    QCOMPARE(Marks(s), QString("xx..."));
    QCOMPARE(Run(s, {"+2"}), a + "," + b + "," + c53);
    QCOMPARE(s.Text().size(), 255);
    TCheckedSelection single;
    single.SetItems({big, QString(254, 'y')});
    // With nothing checked the 255-character name counts as 1+255 = 256 and fails, by a program
    // check as well.
    QCOMPARE(Run(single, {"p0"}), QString("!Too many items selected"));
    QCOMPARE(Marks(single), QString(".."));
    // The 254-character name counts as 1+254 = 255, which is still allowed.
    QCOMPARE(Run(single, {"p1"}), QString(254, 'y'));
}

void TestTopicListRules::storedSelectionChecksBack_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<qsizetype>>("checked");
    const QStringList items{"Default", "Work", "or", "Private", "WORKSHOP", "ork"};
    // An item is checked back when its name is a substring of the stored text, ignoring letter
    // case. "or" and "ork" lie inside "WORK"; "WORKSHOP" and "Private" do not.
    QTest::newRow("Default,Work also checks or and ork")
        << items << "DEFAULT,WORK" << QList<qsizetype>{0, 1, 2, 5};
    QTest::newRow("letter case ignored") << items << "default,work" << QList<qsizetype>{0, 1, 2, 5};
    QTest::newRow("empty checks nothing") << items << "" << QList<qsizetype>{};
    // "a", "LL" and "al" lie inside "ALL"; "Default" and "Small" do not.
    QTest::newRow("ALL: substrings of it")
        << QStringList{"Default", "a", "LL", "Small", "al"} << "ALL" << QList<qsizetype>{1, 2, 4};
    QTest::newRow("non-ASCII") << QStringList{"Default", "Größe", "größe"} << "GRÖSSE,GRÖßE"
                               << QList<qsizetype>{1, 2};
}

void TestTopicListRules::storedSelectionChecksBack() {
    QFETCH(QStringList, items);
    QFETCH(QString, stored);
    QFETCH(QList<qsizetype>, checked);
    // The stored text is upper-cased before the call, and the indexes come back in item order.
    QCOMPARE(ItemsNamedIn(items, stored.toUpper()), checked);
}

void TestTopicListRules::selectionMeansAll() {
    // "ALL" anywhere in the text, in any letter case, counts, even inside another word such as
    // "Small" or "ALLOY". "A,L,L" does not, because its letters are split by commas.
    QVERIFY(SelectionMeansAll("Small"));
    QVERIFY(SelectionMeansAll("Default,ALLOY"));
    QVERIFY(SelectionMeansAll("all"));
    QVERIFY(!SelectionMeansAll("Default,Work"));
    QVERIFY(!SelectionMeansAll("A,L,L"));
    QVERIFY(!SelectionMeansAll(""));
    // Spaces, a tab and a control character together count as a blank selection.
    QVERIFY(IsBlankSelection(" \t\x01 "));
    QVERIFY(!IsBlankSelection(" Work "));
}

void TestTopicListRules::logLines() {
    QCOMPARE(ListOptionsLogLine({"Default"}), QString("ListOptions Default"));
    // A name holding a space, a comma, a quote or a tab is put in quotes, and any quote inside it
    // is doubled. "x=y&%" and "Größe" are written as they are.
    QCOMPARE(ListOptionsLogLine(
                 {"Default", "My Work", "a,b", "say \"hi\"", "tab\there", "x=y&%", "Größe"}),
             QString("ListOptions Default,\"My Work\",\"a,b\",\"say \"\"hi\"\"\",\"tab\there\","
                     "x=y&%,Größe"));
    // The text is copied unchanged, so an empty selection leaves a trailing space after the word.
    QCOMPARE(CheckOptionsLogLine(""), QString("CheckOptions "));
    QCOMPARE(CheckOptionsLogLine("DEFAULT,WORK"), QString("CheckOptions DEFAULT,WORK"));
}

void TestTopicListRules::entryNames() {
    // Only "Default", in exactly that case, maps to an empty prefix and an empty store name. Any
    // other name gets "name:" as its prefix.
    QCOMPARE(NamespaceListing("Default").Prefix, QString());
    QCOMPARE(NamespaceListing("Default").StoreName, QString());
    // Only the exact name stands for the default namespace.
    QCOMPARE(NamespaceListing("default").Prefix, QString("default:"));
    QCOMPARE(NamespaceListing("default").StoreName, QString("default"));
    QCOMPARE(NamespaceListing("Work & Play").Prefix, QString("Work & Play:"));
    // The title runs up to the last '=', so "a=b=12" gives "a=b" and "=3" gives an empty title.
    QCOMPARE(TitleOfLine("a=b=12"), QString("a=b"));
    QCOMPARE(TitleOfLine("=3"), QString());
}

void TestTopicListRules::altRule_data() {
    QTest::addColumn<QString>("openTopic");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("newWindow");
    QTest::newRow("tab") << "tab" << false << false;
    // Alt swaps the two known settings. Any other value, including "Window" or an empty one, never
    // opens a new window.
    QTest::newRow("tab, Alt") << "tab" << true << true;
    QTest::newRow("window") << "window" << false << true;
    QTest::newRow("window, Alt") << "window" << true << false;
    QTest::newRow("other") << "Window" << false << false;
    QTest::newRow("other, Alt") << "" << true << false;
}

void TestTopicListRules::altRule() {
    QFETCH(QString, openTopic);
    QFETCH(bool, alt);
    QFETCH(bool, newWindow);
    QCOMPARE(ListOpensNewWindow(openTopic, alt), newWindow);
}

void TestTopicListRules::storedValues() {
    QCOMPARE(ReadIntegerValue("-20"), -20);
    QCOMPARE(ReadIntegerValue("337"), 337);
    QVERIFY(ReadBooleanValue("TRUE"));
    QVERIFY(!ReadBooleanValue("false"));
    // Besides true and false in any case, a number is accepted as a boolean, and a nonzero number
    // reads as true.
    QVERIFY(ReadBooleanValue("2"));
    QVERIFY(!ReadBooleanValue("0"));
    // Returns the message of the std::runtime_error thrown by the reader, or "no error" when the
    // reader returns normally.
    auto message = [](auto read, const QString &value) {
        try {
            read(value);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return QString("no error");
    };
    // A value that is not a whole integer, including the empty one, fails with the value quoted in
    // the message.
    QCOMPARE(message(ReadIntegerValue, "12px"), QString("'12px' is not a valid integer value"));
    QCOMPARE(message(ReadIntegerValue, ""), QString("'' is not a valid integer value"));
    QCOMPARE(message(ReadBooleanValue, "yes"), QString("'yes' is not a valid boolean value"));
    QCOMPARE(BooleanText(true), QString("True"));
    QCOMPARE(BooleanText(false), QString("False"));
}

// The filter keeps the entries' order, ignores letter case but not accents,
// narrows and widens again, and survives new entries.
void TestTopicListRules::filteredEntries() {
    TTopicEntries model;
    model.SetEntries({"Home", "Ideas", "Work:Plan", "Work:Café", "work:cafe", "Übung"});
    auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.data(model.index(r)).toString();
        return rows;
    };
    QCOMPARE(model.rowCount(), 6);
    // "w" matches "Work" and "work" regardless of case. The kept rows stay in the order the
    // entries were given.
    model.SetFilter("w");
    QCOMPARE(shown(), QStringList({"Work:Plan", "Work:Café", "work:cafe"}));
    model.SetFilter("WORK:CAF");
    QCOMPARE(shown(), QStringList({"Work:Café", "work:cafe"}));
    // The accent counts, so "CAFÉ" drops "work:cafe".
    model.SetFilter("WORK:CAFÉ");
    QCOMPARE(shown(), QStringList({"Work:Café"}));
    model.SetFilter("cafe");
    QCOMPARE(shown(), QStringList({"work:cafe"}));
    // A lower-case "ü" still finds "Übung".
    model.SetFilter("ü");
    QCOMPARE(shown(), QStringList({"Übung"}));
    model.SetFilter("");
    QCOMPARE(model.rowCount(), 6);
    model.SetFilter("a");
    // All three new entries contain "a", so every one is shown after the replacement.
    model.SetEntries({"Zebra", "Alpha", "Beta"});
    QCOMPARE(shown(), QStringList({"Zebra", "Alpha", "Beta"}));
    model.SetFilter("al");
    QCOMPARE(shown(), QStringList({"Alpha"}));
    // EntryAt counts only the shown rows. An index past them gives an empty string.
    QCOMPARE(model.EntryAt(0), QString("Alpha"));
    QCOMPARE(model.EntryAt(1), QString());
}

// The test needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestTopicListRules)
#include "tst_TopicListRules.moc"
