// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Dictionaries.h"

#include "word/LanguageDictionaries.h"
#include "word/LanguageLookup.h"

#include "word/Speller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::word;
using namespace Qt::StringLiterals;

namespace {

// Makes the folder, including any missing parents, and copies the en_TEST test dictionary into it
// under the given code. With withAff false only the .dic is copied, which plants a half
// dictionary. The result is false if either copy fails; QFile::copy does not overwrite, so copying
// the same code into one folder twice fails.
bool copyDictionary(const QString &folder, const QString &code, bool withAff = true)
{
    // The mkpath result is ignored: a folder that could not be made shows up as a failed copy.
    QDir().mkpath(folder);
    const QString source = QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST");
    return QFile::copy(source + u".dic"_s, folder + u'/' + code + u".dic"_s)
        && (!withAff || QFile::copy(source + u".aff"_s, folder + u'/' + code + u".aff"_s));
}

// Builds one InstalledDictionary per code, in the order given, with made-up /x/ paths. The choice
// test compares only the chosen code and the note, so these paths never have to exist.
QList<InstalledDictionary> dictionaries(const QStringList &codes)
{
    QList<InstalledDictionary> list;
    for (const QString &code : codes)
        list.append({code, u"/x/"_s + code + u".aff"_s, u"/x/"_s + code + u".dic"_s});
    return list;
}

} // namespace

// Covers finding installed dictionaries along DICPATH, turning codes into display names, choosing
// the stored dictionary or a fallback, and picking a speller per word from marked spans and
// scripts.
class TestDictionaries : public QObject
{
    Q_OBJECT

private slots:
    void findsDictionariesInDicpathFirst();
    void displayNames_data();
    void displayNames();
    void choosesTheStoredOrFallsBack_data();
    void choosesTheStoredOrFallsBack();
    void lookupFollowsSpansAndScripts_data();
    void lookupFollowsSpansAndScripts();
};

// Lays out two DICPATH folders so that en_GB sits in both, de_AT only in the second, and cy_XX has
// no .aff. The expected result has one entry per code, with the first folder winning, cy_XX
// dropped, and the list sorted by code.
void TestDictionaries::findsDictionariesInDicpathFirst()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"first"_s);
    const QString second = dir.filePath(u"second"_s);
    QVERIFY(copyDictionary(first, u"en_GB"_s));
    QVERIFY(copyDictionary(second, u"de_AT"_s));
    QVERIFY(copyDictionary(second, u"en_GB"_s)); // the same code again: the first folder's counts
    QVERIFY(copyDictionary(first, u"cy_XX"_s, false)); // a .dic without its .aff is no dictionary
    // DICPATH is set only around the scan and unset right after, so no later test in the process
    // searches these temporary folders.
    qputenv("DICPATH", (first + u':' + second).toLocal8Bit());
    const QList<InstalledDictionary> found = FindInstalledDictionaries();
    qunsetenv("DICPATH");

    QStringList codes;
    for (const InstalledDictionary &d : found)
        codes << d.code;
    QCOMPARE(codes.count(u"en_GB"_s), 1);
    QCOMPARE(codes.count(u"de_AT"_s), 1);
    QVERIFY(!codes.contains(u"cy_XX"_s));
    // The scan order of the folders does not matter: the returned list must already be in code
    // order.
    QStringList sorted = codes;
    sorted.sort();
    QCOMPARE(codes, sorted);
    for (const InstalledDictionary &d : found) {
        if (d.code == u"en_GB"_s) {
            QCOMPARE(d.dicPath, first + u"/en_GB.dic"_s);
            QCOMPARE(d.affPath, first + u"/en_GB.aff"_s);
        } else if (d.code == u"de_AT"_s) {
            QCOMPARE(d.dicPath, second + u"/de_AT.dic"_s);
        }
    }
    // What the list offers, the speller loads from the same place.
    qputenv("DICPATH", (first + u':' + second).toLocal8Bit());
    // The speller resolves a code along the same DICPATH, so de_AT must come from the second
    // folder, which is where the list put it.
    const auto speller = Speller::forLanguage(u"de_AT"_s);
    qunsetenv("DICPATH");
    QCOMPARE(speller->dicPath(), second + u"/de_AT.dic"_s);
}

// Expected forms: "Language (Territory) - code" for full locale codes, "Language - code" for a
// language-only code, and the bare code when it is no locale Qt knows or is no language at all,
// like a hyphenation file's name.
void TestDictionaries::displayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("British") << u"en_GB"_s << u"English (United Kingdom) - en_GB"_s;
    QTest::newRow("Australian") << u"en_AU"_s << u"English (Australia) - en_AU"_s;
    QTest::newRow("Austrian German") << u"de_AT"_s << u"German (Austria) - de_AT"_s;
    QTest::newRow("language only") << u"fr"_s << u"French - fr"_s;
    QTest::newRow("unknown to Qt") << u"en_TEST"_s << u"en_TEST"_s;
    QTest::newRow("not a language") << u"hyph_en_US"_s << u"hyph_en_US"_s;
}

void TestDictionaries::displayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(DictionaryDisplayName(code), name);
}

// The fallback order is the stored code if it is installed, then en_US, then the first installed
// entry. The note is empty only when the stored code is used. For example, stored de_DE with en_AU
// and en_US installed gives en_US and a note naming both. With nothing installed the code is
// empty.
void TestDictionaries::choosesTheStoredOrFallsBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("note");
    QTest::newRow("stored is installed") << u"en_GB"_s << QStringList{u"en_GB"_s, u"en_US"_s} << u"en_GB"_s << QString();
    QTest::newRow("default") << u"en_US"_s << QStringList{u"en_GB"_s, u"en_US"_s} << u"en_US"_s << QString();
    QTest::newRow("missing: en_US") << u"de_DE"_s << QStringList{u"en_AU"_s, u"en_US"_s} << u"en_US"_s
                                    << u"The dictionary de_DE is not installed; using en_US."_s;
    // en_AU wins only because dictionaries() keeps the order given and it comes first, not because
    // it is close to en_US.
    QTest::newRow("missing, no en_US: first") << u"en_US"_s << QStringList{u"en_AU"_s, u"en_GB"_s} << u"en_AU"_s
                                              << u"The dictionary en_US is not installed; using en_AU."_s;
    QTest::newRow("none installed") << u"en_US"_s << QStringList{} << QString()
                                    << u"No spelling dictionary is installed (looked for en_US and others)."_s;
}

void TestDictionaries::choosesTheStoredOrFallsBack()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, installed);
    QFETCH(QString, code);
    QFETCH(QString, note);
    const DictionaryChoice choice = ChooseDictionary(stored, dictionaries(installed));
    QCOMPARE(choice.code, code);
    QCOMPARE(choice.note, note);
}

using Spans = std::vector<orv::engine::MarkedSpan>;
// Declared as a metatype so QTest data columns can carry the span vector.
Q_DECLARE_METATYPE(Spans)

void TestDictionaries::lookupFollowsSpansAndScripts_data()
{
    using orv::engine::TextMark;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<QStringList>("verdicts"); // per word: chosen, fr (the fr_FR dictionary), skip, or none:LANGUAGE

    // The first field of a TextMark is the span's language. In mixed, the third field names the
    // language for words in the other script. noProof is set by name below.
    const TextMark french{u"fr-FR"_s, {}, {}, false, false};
    TextMark noProof;
    noProof.noProof = true;
    // The words start at offsets 0, 4, 8, 12, 16 and 20. The span {4,3} covers bbb and gives fr.
    // The noProof span {8,3} covers ccc and gives skip. The span {16,7} reaches 22 and covers eee
    // and fff. The unmarked aaa and ddd fall back to the chosen speller.
    QTest::newRow("spans and the unmarked text between them")
        << u"aaa bbb ccc ddd eee fff"_s << Spans{{4, 3, french}, {8, 3, noProof}, {16, 7, french}}
        << QStringList{u"chosen"_s, u"fr"_s, u"skip"_s, u"chosen"_s, u"fr"_s, u"fr"_s};
    const TextMark mixed{u"fr-FR"_s, {}, u"he-IL"_s, false, false};
    // One span covers the whole text, yet the verdict goes by each word's script. The Latin words
    // take fr-FR. The other-script words take he-IL, for which no dictionary is given, so they get
    // none:he-IL.
    QTest::newRow("each word's script in one span")
        << u"aaa \u05E9\u05DC\u05D5\u05DD bbb \u05D0\u05D1 ccc"_s << Spans{{0, 20, mixed}}
        << QStringList{u"fr"_s, u"none:he-IL"_s, u"fr"_s, u"none:he-IL"_s, u"fr"_s};
    const TextMark unknown{u"xx-XX"_s, {}, {}, false, false};
    const TextMark noLanguage{u"zxx"_s, {}, {}, false, false};
    const TextMark unknownToo{u"xx-XX"_s, u"ja-JP"_s, {}, false, false}; // differs in another script only
    // xx-XX has no dictionary and so gets none:xx-XX. zxx is the standard code for no linguistic
    // content and gets skip. unknownToo differs from unknown only in its second field, and its
    // expected verdict is the same.
    QTest::newRow("languages without a dictionary and without language")
        << u"aaa bbb ccc ddd eee"_s
        << Spans{{0, 3, unknown}, {4, 3, noLanguage}, {8, 3, unknown}, {12, 3, unknownToo}, {16, 3, french}}
        << QStringList{u"none:xx-XX"_s, u"skip"_s, u"none:xx-XX"_s, u"none:xx-XX"_s, u"fr"_s};
}

// The chosen speller and the fr_FR one are loaded from identical en_TEST files, so verdicts are
// told apart by speller pointer, not by spelling results.
void TestDictionaries::lookupFollowsSpansAndScripts()
{
    QFETCH(QString, text);
    QFETCH(Spans, spans);
    QFETCH(QStringList, verdicts);
    QTemporaryDir dir;
    QVERIFY(copyDictionary(dir.path(), u"fr_FR"_s));
    const auto chosen = Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                           QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"));
    const LanguageDictionaries languages(
        chosen, {{u"fr_FR"_s, dir.filePath(u"fr_FR.aff"_s), dir.filePath(u"fr_FR.dic"_s)}});
    const auto french = languages.forLanguage(u"fr-FR"_s);
    // The French speller must be a separate object from the chosen one, otherwise "fr" and
    // "chosen" would be indistinguishable.
    QVERIFY(french && french != chosen);

    LanguageLookup lookup(spans, languages);
    QStringList seen;
    qsizetype start = 0;
    // start tracks each word's offset on the assumption of single spaces: the word's UTF-16 length
    // plus one for the separator.
    for (const QString &word : text.split(u' ')) {
        const LanguageLookup::Verdict verdict = lookup.at(start, word);
        start += word.size() + 1;
        if (verdict.doNotCheck)
            seen << (verdict.speller ? u"skip with a dictionary"_s : u"skip"_s);
        else if (!verdict.speller)
            seen << u"none:"_s + verdict.language;
        else
            seen << (verdict.speller == chosen ? u"chosen"_s : verdict.speller == french ? u"fr"_s : u"other"_s);
    }
    QCOMPARE(seen, verdicts);
}

QTEST_GUILESS_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
