// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CharMap.h"

#include "engine/FindReplace.h"
#include "engine/XmlPart.h"

#include <algorithm>
#include <cassert>

namespace orv::engine {

// The text is appended to m_text, so both caches derived from it are marked stale and rebuilt on
// the next use.
void CharMap::addText(pugi::xml_node textNode, int mark)
{
    Piece piece;
    piece.node = textNode;
    piece.text = nodeText(textNode.value());
    piece.editable = true;
    piece.mark = mark;
    // The index of piece starts is built when first asked for: most paragraphs never are.
    m_indexValid = false;
    m_foldedValid = false;
    m_text += piece.text;
    m_pieces.push_back(std::move(piece));
}

// A fixed piece is never editable, so isEditable refuses any range that includes its characters.
// The element is kept only for the format's own use.
void CharMap::addFixed(const QString &text, pugi::xml_node element, int mark)
{
    m_indexValid = false;
    m_foldedValid = false;
    m_text += text;
    m_pieces.push_back(Piece{element, text, false, mark});
}

// Each piece the range touches is asked about the whole word, not just its share of it. A single
// refusing mark refuses the range.
bool CharMap::isReplaceable(int start, int length, const TextMarks &marks) const
{
    const QStringView word = QStringView(m_text).mid(start, length);
    for (const Share &share : shares(start, length)) {
        if (!marks.replaceable(m_pieces[size_t(share.piece)].mark, word))
            return false;
    }
    return true;
}

// Empty pieces are skipped so they cannot split a span. For example, pieces "ab" (mark A), "" and
// "cd" (mark A) at offset 10 give one span {10, 4, A}.
void CharMap::appendMarkedSpans(int offset, std::vector<MarkedSpan> &spans, const TextMarks &marks) const
{
    int position = offset;
    for (const Piece &piece : m_pieces) {
        const int length = int(piece.text.size());
        if (length == 0)
            continue;
        const TextMark &mark = marks.at(piece.mark);
        if (!spans.empty() && spans.back().start + spans.back().length == position && spans.back().mark == mark)
            spans.back().length += length;
        else
            spans.push_back(MarkedSpan{position, length, mark});
        position += length;
    }
}

// The starts are running sums of the piece lengths. For example, lengths 3, 0 and 2 give starts 0,
// 3 and 3.
void CharMap::reindex() const
{
    if (m_indexValid)
        return;
    m_pieceStart.clear();
    m_pieceStart.reserve(m_pieces.size());
    int position = 0;
    for (const Piece &piece : m_pieces) {
        m_pieceStart.push_back(position);
        position += int(piece.text.size());
    }
    m_indexValid = true;
}

const QString &CharMap::foldedText() const
{
    if (!m_foldedValid) {
        m_folded = foldCase(m_text);
        m_foldedValid = true;
    }
    return m_folded;
}

int CharMap::pieceAt(int position) const
{
    reindex();
    assert(position >= 0 && position < size());
    // The last piece that starts at or before position; an empty piece shares its start with the
    // next one, so the piece found is never empty.
    const auto after = std::upper_bound(m_pieceStart.cbegin(), m_pieceStart.cend(), position);
    // With starts 0, 3 and 3, position 3 makes upper_bound stop at index 3, so the result is piece
    // 2 and not the empty piece 1.
    return int(after - m_pieceStart.cbegin()) - 1;
}

int CharMap::pieceStart(int piece) const
{
    reindex();
    return m_pieceStart.at(size_t(piece));
}

bool CharMap::isEditable(int start, int length) const
{
    // A range that lies outside the text is refused rather than asserted.
    if (start < 0 || length < 0 || start + length > size())
        return false;
    if (length == 0)
        return true;
    const int last = pieceAt(start + length - 1);
    for (int p = pieceAt(start); p <= last; ++p) {
        // An empty fixed piece holds no characters, so it does not make the range uneditable.
        if (!m_pieces[size_t(p)].editable && !m_pieces[size_t(p)].text.isEmpty())
            return false;
    }
    return true;
}

std::vector<CharMap::Share> CharMap::shares(int start, int length) const
{
    const int first = pieceAt(start);
    const int last = pieceAt(start + length - 1);
    std::vector<Share> result;
    for (int p = first; p <= last; ++p) {
        const int pieceBegin = m_pieceStart[size_t(p)];
        const int from = std::max(start, pieceBegin) - pieceBegin;
        // Each bound is clipped to the piece and made relative to its start. For example, with
        // starts 0 and 3 and lengths 3 and 2, the range start 2 length 2 gives {0, 2, 3} and {1,
        // 0, 1}.
        const int to = std::min(start + length, pieceBegin + int(m_pieces[size_t(p)].text.size())) - pieceBegin;
        if (to > from)
            result.push_back(Share{p, from, to});
    }
    return result;
}

std::vector<int> CharMap::replace(int start, int length, const QString &replacement)
{
    // The start index does not need to be rebuilt here, because shares() calls pieceAt(), which
    // builds it.
    assert(length > 0 && isEditable(start, length));
    const std::vector<Share> parts = shares(start, length);
    const int first = parts.front().piece;
    std::vector<int> changed;
    for (const Share &share : parts) {
        Piece &piece = m_pieces[size_t(share.piece)];
        // Only the first piece receives the replacement. Every later piece loses its share, which
        // may leave it empty for the format to detach.
        piece.text.replace(share.from, share.to - share.from, share.piece == first ? replacement : QString());
        // A piece edited twice is listed twice. writeBack() removes the duplicates.
        m_unwritten.push_back(share.piece);
        changed.push_back(share.piece);
    }
    m_text.replace(start, length, replacement);
    // A folded text that is not yet cached is simply built later from the new m_text.
    if (m_foldedValid)
        m_folded.replace(start, length, foldCase(replacement)); // folding keeps every position
    // The pieces up to the first changed one keep their starts; the others move by what changed.
    int position = m_pieceStart[size_t(first)];
    // Only the first changed piece and those after it are recomputed, so each edit costs one pass
    // over the remaining pieces.
    for (size_t p = size_t(first); p < m_pieces.size(); ++p) {
        m_pieceStart[p] = position;
        position += int(m_pieces[p].text.size());
    }
    return changed;
}

void CharMap::writeBack()
{
    // Sorting and removing duplicates means each text node is written once, however many
    // replacements touched it.
    std::sort(m_unwritten.begin(), m_unwritten.end());
    m_unwritten.erase(std::unique(m_unwritten.begin(), m_unwritten.end()), m_unwritten.end());
    for (const int index : m_unwritten) {
        Piece &piece = m_pieces[size_t(index)];
        if (piece.node) // a piece whose node the format removed is empty
            piece.node.set_value(nodeBytes(piece.text).constData());
    }
    m_unwritten.clear();
}

void CharMap::detach(int piece)
{
    Piece &p = m_pieces[size_t(piece)];
    // Only an empty piece may lose its node. A detached piece is skipped by writeBack().
    assert(p.text.isEmpty());
    p.node = pugi::xml_node();
}

} // namespace orv::engine
