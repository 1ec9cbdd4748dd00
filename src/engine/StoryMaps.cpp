// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StoryMaps.h"

namespace orv::engine {

namespace {
const QString ParagraphMark = QStringLiteral("\r");
const QString CellMark = QStringLiteral("\r\a");
} // namespace

// The previous paragraph is ended first. The reference returned is invalidated when a later map is
// appended and the vector grows.
CharMap &StoryMaps::beginParagraph(pugi::xml_node paragraph)
{
    endParagraph();
    m_maps.emplace_back();
    m_open = int(m_maps.size()) - 1;
    m_openNode = paragraph;
    return m_maps.back();
}

void StoryMaps::endParagraph()
{
    if (m_open < 0)
        return;
    m_maps[size_t(m_open)].addFixed(ParagraphMark, m_openNode);
    m_open = -1;
}

// With no open paragraph (for example, a cell holding only a table), the cell's mark gets a map of
// its own, tied to the cell node.
void StoryMaps::endCell(pugi::xml_node cell)
{
    if (m_open >= 0) {
        m_maps[size_t(m_open)].addFixed(CellMark, m_openNode);
        m_open = -1;
    } else {
        m_maps.emplace_back();
        m_maps.back().addFixed(CellMark, cell);
    }
}

void StoryMaps::endRow(pugi::xml_node row)
{
    endParagraph();
    m_maps.emplace_back();
    m_maps.back().addFixed(CellMark, row);
}

std::vector<CharMap> StoryMaps::take()
{
    endParagraph();
    std::vector<CharMap> maps = std::move(m_maps);
    // Clearing leaves the moved-from vector known empty for the next story.
    m_maps.clear();
    return maps;
}

} // namespace orv::engine
