// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParagraphIndex.h"

#include "engine/FindReplace.h"

#include <algorithm>

namespace orv::engine {

namespace {

// A paragraph is cut once a stretch has this many characters: long enough that short paragraphs
// stay whole, short enough that a search of one stretch costs next to nothing.
constexpr int StretchLength = 4096;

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

// A match of such a find lies inside one run, so never across a cut.
bool isRun(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), inRun);
}

} // namespace

void ParagraphIndex::build(const std::vector<CharMap> &maps)
{
    m_firstStretch.reserve(maps.size() + 1);
    for (size_t p = 0; p < maps.size(); ++p) {
        m_firstStretch.push_back(int(m_stretches.size()));
        m_stretches.push_back(Stretch{int(p), 0});
        add(maps[p].text(), maps[p].foldedText(), int(m_stretches.size()) - 1, true);
    }
    m_firstStretch.push_back(int(m_stretches.size()));
    m_whole.assign(maps.size(), false);
    m_built = true;
}

void ParagraphIndex::add(const QString &text, const QString &folded, int stretch, bool cut)
{
    // Runs are judged on the text itself (folding can turn a mark into a letter), and listed
    // folded: folding keeps every position.
    const qsizetype n = text.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool letter = i < n && inRun(text.at(i));
        if (letter && start < 0)
            start = i;
        if (letter)
            continue;
        if (start >= 0) {
            std::vector<int> &stretches = m_stretchesOf[folded.mid(start, i - start)];
            if (stretches.empty() || stretches.back() != stretch)
                stretches.push_back(stretch);
            start = -1;
        }
        // The character at i ends runs: a cut just after it parts none.
        if (cut && i + 1 < n && i + 1 - m_stretches[size_t(stretch)].start >= StretchLength) {
            m_stretches.push_back(Stretch{m_stretches[size_t(stretch)].paragraph, int(i + 1)});
            stretch = int(m_stretches.size()) - 1;
        }
    }
}

void ParagraphIndex::addForms(const QString &replacement, int stretch)
{
    // adjustCase gives the replacement as it is, in capitals, or with a capital first letter; the
    // last folds like the first unless a capital letter folds to another letter.
    for (const QString &form : {replacement, replacement.toUpper(), adjustCase(QStringLiteral("Aa"), replacement)})
        add(form, foldCase(form), stretch, false);
}

ParagraphIndex::Range ParagraphIndex::rangeOf(const std::vector<CharMap> &maps, int stretch) const
{
    const Stretch &s = m_stretches[size_t(stretch)];
    const bool last = stretch + 1 == m_firstStretch[size_t(s.paragraph) + 1];
    return Range{s.paragraph, s.start, last ? maps[size_t(s.paragraph)].size() : m_stretches[size_t(stretch) + 1].start,
                 stretch};
}

ParagraphIndex::Range ParagraphIndex::wholeParagraph(const std::vector<CharMap> &maps, int paragraph) const
{
    return Range{paragraph, 0, maps[size_t(paragraph)].size(), -1};
}

std::vector<int> ParagraphIndex::candidates(const std::vector<CharMap> &maps, const QString &find)
{
    std::vector<int> found;
    if (!isAsciiLetters(find)) {
        found.resize(maps.size());
        for (size_t i = 0; i < maps.size(); ++i)
            found[i] = int(i);
        return found;
    }
    if (!m_built)
        build(maps);
    for (const int stretch : m_stretchesOf.value(foldCase(find)))
        found.push_back(m_stretches[size_t(stretch)].paragraph);
    // Paragraphs that changed were added again at the end.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void ParagraphIndex::replaced(int paragraph, const QString &replacement)
{
    if (!m_built)
        return;
    m_whole[size_t(paragraph)] = true;
    addForms(replacement, m_firstStretch[size_t(paragraph)]);
}

std::vector<ParagraphIndex::Range> ParagraphIndex::ranges(const std::vector<CharMap> &maps, const QString &find)
{
    if (!m_built)
        build(maps);
    std::vector<Range> result;
    const auto addStretch = [&](int stretch) {
        const int paragraph = m_stretches[size_t(stretch)].paragraph;
        if (!m_whole[size_t(paragraph)])
            result.push_back(rangeOf(maps, stretch));
        else if (result.empty() || result.back().paragraph != paragraph)
            result.push_back(wholeParagraph(maps, paragraph));
    };
    if (isAsciiLetters(find)) {
        std::vector<int> found = m_stretchesOf.value(foldCase(find));
        // Stretches that changed were added again at the end.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const int stretch : found)
            addStretch(stretch);
    } else if (isRun(find)) {
        for (int stretch = 0; stretch < int(m_stretches.size()); ++stretch)
            addStretch(stretch);
    } else {
        for (int paragraph = 0; paragraph < int(maps.size()); ++paragraph)
            result.push_back(wholeParagraph(maps, paragraph));
    }
    // Stretch numbers follow the paragraphs and, within one, the text.
    std::stable_sort(result.begin(), result.end(), [](const Range &a, const Range &b) {
        return a.paragraph != b.paragraph ? a.paragraph < b.paragraph : a.start > b.start;
    });
    return result;
}

void ParagraphIndex::replacedIn(const Range &range, const QString &replacement, int lengthChange)
{
    if (!m_built)
        return;
    if (range.stretch < 0) {
        // Replacements anywhere in the paragraph: where its cuts went is not known.
        replaced(range.paragraph, replacement);
        return;
    }
    const int end = m_firstStretch[size_t(range.paragraph) + 1];
    if (lengthChange != 0) {
        for (int stretch = range.stretch + 1; stretch < end; ++stretch)
            m_stretches[size_t(stretch)].start += lengthChange;
    }
    addForms(replacement, range.stretch);
}

int replaceAllInParagraphs(std::vector<CharMap> &maps, ParagraphIndex &index, const QString &find,
                           const QString &replacement, const PieceChanged &pieceChanged, const TextMarks *marks)
{
    int count = 0;
    for (const ParagraphIndex::Range &range : index.ranges(maps, find)) {
        CharMap &map = maps[size_t(range.paragraph)];
        const int before = map.size();
        const int replaced =
            replaceAllInMap(map, find, replacement, pieceChanged, marks, TextRange{range.start, range.end});
        if (replaced > 0) {
            count += replaced;
            index.replacedIn(range, replacement, map.size() - before);
        }
    }
    return count;
}

} // namespace orv::engine
