// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CharMap.h"
#include "engine/FindReplace.h"
#include "engine/ParagraphIndex.h"

#include <QTest>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orv::engine;

namespace {

// Paragraphs of one text node each, in a document the maps point into.
struct Paragraphs
{
    explicit Paragraphs(const QStringList &texts)
    {
        pugi::xml_node root = document.append_child("story");
        for (const QString &text : texts) {
            pugi::xml_node node = root.append_child("p").append_child(pugi::node_pcdata);
            node.set_value(text.toUtf8().constData());
            CharMap map;
            map.addText(node);
            maps.push_back(std::move(map));
        }
    }
    // The paragraphs a search of every paragraph finds find in.
    std::vector<int> holding(const QString &find) const
    {
        std::vector<int> found;
        for (size_t i = 0; i < maps.size(); ++i) {
            if (!findWholeWords(maps[i].text(), find).empty())
                found.push_back(int(i));
        }
        return found;
    }
    pugi::xml_document document;
    std::vector<CharMap> maps;
};

bool includes(const std::vector<int> &all, const std::vector<int> &some)
{
    return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

} // namespace

class TestParagraphIndex : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryParagraphThatHoldsTheWord_data();
    void listsEveryParagraphThatHoldsTheWord();
    void followsReplacements();
    void manyEditsOfOneParagraphOfManyPieces();
    void longParagraphSearchedWhereTheWordIs();
    void longParagraphFollowsEveryReplacement();
};

void TestParagraphIndex::listsEveryParagraphThatHoldsTheWord_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("expectedCandidates"); // how many paragraphs the index gives
    const QStringList texts = {
        QStringLiteral("teh cat"),                // 0: plain
        QStringLiteral("Teh, TEH and tEh."),      // 1: every case
        QStringLiteral("sandteh tehs"),           // 2: only inside longer words
        QStringLiteral("\u212Aeh"),               // 3: the Kelvin sign folds to k
        QStringLiteral("teh\u0345"),              // 4: a mark that folds to a letter, after the word
        QStringLiteral("\U0001F600teh\U0001F600"),// 5: emoji (outside the basic plane) around it
        QStringLiteral("teh2 2teh"),              // 6: digits
        QStringLiteral("don't teh's"),            // 7: apostrophes
        QStringLiteral("nothing here"),           // 8
        QStringLiteral("\U0001D400teh"),          // 9: a letter outside the basic plane before it
    };
    QTest::newRow("teh") << texts << QStringLiteral("teh") << 6; // 0, 1, 4, 5, 7, 9
    QTest::newRow("capitals asked") << texts << QStringLiteral("TEH") << 6;
    QTest::newRow("kelvin") << texts << QStringLiteral("keh") << 1;
    QTest::newRow("not letters only: every paragraph") << texts << QStringLiteral("teh's") << int(texts.size());
    QTest::newRow("absent") << texts << QStringLiteral("zebra") << 0;
}

void TestParagraphIndex::listsEveryParagraphThatHoldsTheWord()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, find);
    QFETCH(int, expectedCandidates);
    const Paragraphs paragraphs(texts);
    ParagraphIndex index;
    const std::vector<int> candidates = index.candidates(paragraphs.maps, find);
    QVERIFY(std::is_sorted(candidates.begin(), candidates.end()));
    QVERIFY(includes(candidates, paragraphs.holding(find)));
    QCOMPARE(int(candidates.size()), expectedCandidates);
}

void TestParagraphIndex::followsReplacements()
{
    Paragraphs paragraphs({QStringLiteral("wich one"), QStringLiteral("none"), QStringLiteral("Wich and wich")});
    ParagraphIndex index;
    QCOMPARE(replaceAllInParagraphs(paragraphs.maps, index, QStringLiteral("wich"), QStringLiteral("which"), {}), 3);
    // The word the replacements brought in is found through the index too.
    QCOMPARE(index.candidates(paragraphs.maps, QStringLiteral("which")), (std::vector<int>{0, 2}));
    QCOMPARE(replaceAllInParagraphs(paragraphs.maps, index, QStringLiteral("which"), QStringLiteral("witch"), {}), 3);
    QCOMPARE(paragraphs.maps[2].text(), QStringLiteral("Witch and witch"));
    QCOMPARE(replaceAllInParagraphs(paragraphs.maps, index, QStringLiteral("wich"), QStringLiteral("which"), {}), 0);
}

void TestParagraphIndex::manyEditsOfOneParagraphOfManyPieces()
{
    // One paragraph of a few hundred pieces (text nodes, tabs, empty nodes), words split across
    // pieces, and one replace-all after another with longer and shorter corrections: the map, its
    // nodes and its index of piece starts agree with each other and with the same replacements made
    // on the plain text, after every step.
    pugi::xml_document document;
    pugi::xml_node paragraph = document.append_child("p");
    CharMap map;
    QString plain;
    const QStringList words = {QStringLiteral("teh"), QStringLiteral("Wich"), QStringLiteral("recieve"),
                               QStringLiteral("TEH"), QStringLiteral("cat"), QStringLiteral("dog")};
    for (int i = 0; i < 600; ++i) {
        if (i % 7 == 3) {
            map.addFixed(QStringLiteral("\t"));
            plain += u'\t';
            continue;
        }
        // A word, or half of one (the other half comes with the next piece), or nothing.
        const QString &word = words.at(i % words.size());
        const QString text = i % 5 == 0 ? word.left(2) : i % 11 == 0 ? QString() : word + QStringLiteral(" ");
        pugi::xml_node node = paragraph.append_child("t").append_child(pugi::node_pcdata);
        node.set_value(text.toUtf8().constData());
        map.addText(node);
        plain += text;
    }
    const auto nodesText = [&] {
        QString text;
        for (const CharMap::Piece &piece : map.pieces())
            text += piece.editable ? QString::fromUtf8(piece.node.value()) : piece.text;
        return text;
    };
    const std::vector<std::pair<QString, QString>> steps = {
        {QStringLiteral("teh"), QStringLiteral("the")},          {QStringLiteral("wich"), QStringLiteral("which")},
        {QStringLiteral("recieve"), QStringLiteral("get")},      {QStringLiteral("cat"), QStringLiteral("kitten")},
        {QStringLiteral("which"), QStringLiteral("w")},          {QStringLiteral("dog"), QStringLiteral("hound")},
        {QStringLiteral("the"), QStringLiteral("thee")}};
    for (const auto &[find, replacement] : steps) {
        const int expected = int(findWholeWords(plain, find).size());
        const std::vector<TextMatch> matches = findWholeWords(plain, find);
        int editable = 0;
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            if (!map.isEditable(it->start, it->length))
                continue;
            ++editable;
            plain.replace(it->start, it->length, adjustCase(plain.mid(it->start, it->length), replacement));
        }
        QVERIFY(expected > 0);
        QCOMPARE(replaceAllInMap(map, find, replacement, {}), editable);
        QCOMPARE(map.text(), plain);
        QCOMPARE(map.foldedText(), foldCase(plain));
        map.writeBack();
        QCOMPARE(nodesText(), plain);
        for (int position = 0, piece = 0; position < map.size(); ++position) {
            while (position >= map.pieceStart(piece) + int(map.piece(piece).text.size()))
                ++piece;
            QCOMPARE(map.pieceAt(position), piece);
        }
    }
}

namespace {

// A paragraph of some 60,000 characters: the words of vocabulary in turn, with spaces, commas,
// apostrophes, tabs-free punctuation and accented words between them, so that the index cuts it in
// many places and words sit on both sides of every cut.
QString longText()
{
    const QStringList vocabulary = {QStringLiteral("teh"),    QStringLiteral("Wich"),   QStringLiteral("recieve"),
                                    QStringLiteral("Grösse"), QStringLiteral("don't"),  QStringLiteral("cat,"),
                                    QStringLiteral("TEH."),   QStringLiteral("alot"),   QStringLiteral("naïve"),
                                    QStringLiteral("(wich)"), QStringLiteral("dog"),    QStringLiteral("x2teh")};
    QString text;
    for (int i = 0; text.size() < 60000; ++i)
        text += vocabulary.at(i % vocabulary.size()) + (i % 13 == 0 ? QStringLiteral("  ") : QStringLiteral(" "));
    return text;
}

} // namespace

void TestParagraphIndex::longParagraphSearchedWhereTheWordIs()
{
    QString text = longText();
    text.insert(31000, QStringLiteral(" zyzzyva "));
    Paragraphs paragraphs({QStringLiteral("short"), text});
    ParagraphIndex index;
    const std::vector<ParagraphIndex::Range> ranges = index.ranges(paragraphs.maps, QStringLiteral("zyzzyva"));
    QCOMPARE(int(ranges.size()), 1);
    QCOMPARE(ranges.front().paragraph, 1);
    QVERIFY(ranges.front().start <= 31001 && ranges.front().end >= 31008);
    QVERIFY(ranges.front().end - ranges.front().start < text.size() / 4);
}

void TestParagraphIndex::longParagraphFollowsEveryReplacement()
{
    // One replace-all after another in a paragraph the index cuts into stretches: longer and shorter
    // corrections move the cuts after them, a correction with a space in it, words with letters
    // outside A-Z and words with an apostrophe (searched in the whole paragraph). Each step finds
    // and changes exactly what the same replacements on the plain text do.
    Paragraphs paragraphs({QStringLiteral("teh first"), longText(), QStringLiteral("last wich")});
    std::vector<QString> plain;
    for (const CharMap &map : paragraphs.maps)
        plain.push_back(map.text());
    ParagraphIndex index;
    const std::vector<std::pair<QString, QString>> steps = {
        {QStringLiteral("teh"), QStringLiteral("the")},         {QStringLiteral("wich"), QStringLiteral("which")},
        {QStringLiteral("recieve"), QStringLiteral("get")},     {QStringLiteral("alot"), QStringLiteral("a lot")},
        {QStringLiteral("grösse"), QStringLiteral("Größe")},    {QStringLiteral("which"), QStringLiteral("w")},
        {QStringLiteral("don't"), QStringLiteral("do not")},    {QStringLiteral("lot"), QStringLiteral("heap")},
        {QStringLiteral("größe"), QStringLiteral("size")},      {QStringLiteral("the"), QStringLiteral("thee")},
        {QStringLiteral("naïve"), QStringLiteral("naive")},     {QStringLiteral("dog"), QStringLiteral("hound")},
        {QStringLiteral("not"), QStringLiteral("nott")},        {QStringLiteral("thee"), QStringLiteral("t")}};
    for (const auto &[find, replacement] : steps) {
        int expected = 0;
        for (QString &text : plain) {
            const std::vector<TextMatch> matches = findWholeWords(text, find);
            for (auto it = matches.rbegin(); it != matches.rend(); ++it)
                text.replace(it->start, it->length, adjustCase(text.mid(it->start, it->length), replacement));
            expected += int(matches.size());
        }
        QVERIFY2(expected > 0, qPrintable(find));
        QCOMPARE(replaceAllInParagraphs(paragraphs.maps, index, find, replacement, {}), expected);
        for (size_t p = 0; p < plain.size(); ++p)
            QCOMPARE(paragraphs.maps[p].text(), plain[p]);
    }
}

QTEST_GUILESS_MAIN(TestParagraphIndex)
#include "tst_paragraphindex.moc"
