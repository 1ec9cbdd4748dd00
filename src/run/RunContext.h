// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "word/Dictionaries.h"
#include "word/LanguageDictionaries.h"
#include "word/Speller.h"
#include "word/SuggestionCache.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orv::run {

// What a run is set up from: the window's settings, or orvanite-batch's command line.
struct RunSetup
{
    QString dictionary;               // the code asked for ("en_US"); "" is word::DefaultDictionaryCode()
    bool dictionaryFallback = true;   // a dictionary that is missing or cannot be loaded gives way to another
    bool userWords = true;            // the user's own word list counts
    QStringList wordLists;            // further lists given for this run, in order
    bool suggestionCache = true;      // remember suggestions across runs
    QString cachePath;                // "" is word::SuggestionCache::defaultPath()
    QString author;                   // of tracked changes; "" takes the "Author" setting
    bool ignoreLanguageMarks = false; // every text takes the chosen dictionary

    // The window's: the "Dictionary" setting with its fallback, the user's list, the cache.
    static RunSetup fromSettings();
};

// Something in the set-up that the user should hear of. Only an unreadable given list stops the run
// from starting; the others are told and the run goes on with what could be used.
struct SetUpProblem
{
    enum class Kind {
        GivenListUnreadable, // a list given for the run cannot be read
        UserListUnreadable,  // the user's own list cannot be read: the run goes on without it
        UnusableLines,       // a list has lines that could not be used: the rest of it counts
    };
    Kind kind;
    QString path;    // the word list
    QString message; // what is wrong, one line
};

// Everything a run needs besides its documents: the chosen dictionary with the words the user counts
// as correct, the dictionaries of the languages the documents mark, the cache of suggestions, the
// author of tracked changes and the user's own word list (where Add to Dictionary writes). Built in
// one place for both front ends. While a context with a suggestion cache exists, every dictionary's
// suggestions go through that cache; the cache is written back when the context goes.
class RunContext
{
public:
    using CacheWarning = std::function<void(const QString &message)>;

    // Builds the context. The dictionary: with dictionaryFallback the choice among installed (see
    // word::ChooseDictionary), then every other installed dictionary until one loads; without it,
    // only the one asked for. speller() is null when none could be loaded (see dictionaryFailure()),
    // and the context then has no cache either.
    static std::unique_ptr<RunContext> build(const RunSetup &setup, const QList<word::InstalledDictionary> &installed,
                                             CacheWarning cacheWarning = {});
    // The same, with the dictionaries installed on this machine.
    static std::unique_ptr<RunContext> build(const RunSetup &setup, CacheWarning cacheWarning = {});
    // A context around a dictionary loaded elsewhere (tests, benchmarks): no word lists, no cache.
    // dictionaries: those of the marked languages; none: the installed ones, found now.
    static std::unique_ptr<RunContext> withSpeller(std::shared_ptr<const word::Speller> speller,
                                                   QString author = defaultAuthor(),
                                                   std::shared_ptr<const word::LanguageDictionaries> dictionaries = {});

    ~RunContext();
    RunContext(const RunContext &) = delete;
    RunContext &operator=(const RunContext &) = delete;

    // The dictionary for text that names no language, word lists included; null when none could be
    // loaded.
    const std::shared_ptr<const word::Speller> &speller() const { return m_speller; }
    // The dictionaries per language, shared by every worker of the run; null without a speller.
    const std::shared_ptr<const word::LanguageDictionaries> &dictionaries() const { return m_dictionaries; }
    // The code of the dictionary loaded, and why it is not the one asked for ("" when it is).
    QString dictionaryCode() const { return m_dictionaryCode; }
    QString dictionaryNote() const { return m_dictionaryNote; }
    // Why no dictionary could be loaded ("" when one was).
    QString dictionaryFailure() const { return m_dictionaryFailure; }

    const QList<SetUpProblem> &problems() const { return m_problems; }
    // Whether a problem keeps the run from starting (a given list that cannot be read).
    bool stopsTheRun() const;

    QString author() const { return m_author; }
    // Where Add to Dictionary writes: the user's own list.
    QString userWordListPath() const { return m_userWordListPath; }

    static QString defaultAuthor() { return QStringLiteral("Orvanite"); }

private:
    RunContext() = default;
    void loadDictionary(const RunSetup &setup, const QList<word::InstalledDictionary> &installed);
    QStringList readWordLists(const RunSetup &setup);

    std::shared_ptr<const word::Speller> m_speller;
    std::shared_ptr<const word::LanguageDictionaries> m_dictionaries;
    QString m_dictionaryCode;
    QString m_dictionaryNote;
    QString m_dictionaryFailure;
    QList<SetUpProblem> m_problems;
    QString m_author;
    QString m_userWordListPath;
    std::shared_ptr<word::SuggestionCache> m_cache;
};

} // namespace orv::run
