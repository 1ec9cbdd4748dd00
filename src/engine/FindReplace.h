// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <limits>
#include <vector>

// Find and replace as every format of the engine does it, on character maps (see CharMap.h).
namespace orv::engine {

// The letters the spelling scan cuts words from: A-Z and a-z.
bool isWordLetter(QChar c);

// A soft hyphen between letters marks where a word may break and is part of that word: the scan
// looks the word up without it, and a match never ends or starts at one. It is U+00AD in the text
// of an OpenDocument or a .docx text run, and the character 31 that a .docx w:softHyphen stands for.
inline bool isSoftHyphen(char32_t code)
{
    return code == U'\u00ad' || code == 0x1f;
}

// Whether the characters [start, start + length) of text, a run of letters, are a word on its own,
// the only kind of word that is looked up or replaced:
// - neither neighbour is a letter (any script), a combining mark or a decimal digit: "wich" in
//   "sandwich", "éwich" or "wich2" is part of something longer;
// - neither neighbour is an apostrophe (', U+2019, or what stands in for one: U+00B4, `, U+02BC,
//   U+2018) or a soft hyphen with a letter on its far side:
//   the pieces of "don't", "O'Brien's", "rock'n'roll" and "re<soft hyphen>ceive" are no words;
// - the token around it (up to whitespace, a paragraph, cell, line or page mark) holds no digit and
//   no "@", "/", "\\" or "." followed by a letter: addresses, paths, file names and codes such as
//   "GR-2024-teh" are not prose.
// Judging many runs of one text, StandaloneWords keeps the verdict on the last token it looked at.
class StandaloneWords
{
public:
    explicit StandaloneWords(QStringView text) : m_text(text) {}
    bool isOnItsOwn(qsizetype start, qsizetype length) const;

private:
    bool neighbourJoins(qsizetype position, int direction) const;
    bool tokenIsProse(qsizetype start, qsizetype end) const;

    QStringView m_text;
    mutable qsizetype m_tokenStart = -1;
    mutable qsizetype m_tokenEnd = -1;
    mutable bool m_tokenProse = false;
};

// Simple case folding, one code point for one: the result has the same length as text, so positions
// in it are positions in text.
QString foldCase(const QString &text);

struct TextMatch
{
    int start = 0;
    int length = 0;
};

// The characters [start, end) of a text; by default all of it.
struct TextRange
{
    int start = 0;
    int end = std::numeric_limits<int>::max();
};

// The matches of find in text that are words on their own (see StandaloneWords), letter case
// ignored, in order and not overlapping.
std::vector<TextMatch> findWholeWords(const QString &text, const QString &find);

// The replacement with its case adjusted to the matched text: a match in capitals (at least two
// cased letters, all upper case) gives the replacement in capitals; a match whose first letter is a
// capital gives the replacement with a capital first letter; otherwise the replacement as given.
QString adjustCase(const QString &matched, const QString &replacement);

// The matches of find in the map that are words on their own, judged on the map's own text, in order;
// only those that lie within range.
std::vector<TextMatch> wholeWordsInMap(const CharMap &map, const QString &find, TextRange range = {});

// Called for each piece a replacement changed, so the format can tidy its markup (drop an element
// left empty, mark kept spaces); it calls map.detach(piece) when it removes the piece's node.
using PieceChanged = std::function<void(CharMap &map, int piece)>;

// Replaces every match of find in the map that is a word on its own (judged on the map's own text)
// by replacement, case adjusted. A match that
// touches a fixed piece (a tab, a break, a mark) is left alone. Returns the number of replacements.
// With marks, a match in text that marks does not let a replace-all change is left alone too. Only
// matches that lie within range are replaced.
int replaceAllInMap(CharMap &map, const QString &find, const QString &replacement, const PieceChanged &pieceChanged,
                    const TextMarks *marks = nullptr, TextRange range = {});

} // namespace orv::engine
