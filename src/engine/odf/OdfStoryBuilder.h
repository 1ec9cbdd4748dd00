// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/StoryMaps.h"
#include "engine/odf/OdfLanguages.h"
#include "engine/odf/OdfNames.h"

#include <vector>

namespace orv::engine::odf {

// Builds the character maps of one OpenDocument story: the paragraphs and headings of a block
// container (office:text, a text box, a header or footer), through lists, sections, indexes and
// tables at any depth. Left out, as a word processor leaves them out of the story's text: frames and
// other drawings (a text box is a story of its own), notes, annotations, the tracked-changes
// record (deleted text lives there), index templates and list labels. Spans, links, fields and
// other inline wrappers are read through.
//
// Each paragraph becomes one map ending in its mark: "\r", or "\r\a" for the last paragraph of a
// table cell; each table row adds a map holding just its end mark "\r\a". text:s stands for its
// spaces, text:tab for "\t", text:line-break for "\v"; all three are fixed pieces.
//
// With languages, every piece of text carries its language and "do not check" mark.
class OdfStoryBuilder
{
public:
    explicit OdfStoryBuilder(const OdfNames &names, OdfLanguages *languages = nullptr)
        : m_names(names), m_languages(languages)
    {
    }

    std::vector<CharMap> build(pugi::xml_node container);
    // The map of a paragraph of an earlier build read again from its XML, keeping its mark.
    CharMap rebuildParagraph(const CharMap &old);

private:
    void blocks(pugi::xml_node container);
    void paragraph(pugi::xml_node p);
    void table(pugi::xml_node table);
    void rows(pugi::xml_node parent);
    void inlineContent(pugi::xml_node parent, CharMap &map);
    void startParagraph(pugi::xml_node p);
    int mark() const;

    const OdfNames &m_names;
    StoryMaps m_maps;
    OdfLanguages *m_languages = nullptr;
    ProofingProperties m_properties; // those of the text being read
};

// The block-level elements that never hold story text.
bool isOutsideStory(pugi::xml_node element, const OdfNames &names);

} // namespace orv::engine::odf
