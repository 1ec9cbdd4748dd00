// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/StoryMaps.h"
#include "engine/ooxml/WordLanguages.h"
#include "engine/ooxml/WordNames.h"

#include <functional>

#include <unordered_set>
#include <vector>

namespace orv::engine::ooxml {

// Builds the character maps of one WordprocessingML story: the paragraphs of a block container
// (the body, a text box's content, a header or footer), with tables at any depth. What a word
// processor leaves out of a story's text is left out of the maps: field codes, deleted text, the
// content of text boxes and other drawings, note and comment references. Text inside content
// controls, hyperlinks, smart tags, custom XML, simple fields, inserted or moved-in text and
// equations is in.
//
// Each paragraph becomes one map ending in its mark: "\r", or "\r\a" for the last paragraph of a
// table cell; each table row adds a map holding just its end mark "\r\a".
//
// The text of a content control that may not be edited (see DataBindings::editable) goes into the
// maps as fixed pieces whose node is the text node: it reads as usual, and no replacement touches it.
//
// With languages, every piece of text carries its language and "do not check" mark.
class StoryBuilder
{
public:
    // Whether the text of a content control (w:sdt) may be edited; every control may when empty.
    using ControlCheck = std::function<bool(pugi::xml_node sdt)>;

    explicit StoryBuilder(const WordNames &names, ControlCheck editable = {}, WordLanguages *languages = nullptr)
        : m_names(names), m_editable(std::move(editable)), m_languages(languages)
    {
    }

    std::vector<CharMap> build(pugi::xml_node container);
    // The map of one paragraph read afresh after its XML changed; old is its previous map, whose
    // last piece is the paragraph's mark.
    CharMap rebuildParagraph(const CharMap &old);

    // Text nodes met in a field's result or in a content control bound to data are added to into
    // (by their node's internal object) while the builder builds.
    void collectTextWithoutRevisions(std::unordered_set<const void *> &into) { m_withoutRevisions = &into; }

private:
    void blocks(pugi::xml_node container);
    void paragraph(pugi::xml_node p);
    void table(pugi::xml_node tbl);
    void inlineContent(pugi::xml_node parent, CharMap &map);
    void runContent(pugi::xml_node run, CharMap &map);
    void math(pugi::xml_node node, CharMap &map);
    void addFixed(CharMap &map, const QString &text, pugi::xml_node element);
    void addText(CharMap &map, pugi::xml_node text);
    void startParagraph(pugi::xml_node p);
    bool inFieldCode() const;
    // Runs walk on the content of the control sdt, frozen when the control may not be edited.
    template<typename Walk>
    void control(pugi::xml_node sdt, Walk &&walk);

    const WordNames &m_names;
    StoryMaps m_maps;
    // One entry per open field: true while its code runs (before its separator).
    std::vector<bool> m_fields;
    int m_simpleFields = 0;  // w:fldSimple elements the walk is inside
    int m_boundControls = 0; // content controls bound to data the walk is inside
    std::unordered_set<const void *> *m_withoutRevisions = nullptr;
    ControlCheck m_editable;
    int m_frozen = 0; // controls entered whose text may not be edited
    WordLanguages *m_languages = nullptr;
    ProofingProperties m_paragraph; // what the open paragraph gives its runs
    pugi::xml_node m_run;           // the run being read, if any
};

// The first mc:Choice of an mc:AlternateContent: one branch is read, never both.
pugi::xml_node chosenBranch(pugi::xml_node alternateContent, const WordNames &names);

} // namespace orv::engine::ooxml
