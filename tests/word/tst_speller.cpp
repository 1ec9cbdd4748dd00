// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Speller.h"

#include "core/ErrorReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <hunspell/hunspell.hxx>

#include <thread>

using orv::word::Speller;

namespace {

QString testAff() { return QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"); }
QString testDic() { return QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"); }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestSpeller : public QObject
{
    Q_OBJECT

private slots:
    void spellsWords_data();
    void spellsWords();
    void suggestionsFollowHunspell();
    void suggestionsAreCachedPerWord();
    void splitsWord_data();
    void splitsWord();
    void isWordPart_data();
    void isWordPart();
    void addsFullStop_data();
    void addsFullStop();
    void splitSuggestionsAreDropped_data();
    void splitSuggestionsAreDropped();
    void convertsTheDictionaryEncoding_data();
    void convertsTheDictionaryEncoding();
    void failsWithLanguageAndFolders();
    void failsOnBadFiles_data();
    void failsOnBadFiles();
    void loadsWhatHunspellLoads_data();
    void loadsWhatHunspellLoads();
    void loadsOncePerProcess();
    void findsLanguageThroughDicpath();
    void answersTheSameFromSeveralThreads();
    void addedWordsFollowHunspellCase_data();
    void addedWordsFollowHunspellCase();
    void addedWordsAreSharedAndNamed();
};

// Each row names a word and whether the test dictionary accepts it, covering case variants,
// affix-built forms and common misspellings.
void TestSpeller::spellsWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("plain") << QStringLiteral("the") << true;
    QTest::newRow("capitalised") << QStringLiteral("The") << true;
    QTest::newRow("capitals") << QStringLiteral("THE") << true;
    QTest::newRow("plural by affix") << QStringLiteral("boxes") << true;
    QTest::newRow("-ing by affix") << QStringLiteral("receiving") << true;
    QTest::newRow("proper noun") << QStringLiteral("Monday") << true;
    // An entry stored with a capital only matches capitalised or all-capital spellings, so the
    // lower-case form must be rejected.
    QTest::newRow("proper noun in lower case") << QStringLiteral("monday") << false;
    QTest::newRow("transposed") << QStringLiteral("teh") << false;
    QTest::newRow("ie/ei") << QStringLiteral("recieve") << false;
    QTest::newRow("missing letter") << QStringLiteral("wich") << false;
    // A trailing non-letter sign makes the whole word wrong rather than being stripped before the
    // check.
    QTest::newRow("with a sign") << QStringLiteral("the\u20ac") << false;
}

void TestSpeller::spellsWords()
{
    QFETCH(QString, word);
    QFETCH(bool, correct);
    // fromFiles hands back a shared pointer-like handle, so every row may reuse the same loaded
    // dictionary, as loadsOncePerProcess checks.
    const auto speller = Speller::fromFiles(testAff(), testDic());
    QCOMPARE(speller->isCorrect(word), correct);
    // A correct word must give no suggestions at all, so callers can treat an empty list as
    // "nothing to offer" without asking isCorrect first.
    if (correct)
        QVERIFY(speller->suggestions(word).isEmpty());
}

void TestSpeller::suggestionsFollowHunspell()
{
    const auto speller = Speller::fromFiles(testAff(), testDic());
    // A separate Hunspell object loaded from the same files serves as the oracle;
    // QFile::encodeName turns the paths into the local 8-bit form Hunspell's constructor takes.
    Hunspell raw(QFile::encodeName(testAff()).constData(), QFile::encodeName(testDic()).constData());
    for (const char *word : {"teh", "recieve", "wich", "speling", "Teh", "documnet"}) {
        QStringList expected;
        for (const std::string &s : raw.suggest(word))
            expected.append(QString::fromStdString(s));
        // Without this guard an empty list from both sides would compare equal and the test would
        // prove nothing.
        QVERIFY2(!expected.isEmpty(), word);
        // QCOMPARE on whole lists checks order as well as content, so the Speller must keep
        // Hunspell's ranking.
        QCOMPARE(speller->suggestions(QString::fromLatin1(word)), expected);
    }
    QVERIFY(speller->suggestions(QStringLiteral("teh")).contains(QStringLiteral("the")));
    QVERIFY(speller->suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
}

void TestSpeller::suggestionsAreCachedPerWord()
{
    const auto speller = Speller::fromFiles(testAff(), testDic());
    const QStringList first = speller->suggestions(QStringLiteral("exampel"));
    // suggestCalls counts how often the Speller asked Hunspell, so a cache hit leaves it
    // unchanged.
    const int calls = speller->suggestCalls();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(speller->suggestions(QStringLiteral("exampel")), first);
    QCOMPARE(speller->suggestCalls(), calls);
    // A word differing by one letter is a new cache key and costs exactly one more call.
    speller->suggestions(QStringLiteral("exampelz"));
    QCOMPARE(speller->suggestCalls(), calls + 1);
}

void TestSpeller::splitsWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<bool>("splits");
    // splitsWord is true when removing one space or hyphen from inside the suggestion leaves the
    // word's letters: "until l" minus its space is "untill".
    QTest::newRow("space") << QStringLiteral("untill") << QStringLiteral("until l") << true;
    QTest::newRow("space after the first letter") << QStringLiteral("Teh") << QStringLiteral("T eh") << true;
    QTest::newRow("hyphen") << QStringLiteral("aftre") << QStringLiteral("aft-re") << true;
    // Comparing "TEH" with "T eh" only works if letter case is ignored after the separator is
    // removed.
    QTest::newRow("letter case ignored") << QStringLiteral("TEH") << QStringLiteral("T eh") << true;
    QTest::newRow("other letters") << QStringLiteral("teh") << QStringLiteral("the") << false;
    // Removing the space from "a lit" gives "alit", which differs from "alot", so a split that
    // also changes a letter does not count.
    QTest::newRow("split with a letter changed") << QStringLiteral("alot") << QStringLiteral("a lit") << false;
    QTest::newRow("space at the start") << QStringLiteral("teh") << QStringLiteral(" teh") << false;
    QTest::newRow("space at the end") << QStringLiteral("teh") << QStringLiteral("teh ") << false;
    // Only a single separator qualifies; "a b-cd" needs two removals to reach "abcd".
    QTest::newRow("two separators") << QStringLiteral("abcd") << QStringLiteral("a b-cd") << false;
    // An apostrophe is not a separator, so "doesn't" counts as a real correction.
    QTest::newRow("apostrophe is no split") << QStringLiteral("doesnt") << QStringLiteral("doesn't") << false;
}

void TestSpeller::splitsWord()
{
    QFETCH(QString, word);
    QFETCH(QString, suggestion);
    QFETCH(bool, splits);
    QCOMPARE(Speller::splitsWord(word, suggestion), splits);
}

void TestSpeller::isWordPart_data()
{
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<bool>("part");
    // isWordPart marks a suggestion as a fragment when a hyphen sits at its first or last
    // position; a hyphen inside a word does not.
    QTest::newRow("hyphen first") << QStringLiteral("-niveau") << true;
    QTest::newRow("hyphen last") << QStringLiteral("Haus-") << true;
    QTest::newRow("hyphen inside") << QStringLiteral("e-mail") << false;
    QTest::newRow("a word") << QStringLiteral("Niveau") << false;
}

void TestSpeller::addsFullStop_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<bool>("adds");
    // addsFullStop is true when the suggestion is the word plus a trailing full stop, ignoring
    // case; "bw." also drops a letter, so it is false.
    QTest::newRow("abbreviation") << QStringLiteral("bzw") << QStringLiteral("bzw.") << true;
    QTest::newRow("letter case ignored") << QStringLiteral("Etc") << QStringLiteral("etc.") << true;
    QTest::newRow("another word") << QStringLiteral("bzw") << QStringLiteral("bw.") << false;
    QTest::newRow("no stop") << QStringLiteral("teh") << QStringLiteral("tea") << false;
}

void TestSpeller::addsFullStop()
{
    QFETCH(QString, word);
    QFETCH(QString, suggestion);
    QFETCH(bool, adds);
    QCOMPARE(Speller::addsFullStop(word, suggestion), adds);
}

void TestSpeller::isWordPart()
{
    QFETCH(QString, suggestion);
    QFETCH(bool, part);
    QCOMPARE(Speller::isWordPart(suggestion), part);
}

void TestSpeller::splitSuggestionsAreDropped_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("split");         // what Hunspell offers among its suggestions
    QTest::addColumn<QStringList>("expected");  // the suggestions without the splits, in Hunspell's order
    // Each row names the split Hunspell offers for the word and the list the Speller should return
    // once splits are removed, with Hunspell's remaining order kept.
    QTest::newRow("space, one suggestion left") << QStringLiteral("untill") << QStringLiteral("until l")
                                                << QStringList{QStringLiteral("until")};
    QTest::newRow("space after a capital") << QStringLiteral("Teh") << QStringLiteral("T eh")
                                           << QStringList{QStringLiteral("Eh"), QStringLiteral("The")};
    QTest::newRow("space and hyphen") << QStringLiteral("aftre") << QStringLiteral("aft-re")
                                      << QStringList{QStringLiteral("after"), QStringLiteral("afire")};
    // Here the split is among the suggestions, and dropping it must not reorder what is left.
    QTest::newRow("splits first") << QStringLiteral("colour") << QStringLiteral("co lour")
                                  << QStringList{QStringLiteral("lour")};
}

void TestSpeller::splitSuggestionsAreDropped()
{
    QFETCH(QString, word);
    QFETCH(QString, split);
    QFETCH(QStringList, expected);
    // A dictionary in which Hunspell finds both halves of each word, and whose TRY letters let it
    // join them with a hyphen too.
    QTemporaryDir dir;
    // The files live in a temporary folder that is deleted when dir goes out of scope at the end
    // of the test.
    const QString aff = dir.filePath(QStringLiteral("split.aff"));
    const QString dic = dir.filePath(QStringLiteral("split.dic"));
    // The TRY line lists the hyphen and the apostrophe, so Hunspell also tries inserting a hyphen
    // and can offer forms like "aft-re".
    QVERIFY(writeFile(aff, "SET UTF-8\nTRY esianrtolcdugmfphbyvkwzESIANRTOLCDUGMFPHBYVKWZ-'\n"));
    // The leading 12 is the entry count Hunspell expects on the first line, matching the twelve
    // words that follow.
    QVERIFY(writeFile(dic, "12\nuntil\nl\nthe\nt\neh\nafter\naft\nre\nafire\nalter\nco\nlour\n"));

    Hunspell raw(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    QStringList offered;
    for (const std::string &s : raw.suggest(word.toStdString()))
        offered.append(QString::fromStdString(s));
    // Checks the premise first: if Hunspell stopped offering the split, the comparison below would
    // pass without testing the filtering; the message lists what was offered.
    QVERIFY2(offered.contains(split), qPrintable(offered.join(u'|')));

    // A fresh Speller over the same files must return Hunspell's list minus the split forms.
    QCOMPARE(Speller::fromFiles(aff, dic)->suggestions(word), expected);
}

void TestSpeller::convertsTheDictionaryEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("word");       // in the dictionary
    QTest::addColumn<QString>("misspelt");   // one letter off, suggests word
    QTest::addColumn<QString>("foreign");    // a word the encoding cannot hold
    // Each row gives a SET name, a dictionary word, that word with one letter doubled, and a word
    // containing characters the encoding lacks.
    QTest::newRow("Latin-1") << QByteArray("ISO8859-1") << QStringLiteral("caf\u00e9") << QStringLiteral("caff\u00e9")
                             << QStringLiteral("\u043c\u0438\u0440");
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442")
                            << QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442\u0442")
                            << QStringLiteral("caf\u00e9");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QStringLiteral("\u00fcber") << QStringLiteral("\u00fcberr")
                           << QString(); // UTF-8 holds every word
}

void TestSpeller::convertsTheDictionaryEncoding()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, word);
    QFETCH(QString, misspelt);
    QFETCH(QString, foreign);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString aff = dir.filePath(QStringLiteral("xx.aff"));
    const QString dic = dir.filePath(QStringLiteral("xx.dic"));
    // The .dic must be written in the encoding its .aff declares, so the word's bytes are produced
    // per encoding rather than always as UTF-8.
    QByteArray wordBytes;
    if (encoding == "ISO8859-1")
        wordBytes = word.toLatin1();
    else if (encoding == "KOI8-R")
        wordBytes = QByteArray::fromHex("d0d2c9d7c5d4"); // "привет" in KOI8-R
    else
        wordBytes = word.toUtf8();
    // The .aff names the encoding with SET and gives ASCII TRY letters; "house" in the .dic is a
    // plain ASCII control word.
    QVERIFY(writeFile(aff, "SET " + encoding + "\nTRY abcdefghijklmnopqrstuvwxyz\n"));
    QVERIFY(writeFile(dic, "2\nhouse\n" + wordBytes + "\n"));

    const auto speller = Speller::fromFiles(aff, dic);
    // encoding() reports the SET name exactly as written in the .aff.
    QCOMPARE(speller->encoding(), QString::fromLatin1(encoding));
    QVERIFY(speller->isCorrect(word));
    QVERIFY(speller->isCorrect(QStringLiteral("house")));
    // The misspelt form carries one extra letter, so Hunspell can reach the dictionary word by
    // deleting it; seeing it among the suggestions shows the suggestions came back in the right
    // encoding.
    QVERIFY(!speller->isCorrect(misspelt));
    QVERIFY2(speller->suggestions(misspelt).contains(word), qPrintable(speller->suggestions(misspelt).join(u',')));
    // A word the dictionary's encoding cannot hold must be reported wrong and get no suggestions;
    // UTF-8 has no such word, so its row skips this check.
    if (!foreign.isEmpty()) {
        QVERIFY(!speller->isCorrect(foreign));
        QVERIFY(speller->suggestions(foreign).isEmpty());
    }
}

void TestSpeller::failsWithLanguageAndFolders()
{
    try {
        // forLanguage reports a language it cannot find by throwing orv::core::Failure, not by
        // returning an empty handle.
        Speller::forLanguage(QStringLiteral("xx_NOWHERE"));
        QFAIL("a missing language loaded");
    } catch (const orv::core::Failure &failure) {
        // The message must quote the language name in double quotes and name every folder from
        // searchFolders, so a user can see where the files were looked for.
        QVERIFY2(failure.description().contains(QLatin1String("\"xx_NOWHERE\"")), qPrintable(failure.description()));
        for (const QString &folder : Speller::searchFolders())
            QVERIFY2(failure.description().contains(folder), qPrintable(failure.description()));
    }
}

void TestSpeller::failsOnBadFiles_data()
{
    QTest::addColumn<QByteArray>("affText");
    QTest::addColumn<QByteArray>("dicText");
    QTest::addColumn<bool>("dropAff");
    QTest::addColumn<QString>("cause");
    // dropAff leaves the .aff unwritten, so its path does not exist; cause is the text the failure
    // description must contain.
    QTest::newRow("no .aff") << QByteArray() << QByteArray("1\nword\n") << true << QStringLiteral("does not exist");
    QTest::newRow("no word count") << QByteArray("SET UTF-8\n") << QByteArray("word\n") << false
                                   << QStringLiteral("word count");
    // An empty .dic fails for the same reason as a .dic whose first line is not a count.
    QTest::newRow("empty .dic") << QByteArray("SET UTF-8\n") << QByteArray() << false << QStringLiteral("word count");
    QTest::newRow("unknown encoding") << QByteArray("SET NO-SUCH-CODEPAGE\n") << QByteArray("1\nword\n") << false
                                      << QStringLiteral("NO-SUCH-CODEPAGE");
}

void TestSpeller::failsOnBadFiles()
{
    QFETCH(QByteArray, affText);
    QFETCH(QByteArray, dicText);
    QFETCH(bool, dropAff);
    QFETCH(QString, cause);
    const QTemporaryDir dir;
    const QString aff = dir.filePath(QStringLiteral("bad.aff"));
    const QString dic = dir.filePath(QStringLiteral("bad.dic"));
    if (!dropAff)
        QVERIFY(writeFile(aff, affText));
    QVERIFY(writeFile(dic, dicText));
    try {
        Speller::fromFiles(aff, dic);
        QFAIL("a broken dictionary loaded");
    } catch (const orv::core::Failure &failure) {
        // Every failure names the .dic path, even when the cause is the missing .aff.
        QVERIFY2(failure.description().contains(dic), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
    }
}

void TestSpeller::loadsWhatHunspellLoads_data()
{
    QTest::addColumn<QByteArray>("dicText");
    // Each row is a .dic layout Hunspell accepts: a byte order mark before the count, text after
    // the count, and CRLF line ends.
    QTest::newRow("plain count") << QByteArray("2\nword\nother\n");
    QTest::newRow("byte order mark before the count") << QByteArray("\xEF\xBB\xBF" "2\nword\nother\n");
    QTest::newRow("text after the count") << QByteArray("2 words\r\nword\r\nother\r\n");
}

void TestSpeller::loadsWhatHunspellLoads()
{
    QFETCH(QByteArray, dicText);
    const QTemporaryDir dir;
    const QString aff = dir.filePath(QStringLiteral("ok.aff"));
    const QString dic = dir.filePath(QStringLiteral("ok.dic"));
    QVERIFY(writeFile(aff, QByteArray("SET UTF-8\n")));
    QVERIFY(writeFile(dic, dicText));
    const auto speller = Speller::fromFiles(aff, dic);
    QVERIFY(speller->isCorrect(QStringLiteral("word")));
    QVERIFY(speller->isCorrect(QStringLiteral("other")));
    // A word that is not in the file must stay wrong, so a load that accepted everything would
    // fail here.
    QVERIFY(!speller->isCorrect(QStringLiteral("wrod")));
}

void TestSpeller::loadsOncePerProcess()
{
    const auto a = Speller::fromFiles(testAff(), testDic());
    // The second path reaches the same file through "..", and the identical object shows that a
    // repeated load is keyed by the file itself, not by the path text.
    const auto b = Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/../dict/en_TEST.aff"), testDic());
    QCOMPARE(a.get(), b.get());
}

void TestSpeller::findsLanguageThroughDicpath()
{
    // The variable is saved so it can be put back after the lookup.
    const QByteArray saved = qgetenv("DICPATH");
    // DICPATH is a colon-separated list; the first folder does not exist, so the search must skip
    // it and find en_TEST in the second.
    qputenv("DICPATH", QByteArray("/nonexistent:" ORVANITE_TEST_DATA "/dict"));
    const auto speller = Speller::forLanguage(QStringLiteral("en_TEST"));
    const auto again = Speller::forLanguage(QStringLiteral("en_TEST"));
    // Restoring before the checks means a failing QCOMPARE, which returns early, cannot leave the
    // changed variable behind for later tests.
    qputenv("DICPATH", saved);
    // A second lookup of the same language returns the object already loaded.
    QCOMPARE(speller.get(), again.get());
    QCOMPARE(speller->language(), QStringLiteral("en_TEST"));
    QVERIFY(speller->isCorrect(QStringLiteral("sandwich")));
    // Whatever DICPATH holds, the list of search folders ends with /usr/local/share/hunspell.
    QVERIFY(Speller::searchFolders().last() == QStringLiteral("/usr/local/share/hunspell"));
}

void TestSpeller::answersTheSameFromSeveralThreads()
{
    // All four threads below share this one Speller and its suggestion cache.
    const auto speller = Speller::fromFiles(testAff(), testDic());
    const QStringList words = {QStringLiteral("the"),  QStringLiteral("teh"),     QStringLiteral("recieve"),
                               QStringLiteral("wich"), QStringLiteral("sandwich"), QStringLiteral("writting"),
                               QStringLiteral("boxes"), QStringLiteral("thier"),   QStringLiteral("freind")};
    // Expected answers from a dictionary of its own, asked from this thread only.
    Hunspell raw(QFile::encodeName(testAff()).constData(), QFile::encodeName(testDic()).constData());
    QList<bool> correct;
    QList<QStringList> expected;
    for (const QString &w : words) {
        correct.append(raw.spell(w.toStdString()));
        QStringList s;
        // Suggestions are only gathered for wrong words, since a correct word must give an empty
        // list.
        if (!correct.last())
            for (const std::string &x : raw.suggest(w.toStdString()))
                s.append(QString::fromStdString(x));
        expected.append(s);
    }
    // Four threads increment the counter at once, so it must be atomic.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Each thread starts at a different word: thread 2 in round 0 asks word 2,
                // "recieve". Over 200 rounds each thread cycles through all nine words, so threads
                // ask the same word concurrently, some before and some after it is cached.
                const int i = (round + t) % int(words.size());
                if (speller->isCorrect(words[i]) != correct[i] || speller->suggestions(words[i]) != expected[i])
                    ++mismatches;
            }
        });
    }
    // All threads must finish before the counter is read.
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
}

void TestSpeller::addedWordsFollowHunspellCase_data()
{
    // Each row adds one entry and checks one spelling of it against Hunspell's case rules for
    // added words.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    // A lower-case entry covers every capitalisation a sentence or a heading gives it.
    QTest::newRow("lower: as written") << QStringLiteral("kubernetes") << QStringLiteral("kubernetes") << true;
    QTest::newRow("lower: capitalised") << QStringLiteral("kubernetes") << QStringLiteral("Kubernetes") << true;
    QTest::newRow("lower: all capitals") << QStringLiteral("kubernetes") << QStringLiteral("KUBERNETES") << true;
    // An irregular capital inside a lower-case entry is not one of the forms the entry covers.
    QTest::newRow("lower: odd mix") << QStringLiteral("kubernetes") << QStringLiteral("kuBernetes") << false;
    // A capitalised entry is a name: capitals are fine, lower case is not.
    QTest::newRow("capitalised: as written") << QStringLiteral("Fenwick") << QStringLiteral("Fenwick") << true;
    QTest::newRow("capitalised: all capitals") << QStringLiteral("Fenwick") << QStringLiteral("FENWICK") << true;
    QTest::newRow("capitalised: lower") << QStringLiteral("Fenwick") << QStringLiteral("fenwick") << false;
    QTest::newRow("mixed: as written") << QStringLiteral("MacBook") << QStringLiteral("MacBook") << true;
    QTest::newRow("mixed: all capitals") << QStringLiteral("MacBook") << QStringLiteral("MACBOOK") << true;
    // A mixed-case entry accepts itself and all capitals, but not another mix of cases.
    QTest::newRow("mixed: other mix") << QStringLiteral("MacBook") << QStringLiteral("Macbook") << false;
    QTest::newRow("acronym") << QStringLiteral("NASA") << QStringLiteral("NASA") << true;
    QTest::newRow("acronym: lower") << QStringLiteral("NASA") << QStringLiteral("nasa") << false;
    QTest::newRow("other words stay wrong") << QStringLiteral("Nguyen") << QStringLiteral("teh") << false;
}

void TestSpeller::addedWordsFollowHunspellCase()
{
    QFETCH(QString, entry);
    QFETCH(QString, word);
    QFETCH(bool, correct);
    const auto base = Speller::fromFiles(testAff(), testDic());
    // The entry must not already be in the test dictionary, or acceptance below would not come
    // from the added list.
    QVERIFY(!base->isCorrect(entry));
    // withWords builds a new Speller on top of base with the given words added; base itself is
    // left unchanged.
    const auto speller = Speller::withWords(base, {entry});
    QCOMPARE(speller->isCorrect(word), correct);
    // A correct word has no suggestions; suggestions (other Hunspell objects) know the word too.
    QCOMPARE(speller->suggestions(word).isEmpty(), correct);
    // When the word only differs from the entry in case, the entry as written must be among the
    // suggestions.
    if (!correct && word.compare(entry, Qt::CaseInsensitive) == 0)
        QVERIFY2(speller->suggestions(word).contains(entry), qPrintable(speller->suggestions(word).join(u',')));
    // The dictionary without the list is as it was.
    QVERIFY(!base->isCorrect(entry));
}

void TestSpeller::addedWordsAreSharedAndNamed()
{
    const auto base = Speller::fromFiles(testAff(), testDic());
    // A dictionary with no added words has an empty word-list identity.
    QCOMPARE(base->wordListIdentity(), QString());
    // An empty list adds nothing, so withWords hands back base itself rather than a new object.
    QCOMPARE(Speller::withWords(base, {}), base);

    // The empty string in the list is ignored, as addedWords shows below.
    const auto first = Speller::withWords(base, {QStringLiteral("Nguyen"), QStringLiteral("kubernetes"), QString()});
    const auto sameWords = Speller::withWords(base, {QStringLiteral("kubernetes"), QStringLiteral("Nguyen"),
                                                      QStringLiteral("Nguyen")});
    const auto otherWords = Speller::withWords(base, {QStringLiteral("Nguyen")});
    // Equal handles show that withWords reuses the Speller built for the same set of words,
    // whatever their order and repeats.
    QCOMPARE(first, sameWords); // order and repeats do not matter
    // Duplicates and the empty string are gone from the stored list.
    QCOMPARE(first->addedWords(), (QStringList{QStringLiteral("Nguyen"), QStringLiteral("kubernetes")}));
    // The word-list identity always has 40 characters, whatever the size of the list.
    QCOMPARE(first->wordListIdentity().size(), 40);
    QCOMPARE(first->wordListIdentity(), sameWords->wordListIdentity());
    QVERIFY(first->wordListIdentity() != otherWords->wordListIdentity());
    // otherWords holds only "Nguyen", so "kubernetes" stays wrong there.
    QVERIFY(!otherWords->isCorrect(QStringLiteral("kubernetes")));
    // The suggestion cache's key tells the lists apart too.
    QVERIFY(first->identity() != base->identity());
    QVERIFY(first->identity() != otherWords->identity());
    QCOMPARE(first->identity(), sameWords->identity());
    // Adding words keeps the base's language and .dic path.
    QCOMPARE(first->language(), base->language());
    QCOMPARE(first->dicPath(), base->dicPath());
}

// QTEST_GUILESS_MAIN gives the test its main function without a GUI application; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSpeller)
#include "tst_speller.moc"
