// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/WordRules.h"

namespace orv::word {

namespace {

bool isMark(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

bool LetterRuns::continuesRun(qsizetype position, bool inRun, qsizetype &width) const
{
    const QChar c = m_text.at(position);
    char32_t code = c.unicode();
    width = 1;
    if (c.isHighSurrogate() && position + 1 < m_text.size() && m_text.at(position + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(c, m_text.at(position + 1));
        width = 2;
    }
    return QChar::isLetter(code) || (inRun && isMark(code));
}

namespace {

bool isHyphen(QChar c)
{
    return c == u'-' || c == u'\u2010';
}

// A space, or a line or paragraph end; not a table cell's end. At most a few of them part the
// halves of a broken word.
bool partsHalves(QChar c)
{
    return c != u'\a' && c.isSpace();
}
constexpr qsizetype MostSpaces = 3;

} // namespace

QStringList WordsAcrossHyphen(QStringView text, qsizetype start, qsizetype length)
{
    const LetterRuns letters(text);
    QStringList words;
    const QStringView self = text.mid(start, length);
    // After: the run, a hyphen, spaces, the other half.
    qsizetype at = start + length;
    if (at < text.size() && isHyphen(text.at(at))) {
        qsizetype next = at + 1;
        while (next < text.size() && next - at <= MostSpaces && partsHalves(text.at(next)))
            ++next;
        qsizetype end = next;
        qsizetype width = 1;
        while (end < text.size() && letters.continuesRun(end, end > next, width))
            end += width;
        if (next > at + 1 && end > next)
            words.append(self.toString() + text.mid(next, end - next).toString());
    }
    // Before: the other half, a hyphen, spaces, the run.
    qsizetype spaces = start;
    while (spaces > 0 && start - spaces < MostSpaces && partsHalves(text.at(spaces - 1)))
        --spaces;
    if (spaces < start && spaces > 1 && isHyphen(text.at(spaces - 1))) {
        const qsizetype halfEnd = spaces - 1;
        qsizetype halfStart = halfEnd;
        // Letters (and the marks after them) back to the start of the run.
        while (halfStart > 0) {
            qsizetype unused = 1;
            const qsizetype from = halfStart >= 2 && text.at(halfStart - 1).isLowSurrogate()
                                           && text.at(halfStart - 2).isHighSurrogate()
                                       ? halfStart - 2
                                       : halfStart - 1;
            if (!letters.continuesRun(from, true, unused))
                break;
            halfStart = from;
        }
        qsizetype width = 1;
        while (halfStart < halfEnd && !letters.continuesRun(halfStart, false, width))
            halfStart += width; // a run starts with a letter, not a mark
        if (halfStart < halfEnd)
            words.append(text.mid(halfStart, halfEnd - halfStart).toString() + self.toString());
    }
    return words;
}

bool IsAllCapitals(QStringView word)
{
    int capitals = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t code = word.at(i).unicode();
        if (word.at(i).isHighSurrogate() && i + 1 < word.size() && word.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            ++i;
        }
        if (QChar::isLower(code) || QChar::isTitleCase(code))
            return false;
        capitals += QChar::isUpper(code) ? 1 : 0;
    }
    // One capital alone is a word ("I", "A" starting a sentence), not an acronym.
    return capitals >= 2;
}

QString WithoutAccents(const QString &word)
{
    bool plain = true;
    for (const QChar c : word) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        return word;
    const QString decomposed = word.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            if (!isMark(QChar::surrogateToUcs4(c, decomposed.at(i + 1))))
                stripped.append(decomposed.mid(i, 2));
            ++i;
            continue;
        }
        if (!isMark(c.unicode()))
            stripped.append(c);
    }
    return stripped.normalized(QString::NormalizationForm_C);
}

} // namespace orv::word
