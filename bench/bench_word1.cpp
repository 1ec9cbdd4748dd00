// SPDX-License-Identifier: GPL-3.0-or-later
// The document operations on a generated 60,000-word .docx, against the engine used directly:
// ReadDocumentText cold (parse) and warm (the parsed document reused from the cache),
// ReplaceInDocument cycles (replace-all in every story + fast save of the working copy) and the
// final SaveDocumentAs.
//   bench_word1 [words]
#include "word/Speller.h"
#include "word/Word1.h"
#include "engine/Document.h"

#include "support/DocxFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace orv::word;

namespace {

// Elapsed time in milliseconds, taken from the nanosecond count so that short phases keep their
// fractions.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 words, which leaves only the text box, header and footer in
    // the fixture.
    const int words = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60000;
    Speller::setDefault(Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                           QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic")));

    static const char *vocabulary[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "teh", "wich",
                                       "sandwich", "recieve", "letter", "number", "water", "people"};
    orv::test::DocxFixture fixture;
    QString paragraph;
    for (int i = 0; i < words; ++i) {
        // Because 7 and 16 share no factor, consecutive words walk through all 16 entries, and i /
        // 13 shifts that walk every 13 words; e.g. i = 0 gives "the", 1 gives index 7 "dog", 2
        // gives index 14 "water".
        paragraph += QString::fromLatin1(vocabulary[(i * 7 + i / 13) % 16]);
        // A paragraph closes with a full stop every 20 words, so 60,000 words make 3,000
        // paragraphs.
        if ((i + 1) % 20 == 0) {
            fixture.paragraphs.append(paragraph + QLatin1Char('.'));
            paragraph.clear();
        } else {
            paragraph += QLatin1Char(' ');
        }
    }
    // Each of these stories holds "teh", so the replace-all cycles also have work outside the main
    // story.
    fixture.textBoxes = {QStringLiteral("teh box")};
    fixture.header = QStringLiteral("teh header");
    fixture.footer = QStringLiteral("teh footer");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.docx"));
    if (!fixture.write(path))
        return 1;

    QElapsedTimer t;
    t.start();
    // The engine opened directly sets the floor, and its text is also the reference that the exit
    // status compares against.
    const QString floorText = engine::openDocument(path)->mainStory().text();
    std::printf("%d words: engine open + text (floor) %.1f ms\n", words, ms(t));
    t.restart();
    // This call parses the file, while the repeated calls below reuse the cached document because
    // the file is unchanged.
    const QString text = ReadDocumentText(path);
    std::printf("ReadDocumentText, first call: %.1f ms\n", ms(t));
    t.restart();
    const int reads = 20;
    for (int i = 0; i < reads; ++i)
        ReadDocumentText(path);
    std::printf("ReadDocumentText, unchanged file: %.1f us per call\n", ms(t) * 1000 / reads);

    // The fourth pair turns every "the" back into "teh", so each later "teh" → "the" cycle finds
    // work again; "wich" and "recieve" change only in the first four cycles.
    const char *corrections[][2] = {{"teh", "the"}, {"wich", "which"}, {"recieve", "receive"}, {"the", "teh"}};
    const int cycles = 20;
    t.restart();
    for (int i = 0; i < cycles; ++i)
        ReplaceInDocument(path, QString::fromLatin1(corrections[i % 4][0]), QString::fromLatin1(corrections[i % 4][1]));
    std::printf("ReplaceInDocument (every story, fast save): %.1f ms per cycle\n", ms(t) / cycles);
    t.restart();
    SaveDocumentAs(path, dir.filePath(QStringLiteral("out.docx")));
    std::printf("SaveDocumentAs (full compression): %.1f ms\n", ms(t));
    // The exit status is 0 when the wrapper read the same text as the engine, 2 when it did not,
    // and 1 when the fixture could not be written.
    return text == floorText ? 0 : 2;
}
