#pragma once

#include "engine/CharMap.h"

#include <QString>

#include <functional>
#include <vector>

// Find and replace as every format of the engine does it, on character maps (see CharMap.h).
namespace orv::word::engine {

// Only the letters A-Z and a-z delimit words: a match touching one of them on either side is part
// of a longer word and is left alone ("wich" is not replaced inside "sandwich", but it is in "wich,"
// and "wich2").
bool isWordLetter(QChar c);

// Simple case folding, one code point for one: the result has the same length as text, so positions
// in it are positions in text.
QString foldCase(const QString &text);

struct TextMatch
{
    int start = 0;
    int length = 0;
};

// The whole-word matches of find in text, letter case ignored, in order and not overlapping.
std::vector<TextMatch> findWholeWords(const QString &text, const QString &find);

// The replacement with its case adjusted to the matched text: a match in capitals (at least two
// cased letters, all upper case) gives the replacement in capitals; a match whose first letter is a
// capital gives the replacement with a capital first letter; otherwise the replacement as given.
QString adjustCase(const QString &matched, const QString &replacement);

// Called for each piece a replacement changed, so the format can tidy its markup (drop an element
// left empty, mark kept spaces); it calls map.detach(piece) when it removes the piece's node.
using PieceChanged = std::function<void(CharMap &map, int piece)>;

// Replaces every whole-word match of find in the map by replacement, case adjusted. A match that
// touches a fixed piece (a tab, a break, a mark) is left alone. Returns the number of replacements.
int replaceAllInMap(CharMap &map, const QString &find, const QString &replacement, const PieceChanged &pieceChanged);

} // namespace orv::word::engine
