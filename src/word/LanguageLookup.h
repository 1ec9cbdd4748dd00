// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TextMarks.h"
#include "word/LanguageDictionaries.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orv::word {

// Why words of a document were not looked up, and how many.
struct LeftOutWords
{
    int capitals = 0;              // all capitals, while words in capitals are left alone
    int doNotCheck = 0;            // in text marked "do not check"
    QMap<QString, int> noDictionary; // per language tag ("fr-FR") that no installed dictionary serves

    bool isEmpty() const { return capitals == 0 && doNotCheck == 0 && noDictionary.isEmpty(); }
};

// Which dictionary checks each word of one story, from the story's language marks. Words are asked
// for in text order.
class LanguageLookup
{
public:
    LanguageLookup(std::vector<engine::MarkedSpan> spans, const LanguageDictionaries &dictionaries);

    struct Verdict
    {
        std::shared_ptr<const Speller> speller; // null: nothing to check it with, or "do not check"
        QString language;                       // the text's language tag; "" when unmarked
        bool doNotCheck = false;
    };
    // The verdict for word, which starts at position.
    Verdict at(qsizetype position, QStringView word);

    // Whether a replacement that corrects a word checked with speller may change a place whose
    // language is language: only where that word is checked with the same dictionary.
    static bool sameLanguage(const QString &language, const Speller *speller, const LanguageDictionaries &dictionaries);

private:
    std::vector<engine::MarkedSpan> m_spans;
    const LanguageDictionaries &m_dictionaries;
    size_t m_next = 0; // the first span that may hold the next word
    // The verdict last given, for the words that follow in the same span and kind of script: a span
    // holds a sentence or more, and asking the dictionaries for each word would cost more than the
    // rest of the lookup.
    struct Last
    {
        size_t span = 0; // m_spans.size(): unmarked text
        engine::TextMark::Script script = engine::TextMark::Script::Western;
        Verdict verdict;
    };
    std::optional<Last> m_last;
};

} // namespace orv::word
