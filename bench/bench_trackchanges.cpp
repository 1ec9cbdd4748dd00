// SPDX-License-Identifier: GPL-3.0-or-later
// Corrections as tracked changes against plain replacement, run by hand:
//   bench_trackchanges [rounds] [docx|odt]
// Generates a 60,000-word .docx and .odt holding 150 distinct misspellings 6 times each (900 places
// to correct), then applies the corrections as a run does: the first read, one ReplaceInDocument per
// misspelling (replace-all in every story, the changed document held in memory), then the final
// SaveDocumentAs. Each format is measured with the option off and on, on a fresh working copy,
// rounds times (default 15); the medians of wall time and of the process's CPU time (user +
// system) are printed, and the ratio on/off.
#include "word/Speller.h"
#include "word/Word1.h"
#include "engine/Document.h"

#include "support/DocxFixture.h"
#include "support/OdtFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orv::word;

namespace {

constexpr int Words = 60000;
constexpr int Misspellings = 150;
constexpr int Occurrences = 6;

// A word of letters only for number n: "zqab", "zqac"... (digits would make it no word on its own).
QString lettersFor(const char *prefix, int n)
{
    QString word = QString::fromLatin1(prefix);
    word += QChar(u'a' + n / 26 % 26);
    word += QChar(u'a' + n % 26);
    return word;
}

QStringList generateParagraphs()
{
    // Words drawn at random, so that the text compresses about as well as prose does (a repeating
    // pattern would make every save cheap and hide what the longer markup costs).
    static const char *vocabulary[] = {
        "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on", "not",
        "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they", "you", "were",
        "their", "one", "all", "we", "can", "her", "has", "there", "been", "if", "more", "when", "will", "would",
        "who", "so", "no", "document", "spelling", "checker", "paragraph", "formatting", "revision", "quarterly",
        "report", "committee", "approval", "sandwich", "letter", "number", "water", "people"};
    const int vocabularySize = int(sizeof(vocabulary) / sizeof(*vocabulary));
    QRandomGenerator random(14);
    std::vector<QString> words(Words);
    for (int i = 0; i < Words; ++i)
        words[size_t(i)] = QString::fromLatin1(vocabulary[random.bounded(vocabularySize)]);
    // The misspellings at distinct random places.
    std::vector<bool> taken(Words, false);
    for (int m = 0; m < Misspellings; ++m) {
        for (int k = 0; k < Occurrences; ++k) {
            int at = 0;
            do {
                at = int(random.bounded(Words));
            } while (taken[size_t(at)]);
            taken[size_t(at)] = true;
            words[size_t(at)] = lettersFor("zq", m);
        }
    }
    QStringList paragraphs;
    QString paragraph;
    for (int i = 0; i < Words; ++i) {
        paragraph += words[size_t(i)];
        if ((i + 1) % 60 == 0) {
            paragraphs.append(paragraph + QLatin1Char('.'));
            paragraph.clear();
        } else {
            paragraph += QLatin1Char(' ');
        }
    }
    return paragraphs;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing
{
    double wall = 0; // milliseconds, the whole: first read, the corrections, the final save
    double cpu = 0;  // milliseconds
    double cycles = 0; // milliseconds of wall time in the ReplaceInDocument calls
    double save = 0;   // milliseconds of wall time in the final save
    int places = 0;
    qint64 bytes = 0; // the saved document
};

Timing correct(const QString &source, const QString &folder, int round, bool track)
{
    const QString suffix = source.section(u'.', -1);
    const QString copy = folder + QStringLiteral("/work-%1-%2.").arg(round).arg(track) + suffix;
    QFile::remove(copy);
    QFile::copy(source, copy);
    std::optional<engine::Revision> revision;
    if (track)
        revision = engine::Revision{QStringLiteral("Orvanite"), QDateTime::currentDateTimeUtc()};
    Timing timing;
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds();
    ReadDocumentText(copy);
    QElapsedTimer phase;
    phase.start();
    for (int m = 0; m < Misspellings; ++m)
        timing.places += ReplaceInDocument(copy, lettersFor("zq", m), lettersFor("fixed", m), revision);
    timing.cycles = double(phase.nsecsElapsed()) / 1e6;
    phase.restart();
    const QString output = folder + QStringLiteral("/out-%1-%2.").arg(round).arg(track) + suffix;
    SaveDocumentAs(copy, output);
    timing.save = double(phase.nsecsElapsed()) / 1e6;
    timing.wall = double(wall.nsecsElapsed()) / 1e6;
    timing.cpu = (cpuSeconds() - cpu) * 1000;
    timing.bytes = QFile(output).size();
    return timing;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    Speller::setDefault(Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                           QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic")));
    QTemporaryDir dir;
    const QStringList paragraphs = generateParagraphs();
    orv::test::DocxFixture docx;
    docx.paragraphs = paragraphs;
    orv::test::OdtFixture odt;
    odt.paragraphs = paragraphs;
    const QString docxPath = dir.filePath(QStringLiteral("big.docx"));
    const QString odtPath = dir.filePath(QStringLiteral("big.odt"));
    if (!docx.write(docxPath) || !odt.write(odtPath))
        return 1;
    std::printf("%d words in %lld paragraphs, %d misspellings x %d = %d places; %d rounds\n", Words,
                qint64(paragraphs.size()), Misspellings, Occurrences, Misspellings * Occurrences, rounds);

    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const QString &source : {docxPath, odtPath}) {
        if (!only.isEmpty() && !source.endsWith(only))
            continue;
        std::vector<double> wall[2];
        std::vector<double> cpu[2];
        std::vector<double> cycles[2];
        std::vector<double> save[2];
        int places[2] = {0, 0};
        qint64 bytes[2] = {0, 0};
        // Off and on alternate, so that a change in the machine's load hits both alike.
        for (int round = 0; round < rounds; ++round) {
            for (const bool track : {false, true}) {
                const Timing timing = correct(source, dir.path(), round, track);
                wall[track].push_back(timing.wall);
                cpu[track].push_back(timing.cpu);
                cycles[track].push_back(timing.cycles);
                save[track].push_back(timing.save);
                places[track] = timing.places;
                bytes[track] = timing.bytes;
            }
        }
        const QString format = source.section(u'.', -1);
        for (const bool track : {false, true})
            std::printf("%s, option %s: %.1f ms wall (%.1f ms in the %d ReplaceInDocument calls, %.1f ms final save), "
                        "%.1f ms CPU; %d places, output %lld bytes\n",
                        qPrintable(format), track ? "on " : "off", median(wall[track]), median(cycles[track]),
                        Misspellings, median(save[track]), median(cpu[track]), places[track], bytes[track]);
        std::printf("%s: on/off %.2fx wall, %.2fx CPU (replace-all calls alone %.2fx, final save %.2fx)\n",
                    qPrintable(format), median(wall[1]) / median(wall[0]), median(cpu[1]) / median(cpu[0]),
                    median(cycles[1]) / median(cycles[0]), median(save[1]) / median(save[0]));
    }
    return 0;
}
