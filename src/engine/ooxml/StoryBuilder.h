#pragma once

#include "engine/CharMap.h"
#include "engine/StoryMaps.h"
#include "engine/ooxml/WordNames.h"

#include <vector>

namespace orv::word::engine::ooxml {

// Builds the character maps of one WordprocessingML story: the paragraphs of a block container
// (the body, a text box's content, a header or footer), with tables at any depth. What a word
// processor leaves out of a story's text is left out of the maps: field codes, deleted text, the
// content of text boxes and other drawings, note and comment references. Text inside content
// controls, hyperlinks, smart tags, custom XML, simple fields, inserted or moved-in text and
// equations is in.
//
// Each paragraph becomes one map ending in its mark: "\r", or "\r\a" for the last paragraph of a
// table cell; each table row adds a map holding just its end mark "\r\a".
class StoryBuilder
{
public:
    explicit StoryBuilder(const WordNames &names) : m_names(names) {}

    std::vector<CharMap> build(pugi::xml_node container);

private:
    void blocks(pugi::xml_node container);
    void paragraph(pugi::xml_node p);
    void table(pugi::xml_node tbl);
    void inlineContent(pugi::xml_node parent, CharMap &map);
    void runContent(pugi::xml_node run, CharMap &map);
    void math(pugi::xml_node node, CharMap &map);
    void addFixed(CharMap &map, const QString &text, pugi::xml_node element);
    bool inFieldCode() const;

    const WordNames &m_names;
    StoryMaps m_maps;
    // One entry per open field: true while its code runs (before its separator).
    std::vector<bool> m_fields;
};

// The first mc:Choice of an mc:AlternateContent: one branch is read, never both.
pugi::xml_node chosenBranch(pugi::xml_node alternateContent, const WordNames &names);

} // namespace orv::word::engine::ooxml
