// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/FindReplace.h"

#include <QHash>
#include <QString>

#include <vector>

namespace orv::engine {

// Where in a story's paragraphs a word may be, so that a replace-all looks there only instead of
// searching every paragraph. A match of a word made of letters A-Z is a word on its own, so it is a
// whole run of letters and digits (see StandaloneWords): the index lists, for each such run
// case-folded, the stretches it occurs in. A short paragraph is one stretch; a long one is cut into
// stretches of a few thousand characters, each cut made just after a character that is no letter or
// digit, so no run crosses one. A replace-all in one paragraph of a million characters then searches
// the stretches that hold the word, not the whole paragraph.
// Built on first use. A replacement only adds runs to a stretch, those of the text it put in (a match
// is a whole run, so the text around it does not join them): the index adds just those, and moves the
// stretches after it by what the replacement added or took away, whatever the paragraph's length. A
// run it no longer holds costs one needless look, never a missed match.
class ParagraphIndex
{
public:
    // The characters [start, end) of the paragraph to search; stretch is the index's own number for
    // it, or -1 when the range is the whole paragraph.
    struct Range
    {
        int paragraph = 0;
        int start = 0;
        int end = 0;
        int stretch = -1;
    };

    // The paragraphs of maps that may hold a match of find, in order: those listed for it when find
    // is made of the letters A-Z and a-z only, every paragraph otherwise.
    std::vector<int> candidates(const std::vector<CharMap> &maps, const QString &find);
    // A replacement put replacement (in any of the cases adjustCase gives it) into paragraph, which
    // was read again as a whole: its stretches are searched as one from now on.
    void replaced(int paragraph, const QString &replacement);

    // The ranges of maps that may hold a match of find, paragraph after paragraph, and within a
    // paragraph from its end towards its start, so that replacing in one range leaves the ranges
    // still to be searched where they are. A find made of letters and digits only is looked for
    // range by range (never across a cut); any other find in whole paragraphs.
    std::vector<Range> ranges(const std::vector<CharMap> &maps, const QString &find);
    // Replacements of a match by replacement in range changed its paragraph's length by lengthChange.
    void replacedIn(const Range &range, const QString &replacement, int lengthChange);

private:
    struct Stretch
    {
        int paragraph;
        int start;
    };

    void build(const std::vector<CharMap> &maps);
    // Lists the runs of text under stretch; with cut (while building, text being a whole paragraph
    // and stretch its first), also cuts the paragraph into stretches.
    void add(const QString &text, const QString &folded, int stretch, bool cut);
    void addForms(const QString &replacement, int stretch);
    Range rangeOf(const std::vector<CharMap> &maps, int stretch) const;
    Range wholeParagraph(const std::vector<CharMap> &maps, int paragraph) const;

    bool m_built = false;
    std::vector<Stretch> m_stretches; // paragraph by paragraph, each from its start
    std::vector<int> m_firstStretch;  // per paragraph, and one past the last
    std::vector<bool> m_whole;        // per paragraph: its stretches no longer follow its text
    QHash<QString, std::vector<int>> m_stretchesOf;
};

// replaceAllInMap over the ranges the index gives for find; keeps the index up to date.
int replaceAllInParagraphs(std::vector<CharMap> &maps, ParagraphIndex &index, const QString &find,
                           const QString &replacement, const PieceChanged &pieceChanged,
                           const TextMarks *marks = nullptr);

} // namespace orv::engine
