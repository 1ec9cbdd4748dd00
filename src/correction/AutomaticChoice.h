// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// When the automatic correction mode may change a suspect word, and to what. A word is changed only
// when all of these hold, else it is left as it is with the reason:
// - it has at least one suggestion (the speller's list, without the ones that merely split it);
// - it is not a name: no capital letter after its first, and no capital first letter unless the
//   word starts a sentence and the document never writes it with its capital inside a sentence (a
//   capitalised word at a sentence start is corrected in its lower-case form, and the replace-all
//   gives the correction its capital back);
// - the best suggestion by the fuzzy score (the first offered of equal scores) is within 2 edits
//   of the word, within 1 for words of 4 letters or fewer;
// - no other suggestion shares the best score, unless one of them is the speller's first;
// - the best suggestion is not the word with two letters or more added or dropped at its start or
//   its end, or with a final "s" added or dropped: that is another word or form ("unheilig" and
//   "heilig", "recertified" and "certified", "podcaster" and "podcast", "cytokine" and "cytokines"),
//   not the word put right, and most likely the word is right.
// The run adds two more: a word of text marked with another language that the chosen dictionary
// knows is left (see Left::KnownInChosenLanguage), and so is a word that the dictionary of another
// language the document is marked with knows (see Left::KnownInDocumentLanguage).
// No state is kept between calls; nothing here touches a window, a file or a setting.
namespace orv::correction {

// The optimal string alignment distance: how many insertions, deletions, substitutions and swaps of
// neighbouring characters turn one text into the other, no character being edited twice. Characters
// compare exactly, code unit by code unit.
int EditDistance(const QString &first, const QString &second);

// Whether one of the two texts is the other with two characters or more added at its start or at
// its end, or with a final "s" added, letter case ignored: "unheilig" and "heilig", "podcaster" and
// "podcast", "toxicants" and "toxicant".
bool DiffersByAffix(const QString &word, const QString &suggestion);

// Whether the word at text[start] starts a sentence: it opens the text, a paragraph or a table cell
// (text as a story gives it, see engine::Story::text), or follows ".", "!" or "?" and a space.
// Opening quotes and brackets before the word, and closing ones after the punctuation, are passed over.
bool StartsSentence(const QString &text, qsizetype start);

// Whether the word is taken for a name: a capital letter after its first ("OpenDocument", "NASA"),
// or a capital first letter away from a sentence start ("Zillow" inside a sentence).
bool LooksLikeName(const QString &word, bool sentenceStart);

// The capitalised words a document writes away from a sentence start ("Brody" in "as Brody et al.
// found"). A word written so inside a sentence is a name (or, in German, a noun) there, and so at a
// sentence start too: "8. Brody JG" in a list of references is not to become "Broody", and the
// replace-all of a correction would change it inside the sentences as well.
class CapitalisedWords
{
public:
    // Adds the words of one story's text (as engine::Story::text gives it).
    void add(const QString &text);
    bool contains(const QString &word) const { return m_words.contains(word); }

private:
    QSet<QString> m_words;
};

class AutomaticChoice
{
public:
    // Why a suspect word was left as it is; None when it was changed. KnownInChosenLanguage: the
    // word stands in text marked with another language, and the dictionary chosen for the run
    // knows it (most often a document whose language mark is wrong, such as English text in a
    // French template): it is not turned into a word of the marked language.
    // KnownInDocumentLanguage: another language the document's text is marked with knows the word
    // ("von", "zuerst" in English sentences of a German paper, whose marks left them English).
    // AffixOnly: the best suggestion only adds or drops a prefix or an ending (see DiffersByAffix).
    enum class Left {
        None,
        NoSuggestions,
        Name,
        NoCloseSuggestion,
        Tie,
        KnownInChosenLanguage,
        KnownInDocumentLanguage,
        AffixOnly
    };

    struct Decision
    {
        int index = -1; // the chosen suggestion, -1 when the word is left
        Left left = Left::None;
    };

    // The decision on the suggestions of a word that is not a name (see LooksLikeName): for a
    // capitalised word at a sentence start, word and suggestions are those of its lower-case form.
    // beforeEach, when given, runs before each suggestion is scored.
    static Decision decide(const QString &word, const QStringList &suggestions,
                           const std::function<void(int index)> &beforeEach = {});

    // The most edits the best suggestion may be away from word.
    static int editsAllowed(const QString &word);

    // The report's text of a reason: "left: a name", ...; "" for None.
    static QString reasonText(Left left);
};

// How many suspect words automatic mode left alone, by reason, for the end of a run:
// "12 left alone: 7 names, 3 no close suggestion, 2 ties".
class LeftAloneTally
{
public:
    void add(AutomaticChoice::Left left);
    int total() const;
    int count(AutomaticChoice::Left left) const;
    // The summary; "" when no word was left alone.
    QString text() const;

private:
    int m_counts[8] = {};
};

} // namespace orv::correction
