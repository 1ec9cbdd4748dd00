// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CorrectionMemory.h"

#include "engine/FindReplace.h"

namespace orv::run {

// Only the per-document maps are cleared; m_answerForRun keeps the Change All and Ignore All
// answers until the run ends.
void CorrectionMemory::startDocument()
{
    m_changeAllHere.clear();
    m_replacedHere.clear();
}

void CorrectionMemory::rememberForRun(const QString &language, const QString &word, const QString &answer)
{
    // QHash::insert replaces an earlier answer under the same key, so the latest Change All or
    // Ignore All of a word wins.
    m_answerForRun.insert(key(language, word), answer);
}

std::optional<QString> CorrectionMemory::answerForRun(const QString &language, const QString &word) const
{
    // The key holds the word exactly as given, so "Teh" and "teh" are separate entries here,
    // unlike in m_replacedHere.
    const auto it = m_answerForRun.constFind(key(language, word));
    if (it == m_answerForRun.constEnd())
        return std::nullopt;
    return *it;
}

void CorrectionMemory::changedAllHere(const QString &language, const QString &word, SuspectWordEvent::Outcome outcome)
{
    m_changeAllHere.insert(key(language, word), outcome);
}

std::optional<SuspectWordEvent::Outcome> CorrectionMemory::changeAllHere(const QString &language,
                                                                         const QString &word) const
{
    const auto it = m_changeAllHere.constFind(key(language, word));
    if (it == m_changeAllHere.constEnd())
        return std::nullopt;
    return *it;
}

QString CorrectionMemory::replaceAllKey(const QString &language, const QString &word, const QString &lowerForm)
{
    // The word goes through engine::foldCase, so words that differ only in case share a key; a
    // newline separates the language from the word and QChar(0) separates the word from lowerForm,
    // e.g. language, folded word, then the correction's lower form.
    return key(language, engine::foldCase(word)) + QChar(0) + lowerForm;
}

std::optional<CorrectionMemory::ReplaceAllDone> CorrectionMemory::replacedHere(const QString &language,
                                                                               const QString &word,
                                                                               const QString &lowerForm) const
{
    const auto it = m_replacedHere.constFind(replaceAllKey(language, word, lowerForm));
    if (it == m_replacedHere.constEnd())
        return std::nullopt;
    return *it;
}

void CorrectionMemory::replaced(const QString &language, const QString &word, const QString &lowerForm,
                                ReplaceAllDone done)
{
    // A second replace-all with the same key overwrites the earlier record instead of adding one.
    m_replacedHere.insert(replaceAllKey(language, word, lowerForm), done);
}

} // namespace orv::run
