// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace orv::engine {

// What a word processor's proofing tools know about a stretch of text: the language it is written
// in, one for each kind of script as word processors keep them, and whether it is checked at all.
// Each format reads them from its own markup (run, style and default properties); everything after
// that sees only these. Language tags are such as "fr-FR" or "de"; "" when the text names none.
struct TextMark
{
    QString language;           // of Latin, Greek, Cyrillic... text
    QString asian;              // of Chinese, Japanese and Korean text
    QString complex;            // of right-to-left and complex scripts (Arabic, Hebrew, Thai, Indic)
    bool complexScript = false; // all of it counts as complex script (.docx w:rtl, w:cs)
    bool noProof = false;       // "do not check spelling or grammar"

    // The kinds of script a mark names a language for.
    enum class Script { Western, Asian, Complex };
    // A word's kind of script, judged by its first letter.
    static Script scriptOf(QStringView word);

    // How the mark applies to a word: the language of the word's kind of script, and whether it is
    // to be checked. A language "zxx" (no linguistic content) or "none" means "do not check".
    struct Applied
    {
        QString language;
        bool noProof = false;
    };
    Applied appliedTo(QStringView word) const { return appliedTo(scriptOf(word)); }
    Applied appliedTo(Script script) const;

    bool operator==(const TextMark &other) const
    {
        return language == other.language && asian == other.asian && complex == other.complex
            && complexScript == other.complexScript && noProof == other.noProof;
    }
    bool operator!=(const TextMark &other) const { return !(*this == other); }
};

size_t qHash(const TextMark &mark, size_t seed = 0);

// A stretch of a story's text that carries one mark: the characters [start, start + length).
struct MarkedSpan
{
    int start = 0;
    int length = 0;
    TextMark mark;
};

// Which text a replace-all may change, by the language tag the matched word has there ("" where the
// text names none); "do not check" text is never changed whatever it says.
using MarkFilter = std::function<bool(const QString &language)>;

// The distinct marks of one document, numbered from 0, which is the unmarked text. Character maps
// name the mark of each piece by its number, so a piece costs an int, not a copy of the mark.
class TextMarks
{
public:
    TextMarks() { m_marks.push_back(TextMark{}); }

    int intern(const TextMark &mark);
    const TextMark &at(int number) const { return m_marks[size_t(number)]; }

    // Limits the replace-alls that follow to text whose mark passes filter (none: all text that may
    // be checked).
    void setReplaceFilter(MarkFilter filter);
    // Whether a replace-all may change word in text of that mark.
    bool replaceable(int number, QStringView word) const;

private:
    std::vector<TextMark> m_marks;
    QHash<TextMark, int> m_numbers;
    MarkFilter m_filter;
    int m_last = 0; // the mark interned last
};

// The proofing properties one level of a format's hierarchy sets (a run, a style, the defaults):
// a language for each kind of script, and "do not check". What a level leaves unset comes from the
// level below it (inherit).
struct ProofingProperties
{
    std::optional<QString> western; // Latin, Greek, Cyrillic... text
    std::optional<QString> asian;   // Chinese, Japanese, Korean text
    std::optional<QString> complex; // right-to-left and complex scripts (Arabic, Hebrew, Thai, Indic)
    std::optional<bool> noProof;
    std::optional<bool> complexScript; // the text is marked as complex script whatever its letters

    void inherit(const ProofingProperties &below);

    // The mark of text under these properties.
    TextMark mark() const;
};

} // namespace orv::engine
