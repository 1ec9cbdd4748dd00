// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParagraphIndex.h"

#include "engine/FindReplace.h"

#include <algorithm>

namespace orv::engine {

namespace {

// A character a run of letters and digits is made of. Surrogates end a run: a letter outside the
// basic plane joins a match anyway (it is then no word on its own), any other character ends it.
bool inRun(QChar c)
{
    return !c.isSurrogate() && (c.isLetter() || c.isDigit());
}

bool isAsciiLetters(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isWordLetter(c); });
}

} // namespace

void ParagraphIndex::add(const QString &text, const QString &folded, int paragraph)
{
    // Runs are judged on the text itself (folding can turn a mark into a letter), and listed
    // folded: folding keeps every position.
    const qsizetype n = text.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool letter = i < n && inRun(text.at(i));
        if (letter && start < 0)
            start = i;
        if (letter || start < 0)
            continue;
        std::vector<int> &paragraphs = m_paragraphsOf[folded.mid(start, i - start)];
        if (paragraphs.empty() || paragraphs.back() != paragraph)
            paragraphs.push_back(paragraph);
        start = -1;
    }
}

std::vector<int> ParagraphIndex::candidates(const std::vector<CharMap> &maps, const QString &find)
{
    if (!isAsciiLetters(find)) {
        std::vector<int> all(maps.size());
        for (size_t i = 0; i < maps.size(); ++i)
            all[i] = int(i);
        return all;
    }
    if (!m_built) {
        for (size_t i = 0; i < maps.size(); ++i)
            add(maps[i].text(), maps[i].foldedText(), int(i));
        m_built = true;
    }
    std::vector<int> found = m_paragraphsOf.value(foldCase(find));
    // Paragraphs that changed were added again at the end.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void ParagraphIndex::replaced(int paragraph, const QString &replacement)
{
    if (!m_built)
        return;
    // adjustCase gives the replacement as it is, in capitals, or with a capital first letter; the
    // last folds like the first unless a capital letter folds to another letter.
    for (const QString &form : {replacement, replacement.toUpper(), adjustCase(QStringLiteral("Aa"), replacement)})
        add(form, foldCase(form), paragraph);
}

int replaceAllInParagraphs(std::vector<CharMap> &maps, ParagraphIndex &index, const QString &find,
                           const QString &replacement, const PieceChanged &pieceChanged, const TextMarks *marks)
{
    int count = 0;
    for (const int paragraph : index.candidates(maps, find)) {
        const int replaced = replaceAllInMap(maps[size_t(paragraph)], find, replacement, pieceChanged, marks);
        if (replaced > 0) {
            count += replaced;
            index.replaced(paragraph, replacement);
        }
    }
    return count;
}

} // namespace orv::engine
