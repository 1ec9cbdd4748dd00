// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class Hunspell;

namespace orv::word {

struct HunspellPool;
class SuggestionCache;

// A Hunspell dictionary, loaded once per process and shared by everything that spells.
//
// All members are const and safe to call from several threads at once. A Hunspell object is not
// thread-safe: spell() goes to one Hunspell object behind a mutex (in bench/bench_speller.cpp never
// clearly slower than an object per thread, and one dictionary in memory), while the much slower
// suggest() runs on objects of its own, one per thread that is suggesting at that moment, so a long
// suggestion never holds up spell() in other threads. Suggestions are cached per word in one cache
// shared by all threads, so asking for the same word again costs no second suggest(); with a
// suggestion cache installed (setSuggestionCache) they are also remembered across runs.
class Speller
{
public:
    ~Speller();
    Speller(const Speller &) = delete;
    Speller &operator=(const Speller &) = delete;

    // The dictionary of a language ("en_US"), looked up as <language>.aff/.dic in searchFolders().
    // Loaded on first use and shared afterwards. Throws orv::Failure naming the language and the
    // folders searched when it cannot be loaded.
    static std::shared_ptr<const Speller> forLanguage(const QString &language);

    // A dictionary from explicit files, shared per pair of paths. Throws orv::Failure naming the
    // files and the cause when it cannot be loaded.
    static std::shared_ptr<const Speller> fromFiles(const QString &affPath, const QString &dicPath);

    // The same dictionary that also counts words as correct (the user's own word lists). Each is
    // added with Hunspell's add(), so case works as for the dictionary's own words: "kubernetes"
    // also covers "Kubernetes" and "KUBERNETES", "Fenwick" covers "FENWICK" but not "fenwick". A word
    // the dictionary's encoding cannot hold is left out. Shared per files and words.
    static std::shared_ptr<const Speller> withWords(const std::shared_ptr<const Speller> &base, QStringList words);

    // The folders searched for a language's dictionary: every folder of $DICPATH (":"-separated) first,
    // then /usr/share/hunspell, /usr/share/myspell/dicts, /usr/local/share/hunspell.
    static QStringList searchFolders();

    // The dictionary new instances use: the one installed with setDefault(), otherwise
    // forLanguage(defaultLanguage()). Throws like forLanguage().
    static std::shared_ptr<const Speller> defaultSpeller();
    static QString defaultLanguage(); // "en_US" unless changed
    static void setDefaultLanguage(const QString &language);
    // Makes speller the default dictionary (tests, or a front end with its own choice); nullptr goes
    // back to the default language.
    static void setDefault(std::shared_ptr<const Speller> speller);

    // The cache that remembers Hunspell's suggestions across runs for every dictionary; nullptr (the
    // default) remembers them for the life of each dictionary only.
    static void setSuggestionCache(std::shared_ptr<SuggestionCache> cache);
    static std::shared_ptr<SuggestionCache> suggestionCache();

    // The language (the dictionary's file name without extension) and the dictionary's encoding.
    QString language() const { return m_language; }
    QString encoding() const { return m_encoding; }
    QString affPath() const { return m_affPath; }
    QString dicPath() const { return m_dicPath; }

    // The words added with withWords(), sorted and without repeats.
    const QStringList &addedWords() const { return m_addedWords; }
    // Names the added words: "" when there are none, otherwise a hex SHA-1 of them. Two spellers
    // with the same files and the same identity answer every word alike.
    QString wordListIdentity() const { return m_wordListIdentity; }

    // Whether the dictionary knows the word, or the word without its accents (see WithoutAccents):
    // English dictionaries list "cafe" and "Zurich", and a writer who spells them "café" and "Zürich"
    // is right. So is one whose text holds ligatures ("ﬁrst", "ﬂow", as text copied from a typeset
    // page does) or accents typed as separate marks: the word is also looked up in its
    // compatibility form (Unicode NFKC), where they are plain letters. A word that cannot be
    // written in the dictionary's encoding is not in it.
    bool isCorrect(const QString &word) const;

    // Hunspell's suggestions for a misspelt word, in Hunspell's order, without the ones that only
    // split the word (see splitsWord), parts of compounds (see isWordPart) and the word with a full
    // stop (see addsFullStop); empty for a correct word (see isCorrect) and for one the
    // dictionary's encoding cannot hold.
    QStringList suggestions(const QString &word) const;

    // Whether suggestion is word cut in two by one space or hyphen ("until l", "T eh", "aft-re"):
    // Hunspell offers these, they keep every letter so a similarity score always prefers them, and
    // they are never what the writer meant. Letter case is ignored.
    static bool splitsWord(const QString &word, const QString &suggestion);

    // Whether suggestion begins or ends with a hyphen ("-niveau", "Haus-"): German and Dutch
    // dictionaries offer such parts of compounds, which are never a word on their own, and they
    // differ from the word by one edit only. Suggestions drops them.
    static bool isWordPart(const QString &suggestion);

    // Whether suggestion is word with a full stop after it ("bzw" -> "bzw."): the dictionary knows
    // the abbreviation, and the stop is punctuation, which a replacement of the word would double
    // where the text has it already ("bzw.."). Suggestions drops these; the scan takes a word
    // followed by its stop as correct.
    static bool addsFullStop(const QString &word, const QString &suggestion);

    // How many times suggest() really ran (the rest came from a cache).
    int suggestCalls() const;

    // What the suggestion cache keys this dictionary's entries by: a hash of the .aff and .dic
    // contents and of the Hunspell version, read once when first needed. Anything that can change
    // Hunspell's suggestions for a word changes it, the added words (wordListIdentity()) too.
    QByteArray identity() const;

private:
    class Codec;
    struct Handle;

    Speller(QString language, QString affPath, QString dicPath, QStringList addedWords = {});

    bool spell(const std::string &encoded) const;
    // Whether the dictionary knows the word in another form: without its accents, or in its
    // compatibility form (with or without accents).
    bool correctInAnotherForm(const QString &word) const;
    bool correctWithoutAccents(const QString &word) const;
    // Hunspell's own list for a misspelt word: from the suggestion cache, or from suggest().
    QStringList hunspellSuggestions(const QString &word, const std::string &encoded) const;

    QString m_language;
    QString m_affPath;
    QString m_dicPath;
    QString m_encoding;
    QStringList m_addedWords;
    QString m_wordListIdentity;
    std::unique_ptr<Codec> m_codec;

    mutable std::mutex m_spellMutex;
    std::unique_ptr<Hunspell> m_spell;
    std::unique_ptr<HunspellPool> m_suggestPool;

    mutable std::mutex m_cacheMutex;
    mutable QHash<QString, QStringList> m_suggestionCache;
    mutable int m_suggestCalls = 0;

    mutable std::once_flag m_identityOnce;
    mutable QByteArray m_identity;
};

} // namespace orv::word
