// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/FindReplace.h"

#include <QHash>
#include <QString>

#include <vector>

namespace orv::engine {

// Which paragraphs of a story may hold a word, so that a replace-all looks at those only instead of
// searching every paragraph. A match of a word made of letters A-Z is a word on its own, so it is a
// whole run of letters and digits (see StandaloneWords): the index lists, for each such run
// case-folded, the paragraphs it occurs in. Built on first use. A replacement only adds runs to a
// paragraph's text, those of the text it put in (a match is a whole run, so the text around it does
// not join them): the index adds just those, whatever the paragraph's length; a run it no longer
// holds costs one needless look, never a missed match.
class ParagraphIndex
{
public:
    // The paragraphs of maps that may hold a match of find, in order: those listed for it when find
    // is made of the letters A-Z and a-z only, every paragraph otherwise.
    std::vector<int> candidates(const std::vector<CharMap> &maps, const QString &find);
    // A replacement put replacement (in any of the cases adjustCase gives it) into paragraph.
    void replaced(int paragraph, const QString &replacement);

private:
    void add(const QString &text, const QString &folded, int paragraph);

    bool m_built = false;
    QHash<QString, std::vector<int>> m_paragraphsOf;
};

// replaceAllInMap over the paragraphs the index gives for find; keeps the index up to date.
int replaceAllInParagraphs(std::vector<CharMap> &maps, ParagraphIndex &index, const QString &find,
                           const QString &replacement, const PieceChanged &pieceChanged,
                           const TextMarks *marks = nullptr);

} // namespace orv::engine
