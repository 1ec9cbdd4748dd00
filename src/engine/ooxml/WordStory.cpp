#include "engine/ooxml/WordStory.h"

#include "engine/FindReplace.h"
#include "engine/ooxml/StoryBuilder.h"

namespace orv::word::engine::ooxml {

namespace {

// Word drops leading, trailing and doubled spaces of a text element unless told to keep them.
bool needsPreserve(const QString &text)
{
    if (text.isEmpty())
        return false;
    const auto isSpace = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); };
    return isSpace(text.front()) || isSpace(text.back()) || text.contains(QLatin1String("  "));
}

} // namespace

WordStory::WordStory(const WordNames &names, const std::vector<pugi::xml_node> &containers,
                     std::function<void()> changed)
    : m_names(names), m_changed(std::move(changed))
{
    for (const pugi::xml_node container : containers) {
        StoryBuilder builder(names);
        m_copies.push_back(builder.build(container));
    }
    m_indexes.resize(m_copies.size());
}

QString WordStory::text() const
{
    if (!m_textValid) {
        m_text.clear();
        if (!m_copies.empty()) {
            qsizetype length = 0;
            for (const CharMap &map : m_copies.front())
                length += map.size();
            m_text.reserve(length);
            for (const CharMap &map : m_copies.front())
                m_text += map.text();
        }
        m_textValid = true;
    }
    return m_text;
}

int WordStory::replaceAll(const QString &find, const QString &replacement)
{
    int total = 0;
    const PieceChanged tidyPiece = [this](CharMap &map, int piece) { tidy(map, piece); };
    for (size_t copy = 0; copy < m_copies.size(); ++copy) {
        const int count = replaceAllInParagraphs(m_copies[copy], m_indexes[copy], find, replacement, tidyPiece);
        if (copy == 0)
            total = count;
        if (count > 0) {
            m_textValid = false;
            if (m_changed)
                m_changed();
        }
    }
    return total;
}

void WordStory::tidy(CharMap &map, int piece)
{
    const CharMap::Piece &changed = map.piece(piece);
    pugi::xml_node textElement = changed.node.parent();
    if (!changed.text.isEmpty()) {
        if (needsPreserve(changed.text) && WordNames::is(textElement, m_names.t)) {
            pugi::xml_attribute space = textElement.attribute("xml:space");
            if (!space)
                space = textElement.append_attribute("xml:space");
            space.set_value("preserve");
        }
        return;
    }
    // A text element of a run that lost all its text goes, and so does the run when nothing but its
    // properties is left. Equation text elements stay, empty, to keep the equation's structure.
    if (!WordNames::is(textElement, m_names.t))
        return;
    pugi::xml_node run = textElement.parent();
    if (textElement.first_child() != changed.node || changed.node.next_sibling())
        return; // the element holds more than this piece; leave it, empty

    map.detach(piece);
    run.remove_child(textElement);
    if (!WordNames::is(run, m_names.r_))
        return;
    for (pugi::xml_node child : run.children()) {
        if (child.type() == pugi::node_element && !WordNames::is(child, m_names.rPr))
            return;
    }
    run.parent().remove_child(run);
}

} // namespace orv::word::engine::ooxml
