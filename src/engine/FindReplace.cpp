#include "engine/FindReplace.h"

namespace orv::word::engine {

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

// The matches of needle (folded) in text, whose folded form is haystack.
std::vector<TextMatch> wholeWordMatches(const QString &text, const QString &haystack, const QString &needle)
{
    std::vector<TextMatch> matches;
    const qsizetype length = needle.size();
    if (length == 0 || haystack.size() < length)
        return matches;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            break;
        const bool letterBefore = at > 0 && isWordLetter(text.at(at - 1));
        const bool letterAfter = at + length < text.size() && isWordLetter(text.at(at + length));
        if (letterBefore || letterAfter) {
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

int replaceAllInMap(CharMap &map, const QString &find, const QString &replacement, const PieceChanged &pieceChanged)
{
    const std::vector<TextMatch> matches = wholeWordMatches(map.text(), map.foldedText(), foldCase(find));
    int count = 0;
    // From the last match to the first, so the earlier positions stay where they were found.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (!map.isEditable(it->start, it->length))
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

} // namespace orv::word::engine
