#include "engine/odf/OdfStory.h"

#include "engine/FindReplace.h"
#include "engine/odf/OdfStoryBuilder.h"

namespace orv::word::engine::odf {

OdfStory::OdfStory(const OdfNames &names, pugi::xml_node container, std::function<void()> changed)
    : m_names(names), m_paragraphs(OdfStoryBuilder(names).build(container)), m_changed(std::move(changed))
{
}

QString OdfStory::text() const
{
    if (!m_textValid) {
        qsizetype length = 0;
        for (const CharMap &map : m_paragraphs)
            length += map.size();
        m_text.clear();
        m_text.reserve(length);
        for (const CharMap &map : m_paragraphs)
            m_text += map.text();
        m_textValid = true;
    }
    return m_text;
}

int OdfStory::replaceAll(const QString &find, const QString &replacement)
{
    const PieceChanged tidyPiece = [this](CharMap &map, int piece) { tidy(map, piece); };
    int count = 0;
    count += replaceAllInParagraphs(m_paragraphs, m_index, find, replacement, tidyPiece);
    if (count > 0) {
        m_textValid = false;
        if (m_changed)
            m_changed();
    }
    return count;
}

void OdfStory::tidy(CharMap &map, int piece)
{
    // A text node that lost all its text goes, and so does every span around it that is left empty.
    const CharMap::Piece &changed = map.piece(piece);
    if (!changed.text.isEmpty() || !changed.node)
        return;
    const pugi::xml_node node = changed.node;
    pugi::xml_node parent = node.parent();
    map.detach(piece);
    parent.remove_child(node);
    while (OdfNames::is(parent, m_names.span) && !parent.first_child()) {
        const pugi::xml_node empty = parent;
        parent = parent.parent();
        parent.remove_child(empty);
    }
}

} // namespace orv::word::engine::odf
