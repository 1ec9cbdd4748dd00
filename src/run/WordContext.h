// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::run {

// A suspect word where it stands: its document and the sentence around it, taken from the text the
// run already read. Control characters of the text (line breaks, tabs) show as spaces.
struct WordInContext
{
    QString document;        // the original document's path
    QString sentence;        // "" when there is none to show
    qsizetype wordStart = 0; // the word's place in sentence
    qsizetype wordLength = 0;
    QString story; // where in the document: "" for the main text, "Footnote 3", "Header of section 2"
};

// The sentence around the word at text[start, start + length). A sentence ends at its paragraph or
// table cell and after a ".", "!" or "?" that a space follows; spaces around it are left out.
WordInContext ContextAround(const QString &text, qsizetype start, qsizetype length);

// A sentence cut down to about maxChars characters around its word, which always stays whole.
// Cuts fall between words where one is near, and are marked with "…"; the room is shared between
// both sides, a short side giving its rest to the other.
struct ElidedContext
{
    QString before;
    QString word;
    QString after;
};
ElidedContext ElideAround(const WordInContext &context, int maxChars);

} // namespace orv::run
