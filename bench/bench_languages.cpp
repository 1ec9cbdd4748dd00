// SPDX-License-Identifier: GPL-3.0-or-later
// Language marks benchmark, run by hand:
//   bench_languages [--docs N --words W]
// Generates N mixed-language .docx documents of about W words (default 30 of 1,500): paragraphs in
// English (the document defaults), French (a paragraph style based on another), German (runs marked
// de-DE) and code runs marked "do not check", with 1% English typos; and the same documents with no
// marks and no styles. It measures:
//   run:     the whole automatic-mode run over the marked documents (en_US chosen, fr_FR and de_DE
//            loaded beforehand), without saving;
//   engine:  opening and reading the marked documents (with their marks) minus the same for the
//            unmarked ones, best of three;
//   lookup:  reading the marks and finding the dictionary of every word (LanguageLookup);
//   loading: loading the French and German dictionaries, once per run.
// The extra work of language lookup is engine + lookup, as a share of the run.
//
// Measured (RelWithDebInfo, 30 documents of 1,500 words, 3 runs each, 2 cores shared with other
// busy processes, load average about 7):
//   before: 4.4%, 4.5% (lookup 0.096 s, which also counted reading each document's text and marks
//           again; without that, 2.7% and 2.9%, lookup 0.037-0.045 s): every word asked the
//           dictionaries (a lock and a hash) for its span's language, and every change of mark
//           between runs built a text key to find the mark's number;
//   after:  0.4%, 0.5%, 1.4% (lookup 0.003-0.007 s); counted the old way, 1.8% to 2.6%. The verdict
//           is kept while the words stay in one span and one kind of script, and marks are
//           hashed as they are.

#include "support/DocxFixture.h"

#include "core/MousePointer.h"
#include "core/Prompts.h"
#include "engine/Document.h"
#include "BenchFrontEnd.h"
#include "run/RunContext.h"
#include "run/SpellCheckRun.h"
#include "word/LanguageDictionaries.h"
#include "word/LanguageLookup.h"
#include "word/Speller.h"
#include "word/Word1.h"
#include "word/WordRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace orv;
using namespace orv::run;

namespace {

const char *const English[] = {"the", "of", "and", "report", "committee", "approval", "meeting", "question",
    "answer", "market", "customer", "product", "service", "manager", "budget", "project", "schedule",
    "delivery", "quality", "summary", "analysis", "decision", "agreement", "contract", "payment", "office",
    "important", "necessary", "different", "possible", "available", "information", "development"};
const char *const French[] = {"les", "enfants", "sont", "allés", "à", "la", "bibliothèque", "avec", "le",
    "rapport", "de", "école", "une", "réunion", "des", "questions", "pour", "demain", "très", "important"};
const char *const German[] = {"das", "Ergebnis", "war", "überraschend", "sie", "hat", "es", "geschrieben",
    "die", "Straße", "und", "der", "Bericht", "für", "morgen", "sehr", "wichtig", "Kinder", "Schule"};
const char *const Code[] = {"sed", "awk", "grep", "xargs", "chmod", "printf"};

template<size_t N>
QString sentence(const char *const (&words)[N], int count, QRandomGenerator &random, double typoShare)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString word = QString::fromUtf8(words[random.bounded(int(N))]);
        if (typoShare > 0 && word.size() > 3 && random.generateDouble() < typoShare)
            std::swap(word[1], word[2]);
        out << word;
    }
    return out.join(u' ') + u'.';
}

// One document: its marked and its plain form.
void writeDocuments(const QString &marked, const QString &plain, int words, QRandomGenerator &random)
{
    test::DocxFixture withMarks;
    withMarks.styles = QStringLiteral(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:basedOn w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"French\"><w:basedOn w:val=\"Quote\"/><w:rPr><w:lang w:val=\"fr-FR\"/>"
        "</w:rPr></w:style><w:style w:type=\"character\" w:styleId=\"Code\"><w:rPr><w:noProof/></w:rPr></w:style>");
    test::DocxFixture withoutMarks;
    const auto run = [](const QString &properties, const QString &text) {
        return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(properties, text.toHtmlEscaped());
    };
    for (int written = 0, k = 0; written < words; ++k) {
        QString markedXml;
        QString plainXml;
        switch (k % 4) {
        case 0:
        case 2: {
            const QString a = sentence(English, 12, random, 0.01);
            const QString b = sentence(English, 12, random, 0.01);
            markedXml = QStringLiteral("<w:p>%1%2</w:p>").arg(run({}, a + u' '), run({}, b));
            plainXml = markedXml;
            written += 24;
            break;
        }
        case 1: {
            const QString text = sentence(French, 20, random, 0);
            markedXml = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"French\"/></w:pPr>%1</w:p>").arg(run({}, text));
            plainXml = QStringLiteral("<w:p>%1</w:p>").arg(run({}, text));
            written += 20;
            break;
        }
        case 3: {
            const QString german = sentence(German, 14, random, 0);
            const QString code = sentence(Code, 4, random, 0);
            markedXml = QStringLiteral("<w:p>%1%2</w:p>")
                            .arg(run(QStringLiteral("<w:rPr><w:lang w:val=\"de-DE\"/></w:rPr>"), german + u' '),
                                 run(QStringLiteral("<w:rPr><w:rStyle w:val=\"Code\"/></w:rPr>"), code));
            plainXml = QStringLiteral("<w:p>%1%2</w:p>").arg(run({}, german + u' '), run({}, code));
            written += 18;
            break;
        }
        }
        withMarks.rawBody += markedXml;
        withoutMarks.rawBody += plainXml;
    }
    withMarks.write(marked);
    withoutMarks.write(plain);
}

// Seconds to open and read every document, best of three; with marks also reads them.
double openSeconds(const QStringList &documents, bool withMarks)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : documents) {
            const auto document = engine::openDocument(path);
            const QString text = document->mainStory().text();
            if (withMarks)
                (void)document->mainStory().markedSpans();
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int docs = 30;
    int words = 1500;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--docs"))
            docs = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--words"))
            words = args.at(i + 1).toInt();
    }
    SilentPrompts prompts;
    core::Prompts::install(&prompts);
    QTemporaryDir dir;
    QRandomGenerator random(23);
    QStringList marked;
    QStringList plain;
    for (int i = 0; i < docs; ++i) {
        marked << dir.filePath(QStringLiteral("marked-%1.docx").arg(i));
        plain << dir.filePath(QStringLiteral("plain-%1.docx").arg(i));
        writeDocuments(marked.last(), plain.last(), words, random);
    }
    qputenv("TEMP", dir.path().toLocal8Bit());

    const auto english = word::Speller::forLanguage(QStringLiteral("en_US"));
    word::Speller::setDefault(english);
    const auto dictionaries = word::LanguageDictionaries::forRun(english);
    QElapsedTimer loading;
    loading.start();
    const bool french = dictionaries->forLanguage(QStringLiteral("fr-FR")) != nullptr;
    const bool german = dictionaries->forLanguage(QStringLiteral("de-DE")) != nullptr;
    const double loadSeconds = loading.nsecsElapsed() / 1e9;

    // Warm up the caches of the file system and the speller.
    openSeconds(marked, true);
    const double engineMarked = openSeconds(marked, true);
    const double enginePlain = openSeconds(plain, false);

    // Each document's text and marks are read as the run reads them (their cost is the engine's,
    // above); the lookup is timed on its own.
    std::vector<std::pair<QString, std::vector<engine::MarkedSpan>>> read;
    for (const QString &path : std::as_const(marked))
        read.emplace_back(word::ReadDocumentText(path), word::ReadDocumentMarks(path));
    QElapsedTimer lookupTimer;
    lookupTimer.start();
    qint64 looked = 0;
    for (const auto &[text, marks] : read) {
        word::LanguageLookup lookup(marks, *dictionaries);
        const word::LetterRuns letters(text);
        qsizetype start = -1;
        for (qsizetype i = 0; i <= text.size();) {
            qsizetype width = 1;
            const bool letter = i < text.size() && letters.continuesRun(i, start >= 0, width);
            if (letter && start < 0)
                start = i;
            if (!letter && start >= 0) {
                looked += lookup.at(start, QStringView(text).mid(start, i - start)).speller ? 1 : 0;
                start = -1;
            }
            i += width;
        }
    }
    const double lookupSeconds = lookupTimer.nsecsElapsed() / 1e9;

    BenchFrontEnd frontEnd;
    frontEnd.documents = marked;
    frontEnd.folder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(frontEnd.folder);
    SpellCheckRun spellCheckRun({frontEnd, frontEnd, frontEnd, frontEnd, nullptr, nullptr, {}, false});
    const auto context = RunContext::withSpeller(english, RunContext::defaultAuthor(), dictionaries);
    QElapsedTimer runTimer;
    runTimer.start();
    spellCheckRun.execute(*context);
    const double runSeconds = runTimer.nsecsElapsed() / 1e9;

    const double extra = std::max(0.0, engineMarked - enginePlain) + lookupSeconds;
    std::printf("%d documents of about %d words (French dictionary %s, German %s), %lld words looked up\n", docs,
                words, french ? "loaded" : "missing", german ? "loaded" : "missing", looked);
    std::printf("run (marked documents, no saving)       %8.3f s\n", runSeconds);
    std::printf("engine: open + read, marked             %8.3f s\n", engineMarked);
    std::printf("engine: open + read, unmarked           %8.3f s\n", enginePlain);
    std::printf("lookup: marks + a dictionary per word   %8.3f s\n", lookupSeconds);
    std::printf("loading fr_FR and de_DE (once per run)  %8.3f s\n", loadSeconds);
    std::printf("extra work of language lookup           %8.3f s = %.1f%% of the run\n", extra,
                100.0 * extra / runSeconds);
    core::Prompts::install(nullptr);
    return 0;
}
