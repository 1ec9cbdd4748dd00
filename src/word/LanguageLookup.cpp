// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/LanguageLookup.h"

namespace orv::word {

LanguageLookup::LanguageLookup(std::vector<engine::MarkedSpan> spans, const LanguageDictionaries &dictionaries)
    : m_spans(std::move(spans)), m_dictionaries(dictionaries)
{
}

LanguageLookup::Verdict LanguageLookup::at(qsizetype position, QStringView word)
{
    while (m_next < m_spans.size() && m_spans[m_next].start + m_spans[m_next].length <= position)
        ++m_next;
    engine::TextMark mark;
    if (m_next < m_spans.size() && m_spans[m_next].start <= position)
        mark = m_spans[m_next].mark;
    const engine::TextMark::Applied applied = mark.appliedTo(word);
    Verdict verdict;
    verdict.language = applied.language;
    verdict.doNotCheck = applied.noProof;
    if (!applied.noProof)
        verdict.speller = m_dictionaries.forLanguage(applied.language);
    return verdict;
}

bool LanguageLookup::sameLanguage(const QString &language, const Speller *speller,
                                  const LanguageDictionaries &dictionaries)
{
    return dictionaries.forLanguage(language).get() == speller;
}

} // namespace orv::word
