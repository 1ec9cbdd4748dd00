// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/ParagraphIndex.h"
#include "engine/Document.h"
#include "engine/ooxml/TrackedChanges.h"
#include "engine/ooxml/StoryBuilder.h"
#include "engine/ooxml/WordNames.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace orv::engine::ooxml {

class DataBindings;

// One story of a WordprocessingML document. A story may be stored more than once (a text box and
// its fallback copy for older readers): every copy gets the same replacements, and the text is
// that of the first copy.
class WordStory : public Story
{
public:
    // containers: the block containers of the copies (first is the one read). changed is called
    // after a replacement changed the XML. bindings, when given, says which content controls may
    // be corrected and takes the new text of bound ones. ids: the document's tracked-change settings.
    // languages, when given, marks the text with its languages and "do not check" marks.
    WordStory(const WordNames &names, const std::vector<pugi::xml_node> &containers, std::function<void()> changed,
              DataBindings *bindings, RevisionIds &ids, WordLanguages *languages = nullptr);

    QString text() const override;
    std::vector<MarkedSpan> markedSpans() const override;
    int replaceAll(const QString &find, const QString &replacement) override;
    int skippedInBoundControls() const override { return m_skipped; }
    int skippedInInsertions() const override { return m_skippedInInsertions; }
    int skippedInFields() const override { return m_skippedInFields; }

    int copyCount() const { return int(m_copies.size()); }
    // Writes the replacements' text into the XML (see CharMap::writeBack): before the document is
    // saved, and before anything reads the story's XML.
    void writeBack();

private:
    void tidy(CharMap &map, int piece);
    int countFrozenMatches(const QString &find) const;
    void noteBoundControl(pugi::xml_node node);
    int recordAll(std::vector<CharMap> &maps, ParagraphIndex &index, const QString &find,
                  const QString &replacement);

    const WordNames &m_names;
    std::vector<std::vector<CharMap>> m_copies;
    std::vector<ParagraphIndex> m_indexes; // one per copy
    std::function<void()> m_changed;
    RevisionIds &m_ids;
    WordLanguages *m_languages;
    mutable QString m_text;
    mutable bool m_textValid = false;
    DataBindings *m_bindings = nullptr;
    StoryBuilder::ControlCheck m_editable; // from m_bindings: which controls may be corrected
    bool m_hasFrozen = false; // some text lies in controls that may not be edited
    int m_skipped = 0;
    int m_skippedInInsertions = 0;
    int m_skippedInFields = 0;
    // The text nodes in fields' results and in content controls bound to data (see StoryBuilder).
    std::unordered_set<const void *> m_withoutRevisions;
    std::vector<pugi::xml_node> m_changedControls; // bound controls the current replace-all changed
};

} // namespace orv::engine::ooxml
