// SPDX-License-Identifier: GPL-3.0-or-later
#include "correction/AutomaticChoice.h"

#include <QTest>

using namespace orv::correction;
using namespace Qt::StringLiterals;

using Left = AutomaticChoice::Left;
// Registers Left with the meta-type system so it can serve as a QTest column type and be read with
// QFETCH.
Q_DECLARE_METATYPE(AutomaticChoice::Left)

class TestAutomaticChoice : public QObject
{
    Q_OBJECT

private slots:
    void editDistance_data();
    void editDistance();
    void sentenceStart_data();
    void sentenceStart();
    void names_data();
    void names();
    void capitalisedInsideSentences();
    void decision_data();
    void decision();
    void eachSuggestionIsAnnouncedOnce();
    void summaryCountsEachReason();
};

// EditDistance counts insertions, deletions, substitutions and swaps of neighbouring characters at
// cost one each, case-sensitively, in the restricted form where a swapped pair is not edited
// again.
void TestAutomaticChoice::editDistance_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("expected");

    QTest::newRow("same") << u"word"_s << u"word"_s << 0;
    QTest::newRow("insertion") << u"goverment"_s << u"government"_s << 1;
    QTest::newRow("deletion") << u"untill"_s << u"until"_s << 1;
    QTest::newRow("substitution") << u"wich"_s << u"with"_s << 1;
    QTest::newRow("swap of neighbours") << u"teh"_s << u"the"_s << 1;
    // "recieev" to "receive" takes two swaps, "ie" to "ei" and "ev" to "ve".
    QTest::newRow("swap and insertion") << u"recieev"_s << u"receive"_s << 2;
    // The restricted distance edits no character twice: "ca" -> "abc" is 3, not 2.
    QTest::newRow("no edit on a swapped pair") << u"ca"_s << u"abc"_s << 3;
    QTest::newRow("case counts") << u"london"_s << u"London"_s << 1;
    // An empty string is as far from another as the other is long: three insertions.
    QTest::newRow("empty") << u""_s << u"abc"_s << 3;
    QTest::newRow("far") << u"Lyft"_s << u"Left"_s << 1;
}

// Each pair is checked in both orders, since the distance must be symmetric.
void TestAutomaticChoice::editDistance()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, expected);
    QCOMPARE(EditDistance(first, second), expected);
    QCOMPARE(EditDistance(second, first), expected);
}

// StartsSentence takes the text and the word's index: true at the text start, after a paragraph
// mark or a cell end ("\r\a"), after spaces opening a paragraph, and after . ! or ? followed by a
// space or tab, also through opening quotes or brackets and through closing ones after the stop.
void TestAutomaticChoice::sentenceStart_data()
{
    QTest::addColumn<QString>("text"); // the word is marked with "|"
    QTest::addColumn<bool>("expected");

    QTest::newRow("text start") << u"|Teh cat"_s << true;
    QTest::newRow("paragraph start") << u"One.\r|Teh cat"_s << true;
    QTest::newRow("paragraph start without a full stop") << u"Heading\r|Teh cat"_s << true;
    QTest::newRow("table cell start") << u"Name\r\a|Teh\r\a"_s << true;
    QTest::newRow("spaces opening a paragraph") << u"One\r   |Teh"_s << true;
    QTest::newRow("after a full stop") << u"It rained. |Teh cat"_s << true;
    QTest::newRow("after an exclamation mark") << u"Stop! |Teh cat"_s << true;
    QTest::newRow("after a question mark") << u"Why? |Teh cat"_s << true;
    QTest::newRow("after two spaces") << u"It rained.  |Teh cat"_s << true;
    QTest::newRow("after a tab") << u"It rained.\t|Teh"_s << true;
    QTest::newRow("opening quote") << u"He said. \"|Teh cat\""_s << true;
    QTest::newRow("curly quote at paragraph start") << u"\u201c|Teh\u201d"_s << true;
    QTest::newRow("bracket") << u"It rained. (|Teh cat)"_s << true;
    QTest::newRow("closing quote after the stop") << u"\"It rained.\" |Teh cat"_s << true;
    QTest::newRow("closing bracket after the stop") << u"(It rained.) |Teh cat"_s << true;
    // False after a comma or colon, after a stop with no space, after a "\v" line break that does
    // not end the paragraph, and for a quote opened inside a sentence.
    QTest::newRow("inside a sentence") << u"We met |Zillow today"_s << false;
    QTest::newRow("after a comma") << u"Well, |Zillow"_s << false;
    QTest::newRow("after a colon") << u"Client: |Zillow"_s << false;
    QTest::newRow("no space after the stop") << u"budget.|Teh"_s << false;
    QTest::newRow("after a line break") << u"12 Main Street\v|Springfeld"_s << false;
    QTest::newRow("quote inside a sentence") << u"the \"|Lyft\" app"_s << false;
}

void TestAutomaticChoice::sentenceStart()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // Once the marker is removed, its index is the index of the word's first character.
    const qsizetype start = text.indexOf(u'|');
    text.remove(start, 1);
    QCOMPARE(StartsSentence(text, start), expected);
}

// LooksLikeName: a lower-case word never counts, a capital first letter counts only away from a
// sentence start, and a capital after the first letter or all capitals count anywhere.
void TestAutomaticChoice::names_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("sentenceStart");
    QTest::addColumn<bool>("expected");

    QTest::newRow("lower case") << u"teh"_s << false << false;
    QTest::newRow("capital inside a sentence") << u"Zillow"_s << false << true;
    QTest::newRow("capital at a sentence start") << u"Teh"_s << true << false;
    QTest::newRow("inner capital") << u"OpenDocument"_s << true << true;
    QTest::newRow("inner capital, lower first") << u"iPhonne"_s << false << true;
    QTest::newRow("capitals") << u"NASA"_s << true << true;
}

void TestAutomaticChoice::names()
{
    QFETCH(QString, word);
    QFETCH(bool, sentenceStart);
    QFETCH(bool, expected);
    QCOMPARE(LooksLikeName(word, sentenceStart), expected);
}

// Words are collected from every added text, across paragraph and cell ends; contains matches
// whole words exactly and with case, so neither part of a collected word nor its lower-case form
// matches.
void TestAutomaticChoice::capitalisedInsideSentences()
{
    CapitalisedWords words;
    words.add(u"8. Brody JG, Moysich KB. Reviewed in Brody et al. \"Fenton wrote.\" Teh end.\rZhang Y.\a"
              u"Dissoziation und Na\u0308he"_s);
    words.add(u"A second story names Engel."_s);
    for (const QString &name : {u"Brody"_s, u"JG"_s, u"Moysich"_s, u"KB"_s, u"Engel"_s, u"Na\u0308he"_s})
        QVERIFY2(words.contains(name), qPrintable(name));
    // Only at sentence starts (after a full stop, a quote, a paragraph or cell end), or in lower case.
    for (const QString &word : {u"Reviewed"_s, u"Fenton"_s, u"Teh"_s, u"Zhang"_s, u"Dissoziation"_s, u"A"_s,
                                u"et"_s, u"Bro"_s, u"brody"_s})
        QVERIFY2(!words.contains(word), qPrintable(word));
}

// decide returns the index of the chosen suggestion, or -1 with the reason it left the word;
// reasonText gives the message for that reason, empty for Left::None.
void TestAutomaticChoice::decision_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("suggestions");
    QTest::addColumn<int>("index");
    QTest::addColumn<Left>("left");
    QTest::addColumn<QString>("reason");

    // R1
    QTest::newRow("no suggestions") << u"qzxv"_s << QStringList{} << -1 << Left::NoSuggestions
                                    << u"left: no suggestions"_s;
    QTest::newRow("one suggestion is enough")
        << u"goverment"_s << QStringList{u"government"_s} << 0 << Left::None << QString();
    // R3: the best score, then the distance to it.
    QTest::newRow("best score, one edit") << u"recieve"_s << QStringList{u"recital"_s, u"receive"_s, u"relive"_s}
                                          << 1 << Left::None << QString();
    // The allowed distance grows with the word's length: "accomodaton" (11 letters) is two
    // insertions from "accommodation" and passes, while "acomodaton" (10) needs three and fails.
    QTest::newRow("two edits for a long word")
        << u"accomodaton"_s << QStringList{u"accommodation"_s} << 0 << Left::None << QString();
    QTest::newRow("three edits is too far")
        << u"acomodaton"_s << QStringList{u"accommodation"_s} << -1 << Left::NoCloseSuggestion
        << u"left: no close suggestion"_s;
    // For the 3-letter "wrd", "wired" needs two insertions and fails while "word" needs one; the
    // 5-letter "bcaue" reaches "because" with two insertions and passes.
    QTest::newRow("short word: two edits is too far")
        << u"wrd"_s << QStringList{u"wired"_s} << -1 << Left::NoCloseSuggestion << u"left: no close suggestion"_s;
    QTest::newRow("short word: one edit") << u"wrd"_s << QStringList{u"word"_s} << 0 << Left::None << QString();
    QTest::newRow("five letters allow two edits")
        << u"bcaue"_s << QStringList{u"because"_s} << 0 << Left::None << QString();
    // Two substitutions for a 2-letter word are too far.
    QTest::newRow("nothing in common") << u"xq"_s << QStringList{u"ab"_s} << -1 << Left::NoCloseSuggestion
                                       << u"left: no close suggestion"_s;
    // R4: a tie is settled only by the speller's first suggestion.
    QTest::newRow("tie without the first")
        << u"teh"_s << QStringList{u"the"_s, u"tech"_s, u"eh"_s, u"teth"_s} << -1 << Left::Tie
        << u"left: two suggestions tie"_s;
    QTest::newRow("tie with the first") << u"wich"_s << QStringList{u"which"_s, u"winch"_s, u"wish"_s} << 0
                                        << Left::None << QString();
    QTest::newRow("same suggestion twice is no tie")
        << u"speling"_s << QStringList{u"spilling"_s, u"spelling"_s, u"spelling"_s} << 1 << Left::None << QString();
    QTest::newRow("tie below the best does not count")
        << u"speling"_s << QStringList{u"spelling"_s, u"spewing"_s, u"sapling"_s} << 0 << Left::None << QString();
    // A best suggestion that only adds or drops letters at one end is another word or form.
    QTest::newRow("prefix dropped") << u"unheilig"_s << QStringList{u"heiligen"_s, u"heilig"_s} << -1
                                    << Left::AffixOnly << u"left: the suggestion only adds or drops a prefix or ending"_s;
    QTest::newRow("prefix added") << u"sichtbarsten"_s << QStringList{u"unsichtbarsten"_s} << -1 << Left::AffixOnly
                                  << u"left: the suggestion only adds or drops a prefix or ending"_s;
    QTest::newRow("ending dropped") << u"podcaster"_s << QStringList{u"podcast"_s} << -1
                                              << Left::AffixOnly
                                              << u"left: the suggestion only adds or drops a prefix or ending"_s;
    QTest::newRow("prefix dropped, any case") << u"Recertified"_s << QStringList{u"certified"_s} << -1
                                              << Left::AffixOnly
                                              << u"left: the suggestion only adds or drops a prefix or ending"_s;
    QTest::newRow("plural s added") << u"cytokine"_s << QStringList{u"cytokines"_s} << -1 << Left::AffixOnly
                                    << u"left: the suggestion only adds or drops a prefix or ending"_s;
    QTest::newRow("plural s dropped") << u"toxicants"_s << QStringList{u"toxicant"_s} << -1 << Left::AffixOnly
                                      << u"left: the suggestion only adds or drops a prefix or ending"_s;
    // A single letter other than "s" added or dropped at the end, or one letter at the start, is
    // treated as a typo and the suggestion is taken.
    QTest::newRow("another letter at the end is a typo") << u"hous"_s << QStringList{u"house"_s} << 0
                                                         << Left::None << QString();
    QTest::newRow("one letter at the end is a typo") << u"untill"_s << QStringList{u"until"_s} << 0 << Left::None
                                                     << QString();
    QTest::newRow("one letter at the start is a typo") << u"chools"_s << QStringList{u"cools"_s, u"schools"_s} << 1
                                                       << Left::None << QString();
    QTest::newRow("two letters inside is a typo") << u"acomodation"_s << QStringList{u"accommodation"_s} << 0
                                                  << Left::None << QString();
    // A far best is reported as such even when it ties.
    QTest::newRow("far and tied") << u"abcdefgh"_s << QStringList{u"zz"_s, u"abxxxxxh"_s, u"abyyyyyh"_s} << -1
                                  << Left::NoCloseSuggestion << u"left: no close suggestion"_s;
}

// Every row checks all three outcomes: the index, the reason and its message.
void TestAutomaticChoice::decision()
{
    QFETCH(QString, word);
    QFETCH(QStringList, suggestions);
    QFETCH(int, index);
    QFETCH(Left, left);
    QFETCH(QString, reason);
    const AutomaticChoice::Decision decision = AutomaticChoice::decide(word, suggestions);
    QCOMPARE(decision.index, index);
    QCOMPARE(decision.left, left);
    QCOMPARE(AutomaticChoice::reasonText(decision.left), reason);
}

// decide's third argument is called with each suggestion's index; for these three it gets 0, 1 and
// 2 in order, each once.
void TestAutomaticChoice::eachSuggestionIsAnnouncedOnce()
{
    QList<int> seen;
    AutomaticChoice::decide(u"teh"_s, {u"the"_s, u"tea"_s, u"ten"_s}, [&](int k) { seen << k; });
    QCOMPARE(seen, (QList<int>{0, 1, 2}));
}

// An empty tally gives an empty text; otherwise the text starts with the total and lists each
// reason with its count, "ties" and "names" taking the singular for one, while "no close
// suggestion" and "no suggestions" keep their form.
void TestAutomaticChoice::summaryCountsEachReason()
{
    LeftAloneTally tally;
    QCOMPARE(tally.text(), QString());
    for (int i = 0; i < 7; ++i)
        tally.add(Left::Name);
    for (int i = 0; i < 3; ++i)
        tally.add(Left::NoCloseSuggestion);
    tally.add(Left::Tie);
    tally.add(Left::Tie);
    tally.add(Left::None); // a changed word is not counted
    // 7 + 3 + 2 = 12; the Left::None added just before is not in the total.
    QCOMPARE(tally.text(), u"12 left alone: 7 names, 3 no close suggestion, 2 ties"_s);
    tally.add(Left::NoSuggestions);
    QCOMPARE(tally.total(), 13);
    QCOMPARE(tally.text(), u"13 left alone: 7 names, 3 no close suggestion, 2 ties, 1 no suggestions"_s);

    LeftAloneTally one;
    one.add(Left::Tie);
    QCOMPARE(one.text(), u"1 left alone: 1 tie"_s);
}

QTEST_GUILESS_MAIN(TestAutomaticChoice)
#include "tst_automaticchoice.moc"
