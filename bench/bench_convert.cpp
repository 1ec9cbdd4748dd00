// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one Word 97-2003 document through the engine, conversions included: open and read
// (LibreOffice converts it to OOXML), a few corrections each opened, replaced through every story
// and saved in place (as a replace-and-save call does), then the final save under another name
// (LibreOffice converts back).
//
//   bench_convert [document.doc] [corrections]
// Defaults: the corpus's parentinvguid.doc (about 141,000 characters) and 5 corrections.
#include "engine/Document.h"

#include "core/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace orv::engine;

namespace {

// Prints the label padded to 44 columns and the milliseconds right-aligned in 8, so the steps read
// as one table.
void report(const char *what, qint64 ms)
{
    std::printf("%-44s %8lld ms\n", what, static_cast<long long>(ms));
}

// The most frequent words of the text, for replacements that really happen.
QStringList frequentWords(const QString &text, int count)
{
    // std::map keeps the words in alphabetical order. The multimap below sorts them by count,
    // highest first. Entries with equal keys keep their insertion order, so ties come out
    // alphabetically. With counts "form" 3, "have" 3 and "text" 5, asking for two gives "text",
    // "form".
    std::map<QString, int> counts;
    // The lookarounds take only whole runs of four or more ASCII letters: "Reports" counts as
    // "reports", while "don't" yields only "don", which is too short. The expression is static, so
    // it is compiled once.
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])[A-Za-z]{4,}(?![A-Za-z])"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        ++counts[it.next().captured().toLower()];
    std::multimap<int, QString, std::greater<>> byCount;
    for (const auto &[w, n] : counts)
        byCount.emplace(n, w);
    QStringList words;
    for (auto it = byCount.begin(); it != byCount.end() && words.size() < count; ++it)
        words << it->second;
    return words;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString source = args.size() > 1 ? args[1] : QStringLiteral(ORVANITE_CORPUS_DIR "/doc/parentinvguid.doc");
    // A non-numeric count gives toInt's 0, so no word is chosen and the correction loop does
    // nothing.
    const int corrections = args.size() > 2 ? args[2].toInt() : 5;

    QTemporaryDir temp;
    // The working copy and output keep the source's suffix, so a .doc still goes through the
    // conversion in and out.
    const QString working = temp.filePath(QStringLiteral("working.") + QFileInfo(source).suffix());
    const QString output = temp.filePath(QStringLiteral("output.") + QFileInfo(source).suffix());
    if (!QFile::copy(source, working)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }

    try {
        QElapsedTimer total;
        total.start();
        QElapsedTimer step;

        step.start();
        // Only the text is kept; the document is opened and dropped in one expression, so the
        // timing holds the open with its conversion.
        QString text = openDocument(working)->mainStory().text();
        report("open + read (conversion in)", step.elapsed());
        std::printf("  %lld characters in the main story\n", static_cast<long long>(text.size()));

        const QStringList words = frequentWords(text, corrections);
        step.start();
        int replaced = 0;
        for (const QString &word : words) {
            // Each correction opens the working copy afresh and saves it in place, so the next one
            // starts from the previous result.
            auto document = openDocument(working);
            replaced += document->mainStory().replaceAll(word, word + QStringLiteral("x"));
            for (Story *box : document->textBoxes())
                replaced += box->replaceAll(word, word + QStringLiteral("x"));
            if (Story *header = document->currentPageHeader())
                replaced += header->replaceAll(word, word + QStringLiteral("x"));
            if (Story *footer = document->currentPageFooter())
                replaced += footer->replaceAll(word, word + QStringLiteral("x"));
            document->saveAs(working, Document::Compression::Fast);
        }
        const qint64 correctionsMs = step.elapsed();
        report(qPrintable(QStringLiteral("%1 corrections (open, replace, save in place)").arg(words.size())), correctionsMs);
        std::printf("  %d replacements, %.0f ms per correction\n", replaced,
                    words.isEmpty() ? 0.0 : double(correctionsMs) / words.size());

        step.start();
        openDocument(working)->saveAs(output, Document::Compression::Full);
        report("final save under another name (conversion out)", step.elapsed());

        report("total", total.elapsed());
        std::printf("  output %lld bytes\n", static_cast<long long>(QFileInfo(output).size()));
    } catch (const orv::core::Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
