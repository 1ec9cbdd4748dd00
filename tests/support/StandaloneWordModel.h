// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TextMarks.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

// What the tests expect of a word on its own, written independently of the engine with regular
// expressions: no letter (any script), digit or apostrophe followed by a letter on either side, and
// a token (the text up to whitespace or a cell mark) without a digit, "@", "/", "\" or a full stop
// followed by a letter.
namespace orv::test {

inline bool IsStandaloneWord(const QString &text, qsizetype start, qsizetype length)
{
    static const QRegularExpression word(
        QStringLiteral("(?<![\\p{L}\\p{Nd}])(?<!\\p{L}['\\x{2019}])\\p{L}+(?![\\p{L}\\p{Nd}])(?!['\\x{2019}]\\p{L})"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression notProse(QStringLiteral("[\\p{Nd}@/\\\\]|\\.\\p{L}"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m =
        word.match(text, start, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedLength() != length)
        return false;
    const auto breaksToken = [](QChar c) { return c.isSpace() || c == QChar(0x07); };
    qsizetype tokenStart = start;
    while (tokenStart > 0 && !breaksToken(text.at(tokenStart - 1)))
        --tokenStart;
    qsizetype tokenEnd = start + length;
    while (tokenEnd < text.size() && !breaksToken(text.at(tokenEnd)))
        ++tokenEnd;
    return !notProse.match(text.mid(tokenStart, tokenEnd - tokenStart)).hasMatch();
}

// Where find (letter case ignored) stands in text as a word on its own, in order.
inline QList<qsizetype> StandaloneWordStarts(const QString &text, const QString &find)
{
    QList<qsizetype> starts;
    if (find.isEmpty())
        return starts;
    for (qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive); at >= 0;) {
        if (IsStandaloneWord(text, at, find.size())) {
            starts.append(at);
            at = text.indexOf(find, at + find.size(), Qt::CaseInsensitive);
        } else {
            at = text.indexOf(find, at + 1, Qt::CaseInsensitive);
        }
    }
    return starts;
}

// Whether any character of the range lies in text marked "do not check" (for the word there), which
// no replacement changes.
inline bool InTextNotToCheck(const std::vector<orv::engine::MarkedSpan> &spans, qsizetype start,
                             qsizetype length, QStringView word)
{
    for (const auto &span : spans) {
        if (span.start < start + length && start < span.start + span.length && span.mark.appliedTo(word).noProof)
            return true;
    }
    return false;
}

// text with every place where find stands on its own replaced by replacement (case not adjusted),
// except in text that spans mark "do not check".
inline QString StandaloneWordsReplaced(QString text, const QString &find, const QString &replacement,
                                       const std::vector<orv::engine::MarkedSpan> &spans = {})
{
    const QList<qsizetype> starts = StandaloneWordStarts(text, find);
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        if (!InTextNotToCheck(spans, *it, find.size(), QStringView(text).mid(*it, find.size())))
            text.replace(*it, find.size(), replacement);
    }
    return text;
}

} // namespace orv::test
