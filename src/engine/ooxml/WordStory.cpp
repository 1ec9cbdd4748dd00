// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/WordStory.h"

#include "engine/FindReplace.h"
#include "engine/XmlPart.h"
#include "engine/ooxml/DataBindings.h"
#include "engine/ooxml/StoryBuilder.h"

#include <algorithm>
#include <cstring>

namespace orv::engine::ooxml {

namespace {

// Text that the builder froze: a fixed piece that stands for a text node.
bool isFrozen(const CharMap::Piece &piece)
{
    return !piece.editable && (piece.node.type() == pugi::node_pcdata || piece.node.type() == pugi::node_cdata);
}

} // namespace

WordStory::WordStory(const WordNames &names, const std::vector<pugi::xml_node> &containers,
                     std::function<void()> changed, DataBindings *bindings, RevisionIds &ids, WordLanguages *languages)
    : m_names(names), m_changed(std::move(changed)), m_ids(ids), m_languages(languages), m_bindings(bindings)
{
    if (bindings)
        m_editable = [bindings, &names](pugi::xml_node sdt) { return bindings->editable(sdt, names); };
    for (const pugi::xml_node container : containers) {
        StoryBuilder builder(names, m_editable, languages);
        builder.collectTextWithoutRevisions(m_withoutRevisions);
        m_copies.push_back(builder.build(container));
    }
    m_indexes.resize(m_copies.size());
    if (!m_copies.empty()) {
        for (const CharMap &map : m_copies.front())
            m_hasFrozen = m_hasFrozen || std::any_of(map.pieces().begin(), map.pieces().end(), isFrozen);
    }
}

int WordStory::countFrozenMatches(const QString &find) const
{
    int count = 0;
    for (const CharMap &map : m_copies.front()) {
        if (std::none_of(map.pieces().begin(), map.pieces().end(), isFrozen))
            continue;
        for (const TextMatch &match : findWholeWords(map.text(), find)) {
            for (int at = match.start; at < match.start + match.length; ++at) {
                if (isFrozen(map.piece(map.pieceAt(at)))) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

void WordStory::noteBoundControl(pugi::xml_node node)
{
    // The content controls around the changed text, up to the story's container.
    for (pugi::xml_node n = node.parent(); n; n = n.parent()) {
        if (!WordNames::is(n, m_names.sdtContent))
            continue;
        const pugi::xml_node sdt = n.parent();
        if (std::find(m_changedControls.begin(), m_changedControls.end(), sdt) == m_changedControls.end())
            m_changedControls.push_back(sdt);
    }
}

std::vector<MarkedSpan> WordStory::markedSpans() const
{
    std::vector<MarkedSpan> spans;
    if (!m_languages || m_copies.empty())
        return spans;
    int offset = 0;
    for (const CharMap &map : m_copies.front()) {
        map.appendMarkedSpans(offset, spans, m_languages->marks());
        offset += map.size();
    }
    return spans;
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
    requireXmlText(QStringLiteral("The correction"), replacement);
    int total = 0;
    m_skipped = m_hasFrozen ? countFrozenMatches(find) : 0;
    m_skippedInInsertions = 0;
    m_skippedInFields = 0;
    m_changedControls.clear();
    const PieceChanged tidyPiece = [this](CharMap &map, int piece) {
        if (m_bindings)
            noteBoundControl(map.piece(piece).node); // before tidy may remove the node
        tidy(map, piece);
    };
    for (size_t copy = 0; copy < m_copies.size(); ++copy) {
        const int count = m_ids.revision
                              ? recordAll(m_copies[copy], m_indexes[copy], find, replacement)
                              : replaceAllInParagraphs(m_copies[copy], m_indexes[copy], find, replacement, tidyPiece,
                                                       m_languages ? &m_languages->marks() : nullptr);
        if (copy == 0)
            total = count;
        if (count > 0) {
            m_textValid = false;
            if (m_changed)
                m_changed();
        }
    }
    // Word refills a bound control from its node: the node takes the corrected text, read from the XML.
    if (!m_changedControls.empty())
        writeBack();
    for (const pugi::xml_node sdt : m_changedControls)
        m_bindings->textChanged(sdt, m_names);
    m_changedControls.clear();
    return total;
}

void WordStory::writeBack()
{
    for (std::vector<CharMap> &maps : m_copies) {
        for (CharMap &map : maps)
            map.writeBack();
    }
}

int WordStory::recordAll(std::vector<CharMap> &maps, ParagraphIndex &index, const QString &find,
                         const QString &replacement)
{
    // Recording splits runs and reads paragraphs again from the XML: it must hold every earlier edit.
    writeBack();
    TrackedReplacer replacer(m_names, m_ids);
    const bool counted = &maps == &m_copies.front(); // the other copies hold the same text
    int total = 0;
    for (const int paragraph : index.candidates(maps, find)) {
        CharMap &map = maps[size_t(paragraph)];
        const std::vector<TextMatch> matches = wholeWordsInMap(map, find);
        if (matches.empty())
            continue;
        // Only a paragraph's own map can be read afresh once its runs changed.
        const CharMap::Piece &mark = map.pieces().back();
        if (mark.editable || !WordNames::is(mark.node, m_names.p))
            continue;
        const auto withoutRevisions = [&](int start, int length) {
            for (const CharMap::Share &share : map.shares(start, length)) {
                if (m_withoutRevisions.count(map.piece(share.piece).node.internal_object()) > 0)
                    return true;
            }
            return false;
        };
        int count = 0;
        // From the last match to the first, so the earlier positions stay where they were found.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            if (!map.isEditable(it->start, it->length)
                || (m_languages && !map.isReplaceable(it->start, it->length, m_languages->marks())))
                continue;
            if (withoutRevisions(it->start, it->length)) {
                m_skippedInFields += counted ? 1 : 0;
                continue;
            }
            if (!replacer.canRecord(map, it->start, it->length)) {
                if (replacer.insideInsertion(map, it->start, it->length))
                    m_skippedInInsertions += counted ? 1 : 0;
                continue;
            }
            if (m_bindings)
                noteBoundControl(map.piece(map.pieceAt(it->start)).node);
            replacer.record(map, it->start, it->length, adjustCase(map.text().mid(it->start, it->length), replacement));
            ++count;
        }
        if (count > 0) {
            // The replaced text is deleted text now and the correction inserted text: read the
            // paragraph again, so a later search sees what the word processor shows.
            StoryBuilder builder(m_names, m_editable, m_languages);
            map = builder.rebuildParagraph(map);
            index.replaced(paragraph, replacement);
            total += count;
        }
    }
    return total;
}

void WordStory::tidy(CharMap &map, int piece)
{
    const CharMap::Piece &changed = map.piece(piece);
    pugi::xml_node textElement = changed.node.parent();
    if (!changed.text.isEmpty()) {
        if (!WordNames::is(textElement, m_names.t))
            return;
        pugi::xml_attribute space = textElement.attribute("xml:space");
        // Spaces already kept as written: no need to look through what may be a long text again.
        if (std::strcmp(space.value(), "preserve") == 0 || !needsSpacePreserved(changed.text))
            return;
        if (!space)
            space = textElement.append_attribute("xml:space");
        space.set_value("preserve");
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

} // namespace orv::engine::ooxml
