// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TextMarks.h"

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace orv::engine {

// The characters of one paragraph, with one entry per character that says which piece of the XML
// it comes from. A piece is either an editable text node (a pcdata node of any XML vocabulary) or a
// fixed piece that stands for markup with a character of its own (a tab, a line break, a symbol, a
// paragraph or cell end mark) and is never edited. Nothing here knows a document format: each format
// builds its maps by walking its own XML, and find and replace work on the maps alone.
class CharMap
{
public:
    struct Piece
    {
        // The text node of an editable piece; for a fixed piece the element it stands for, if any.
        // Empty once the format removed the node after it lost all its text.
        pugi::xml_node node;
        QString text;
        bool editable = false;
        int mark = 0; // its language and proofing mark, numbered in the document's TextMarks
    };

    // Appends the text node's value as an editable piece.
    void addText(pugi::xml_node textNode, int mark = 0);
    // Appends characters that markup stands for.
    void addFixed(const QString &text, pugi::xml_node element = {}, int mark = 0);

    const QString &text() const { return m_text; }
    // text() case-folded (see foldCase), kept until the next edit: searches fold each paragraph once.
    const QString &foldedText() const;
    int size() const { return int(m_text.size()); }
    const std::vector<Piece> &pieces() const { return m_pieces; }
    const Piece &piece(int index) const { return m_pieces[size_t(index)]; }

    // The piece that holds the character at position, and where that piece starts in text().
    int pieceAt(int position) const;
    int pieceStart(int piece) const;

    // A piece's part of a range of characters: the characters [from, to) of that piece's own text.
    struct Share
    {
        int piece;
        int from;
        int to;
    };
    // The pieces that hold the characters [start, start + length), in order, each with its part;
    // empty pieces between them are left out.
    std::vector<Share> shares(int start, int length) const;

    // Whether every character of the range lies in an editable piece.
    bool isEditable(int start, int length) const;
    // Whether every character of the range carries a mark that marks lets a replace-all change.
    bool isReplaceable(int start, int length, const TextMarks &marks) const;
    // Appends the marked stretches of this map's text to spans, offset by where the map starts in
    // its story; a stretch that goes on from the last one lengthens it.
    void appendMarkedSpans(int offset, std::vector<MarkedSpan> &spans, const TextMarks &marks) const;

    // Replaces the characters [start, start + length), which must be editable, by replacement. The
    // replacement goes into the piece of the first character (so it keeps that piece's formatting);
    // every other piece the range touches loses only its share. Returns the changed pieces in order.
    // Ranges edited one after another must go from the end of the paragraph towards its start, so
    // that the positions of the others stay valid.
    // The text nodes keep their old value until writeBack(): a paragraph of one long run corrected
    // in many places writes that run's text once instead of once per correction. Whoever reads or
    // saves the XML of an edited paragraph calls writeBack() first.
    std::vector<int> replace(int start, int length, const QString &replacement);
    // Writes the text of each piece that replace() changed into its text node.
    void writeBack();

    // Forgets the node of a piece that the format removed; the piece must be empty.
    void detach(int piece);

private:
    void reindex() const;

    std::vector<Piece> m_pieces;
    QString m_text;
    // Kept up to date by replace(), so that a paragraph is folded once however often it is edited.
    mutable QString m_folded;
    mutable bool m_foldedValid = false;
    // Where each piece starts in m_text, built when first asked for and kept up to date by
    // replace(): a piece is found by a binary search, and an edit costs the pieces after it, never
    // the characters, so many edits of one long paragraph stay cheap.
    mutable std::vector<int> m_pieceStart;
    mutable bool m_indexValid = false;
    // Pieces whose text node still holds what it held before replace(); a piece may be listed twice.
    std::vector<int> m_unwritten;
};

} // namespace orv::engine
