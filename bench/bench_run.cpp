// SPDX-License-Identifier: GPL-3.0-or-later
// Spell-check run benchmark, run by hand:
//   bench_run [--docs N --words W --typos P]
// Without arguments it measures two cases, each against its floor measured in the same process:
//   (a) 60 generated documents of about 800 words with 1% typos,
//   (b) one generated document of 60,000 words with 1.5% typos.
// The run: the whole automatic-mode run over the documents, the way "Start Checking" does it
// (working copies, reads, a lookup per word occurrence, a replace-all + save per suspect word, the
// save of each document), with the window's yielding (processEvents).
// The floor: Hunspell spell() over every token, suggest() once per distinct misspelt token, and
// reading and saving each document once, with the same dictionary (the system's en_US).
// The yield cost: the time spent in processEvents during the run, plus the per-character clock
// check that decides whether to yield (measured on its own and multiplied by the characters).

#include "DocxFixture.h"

#include "BenchFrontEnd.h"
#include "run/RunContext.h"
#include "run/SpellCheckRun.h"
#include "run/Yielder.h"
#include "core/MousePointer.h"
#include "core/Prompts.h"
#include "word/Speller.h"
#include "word/Word1.h"

#include <hunspell/hunspell.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace orv;
using namespace orv::run;

namespace {

const char *const Vocabulary[] = {
    "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on",
    "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they", "you",
    "were", "their", "one", "all", "we", "can", "her", "has", "there", "been", "if", "more", "when", "will",
    "would", "who", "so", "no", "document", "spelling", "checker", "paragraph", "formatting", "revision",
    "quarterly", "report", "committee", "approval", "sandwich", "meeting", "question", "answer", "market",
    "customer", "product", "service", "manager", "budget", "project", "schedule", "delivery", "quality",
    "summary", "analysis", "decision", "agreement", "contract", "payment", "invoice", "office", "building",
    "weather", "morning", "evening", "important", "necessary", "different", "possible", "available",
    "information", "development", "government", "community", "education", "experience", "particular",
    "following", "including", "between", "through", "because", "another", "without", "against", "during",
    "something", "everything", "nothing", "people", "children", "country", "history", "problem", "number",
    "system", "program", "family", "student", "company", "interest", "research", "language", "business"};

// Swaps two neighbouring letters of a word of three letters or more.
QString typo(const QString &word, QRandomGenerator &random)
{
    QString result = word;
    const int at = int(random.bounded(result.size() - 1));
    std::swap(result[at], result[at + 1]);
    return result;
}

QStringList generateParagraphs(int words, double typoShare, QRandomGenerator &random)
{
    const int vocabulary = int(sizeof(Vocabulary) / sizeof(*Vocabulary));
    QStringList paragraphs;
    QString paragraph;
    int inParagraph = 0;
    for (int i = 0; i < words; ++i) {
        QString word = QString::fromLatin1(Vocabulary[random.bounded(vocabulary)]);
        if (word.size() >= 3 && random.generateDouble() < typoShare) {
            const QString changed = typo(word, random);
            if (changed != word)
                word = changed;
        }
        if (!paragraph.isEmpty())
            paragraph += (inParagraph % 12 == 0) ? QStringLiteral(". ") : QStringLiteral(" ");
        paragraph += word;
        if (++inParagraph == 80) {
            paragraphs << paragraph + QStringLiteral(".");
            paragraph.clear();
            inParagraph = 0;
        }
    }
    if (!paragraph.isEmpty())
        paragraphs << paragraph + QStringLiteral(".");
    return paragraphs;
}

bool isAsciiLetter(QChar ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

// Hunspell over every token, suggest() once per distinct misspelt token, each document read and
// saved once.
double floorSeconds(const QStringList &documents, const QString &outFolder, int &tokens, int &distinctMisspelt)
{
    QElapsedTimer timer;
    timer.start();
    Hunspell hunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    QSet<QString> suggested;
    tokens = 0;
    for (const QString &document : documents) {
        const QString text = word::ReadDocumentText(document);
        QString token;
        for (const QChar ch : text) {
            if (isAsciiLetter(ch)) {
                token += ch;
                continue;
            }
            if (token.isEmpty())
                continue;
            ++tokens;
            const std::string utf8 = token.toStdString();
            if (!hunspell.spell(utf8) && !suggested.contains(token)) {
                suggested.insert(token);
                hunspell.suggest(utf8);
            }
            token.clear();
        }
        word::SaveDocumentAs(document, outFolder + QStringLiteral("/") + QFileInfo(document).fileName());
    }
    distinctMisspelt = int(suggested.size());
    return timer.nsecsElapsed() / 1e9;
}

struct RunFigures
{
    double seconds = 0;
    int yields = 0;
    double yieldSeconds = 0;
};

// What a yield request costs when it does not yield (the clock check made once per character).
double requestNanoseconds()
{
    BenchFrontEnd frontEnd;
    Yielder yielder(frontEnd, 1 << 30);
    const int calls = 10'000'000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        yielder.request();
    return double(timer.nsecsElapsed()) / calls;
}

// A speller of its own (cold suggestion cache): the system's en_US copied under a new path.
void useFreshSpeller(const QString &folder)
{
    QDir().mkpath(folder);
    for (const char *ext : {".aff", ".dic"}) {
        const QString name = QStringLiteral("en_US") + QString::fromLatin1(ext);
        QFile::copy(QStringLiteral("/usr/share/hunspell/") + name, folder + QStringLiteral("/") + name);
    }
    word::Speller::setDefault(word::Speller::fromFiles(folder + QStringLiteral("/en_US.aff"),
                                                       folder + QStringLiteral("/en_US.dic")));
}

RunFigures runSeconds(const QStringList &documents, const QString &outFolder)
{
    BenchFrontEnd frontEnd;
    frontEnd.documents = documents;
    frontEnd.folder = outFolder;
    SpellCheckRun run({frontEnd, frontEnd, frontEnd, frontEnd, nullptr, nullptr});
    const auto context = RunContext::withSpeller(word::Speller::defaultSpeller());
    QElapsedTimer timer;
    timer.start();
    run.execute(*context);
    return {timer.nsecsElapsed() / 1e9, frontEnd.yields, frontEnd.yieldNanoseconds / 1e9};
}

void measure(const char *name, int docs, int words, double typoShare)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char *sub : {"in", "floor", "run", "temp"})
        root.mkpath(QString::fromLatin1(sub));
    qputenv("TEMP", root.filePath(QStringLiteral("temp")).toLocal8Bit());

    QRandomGenerator random(7);
    QStringList documents;
    for (int i = 0; i < docs; ++i) {
        const QString path = root.filePath(QStringLiteral("in/doc%1.docx").arg(i, 3, 10, QLatin1Char('0')));
        test::writeDocx(path, generateParagraphs(words, typoShare, random));
        documents << path;
    }

    // Each side starts with a cold speller cache: the run gets a fresh Speller object.
    int tokens = 0;
    int distinct = 0;
    const double floor = floorSeconds(documents, root.filePath(QStringLiteral("floor")), tokens, distinct);
    useFreshSpeller(root.filePath(QStringLiteral("dict1")));
    const RunFigures run = runSeconds(documents, root.filePath(QStringLiteral("run")));
    const int suggestCalls = word::Speller::defaultSpeller()->suggestCalls();
    qint64 characters = 0;
    for (const QString &document : documents)
        characters += word::ReadDocumentText(document).size();
    const double checks = characters * requestNanoseconds() / 1e9;

    std::printf("%s: %d document(s) x %d words, %.1f%% typos: %d tokens, %d distinct misspelt tokens\n", name, docs,
                words, typoShare * 100, tokens, distinct);
    std::printf("  floor  %.3f s\n", floor);
    std::printf("  run    %.3f s  (%.2f x floor; %d suggest calls)\n", run.seconds, run.seconds / floor, suggestCalls);
    std::printf("  yielding: %d yields taking %.3f s, plus %lld per-character checks taking about %.3f s: %.2f%% of the run\n",
                run.yields, run.yieldSeconds, characters, checks, 100.0 * (run.yieldSeconds + checks) / run.seconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SilentPrompts prompts;
    core::Prompts::install(&prompts);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--docs"))) {
        auto value = [&](const char *flag) { return args.value(args.indexOf(QString::fromLatin1(flag)) + 1); };
        measure("custom", value("--docs").toInt(), value("--words").toInt(), value("--typos").toDouble() / 100);
    } else {
        measure("(a)", 60, 800, 0.01);
        measure("(b)", 1, 60000, 0.015);
    }
    core::Prompts::install(nullptr);
    return 0;
}
