// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FindReplace.h"

#include <algorithm>

namespace orv::engine {

bool isWordLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

QString foldCase(const QString &text)
{
    QString folded = text;
    QChar *data = folded.data();
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c.isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, data[i + 1]);
            const char32_t f = QChar::toCaseFolded(code);
            if (QChar::requiresSurrogates(f)) {
                data[i] = QChar(QChar::highSurrogate(f));
                data[i + 1] = QChar(QChar::lowSurrogate(f));
            }
            ++i;
        } else if (c.unicode() < 0x80) {
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                data[i] = QChar(c.unicode() + ('a' - 'A'));
        } else if (!c.isSurrogate()) {
            const char32_t f = QChar::toCaseFolded(char32_t(c.unicode()));
            if (!QChar::requiresSurrogates(f))
                data[i] = QChar(char16_t(f));
        }
    }
    return folded;
}

namespace {

// The code point that ends just before position, or that starts at position; 0 outside the text.
char32_t codePointBefore(QStringView text, qsizetype position)
{
    if (position <= 0 || position > text.size())
        return 0;
    const QChar low = text.at(position - 1);
    if (low.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(position - 2), low);
    return low.unicode();
}

char32_t codePointAt(QStringView text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return 0;
    const QChar high = text.at(position);
    if (high.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(position + 1));
    return high.unicode();
}

int width(char32_t code)
{
    return QChar::requiresSurrogates(code) ? 2 : 1;
}

// Besides the two usual ones, the characters typists use for an apostrophe: the acute and grave
// accents (a German keyboard's "didn´t"), the modifier letter apostrophe and the left single quote.
bool isApostrophe(char32_t code)
{
    return code == U'\'' || code == U'\u2019' || code == U'\u00b4' || code == U'`' || code == U'\u02bc'
        || code == U'\u2018';
}

// Whitespace ends a token; so do the paragraph, cell, line and page marks of a story's text.
bool endsToken(QChar c)
{
    return c.isSpace() || c == QChar(u'\a');
}

} // namespace

bool StandaloneWords::isOnItsOwn(qsizetype start, qsizetype length) const
{
    if (length <= 0 || start < 0 || start + length > m_text.size())
        return false;
    if (neighbourJoins(start, -1) || neighbourJoins(start + length, +1))
        return false;
    if (start < m_tokenStart || start >= m_tokenEnd) {
        m_tokenStart = start;
        while (m_tokenStart > 0 && !endsToken(m_text.at(m_tokenStart - 1)))
            --m_tokenStart;
        m_tokenEnd = start + length;
        while (m_tokenEnd < m_text.size() && !endsToken(m_text.at(m_tokenEnd)))
            ++m_tokenEnd;
        m_tokenProse = tokenIsProse(m_tokenStart, m_tokenEnd);
    }
    return m_tokenProse;
}

// Whether the character on one side of a run (direction -1: before position, +1: at position) makes
// the run part of something longer.
bool StandaloneWords::neighbourJoins(qsizetype position, int direction) const
{
    const char32_t next = direction < 0 ? codePointBefore(m_text, position) : codePointAt(m_text, position);
    if (next == 0)
        return false;
    // A combining mark belongs to the letter before it: "cafe" is no word in "cafe\u0301".
    const QChar::Category category = QChar::category(next);
    if (QChar::isLetter(next) || QChar::isDigit(next) || category == QChar::Mark_NonSpacing
        || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
        return true;
    // A soft hyphen (a place the word may break at) with a letter beyond it is inside one word.
    if (!isApostrophe(next) && !isSoftHyphen(next))
        return false;
    const char32_t beyond = direction < 0 ? codePointBefore(m_text, position - 1) : codePointAt(m_text, position + 1);
    return beyond != 0 && QChar::isLetter(beyond);
}

bool StandaloneWords::tokenIsProse(qsizetype start, qsizetype end) const
{
    for (qsizetype i = start; i < end;) {
        const char32_t code = codePointAt(m_text, i);
        i += width(code);
        if (QChar::isDigit(code) || code == U'@' || code == U'/' || code == U'\\')
            return false;
        if (code == U'.' && i < end && QChar::isLetter(codePointAt(m_text, i)))
            return false;
    }
    return true;
}

namespace {

// The matches of needle (folded) in text, whose folded form is haystack, that are words on their own
// and lie within range.
std::vector<TextMatch> wholeWordMatches(const QString &text, const QString &haystack, const QString &needle,
                                        TextRange range = {})
{
    std::vector<TextMatch> matches;
    const qsizetype length = needle.size();
    const qsizetype end = std::min<qsizetype>(range.end, haystack.size());
    qsizetype from = std::max(range.start, 0);
    if (length == 0 || end - from < length)
        return matches;
    // Neighbours are judged on the whole text, the search looks within range only.
    const QStringView within = QStringView(haystack).first(end);
    const StandaloneWords words(text);
    while (true) {
        const qsizetype at = within.indexOf(needle, from);
        if (at < 0)
            break;
        if (!words.isOnItsOwn(at, length)) {
            from = at + 1;
            continue;
        }
        matches.push_back(TextMatch{int(at), int(length)});
        from = at + length;
    }
    return matches;
}

} // namespace

std::vector<TextMatch> findWholeWords(const QString &text, const QString &find)
{
    if (find.isEmpty() || text.size() < find.size())
        return {};
    return wholeWordMatches(text, foldCase(text), foldCase(find));
}

QString adjustCase(const QString &matched, const QString &replacement)
{
    int cased = 0;
    int upper = 0;
    QChar firstCased;
    for (const QChar c : matched) {
        if (c.isUpper() || c.isLower()) {
            if (cased == 0)
                firstCased = c;
            ++cased;
            if (c.isUpper())
                ++upper;
        }
    }
    if (cased >= 2 && upper == cased)
        return replacement.toUpper();
    if (cased >= 1 && firstCased.isUpper()) {
        QString result = replacement;
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (result.at(i).isLetter()) {
                const QString capital = result.mid(i, 1).toUpper();
                if (capital.size() == 1)
                    result[i] = capital.at(0);
                break;
            }
        }
        return result;
    }
    return replacement;
}

std::vector<TextMatch> wholeWordsInMap(const CharMap &map, const QString &find, TextRange range)
{
    return wholeWordMatches(map.text(), map.foldedText(), foldCase(find), range);
}

int replaceAllInMap(CharMap &map, const QString &find, const QString &replacement, const PieceChanged &pieceChanged,
                    const TextMarks *marks, TextRange range)
{
    const std::vector<TextMatch> matches = wholeWordsInMap(map, find, range);
    int count = 0;
    // From the last match to the first, so the earlier positions stay where they were found.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (!map.isEditable(it->start, it->length) || (marks && !map.isReplaceable(it->start, it->length, *marks)))
            continue;
        const QString adjusted = adjustCase(map.text().mid(it->start, it->length), replacement);
        const std::vector<int> changed = map.replace(it->start, it->length, adjusted);
        ++count;
        if (pieceChanged) {
            for (const int piece : changed)
                pieceChanged(map, piece);
        }
    }
    return count;
}

} // namespace orv::engine
