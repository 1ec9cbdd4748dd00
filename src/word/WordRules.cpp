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
