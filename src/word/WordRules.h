// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// What the scan counts as a word, and the rules a word processor's proofing applies before it asks
// a dictionary.
namespace orv::word {

// Cuts a text into runs of letters of any script. A combining mark that follows a letter belongs to
// its run, so "café" written with a separate accent is one run, as it is with a precomposed one.
class LetterRuns
{
public:
    explicit LetterRuns(QStringView text) : m_text(text) {}

    // Whether the character that starts at position (a whole surrogate pair counts as one) joins a
    // run of letters: a letter always, a combining mark only after one. width receives its length.
    bool continuesRun(qsizetype position, bool inRun, qsizetype &width) const;

private:
    QStringView m_text;
};

// The whole words a run of letters (the characters [start, start + length) of text) may be half of,
// broken at a line's end with a hyphen as text copied from a typeset page keeps them
// ("concentra- tions", "signif-\ricant"): the run joined with the run after a hyphen (U+002D or
// U+2010) and a space or line or paragraph end that follow it, and the run before such a hyphen
// joined with this one. Empty when neither side has one.
QStringList WordsAcrossHyphen(QStringView text, qsizetype start, qsizetype length);

// Whether every letter of word is a capital and there are at least two: "ODF", "SMIL", "NASA", "ÅSA"
// (not "I").
// Word processors leave such words alone by default.
bool IsAllCapitals(QStringView word);

// word with its accents taken off: decomposed, combining marks dropped, composed again ("Zürich" gives
// "Zurich", "Ångström" gives "Angstrom", "Straße" stays). word itself when it has none.
QString WithoutAccents(const QString &word);

} // namespace orv::word
