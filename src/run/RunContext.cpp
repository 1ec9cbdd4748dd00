// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunContext.h"

#include "core/ErrorReport.h"
#include "core/StoredSettings.h"
#include "run/TrackChangesSettings.h"
#include "word/LanguageDictionaries.h"
#include "word/Speller.h"
#include "word/SuggestionCache.h"
#include "word/WordList.h"

#include <algorithm>

namespace orv::run {

RunSetup RunSetup::fromSettings()
{
    RunSetup setup;
    // The locale's dictionary code is what text() is given when no "Dictionary" value is stored.
    setup.dictionary = core::Stored::Dictionary.text(word::LocaleDictionaryCode());
    return setup;
}

std::unique_ptr<RunContext> RunContext::build(const RunSetup &setup, CacheWarning cacheWarning)
{
    // The installed dictionaries are looked up afresh on each call.
    return build(setup, word::FindInstalledDictionaries(), std::move(cacheWarning));
}

std::unique_ptr<RunContext> RunContext::build(const RunSetup &setup, const QList<word::InstalledDictionary> &installed,
                                              CacheWarning cacheWarning)
{
    // new is used instead of std::make_unique because the constructor is private.
    std::unique_ptr<RunContext> context(new RunContext);
    context->m_author = RevisionAuthor(setup.author);
    context->m_userWordListPath = word::UserWordListPath();
    context->loadDictionary(setup, installed);
    // Without a dictionary no word lists are read and neither language dictionaries nor a cache
    // are built; the caller learns why from dictionaryFailure().
    if (!context->m_speller)
        return context;
    const QStringList words = context->readWordLists(setup);
    // The loaded speller is replaced by one that also accepts the lists' words, and the language
    // dictionaries are built around that one, so text without a language mark counts those words
    // too.
    context->m_speller = word::Speller::withWords(context->m_speller, words);
    context->m_dictionaries = std::make_shared<const word::LanguageDictionaries>(context->m_speller, installed,
                                                                                setup.ignoreLanguageMarks);
    if (setup.suggestionCache) {
        const QString path = setup.cachePath.isEmpty() ? word::SuggestionCache::defaultPath() : setup.cachePath;
        context->m_cache = std::make_shared<word::SuggestionCache>(path, std::move(cacheWarning));
        // The cache is set on Speller for the whole program, not on this context, so every
        // dictionary's suggestions go through it until the destructor removes it.
        word::Speller::setSuggestionCache(context->m_cache);
    }
    return context;
}

std::unique_ptr<RunContext> RunContext::withSpeller(std::shared_ptr<const word::Speller> speller, QString author,
                                                    std::shared_ptr<const word::LanguageDictionaries> dictionaries)
{
    std::unique_ptr<RunContext> context(new RunContext);
    if (speller) {
        context->m_dictionaryCode = speller->language();
        // Without given dictionaries, those of the installed languages are made for this speller.
        context->m_dictionaries = dictionaries ? std::move(dictionaries) : word::LanguageDictionaries::forRun(speller);
    }
    context->m_speller = std::move(speller);
    context->m_author = std::move(author);
    context->m_userWordListPath = word::UserWordListPath();
    return context;
}

RunContext::~RunContext()
{
    // Pending suggestions are written back when the last user of the cache lets it go.
    if (m_cache && word::Speller::suggestionCache() == m_cache)
        word::Speller::setSuggestionCache(nullptr);
}

bool RunContext::stopsTheRun() const
{
    // Unreadable user lists and unusable lines are only reported; just an unreadable given list
    // stops the run.
    return std::any_of(m_problems.cbegin(), m_problems.cend(),
                       [](const SetUpProblem &p) { return p.kind == SetUpProblem::Kind::GivenListUnreadable; });
}

QStringList RunContext::readWordLists(const RunSetup &setup)
{
    QStringList words;
    // take returns whether reading goes on: true after a successful read, and after a failure only
    // for the user's own list.
    const auto take = [&](const QString &path, bool own) {
        try {
            const word::WordList list = word::ReadWordList(path, own);
            const QString problems = word::DescribeProblems(list);
            if (!problems.isEmpty())
                m_problems.append({SetUpProblem::Kind::UnusableLines, path, problems});
            // A list with unusable lines still gives its usable words; the problem is recorded
            // beside them.
            words += list.words;
            return true;
        } catch (...) {
            m_problems.append({own ? SetUpProblem::Kind::UserListUnreadable : SetUpProblem::Kind::GivenListUnreadable,
                               path, core::DescribeException(std::current_exception())});
            // For a given list this false ends the loop below.
            return own;
        }
    };
    // The user's own list is read afresh for each run, so words added in the last run count.
    if (setup.userWords)
        take(m_userWordListPath, true);
    // A given list that cannot be read stops the run: the lists after it are not read.
    for (const QString &path : setup.wordLists) {
        if (!take(path, false))
            break;
    }
    return words;
}

void RunContext::loadDictionary(const RunSetup &setup, const QList<word::InstalledDictionary> &installed)
{
    // An empty code falls back to the default dictionary code before any choice is made.
    const QString asked = setup.dictionary.isEmpty() ? word::DefaultDictionaryCode() : setup.dictionary;
    QStringList candidates{asked};
    if (setup.dictionaryFallback) {
        const word::DictionaryChoice choice = word::ChooseDictionary(asked, installed);
        // The choice's note is kept unless a later candidate has to stand in, which overwrites it
        // below.
        m_dictionaryNote = choice.note;
        // None installed: the one asked for is still tried, so that the failure names it and the
        // folders searched.
        if (!choice.code.isEmpty())
            candidates = QStringList{choice.code};
        // Should the chosen one fail to load, the other installed ones, in the order the choice
        // would take them.
        const auto isInstalled = [&](const QString &code) {
            return std::any_of(installed.cbegin(), installed.cend(),
                               [&](const word::InstalledDictionary &d) { return d.code == code; });
        };
        // Candidate order: the choice, then the default if installed, then the rest in installed
        // order with duplicates skipped; e.g. choice "de_DE", default "en_US", installed [fr_FR,
        // en_US, de_DE] gives de_DE, en_US, fr_FR.
        if (!candidates.contains(word::DefaultDictionaryCode()) && isInstalled(word::DefaultDictionaryCode()))
            candidates.append(word::DefaultDictionaryCode());
        for (const word::InstalledDictionary &dictionary : installed) {
            if (!candidates.contains(dictionary.code))
                candidates.append(dictionary.code);
        }
    }
    // The first candidate that loads wins; when none does, m_speller stays null.
    for (const QString &code : std::as_const(candidates)) {
        try {
            m_speller = word::Speller::forLanguage(code);
            m_dictionaryCode = code;
            // Clears the failure of an earlier candidate, since a dictionary did load.
            m_dictionaryFailure.clear();
            if (code != candidates.constFirst())
                m_dictionaryNote = QStringLiteral("The dictionary %1 could not be loaded; using %2.")
                                       .arg(candidates.constFirst(), code);
            return;
        } catch (...) {
            // Only the first failure is kept, that of the dictionary asked for or chosen, so the
            // message names it and not the last fallback.
            if (m_dictionaryFailure.isEmpty())
                m_dictionaryFailure = core::DescribeException(std::current_exception());
        }
    }
}

} // namespace orv::run
