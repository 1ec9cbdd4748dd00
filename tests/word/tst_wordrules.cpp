// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Speller.h"
#include "word/WordRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::word;
using namespace Qt::StringLiterals;

// Each slot pairs a _data table with a check; the tables hold the cases, and each check calls one
// rule and compares its result.
class TestWordRules : public QObject
{
    Q_OBJECT

private slots:
    void lettersOfEveryScriptMakeRuns_data();
    void lettersOfEveryScriptMakeRuns();
    void capitals_data();
    void capitals();
    void withoutAccents_data();
    void withoutAccents();
    void wordsAcrossHyphen_data();
    void wordsAcrossHyphen();
    void otherFormOfAKnownWordIsCorrect_data();
    void otherFormOfAKnownWordIsCorrect();
};

void TestWordRules::lettersOfEveryScriptMakeRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs");
    // Digits, spaces and punctuation end a run, so "3" yields nothing.
    QTest::newRow("ASCII") << u"Teh cat, 3 dogs."_s << QStringList{u"Teh"_s, u"cat"_s, u"dogs"_s};
    QTest::newRow("German") << u"\u00fcbrraschend Stra\u00dfe"_s << QStringList{u"\u00fcbrraschend"_s, u"Stra\u00dfe"_s};
    // The apostrophe ends a run, so "l'école" gives two runs.
    QTest::newRow("French") << u"allés à l'école"_s << QStringList{u"allés"_s, u"à"_s, u"l"_s, u"école"_s};
    QTest::newRow("Cyrillic and Greek") << u"\u043c\u0438\u0440 \u03bb\u03cc\u03b3\u03bf\u03c2"_s
                                        << QStringList{u"\u043c\u0438\u0440"_s, u"\u03bb\u03cc\u03b3\u03bf\u03c2"_s};
    QTest::newRow("combining accent stays with its letter") << u"cafe\u0301 na\u0308ive"_s
                                                            << QStringList{u"cafe\u0301"_s, u"na\u0308ive"_s};
    // A combining mark joins a run only while one is open; at the start of the text it is dropped.
    QTest::newRow("a mark with no letter before it starts nothing") << u"\u0301abc"_s << QStringList{u"abc"_s};
    // U+1D400 takes two UTF-16 units, so the run must take both at once.
    QTest::newRow("letter outside the basic plane") << u"a\U0001D400b c"_s << QStringList{u"a\U0001D400b"_s, u"c"_s};
}

void TestWordRules::lettersOfEveryScriptMakeRuns()
{
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    const LetterRuns letters(text);
    QStringList found;
    QString run;
    // Runs are rebuilt from continuesRun alone: the second argument says whether a run is open,
    // and width, starting at 1, is what the loop advances by, so a character of two UTF-16 units
    // is copied and skipped whole.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype width = 1;
        if (letters.continuesRun(i, !run.isEmpty(), width)) {
            run += text.mid(i, width);
        } else if (!run.isEmpty()) {
            found << run;
            run.clear();
        }
        i += width;
    }
    // A run reaching the end of the text is never closed inside the loop, so it is added here.
    if (!run.isEmpty())
        found << run;
    QCOMPARE(found, runs);
}

void TestWordRules::capitals_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("capitals");
    QTest::newRow("acronym") << u"ODF"_s << true;
    // A single capital letter alone is not counted as all capitals.
    QTest::newRow("single capital") << u"I"_s << false;
    QTest::newRow("accented capitals") << u"\u00c5SA"_s << true;
    QTest::newRow("Greek capitals") << u"\u039d\u0391\u03a3\u0391"_s << true;
    QTest::newRow("capitalised") << u"Odf"_s << false;
    QTest::newRow("camel case") << u"OpenDocument"_s << false;
    // One small letter among capitals makes the answer false.
    QTest::newRow("one small letter") << u"SMIl"_s << false;
    QTest::newRow("lower case") << u"svg"_s << false;
    // Letters without case give false, as there is no capital to count.
    QTest::newRow("no cased letter") << u"\u4e2d\u6587"_s << false;
    // A title-case letter such as U+01C5 does not count as a capital, so the word is not all
    // capitals.
    QTest::newRow("title-case letter") << u"\u01c5A"_s << false;
}

void TestWordRules::capitals()
{
    QFETCH(QString, word);
    QFETCH(bool, capitals);
    QCOMPARE(IsAllCapitals(word), capitals);
}

void TestWordRules::withoutAccents_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("plain");
    QTest::newRow("ASCII") << u"resume"_s << u"resume"_s;
    QTest::newRow("precomposed") << u"r\u00e9sum\u00e9"_s << u"resume"_s;
    QTest::newRow("decomposed") << u"cafe\u0301"_s << u"cafe"_s;
    QTest::newRow("ring and diaeresis") << u"\u00c5ngstr\u00f6m"_s << u"Angstrom"_s;
    QTest::newRow("cedilla") << u"fa\u00e7ade"_s << u"facade"_s;
    // Letters that carry no accent, like ß, stay as they are.
    QTest::newRow("sharp s has no accent") << u"Stra\u00dfe"_s << u"Stra\u00dfe"_s;
    // The breve counts as an accent in Cyrillic too, turning short i into plain i.
    QTest::newRow("Cyrillic short i loses its breve") << u"\u0439"_s << u"\u0438"_s;
}

void TestWordRules::withoutAccents()
{
    QFETCH(QString, word);
    QFETCH(QString, plain);
    QCOMPARE(WithoutAccents(word), plain);
}

void TestWordRules::wordsAcrossHyphen_data()
{
    // The run looked at is the first occurrence of word in text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("whole");
    // Both halves of one broken word must yield the same joined word.
    const QString broken = u"the highest concentra- tions found"_s;
    QTest::newRow("first half") << broken << u"concentra"_s << QStringList{u"concentrations"_s};
    QTest::newRow("second half") << broken << u"tions"_s << QStringList{u"concentrations"_s};
    // \r, \v and \a stand, as the row names say, for paragraph end, line break and cell end; only
    // the first two let the halves join.
    QTest::newRow("at a paragraph end") << u"signif-\ricant"_s << u"icant"_s << QStringList{u"significant"_s};
    QTest::newRow("at a line break, U+2010") << u"elim\u2010\vination"_s << u"elim"_s << QStringList{u"elimination"_s};
    // A middle half joins both neighbours, and the join with the word after it comes first: "bc"
    // before "ab".
    QTest::newRow("between two halves") << u"a- b- c"_s << u"b"_s << QStringList{u"bc"_s, u"ab"_s};
    QTest::newRow("accented, decomposed") << u"cafe\u0301- te"_s << u"te"_s << QStringList{u"cafe\u0301te"_s};
    // A hyphen joining two words, a dash between spaces, a gap of several spaces or digits after
    // the hyphen each yield no whole word.
    QTest::newRow("compound, no space") << u"well-known"_s << u"well"_s << QStringList{};
    QTest::newRow("dash between spaces") << u"word - word"_s << u"word"_s << QStringList{};
    QTest::newRow("dash between spaces, after") << u"one - two"_s << u"two"_s << QStringList{};
    QTest::newRow("across a cell end") << u"con-\atent"_s << u"tent"_s << QStringList{};
    QTest::newRow("too far apart") << u"con-     tent"_s << u"con"_s << QStringList{};
    QTest::newRow("digits after") << u"pre- 2020"_s << u"pre"_s << QStringList{};
}

void TestWordRules::wordsAcrossHyphen()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QStringList, whole);
    const qsizetype start = text.indexOf(word);
    QVERIFY(start >= 0);
    // WordsAcrossHyphen takes the start and length of the half within text, not the half itself.
    QCOMPARE(WordsAcrossHyphen(text, start, word.size()), whole);
}

void TestWordRules::otherFormOfAKnownWordIsCorrect_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("café") << u"caf\u00e9"_s << true;
    QTest::newRow("Café, decomposed") << u"Cafe\u0301"_s << true;
    QTest::newRow("Zürich") << u"Z\u00fcrich"_s << true;
    QTest::newRow("naïve") << u"na\u00efve"_s << true;
    QTest::newRow("listed with its accent") << u"fa\u00e7ade"_s << true;
    QTest::newRow("accented misspelling") << u"caf\u00e9e"_s << false;
    QTest::newRow("unaccented misspelling") << u"cafee"_s << false;
    // Accents may be missing from a word as listed, but a capital it was listed with may not be
    // dropped.
    QTest::newRow("proper noun still needs its capital") << u"z\u00fcrich"_s << false;
    // Ligatures, as text copied from a typeset page holds them.
    QTest::newRow("fi ligature") << u"\ufb01rst"_s << true;
    QTest::newRow("ffi ligature") << u"o\ufb03ce"_s << true;
    QTest::newRow("ligature and accent") << u"\ufb01anc\u00e9e"_s << true;
    // Once the ligature is read as "fi" the word is "firts", which is not listed.
    QTest::newRow("misspelling with a ligature") << u"\ufb01rts"_s << false;
    // The fullwidth letters read as "house", which is listed.
    QTest::newRow("fullwidth letters") << u"\uff48\uff4f\uff55\uff53\uff45"_s << true;
}

void TestWordRules::otherFormOfAKnownWordIsCorrect()
{
    QFETCH(QString, word);
    QFETCH(bool, correct);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile aff(dir.filePath(u"xx.aff"_s));
    QFile dic(dir.filePath(u"xx.dic"_s));
    QVERIFY(aff.open(QIODevice::WriteOnly) && dic.open(QIODevice::WriteOnly));
    // SET names the dictionary's encoding and TRY lists the letters tried when suggesting, as in
    // Hunspell affix files.
    aff.write("SET UTF-8\nTRY eacfiruhnvZ\n");
    // The first line is the word count, 8, matching the eight words below it; only façade is
    // listed with its accent.
    dic.write(u"8\ncafe\nZurich\nnaive\nfa\u00e7ade\nhouse\nfirst\noffice\nfiancee\n"_s.toUtf8());
    aff.close();
    dic.close();
    // The speller is built afresh for each row from these two files.
    const auto speller = Speller::fromFiles(aff.fileName(), dic.fileName());
    QCOMPARE(speller->isCorrect(word), correct);
    // A correct word is never suspect: it has no suggestions.
    if (correct)
        QVERIFY(speller->suggestions(word).isEmpty());
}

QTEST_GUILESS_MAIN(TestWordRules)
#include "tst_wordrules.moc"
