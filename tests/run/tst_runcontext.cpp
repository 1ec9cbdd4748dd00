// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunContext.h"
#include "run/StartUpProbe.h"

#include "core/Settings.h"
#include "support/ScriptedPrompts.h"
#include "support/TempSettings.h"
#include "word/LanguageDictionaries.h"
#include "word/Speller.h"
#include "word/SuggestionCache.h"
#include "word/WordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::run;
using namespace Qt::StringLiterals;

namespace {

// Counts calls of countEnd, the end callback handed to the probe. Each test resets it to 0 before
// probing.
int endCalls = 0;
void countEnd()
{
    ++endCalls;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Builds RunContext objects from set-ups and installed dictionaries, and checks the loaded
// dictionary, word lists, author, cache and start-up probe.
class TestRunContext : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dictionaryChoiceFallsBack_data();
    void dictionaryChoiceFallsBack();
    void windowStartsWithTheChosenDictionaryAlone();
    void wordListsCountAndTheirProblemsAreTold();
    void authorAndCache();

private:
    // Installs each code as a copy of the test dictionary in a folder of $DICPATH.
    QList<word::InstalledDictionary> install(const QStringList &codes);

    std::unique_ptr<QTemporaryDir> m_dicts;
    std::unique_ptr<test::TempSettings> m_settings;
};

// Each test gets its own dictionary folder, exported as DICPATH, and its own settings. Stored
// choices and installed dictionaries therefore do not carry over between tests.
void TestRunContext::init()
{
    m_dicts = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<test::TempSettings>();
    qputenv("DICPATH", m_dicts->path().toLocal8Bit());
}

void TestRunContext::cleanup()
{
    // Undone in the opposite order of init, with the environment variable cleared before its
    // folder goes.
    qunsetenv("DICPATH");
    m_settings.reset();
    m_dicts.reset();
}

QList<word::InstalledDictionary> TestRunContext::install(const QStringList &codes)
{
    QList<word::InstalledDictionary> installed;
    for (const QString &code : codes) {
        // Every code gets a copy of the same test dictionary under its own name, so only the code
        // differs. Copy failures are not checked here.
        word::InstalledDictionary d{code, m_dicts->filePath(code + u".aff"_s), m_dicts->filePath(code + u".dic"_s)};
        QFile::copy(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"), d.affPath);
        QFile::copy(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"), d.dicPath);
        installed.append(d);
    }
    return installed;
}

void TestRunContext::dictionaryChoiceFallsBack_data()
{
    // asked is the dictionary the set-up wants, fallback whether a missing one may be replaced,
    // loaded the code expected to load, and note whether a note about the choice is expected.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("loaded"); // "" when none could be
    QTest::addColumn<bool>("note");
    // Worked: asking for it_CH with de_CH and fr_CH installed and fallback allowed loads de_CH,
    // the first in the list, and gives a note.
    QTest::newRow("chosen and installed") << QStringList{u"de_CH"_s, u"fr_CH"_s} << u"fr_CH"_s << true << u"fr_CH"_s << false;
    QTest::newRow("chosen missing: the first installed")
        << QStringList{u"de_CH"_s, u"fr_CH"_s} << u"it_CH"_s << true << u"de_CH"_s << true;
    QTest::newRow("none installed") << QStringList{} << u"rm_CH"_s << true << QString() << true;
    // The command line's choice never falls back.
    QTest::newRow("asked, missing, no fallback") << QStringList{u"de_CH"_s} << u"it_CH"_s << false << QString() << false;
}

void TestRunContext::dictionaryChoiceFallsBack()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, asked);
    QFETCH(bool, fallback);
    QFETCH(QString, loaded);
    QFETCH(bool, note);
    RunSetup setup;
    setup.dictionary = asked;
    setup.dictionaryFallback = fallback;
    // The suggestion cache is off, so no cache file is made in these rows.
    setup.suggestionCache = false;
    const auto context = RunContext::build(setup, install(installed));

    QCOMPARE(context->dictionaryCode(), loaded);
    QCOMPARE(bool(context->speller()), !loaded.isEmpty());
    QCOMPARE(!context->dictionaryNote().isEmpty(), note);
    if (loaded.isEmpty()) {
        // When nothing loads, the failure text must name the asked code. It is printed when the
        // check fails.
        QVERIFY2(context->dictionaryFailure().contains(asked), qPrintable(context->dictionaryFailure()));
    } else {
        QCOMPARE(context->speller()->language(), loaded);
        QVERIFY(context->dictionaryFailure().isEmpty());
        // "teh" is wrong in the test dictionary, so rejecting it shows a real speller was loaded.
        QVERIFY(!context->speller()->isCorrect(u"teh"_s));
    }

    // The start-up probe fails exactly when no dictionary could be loaded.
    test::ScriptedPrompts prompts;
    // The ScriptedPrompts above is expected to catch the one message the probe shows when it
    // fails.
    endCalls = 0;
    ProbeRunContext(*context, &countEnd);
    QCOMPARE(endCalls, loaded.isEmpty() ? 1 : 0);
    QCOMPARE(prompts.records.size(), loaded.isEmpty() ? 1 : 0);
    if (loaded.isEmpty()) {
        // The probe's message is split at its blank lines. The test expects five paragraphs,
        // starting with the given sentence.
        const QStringList paragraphs = prompts.records.first().text.split(u"\r\n\r\n"_s);
        QCOMPARE(paragraphs.size(), 5);
        QCOMPARE(paragraphs.first(), u"Error 842001. A normal instance of Word could not be created."_s);
    }
}

void TestRunContext::windowStartsWithTheChosenDictionaryAlone()
{
    // Only de_DE is installed, and it is the stored choice: the probe passes, and the run spells
    // with it, marked German text included.
    const auto installed = install({u"de_DE"_s});
    // Stored in the per-test settings, where fromSettings reads it back.
    core::SaveSetting(u"Dictionary"_s, u"de_DE"_s);
    RunSetup setup = RunSetup::fromSettings();
    setup.suggestionCache = false;
    const auto context = RunContext::build(setup, installed);
    QCOMPARE(context->dictionaryCode(), u"de_DE"_s);
    QVERIFY(context->dictionaryNote().isEmpty());
    QVERIFY(context->dictionaries());
    // Text marked de-DE and text with no language mark must both resolve to the very speller the
    // context loaded.
    QCOMPARE(context->dictionaries()->forLanguage(u"de-DE"_s), context->speller());
    QCOMPARE(context->dictionaries()->forLanguage(QString()), context->speller());
    test::ScriptedPrompts prompts;
    endCalls = 0;
    ProbeRunContext(*context, &countEnd);
    QCOMPARE(endCalls, 0);
    QVERIFY(prompts.records.isEmpty());
    // The probe as the window calls it, over this machine's dictionaries and the stored choice.
    TestWordInstance(&countEnd);
    // Neither the probe over this context nor the one over the machine's set-up called the end
    // callback or showed a prompt.
    QCOMPARE(endCalls, 0);
    QVERIFY(prompts.records.isEmpty());
}

void TestRunContext::wordListsCountAndTheirProblemsAreTold()
{
    const auto installed = install({u"en_NZ"_s});
    // The user's list lives where UserWordListPath points under the test settings. Its folder may
    // not exist yet, hence mkpath.
    const QString userList = word::UserWordListPath();
    QVERIFY(QDir().mkpath(QFileInfo(userList).absolutePath()));
    // "Frend" is a usable line. The second line is meant to be unusable, which gives the single
    // UnusableLines problem below.
    QVERIFY(writeFile(userList, "Frend\n\xff\xfe\n"));
    const QString given = m_dicts->filePath(u"given.words"_s);
    QVERIFY(writeFile(given, "helo\n"));
    RunSetup setup;
    setup.dictionary = u"en_NZ"_s;
    setup.suggestionCache = false;
    // Given lists count in addition to the user's list, so both "Frend" and "helo" are accepted.
    setup.wordLists = {given};

    {
        const auto context = RunContext::build(setup, installed);
        QCOMPARE(context->userWordListPath(), userList);
        QVERIFY(context->speller()->isCorrect(u"Frend"_s));
        QVERIFY(context->speller()->isCorrect(u"helo"_s));
        QCOMPARE(context->problems().size(), 1);
        QCOMPARE(context->problems().first().kind, SetUpProblem::Kind::UnusableLines);
        // An unusable line is reported but does not stop the run.
        QVERIFY(!context->stopsTheRun());
    }

    // Without the user's list its words do not count; a given list that cannot be read stops the run.
    setup.userWords = false;
    // Appended to the given lists, so "helo" still counts while the missing file is the one
    // problem.
    setup.wordLists << m_dicts->filePath(u"missing.words"_s);
    const auto context = RunContext::build(setup, installed);
    QVERIFY(!context->speller()->isCorrect(u"Frend"_s));
    QVERIFY(context->speller()->isCorrect(u"helo"_s));
    QCOMPARE(context->problems().size(), 1);
    QCOMPARE(context->problems().first().kind, SetUpProblem::Kind::GivenListUnreadable);
    QCOMPARE(context->problems().first().path, m_dicts->filePath(u"missing.words"_s));
    QVERIFY(context->stopsTheRun());
}

void TestRunContext::authorAndCache()
{
    const auto installed = install({u"en_IE"_s});
    RunSetup setup;
    setup.dictionary = u"en_IE"_s;
    // The cache file sits in the per-test folder and is removed with it in cleanup.
    setup.cachePath = m_dicts->filePath(u"cache.sqlite"_s);
    {
        const auto context = RunContext::build(setup, installed);
        QCOMPARE(context->author(), RunContext::defaultAuthor());
        // Every dictionary's suggestions go through the context's cache while it lives.
        QVERIFY(word::Speller::suggestionCache());
        // The cache is reached through Speller, not the context, so every speller shares it. While
        // the context lives it must point at the set-up's path.
        QCOMPARE(word::Speller::suggestionCache()->path(), setup.cachePath);
        // One lookup, so the cache has something to write back.
        context->speller()->suggestions(u"tset"_s);
    }
    // Destroying the context removes the shared cache again.
    QVERIFY(!word::Speller::suggestionCache());
    QVERIFY(QFile::exists(setup.cachePath)); // written back when the context went

    core::SaveSetting(u"Author"_s, u"  Stored Name "_s);
    setup.suggestionCache = false;
    // The stored author is trimmed: "  Stored Name " comes back as "Stored Name". The cache is off
    // here, so no cache is installed for these short-lived contexts.
    QCOMPARE(RunContext::build(setup, installed)->author(), u"Stored Name"_s);
    setup.author = u"Given Name"_s;
    // An author given in the set-up wins over the stored one.
    QCOMPARE(RunContext::build(setup, installed)->author(), u"Given Name"_s);
}

QTEST_GUILESS_MAIN(TestRunContext)
#include "tst_runcontext.moc"
