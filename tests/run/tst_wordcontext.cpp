// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WordContext.h"

#include <QTest>

using namespace orv::run;
using namespace Qt::StringLiterals;

// "[teh]" marks the word in a test's text; the marks are taken out before the text is used.
namespace {

struct Marked
{
    QString text;
    qsizetype start = 0;
    qsizetype length = 0;
};

// Finds the first '[' and the first ']' and removes the ']' first, so the index of '[' still holds
// when it is removed; for "A [teh] b", start is 2, end is 6, length is 6 - 2 - 1 = 3 and the text
// becomes "A teh b".
Marked unmark(QString text)
{
    Marked marked;
    marked.start = text.indexOf(u'[');
    const qsizetype end = text.indexOf(u']');
    marked.length = end - marked.start - 1;
    marked.text = text.remove(end, 1).remove(marked.start, 1);
    return marked;
}

// Puts the brackets back around the word so the result can be compared with the marked expected
// strings; any ellipsis comes from before and after themselves.
QString shown(const ElidedContext &elided)
{
    return elided.before + u'[' + elided.word + u']' + elided.after;
}

} // namespace

class TestWordContext : public QObject
{
    Q_OBJECT

private slots:
    void takesTheSentenceAroundTheWord_data();
    void takesTheSentenceAroundTheWord();
    void elidesAroundTheWord_data();
    void elidesAroundTheWord();
};

// Each row pairs a text with a marked word and the marked sentence that should come back around
// it.
void TestWordContext::takesTheSentenceAroundTheWord_data()
{
    // The text as the document engine gives it: "\r" ends a paragraph, "\r\a" a table cell, "\v" is
    // a line break and "\t" a tab.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start of paragraph") << u"Intro.\r[Teh] cat sat. It slept.\r"_s << u"[Teh] cat sat."_s;
    QTest::newRow("middle of paragraph") << u"One here. The [teh] cat sat! Then it slept.\r"_s
                                         << u"The [teh] cat sat!"_s;
    QTest::newRow("end of paragraph, no stop") << u"It sat. The cat was [teh]\rNext paragraph.\r"_s
                                               << u"The cat was [teh]"_s;
    QTest::newRow("end of the text") << u"First. Last [teh]"_s << u"Last [teh]"_s;
    QTest::newRow("table cell") << u"Before.\rName\r\aA [teh] value\r\aOther\r\a\r\a"_s << u"A [teh] value"_s;
    // The line break and the tab each come back as a single space.
    QTest::newRow("line break and tab") << u"Dear [teh],\vthe\tcat.\r"_s << u"Dear [teh], the cat."_s;
    // A stop followed by a character other than a space, as in "v1.2", does not end the sentence.
    QTest::newRow("stop without a space is no end") << u"See v1.2 for [teh] notes. Else.\r"_s
                                                    << u"See v1.2 for [teh] notes."_s;
    QTest::newRow("question") << u"Why? Is it [teh]? Yes.\r"_s << u"Is it [teh]?"_s;
    // Spaces around the sentence are dropped, so wordStart counts from the first kept character.
    QTest::newRow("spaces around") << u"Ok.   [teh] cat.  \r"_s << u"[teh] cat."_s;
    // Tags and entities are left as plain characters, not read as markup.
    QTest::newRow("markup stays text") << u"A <b>[teh]</b> &amp; c.\r"_s << u"A <b>[teh]</b> &amp; c."_s;
}

void TestWordContext::takesTheSentenceAroundTheWord()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Marked marked = unmark(text);
    // The word's start and length are offsets into the unmarked text; the result gives them again
    // as offsets into the returned sentence.
    const WordInContext context = ContextAround(marked.text, marked.start, marked.length);
    // Rebuilding with brackets checks the word's place in the sentence as well as the sentence
    // itself.
    const QString result = context.sentence.left(context.wordStart) + u'['
        + context.sentence.mid(context.wordStart, context.wordLength) + u']'
        + context.sentence.mid(context.wordStart + context.wordLength);
    QCOMPARE(result, expected);
}

void TestWordContext::elidesAroundTheWord_data()
{
    // Both pieces are longer than 40 characters, so any sentence built with one of them must be
    // cut.
    const QString longBefore = u"This sentence goes on and on with many words before the word we want to see, "_s;
    const QString longAfter = u" and after it the sentence goes on and on with many more words to the end."_s;
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short: whole") << u"The [teh] cat sat."_s << 40 << u"The [teh] cat sat."_s;
    QTest::newRow("word in the middle") << longBefore + u"[teh]"_s + longAfter << 40
                                        << u"\u2026we want to see, [teh] and after it the\u2026"_s;
    QTest::newRow("word at the start") << u"[Teh]"_s + longAfter << 40
                                       << u"[Teh] and after it the sentence goes on\u2026"_s;
    QTest::newRow("word at the end") << longBefore + u"[teh]."_s << 40
                                     << u"\u2026before the word we want to see, [teh]."_s;
    // The word alone is longer than 20 characters, so it is kept whole with an ellipsis on each
    // side and the limit is passed.
    QTest::newRow("word longer than the room") << u"Some [Pneumonoultramicroscopicsilicovolcanoconiosis] here"_s
                                               << 20 << u"\u2026[Pneumonoultramicroscopicsilicovolcanoconiosis]\u2026"_s;
}

void TestWordContext::elidesAroundTheWord()
{
    QFETCH(QString, sentence);
    QFETCH(int, maxChars);
    QFETCH(QString, expected);
    const Marked marked = unmark(sentence);
    // Built directly rather than through ContextAround, so each row controls exactly where the
    // word sits.
    const WordInContext context{u"doc.docx"_s, marked.text, marked.start, marked.length};
    const ElidedContext elided = ElideAround(context, maxChars);
    QCOMPARE(shown(elided), expected);
    // However the sentence is cut, the word itself must come through unchanged.
    QCOMPARE(elided.word, marked.text.mid(marked.start, marked.length));
    // The limit is checked only when the sentence had to be cut and the word fits, and ellipses
    // count towards it; in the middle row that is 17 + 3 + 18 = 38 characters against 40.
    if (marked.text.size() > maxChars && marked.length < maxChars)
        QVERIFY2(elided.before.size() + elided.word.size() + elided.after.size() <= maxChars, qPrintable(shown(elided)));
}

QTEST_GUILESS_MAIN(TestWordContext)
#include "tst_wordcontext.moc"
