// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/odf/OdfStory.h"

#include "engine/FindReplace.h"
#include "engine/XmlPart.h"
#include "engine/odf/OdfStoryBuilder.h"

namespace orv::engine::odf {

OdfStory::OdfStory(const OdfNames &names, pugi::xml_node container, std::function<void()> changed,
                   OdfRevisions &revisions, pugi::xml_node holder, OdfLanguages *languages)
    : m_names(names), m_languages(languages), m_paragraphs(OdfStoryBuilder(names, languages).build(container)),
      m_changed(std::move(changed)), m_revisions(revisions), m_container(container), m_holder(holder)
{
}

std::vector<MarkedSpan> OdfStory::markedSpans() const
{
    std::vector<MarkedSpan> spans;
    if (!m_languages)
        return spans;
    int offset = 0;
    for (const CharMap &map : m_paragraphs) {
        map.appendMarkedSpans(offset, spans, m_languages->marks());
        offset += map.size();
    }
    return spans;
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
    requireXmlText(QStringLiteral("The correction"), replacement);
    const PieceChanged tidyPiece = [this](CharMap &map, int piece) { tidy(map, piece); };
    m_skippedInInsertions = 0;
    m_skippedInFields = 0;
    int count = 0;
    count += m_revisions.revision ? recordAll(find, replacement)
                                  : replaceAllInParagraphs(m_paragraphs, m_index, find, replacement, tidyPiece,
                                                           m_languages ? &m_languages->marks() : nullptr);
    if (count > 0) {
        m_textValid = false;
        if (m_changed)
            m_changed();
    }
    return count;
}

void OdfStory::writeBack()
{
    for (CharMap &map : m_paragraphs)
        map.writeBack();
}

int OdfStory::recordAll(const QString &find, const QString &replacement)
{
    // Recording moves text into the deletion records and reads paragraphs again from the XML: it
    // must hold every earlier edit.
    writeBack();
    if (!m_inserted) {
        m_inserted.emplace();
        m_inserted->collect(m_names, m_holder, m_container);
    }
    OdfTrackedReplacer replacer(m_names, m_holder, m_revisions, *m_inserted);
    int total = 0;
    for (const int paragraph : m_index.candidates(m_paragraphs, find)) {
        CharMap &map = m_paragraphs[size_t(paragraph)];
        const std::vector<TextMatch> matches = wholeWordsInMap(map, find);
        if (matches.empty())
            continue;
        // Only a paragraph's own map can be read afresh once its text changed.
        const CharMap::Piece &mark = map.pieces().back();
        if (mark.editable || !(OdfNames::is(mark.node, m_names.p) || OdfNames::is(mark.node, m_names.h)))
            continue;
        int count = 0;
        // From the last match to the first, so the earlier positions stay where they were found.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            if (!map.isEditable(it->start, it->length)
                || (m_languages && !map.isReplaceable(it->start, it->length, m_languages->marks())))
                continue;
            if (!replacer.canRecord(map, it->start, it->length)) {
                if (replacer.insideInsertion(map, it->start, it->length))
                    ++m_skippedInInsertions;
                else if (replacer.insideField(map, it->start, it->length))
                    ++m_skippedInFields;
                continue;
            }
            replacer.record(map, it->start, it->length, adjustCase(map.text().mid(it->start, it->length), replacement));
            ++count;
        }
        if (count > 0) {
            // The replaced text is in the deletion record now and the correction in the paragraph:
            // read it again, so a later search sees what the word processor shows.
            map = OdfStoryBuilder(m_names, m_languages).rebuildParagraph(map);
            m_index.replaced(paragraph, replacement);
            total += count;
        }
    }
    return total;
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

} // namespace orv::engine::odf
