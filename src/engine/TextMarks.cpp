// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TextMarks.h"

namespace orv::engine {

// Returns the number of mark and adds it on first sight. Numbers are indexes into m_marks, so at()
// needs no lookup, and the vector and the hash always grow together.
int TextMarks::intern(const TextMark &mark)
{
    // The unmarked text is slot 0, which the constructor pushes; returning early keeps that mark
    // out of the hash so it never gets a second number.
    if (mark == TextMark{})
        return 0;
    // Neighbouring pieces nearly always share their mark.
    if (m_last > 0 && m_marks[size_t(m_last)] == mark)
        return m_last;
    // A hash hit also sets m_last, so the next call with the same mark takes the fast path above.
    const auto found = m_numbers.constFind(mark);
    if (found != m_numbers.cend())
        return m_last = *found;
    // A new mark's number is the vector's size before the push: with marks 0 to 2 stored, the next
    // new mark gets 3.
    const int number = int(m_marks.size());
    m_marks.push_back(mark);
    m_numbers.insert(mark, number);
    return m_last = number;
}

size_t qHash(const TextMark &mark, size_t seed)
{
    // Hashes the same five fields that operator== compares, so equal marks always hash alike.
    return qHashMulti(seed, mark.language, mark.asian, mark.complex, mark.complexScript, mark.noProof);
}

void TextMarks::setReplaceFilter(MarkFilter filter)
{
    m_filter = std::move(filter);
}

bool TextMarks::replaceable(int number, QStringView word) const
{
    // The word's script chooses which of the mark's languages applies. Text that is not to be
    // checked is refused before the filter is asked, and with no filter set, any text that may be
    // checked passes.
    const TextMark::Applied applied = at(number).appliedTo(word);
    if (applied.noProof)
        return false;
    return !m_filter || m_filter(applied.language);
}

TextMark::Script TextMark::scriptOf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        // A surrogate pair is joined into one code point, and the index moves past its low half; a
        // lone surrogate is tested as itself.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(text.at(i), text.at(++i));
        // Digits, spaces and punctuation are skipped, so "12 日本" counts as Asian. Text with no
        // letter at all falls through to Western.
        if (!QChar::isLetter(code))
            continue;
        switch (QChar::script(code)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo:
        case QChar::Script_Yi:
            return Script::Asian;
        case QChar::Script_Arabic:
        case QChar::Script_Hebrew:
        case QChar::Script_Syriac:
        case QChar::Script_Thaana:
        case QChar::Script_Nko:
        case QChar::Script_Thai:
        case QChar::Script_Lao:
        case QChar::Script_Khmer:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
        case QChar::Script_Gurmukhi:
        case QChar::Script_Gujarati:
        case QChar::Script_Oriya:
        case QChar::Script_Tamil:
        case QChar::Script_Telugu:
        case QChar::Script_Kannada:
        case QChar::Script_Malayalam:
        case QChar::Script_Sinhala:
        case QChar::Script_Tibetan:
        case QChar::Script_Myanmar:
            return Script::Complex;
        default:
            return Script::Western;
        }
    }
    return Script::Western;
}


// Fills only the fields this level leaves unset, so the nearer level wins. An explicit false
// counts as set, because the optional is tested, not its value.
void ProofingProperties::inherit(const ProofingProperties &below)
{
    if (!western)
        western = below.western;
    if (!asian)
        asian = below.asian;
    if (!complex)
        complex = below.complex;
    if (!noProof)
        noProof = below.noProof;
    if (!complexScript)
        complexScript = below.complexScript;
}

// Unset fields become "" or false, so properties with nothing set give the default mark, which
// interns to 0.
TextMark ProofingProperties::mark() const
{
    TextMark mark;
    mark.language = western.value_or(QString());
    mark.asian = asian.value_or(QString());
    mark.complex = complex.value_or(QString());
    mark.complexScript = complexScript.value_or(false);
    mark.noProof = noProof.value_or(false);
    return mark;
}

TextMark::Applied TextMark::appliedTo(Script script) const
{
    // The complex-script flag overrides the letters: a Latin word in such text takes the complex
    // language.
    if (complexScript)
        script = Script::Complex;
    const QString &tag = script == Script::Asian ? asian : script == Script::Complex ? complex : language;
    Applied applied;
    applied.noProof = noProof;
    // The tags are compared ignoring case. "zxx" and "none" turn checking off whatever noProof
    // says, so "ZXX" gives noProof true and language "". "x-none" leaves the language empty but
    // does not turn checking off.
    if (tag.compare(QLatin1String("zxx"), Qt::CaseInsensitive) == 0
        || tag.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        applied.noProof = true;
    else if (tag.compare(QLatin1String("x-none"), Qt::CaseInsensitive) != 0)
        applied.language = tag;
    return applied;
}

} // namespace orv::engine
