// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WordContext.h"

#include <algorithm>

namespace orv::run {

namespace {

// Paragraph marks, table cell marks, page and section breaks.
bool endsParagraph(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\a' || c == u'\f';
}

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

constexpr QChar Ellipsis = QChar(0x2026);

} // namespace

WordInContext ContextAround(const QString &text, qsizetype start, qsizetype length)
{
    WordInContext context;
    // An empty or out-of-range span gives an empty context: sentence "", wordStart 0, wordLength
    // 0.
    if (start < 0 || length <= 0 || start + length > text.size())
        return context;

    qsizetype from = start;
    // Walks back until a paragraph mark, or until whitespace that directly follows ".", "!" or
    // "?". In "Hi. Teh cat" with start 4, text[3] is a space after ".", so from stays 4.
    while (from > 0) {
        const QChar previous = text.at(from - 1);
        if (endsParagraph(previous))
            break;
        if (previous.isSpace() && from >= 2 && endsSentence(text.at(from - 2)))
            break;
        --from;
    }
    qsizetype to = start + length;
    // Walks forward past the word. It stops before a paragraph mark, or just after ".", "!" or "?"
    // that ends the text or is followed by whitespace or a paragraph mark, so "3.5" does not end a
    // sentence.
    while (to < text.size()) {
        const QChar c = text.at(to);
        if (endsParagraph(c))
            break;
        ++to;
        if (endsSentence(c) && (to == text.size() || text.at(to).isSpace() || endsParagraph(text.at(to))))
            break;
    }

    QString sentence = text.mid(from, to - from);
    // Each control or whitespace character becomes one plain space, so the sentence shows on one
    // line and keeps its length; offsets into it still match text.
    for (QChar &c : sentence) {
        if (c.category() == QChar::Other_Control || c.isSpace())
            c = u' ';
    }
    // Spaces at either end are not shown.
    qsizetype lead = 0;
    // Trimming never passes the word's own edges, so the word's offset only shifts by lead.
    while (lead < start - from && sentence.at(lead) == u' ')
        ++lead;
    qsizetype trail = sentence.size();
    while (trail > start - from + length && sentence.at(trail - 1) == u' ')
        --trail;
    context.sentence = sentence.mid(lead, trail - lead);
    // For from 10, start 14 and lead 2, the word sits at 2 in the trimmed sentence.
    context.wordStart = start - from - lead;
    context.wordLength = length;
    return context;
}

ElidedContext ElideAround(const WordInContext &context, int maxChars)
{
    const QString &sentence = context.sentence;
    ElidedContext elided;
    elided.word = sentence.mid(context.wordStart, context.wordLength);
    QString before = sentence.left(context.wordStart);
    QString after = sentence.mid(context.wordStart + context.wordLength);

    // A word of maxChars or more leaves no room, and each non-empty side then becomes just "…".
    const qsizetype room = std::max<qsizetype>(0, maxChars - context.wordLength);
    if (before.size() + after.size() > room) {
        // The room is halved, with any odd character going after the word. A side shorter than its
        // half gives the rest to the other: with room 20, before 4 and after 30, afterRoom becomes
        // 16.
        qsizetype beforeRoom = room / 2;
        qsizetype afterRoom = room - beforeRoom;
        if (before.size() < beforeRoom)
            afterRoom += beforeRoom - before.size();
        else if (after.size() < afterRoom)
            beforeRoom += afterRoom - after.size();
        // A cut between words when the last space is within a third of the room; "…" takes a place.
        if (before.size() > beforeRoom) {
            // One place is kept for the ellipsis. A space in the first third of the kept end moves
            // the cut to the start of a word: keep 9 with a space at 2 keeps from 3 on.
            const qsizetype keep = std::max<qsizetype>(0, beforeRoom - 1);
            QString kept = before.right(keep);
            const qsizetype space = kept.indexOf(u' ');
            if (space >= 0 && space < keep / 3)
                kept = kept.mid(space + 1);
            before = Ellipsis + kept;
        }
        if (after.size() > afterRoom) {
            // This mirrors the before side: the kept start of after is cut at its last space when
            // that space lies in the last third.
            const qsizetype keep = std::max<qsizetype>(0, afterRoom - 1);
            QString kept = after.left(keep);
            const qsizetype space = kept.lastIndexOf(u' ');
            if (space >= 0 && space > keep - keep / 3)
                kept.truncate(space);
            after = kept + Ellipsis;
        }
    }
    elided.before = before;
    elided.after = after;
    return elided;
}

} // namespace orv::run
