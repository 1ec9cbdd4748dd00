// SPDX-License-Identifier: GPL-3.0-or-later
#include "correction/AutomaticChoice.h"

#include "correction/FuzzyCompare.h"

#include <QSet>

#include <vector>

namespace orv::correction {

namespace {

bool isQuoteOrBracket(QChar c)
{
    static const QString marks = QStringLiteral("\"'()[]{}\u2018\u2019\u201a\u201b\u201c\u201d\u201e\u201f\u00ab\u00bb\u2039\u203a");
    return marks.contains(c);
}

// A paragraph's or a table cell's end: what follows opens a new one.
bool isBlockEnd(QChar c)
{
    return c == u'\r' || c == u'\a';
}

bool isSpace(QChar c)
{
    // Block ends are kept out of the blanks so StartsSentence stops at a paragraph or cell end
    // instead of passing over it.
    return !isBlockEnd(c) && c.isSpace();
}

} // namespace

int EditDistance(const QString &first, const QString &second)
{
    const qsizetype m = first.size();
    const qsizetype n = second.size();
    const qsizetype width = n + 1;
    // One flat (m+1) x (n+1) table. Row 0 and column 0 hold the cost of building a prefix from
    // nothing.
    std::vector<int> d(size_t((m + 1) * width));
    auto at = [&](qsizetype i, qsizetype j) -> int & { return d[size_t(i * width + j)]; };
    for (qsizetype i = 0; i <= m; ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= n; ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= m; ++i) {
        for (qsizetype j = 1; j <= n; ++j) {
            const int cost = first.at(i - 1) == second.at(j - 1) ? 0 : 1;
            // Deletion, insertion, or substitution (free when the two characters match).
            int best = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swap of two neighbours costs one edit: "teh" against "the" at i=3, j=3 takes
            // d(1,1)+1 = 1 instead of 2 substitutions.
            if (i > 1 && j > 1 && first.at(i - 1) == second.at(j - 2) && first.at(i - 2) == second.at(j - 1))
                best = std::min(best, at(i - 2, j - 2) + 1);
            at(i, j) = best;
        }
    }
    return at(m, n);
}

bool DiffersByAffix(const QString &word, const QString &suggestion)
{
    // Case-folded so "Heilig" and "unheilig" compare as affixed forms.
    const QString a = word.toCaseFolded();
    const QString b = suggestion.toCaseFolded();
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    // A length gap of 1 counts only as a trailing "s": "cytokine" and "cytokines" are true, "cat"
    // and "cart" false. A gap of 2 or more needs the shorter at either end: "podcast" in
    // "podcaster".
    switch (longer.size() - shorter.size()) {
    case 0: return false;
    case 1: return longer.back() == u's' && longer.startsWith(shorter); // a plural
    default: return longer.startsWith(shorter) || longer.endsWith(shorter);
    }
}

bool StartsSentence(const QString &text, qsizetype start)
{
    // Clamped so a start past the end is read as the end of text.
    qsizetype pos = std::min(start, text.size());
    while (pos > 0 && isQuoteOrBracket(text.at(pos - 1)))
        --pos;
    const qsizetype beforeSpaces = pos;
    while (pos > 0 && isSpace(text.at(pos - 1)))
        --pos;
    // Nothing but quotes and blanks back to the text's start or a paragraph or cell end means the
    // word opens a block.
    if (pos == 0 || isBlockEnd(text.at(pos - 1)))
        return true;
    if (pos == beforeSpaces) // "x.Teh": no space after the full stop
        return false;
    // Closing quotes after the punctuation: in `"No." Teh` the scan passes the space, then the
    // quote, and reaches the '.'.
    while (pos > 0 && isQuoteOrBracket(text.at(pos - 1)))
        --pos;
    if (pos == 0)
        return false;
    const QChar mark = text.at(pos - 1);
    // Any other mark, a comma or a colon, means mid-sentence. "8. Brody" counts as a sentence
    // start.
    return mark == u'.' || mark == u'!' || mark == u'?';
}

bool LooksLikeName(const QString &word, bool sentenceStart)
{
    if (word.isEmpty())
        return false;
    // A capital anywhere after the first letter marks a name wherever the word stands: "NASA",
    // "OpenDocument".
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (word.at(i).isUpper())
            return true;
    }
    return word.front().isUpper() && !sentenceStart;
}

void CapitalisedWords::add(const QString &text)
{
    // Runs of letters and the marks that go with them, as the scan cuts words; a word starting with
    // a capital counts unless it opens a sentence.
    const qsizetype n = text.size();
    qsizetype start = -1;
    // Runs to i == n so the last word is closed by the position past the end.
    for (qsizetype i = 0; i <= n; ++i) {
        const bool inWord = i < n && (text.at(i).isLetter() || text.at(i).isMark());
        if (inWord && start < 0)
            start = i;
        if (inWord || start < 0)
            continue;
        // Only the run's first character is tested. The word is stored as written, so contains()
        // is case-sensitive.
        if (text.at(start).isUpper() && !StartsSentence(text, start))
            m_words.insert(text.mid(start, i - start));
        start = -1;
    }
}

int AutomaticChoice::editsAllowed(const QString &word)
{
    // Counted in code units: "teh" (3) allows 1 edit, "recieve" (7) allows 2.
    return word.size() <= 4 ? 1 : 2;
}

AutomaticChoice::Decision AutomaticChoice::decide(const QString &word, const QStringList &suggestions,
                                                  const std::function<void(int index)> &beforeEach)
{
    if (suggestions.isEmpty())
        return {-1, Left::NoSuggestions};

    // Scored once each: the choice is the first of the best scores.
    std::vector<float> scores;
    scores.reserve(size_t(suggestions.size()));
    // Starting at 0 with a strict comparison means a score of 0 is never chosen and the earliest
    // of equal scores wins.
    float best = 0.0f;
    int chosen = -1;
    for (int k = 0; k < suggestions.size(); ++k) {
        if (beforeEach)
            beforeEach(k);
        scores.push_back(ScoreSimilarity(word, suggestions.at(k)));
        if (scores.back() > best) {
            best = scores.back();
            chosen = k;
        }
    }
    // chosen stays -1 when every suggestion scored 0.
    if (chosen < 0 || EditDistance(word, suggestions.at(chosen)) > editsAllowed(word))
        return {-1, Left::NoCloseSuggestion};
    if (DiffersByAffix(word, suggestions.at(chosen)))
        return {-1, Left::AffixOnly};

    // The speller's first suggestion settles a tie (being first, it is then the choice); between
    // others the score has no ground to pick one.
    if (chosen != 0) {
        // The scan starts at chosen because earlier suggestions scored below best. A set is used,
        // so the same text listed twice does not make a tie.
        QSet<QString> tied;
        for (int k = chosen; k < suggestions.size(); ++k) {
            if (scores[size_t(k)] == best)
                tied.insert(suggestions.at(k));
        }
        // With chosen at 0 this check is skipped: the speller's first suggestion wins its ties.
        if (tied.size() > 1)
            return {-1, Left::Tie};
    }
    return {chosen, Left::None};
}

QString AutomaticChoice::reasonText(Left left)
{
    switch (left) {
    case Left::None: return QString();
    case Left::NoSuggestions: return QStringLiteral("left: no suggestions");
    case Left::Name: return QStringLiteral("left: a name");
    case Left::NoCloseSuggestion: return QStringLiteral("left: no close suggestion");
    case Left::Tie: return QStringLiteral("left: two suggestions tie");
    case Left::KnownInChosenLanguage: return QStringLiteral("left: correct in the chosen dictionary");
    case Left::KnownInDocumentLanguage: return QStringLiteral("left: correct in another language of the document");
    case Left::AffixOnly: return QStringLiteral("left: the suggestion only adds or drops a prefix or ending");
    }
    return QString();
}

void LeftAloneTally::add(AutomaticChoice::Left left)
{
    if (left != AutomaticChoice::Left::None)
        ++m_counts[int(left)];
}

int LeftAloneTally::count(AutomaticChoice::Left left) const
{
    return m_counts[int(left)];
}

int LeftAloneTally::total() const
{
    int sum = 0;
    for (const int n : m_counts)
        sum += n;
    return sum;
}

QString LeftAloneTally::text() const
{
    using Left = AutomaticChoice::Left;
    const int all = total();
    if (all == 0)
        return QString();
    QStringList parts;
    // n == 1 takes the singular text; larger counts fill %1 in the plural.
    const auto part = [&](Left left, const QString &one, const QString &many) {
        const int n = count(left);
        if (n > 0)
            parts << (n == 1 ? one : many.arg(n));
    };
    // The parts appear in this fixed order, not the enum's, and only nonzero ones: "12 left alone:
    // 7 names, 3 no close suggestion, 2 ties".
    part(Left::Name, QStringLiteral("1 name"), QStringLiteral("%1 names"));
    part(Left::NoCloseSuggestion, QStringLiteral("1 no close suggestion"), QStringLiteral("%1 no close suggestion"));
    part(Left::Tie, QStringLiteral("1 tie"), QStringLiteral("%1 ties"));
    part(Left::NoSuggestions, QStringLiteral("1 no suggestions"), QStringLiteral("%1 no suggestions"));
    part(Left::KnownInChosenLanguage, QStringLiteral("1 correct in the chosen dictionary"),
         QStringLiteral("%1 correct in the chosen dictionary"));
    part(Left::KnownInDocumentLanguage, QStringLiteral("1 correct in another language"),
         QStringLiteral("%1 correct in another language"));
    part(Left::AffixOnly, QStringLiteral("1 prefix or ending only"), QStringLiteral("%1 prefix or ending only"));
    return QStringLiteral("%1 left alone: %2").arg(all).arg(parts.join(QStringLiteral(", ")));
}

} // namespace orv::correction
