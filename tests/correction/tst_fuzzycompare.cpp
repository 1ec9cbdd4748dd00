// SPDX-License-Identifier: GPL-3.0-or-later
#include "correction/FuzzyCompare.h"

#include <QTest>

using namespace orv::correction;
using namespace Qt::StringLiterals;

// Tests of the similarity score, its rounding and the choice of a best suggestion. Every expected
// score equals twice the longest common subsequence over the summed lengths, rounded to
// hundredths. For example, wrd and word share 3 letters of 7, giving 6/7 = 0.857, so 0.86.
class TestFuzzyCompare : public QObject
{
    Q_OBJECT

private slots:
    void scores_data();
    void scores();
    void exactHalvesRoundAwayFromZero_data();
    void exactHalvesRoundAwayFromZero();
    void choice_data();
    void choice();
    void choiceShowsEachSuggestionBeforeScoringIt();
};

void TestFuzzyCompare::scores_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<float>("expected");

    QTest::newRow("teh-tea") << u"teh"_s << u"tea"_s << 0.67f;
    QTest::newRow("teh-the") << u"teh"_s << u"the"_s << 0.67f;
    QTest::newRow("teh-ten") << u"teh"_s << u"ten"_s << 0.67f;
    QTest::newRow("cat-cab") << u"cat"_s << u"cab"_s << 0.67f;
    QTest::newRow("identical") << u"spelling"_s << u"spelling"_s << 1.0f;
    QTest::newRow("a-a") << u"a"_s << u"a"_s << 1.0f;
    QTest::newRow("x-xyz") << u"x"_s << u"xyz"_s << 0.5f;
    QTest::newRow("ab-ba") << u"ab"_s << u"ba"_s << 0.5f;
    QTest::newRow("ab-cd") << u"ab"_s << u"cd"_s << 0.0f;
    QTest::newRow("case counts") << u"Apple"_s << u"apple"_s << 0.8f;
    QTest::newRow("wrd-word") << u"wrd"_s << u"word"_s << 0.86f;
    QTest::newRow("recieve-receive") << u"recieve"_s << u"receive"_s << 0.86f;
    QTest::newRow("speling-spelling") << u"speling"_s << u"spelling"_s << 0.93f;
    QTest::newRow("definately-definitely") << u"definately"_s << u"definitely"_s << 0.9f;
    QTest::newRow("two thirds") << u"ab"_s << u"axxb"_s << 0.67f;
    QTest::newRow("one eighth") << u"a"_s << u"abcdefghijklmno"_s << 0.13f;
    QTest::newRow("empty") << u""_s << u"word"_s << 0.0f;
    QTest::newRow("non-ASCII letter") << QString::fromUtf16(u"na\u00efve") << u"naive"_s << 0.8f;
}

void TestFuzzyCompare::scores()
{
    QFETCH(QString, word);
    QFETCH(QString, suggestion);
    QFETCH(float, expected);
    // Exact equality: the score is the float nearest to a two-decimal value.
    QCOMPARE(ScoreSimilarity(word, suggestion), expected);
    // Swapping the arguments must give the same score.
    QCOMPARE(ScoreSimilarity(suggestion, word), expected);
}

void TestFuzzyCompare::exactHalvesRoundAwayFromZero_data()
{
    // The rows give the common length and the summed length. The expected hundredths match twice
    // the first over the second, so 1 and 16 stand for 2/16.
    QTest::addColumn<int>("lcs");
    QTest::addColumn<int>("totalLength");
    QTest::addColumn<int>("hundredths");

    // 0.125 lies exactly halfway between 12 and 13 hundredths and must give 13; 0.025 likewise
    // gives 3.
    QTest::newRow("1/8") << 1 << 16 << 13;    // 0.125
    QTest::newRow("3/8") << 3 << 16 << 38;    // 0.375
    QTest::newRow("5/8") << 5 << 16 << 63;    // 0.625
    QTest::newRow("7/8") << 7 << 16 << 88;    // 0.875
    QTest::newRow("1/40") << 1 << 80 << 3;    // 0.025
    QTest::newRow("2/3") << 1 << 3 << 67;     // 0.666...
    QTest::newRow("1/3") << 1 << 6 << 33;     // 0.333...
    QTest::newRow("whole") << 4 << 8 << 100;
}

void TestFuzzyCompare::exactHalvesRoundAwayFromZero()
{
    QFETCH(int, lcs);
    QFETCH(int, totalLength);
    QFETCH(int, hundredths);
    QCOMPARE(RoundedHundredths(lcs, totalLength), hundredths);
}

void TestFuzzyCompare::choice_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("suggestions");
    QTest::addColumn<int>("chosen");

    // All three score 0.67; only the first of them is returned.
    QTest::newRow("first of a tie wins") << u"teh"_s << QStringList{u"tea"_s, u"the"_s, u"ten"_s} << 0;
    // Scores 0.5, 0.8, 0.8: the first 0.8 is chosen.
    QTest::newRow("strictly greater only") << u"Apple"_s << QStringList{u"Apx"_s, u"apple"_s, u"Applx"_s} << 1;
    QTest::newRow("later better one") << u"speling"_s << QStringList{u"spaling"_s, u"spelling"_s} << 1;
    // Both score 0 and neither is chosen, so -1 means no choice.
    QTest::newRow("nothing above zero") << u"ab"_s << QStringList{u"cd"_s, u"xyz"_s} << -1;
    // An empty list also gives -1.
    QTest::newRow("no suggestions") << u"ab"_s << QStringList{} << -1;
}

void TestFuzzyCompare::choice()
{
    QFETCH(QString, word);
    QFETCH(QStringList, suggestions);
    QFETCH(int, chosen);
    QCOMPARE(BestSuggestionIndex(word, suggestions), chosen);
}

void TestFuzzyCompare::choiceShowsEachSuggestionBeforeScoringIt()
{
    QList<int> seen;
    // The optional third argument is called with each suggestion's index; the test requires 0 then
    // 1, in list order.
    BestSuggestionIndex(QStringLiteral("teh"), {QStringLiteral("tea"), QStringLiteral("the")},
                        [&](int k) { seen << k; });
    QCOMPARE(seen, (QList<int>{0, 1}));
}

QTEST_MAIN(TestFuzzyCompare)
#include "tst_fuzzycompare.moc"
