// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"

#include <pugixml.hpp>

#include <vector>

namespace orv::engine {

// Collects the character maps of one story as a format's walker meets its paragraphs and tables.
// Each paragraph's map ends in its mark, which waits until it is known whether the paragraph is
// the last one of a table cell ("\r\a") or not ("\r"); each table row adds a map holding just its
// end mark "\r\a". Shared by every format, so all of them give the same story text.
class StoryMaps
{
public:
    // Starts the map of a paragraph; the paragraph before it, if still open, ends with "\r".
    CharMap &beginParagraph(pugi::xml_node paragraph);
    // Ends the open paragraph with "\r" (a table follows, or the story ends).
    void endParagraph();
    // Ends a table cell: its last paragraph takes the cell mark; a cell without one gets a map of its own.
    void endCell(pugi::xml_node cell);
    // Ends a table row with a map holding the row's mark.
    void endRow(pugi::xml_node row);

    // Ends the open paragraph and hands over the maps, leaving this empty.
    std::vector<CharMap> take();

private:
    std::vector<CharMap> m_maps;
    int m_open = -1; // the paragraph whose mark is not yet known
    pugi::xml_node m_openNode;
};

} // namespace orv::engine
