// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/LanguageLookup.h"

namespace orv::word {

LanguageLookup::LanguageLookup(std::vector<engine::MarkedSpan> spans, const LanguageDictionaries &dictionaries)
    : m_spans(std::move(spans)), m_dictionaries(dictionaries)
{
}

LanguageLookup::Verdict LanguageLookup::at(qsizetype position, QStringView word)
{
    // Spans are taken as sorted and non-overlapping, and callers ask in text order, so m_next only
    // moves forward. A span with start 10 and length 5 covers 10 to 14, so a word at 15 skips past
    // it.
    while (m_next < m_spans.size() && m_spans[m_next].start + m_spans[m_next].length <= position)
        ++m_next;
    // A word that falls in a gap before the next span's start counts as unmarked, even when spans
    // follow it.
    const bool marked = m_next < m_spans.size() && m_spans[m_next].start <= position;
    // Every unmarked gap shares the index m_spans.size(), so a run of unmarked words reuses one
    // verdict.
    const size_t span = marked ? m_next : m_spans.size();
    const engine::TextMark::Script script = engine::TextMark::scriptOf(word);
    if (m_last && m_last->span == span && m_last->script == script)
        return m_last->verdict;
    const engine::TextMark::Applied applied =
        marked ? m_spans[span].mark.appliedTo(script) : engine::TextMark{}.appliedTo(script);
    Verdict verdict;
    verdict.language = applied.language;
    verdict.doNotCheck = applied.noProof;
    // Neighbouring spans often differ in what does not matter here (a language of another script).
    if (m_last && m_last->verdict.language == verdict.language && m_last->verdict.doNotCheck == verdict.doNotCheck)
        verdict.speller = m_last->verdict.speller;
    else if (!applied.noProof)
        verdict.speller = m_dictionaries.forLanguage(applied.language);
    m_last = Last{span, script, verdict};
    return verdict;
}

bool LanguageLookup::sameLanguage(const QString &language, const Speller *speller,
                                  const LanguageDictionaries &dictionaries)
{
    // Compares objects, not tags: two tags match only when the dictionaries give back the very
    // Speller that speller points to.
    return dictionaries.forLanguage(language).get() == speller;
}

} // namespace orv::word
