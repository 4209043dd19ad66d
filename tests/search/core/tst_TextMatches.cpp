// SPDX-License-Identifier: GPL-3.0-or-later
// Finding text in a topic, without widgets: the matches, moving between them
// and what the count says.
#include "search/core/TextMatches.h"

#include <QTest>

using TMatches = QList<TTextMatch>;
// Registering the list type lets TMatches serve as a QTest data column.
Q_DECLARE_METATYPE(TMatches)

class TestTextMatches : public QObject {
    Q_OBJECT
private slots:
    void findMatches_data();
    void findMatches();
    void nextAndPrevious();
    void matchAt();
    void countText();
};

// Each row gives a text, a needle, whether case must match, and the expected matches as start and
// length.
void TestTextMatches::findMatches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<TMatches>("want");
    QTest::newRow("case ignored") << "Idea, idea, IDEA"
                                  << "idea" << false << TMatches{{0, 4}, {6, 4}, {12, 4}};
    QTest::newRow("case asked") << "Idea, idea, IDEA"
                                << "idea" << true << TMatches{{6, 4}};
    // After a match the search goes on from its end, so "aa" in "aaaaa" is found at 0 and 2, never
    // at 1 or 3, and the last "a" alone is no match.
    QTest::newRow("no overlaps") << "aaaaa"
                                 << "aa" << false << TMatches{{0, 2}, {2, 2}};
    // An empty needle gives no matches at all rather than one at every position.
    QTest::newRow("empty needle") << "text"
                                  << "" << false << TMatches{};
    QTest::newRow("none") << "text"
                          << "z" << false << TMatches{};
    // Positions stay those of the text, also past characters outside the
    // basic plane and for letters whose folding differs.
    QTest::newRow("cyrillic") << QString::fromUtf8("Привет ПРИВЕТ") << QString::fromUtf8("привет")
                              << false << TMatches{{0, 6}, {7, 6}};
    // The emoji takes two UTF-16 units, so GRÜSSE starts at 9; the list holds no match for either
    // Grüße, whose ß is one unit where SS is two, so lengths always stay those of the text.
    QTest::newRow("after emoji") << QString::fromUtf8("\U0001F600 Grüße GRÜSSE grüße")
                                 << QString::fromUtf8("GRÜSSE") << false << TMatches{{9, 6}};
    QTest::newRow("whole text") << "x"
                                << "X" << false << TMatches{{0, 1}};
}

void TestTextMatches::findMatches() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(TMatches, want);
    const TMatches got =
        FindTextMatches(text, needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Start and Length are compared one field at a time for every match, after the counts agree.
    QCOMPARE(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).Start, want.at(i).Start);
        QCOMPARE(got.at(i).Length, want.at(i).Length);
    }
}

void TestTextMatches::nextAndPrevious() {
    const TMatches m{{2, 3}, {10, 3}, {20, 3}};
    // Forward: the first starting at or after the position, wrapping round.
    QCOMPARE(NextMatchIndex(m, 0), 0);
    // A match starting exactly at the position counts: position 2 gives match 0, which starts at
    // 2.
    QCOMPARE(NextMatchIndex(m, 2), 0);
    // Position 5 lies after the first start, so the next is the match at 10, index 1.
    QCOMPARE(NextMatchIndex(m, 5), 1);
    QCOMPARE(NextMatchIndex(m, 20), 2);
    // No match starts at or after 21, so the search wraps round to index 0.
    QCOMPARE(NextMatchIndex(m, 21), 0);
    // Backward: the last starting before the position, wrapping round.
    QCOMPARE(PreviousMatchIndex(m, 25), 2);
    // The match at 20 does not start before 20, so the previous one is index 1.
    QCOMPARE(PreviousMatchIndex(m, 20), 1);
    QCOMPARE(PreviousMatchIndex(m, 3), 0);
    // No match starts before 2, so the search wraps round to the last one, index 2.
    QCOMPARE(PreviousMatchIndex(m, 2), 2);
    QCOMPARE(PreviousMatchIndex(m, 0), 2);
    // Without matches both directions answer -1.
    QCOMPARE(NextMatchIndex({}, 0), -1);
    QCOMPARE(PreviousMatchIndex({}, 0), -1);
}

void TestTextMatches::matchAt() {
    const TMatches m{{2, 3}, {10, 3}};
    // Start and length must both be equal: (10, 3) is match 1.
    QCOMPARE(MatchIndexAt(m, 10, 3), 1);
    QCOMPARE(MatchIndexAt(m, 2, 3), 0);
    // A match seen only in part, (10, 2), or shifted by one, (11, 3), is not found.
    QCOMPARE(MatchIndexAt(m, 10, 2), -1);
    QCOMPARE(MatchIndexAt(m, 11, 3), -1);
    QCOMPARE(MatchIndexAt(m, 30, 3), -1);
    QCOMPARE(MatchIndexAt({}, 0, 0), -1);
}

void TestTextMatches::countText() {
    // Index 2 is shown counted from one, "3 of 17"; -1 means no current match and gives the total,
    // in the singular for 1.
    QCOMPARE(MatchCountText(2, 17, true), QString("3 of 17"));
    QCOMPARE(MatchCountText(-1, 17, true), QString("17 matches"));
    QCOMPARE(MatchCountText(-1, 1, true), QString("1 match"));
    QCOMPARE(MatchCountText(-1, 0, true), QString("No matches"));
    // With the third argument false and no matches the text is empty instead of "No matches".
    QCOMPARE(MatchCountText(-1, 0, false), QString());
}

QTEST_GUILESS_MAIN(TestTextMatches)
#include "tst_TextMatches.moc"
