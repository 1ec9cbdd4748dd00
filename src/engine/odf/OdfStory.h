// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/ParagraphIndex.h"
#include "engine/Document.h"
#include "engine/odf/OdfLanguages.h"
#include "engine/odf/OdfNames.h"
#include "engine/odf/OdfTrackedChanges.h"

#include <functional>
#include <optional>
#include <vector>

namespace orv::engine::odf {

// One story of an OpenDocument text: the main text, a text box, a header or a footer.
class OdfStory : public Story
{
public:
    // container: the element whose paragraphs make the story. changed is called after a
    // replacement changed the XML. revisions: the document's tracked-change settings; holder: the
    // element whose tracked-changes list records this story's changes.
    // languages, when given, marks the text with its languages and "do not check" marks.
    OdfStory(const OdfNames &names, pugi::xml_node container, std::function<void()> changed,
             OdfRevisions &revisions, pugi::xml_node holder, OdfLanguages *languages = nullptr);

    QString text() const override;
    std::vector<MarkedSpan> markedSpans() const override;
    int replaceAll(const QString &find, const QString &replacement) override;
    int skippedInInsertions() const override { return m_skippedInInsertions; }
    int skippedInFields() const override { return m_skippedInFields; }

    // Writes the replacements' text into the XML (see CharMap::writeBack): before the document is
    // saved, and before anything reads the story's XML.
    void writeBack();

private:
    void tidy(CharMap &map, int piece);
    int recordAll(const QString &find, const QString &replacement);

    const OdfNames &m_names;
    OdfLanguages *m_languages;
    std::vector<CharMap> m_paragraphs;
    ParagraphIndex m_index;
    std::function<void()> m_changed;
    OdfRevisions &m_revisions;
    pugi::xml_node m_container;
    pugi::xml_node m_holder;
    std::optional<InsertedText> m_inserted; // found at the first recorded replacement
    mutable QString m_text;
    mutable bool m_textValid = false;
    int m_skippedInInsertions = 0;
    int m_skippedInFields = 0;
};

} // namespace orv::engine::odf
