// SPDX-License-Identifier: GPL-3.0-or-later
// Document engine benchmark, run by hand:
//   bench_engine [--words N] [--keep FILE] [--dir FOLDER] [--memory] [--open FILE]
// Generates a .docx of N words (default 60,000) as a word processor writes one (paragraphs of
// several runs with changing formatting, proofing marks, bookmarks, tables, a header and a footer),
// then measures:
//   open + main-story text (a fresh open each time),
//   a replace-all + save cycle on the kept document (the document cache's path for one working copy).
// --dir puts the working copy of the cycles in FOLDER (e.g. a tmpfs, to tell the engine's share of a
// save from the disk's flush). --memory opens, reads, replaces and saves once and exits, for
// /usr/bin/time -v, and shows the peak resident memory after each step; with --open FILE it does
// so for an existing document instead of a generated one (a refused one shows its error).

#include "engine/Document.h"
#include "engine/DocumentCache.h"
#include "engine/ZipPackage.h"

#include "core/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orv::engine;

namespace {

// Only "teh" and "recieve" get proof marks in the generated text. The other misspellings appear as
// plain words, so the correction cycles below still find them.
const char *const Vocabulary[] = {
    "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on", "not",
    "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they", "you", "were",
    "their", "one", "all", "we", "can", "her", "has", "there", "been", "if", "more", "when", "will", "would",
    "who", "so", "no", "document", "spelling", "checker", "paragraph", "formatting", "revision", "quarterly",
    "report", "committee", "approval", "teh", "recieve", "seperate", "occured", "definately", "sandwich"};

// The fixed seed makes the generated text the same on every run for a given word count. A table
// adds 9 words at once, so it can take written past words. In that case the paragraph that follows
// it gets no words but is still written.
QByteArray generateDocumentXml(int words)
{
    QRandomGenerator random(42);
    const int vocabulary = int(sizeof(Vocabulary) / sizeof(*Vocabulary));
    QByteArray body;
    // About 40 bytes of markup per word is reserved up front, to spare repeated growth of the
    // body.
    body.reserve(words * 40);
    int written = 0;
    int paragraphs = 0;
    while (written < words) {
        ++paragraphs;
        // Paragraphs 40, 80, 120 and so on are each preceded by a 3 by 3 table with one word per
        // cell.
        if (paragraphs % 40 == 0) {
            // A small table now and then.
            body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
            for (int row = 0; row < 3; ++row) {
                body += "<w:tr>";
                for (int cell = 0; cell < 3; ++cell) {
                    body += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>";
                    body += Vocabulary[random.bounded(vocabulary)];
                    body += "</w:t></w:r></w:p></w:tc>";
                    ++written;
                }
                body += "</w:tr>";
            }
            body += "</w:tbl>";
        }
        body += "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\"><w:pPr><w:spacing w:after=\"120\"/></w:pPr>";
        // bounded(60) gives 0 to 59, so a paragraph has 40 to 99 words, fewer if the target is
        // reached first.
        const int length = 40 + int(random.bounded(60));
        int inRun = 0;
        QByteArray runText;
        // Writes the pending text as one run in the current weight and empties it; with nothing
        // pending it writes nothing. Text starting or ending with a space gets
        // xml:space="preserve" so the space is kept.
        const auto flush = [&](bool bold) {
            if (runText.isEmpty())
                return;
            body += "<w:r w:rsidRPr=\"00D4E5F6\">";
            body += bold ? "<w:rPr><w:b/><w:lang w:val=\"en-US\"/></w:rPr>" : "<w:rPr><w:lang w:val=\"en-US\"/></w:rPr>";
            body += runText.startsWith(' ') || runText.endsWith(' ') ? "<w:t xml:space=\"preserve\">" : "<w:t>";
            body += runText;
            body += "</w:t></w:r>";
            runText.clear();
        };
        bool bold = false;
        for (int i = 0; i < length && written < words; ++i, ++written) {
            const char *word = Vocabulary[random.bounded(vocabulary)];
            // A misspelt word is flushed into a run of its own between spellStart and spellEnd
            // marks. Its trailing space then starts the next run, which is why that run needs
            // xml:space="preserve".
            const bool misspelt = std::strcmp(word, "teh") == 0 || std::strcmp(word, "recieve") == 0;
            if (misspelt) {
                flush(bold);
                body += "<w:proofErr w:type=\"spellStart\"/>";
                runText = word;
                flush(bold);
                body += "<w:proofErr w:type=\"spellEnd\"/>";
                runText = " ";
            } else {
                runText += word;
                runText += ' ';
            }
            // The run-length threshold is drawn afresh at each word, from 6 to 15. A run thus ends
            // at a varying length, after which bold is switched for the next run.
            if (++inRun >= 6 + int(random.bounded(10))) {
                flush(bold);
                bold = !bold;
                inRun = 0;
                // About one run end in twenty adds an empty bookmark. Its id and name come from
                // the word count so far.
                if (random.bounded(20) == 0)
                    body += "<w:bookmarkStart w:id=\"" + QByteArray::number(written) + "\" w:name=\"b"
                        + QByteArray::number(written) + "\"/><w:bookmarkEnd w:id=\"" + QByteArray::number(written)
                        + "\"/>";
            }
        }
        flush(bold);
        body += "</w:p>";
    }
    // The header and footer references use rId2 and rId3, which the package's
    // word/_rels/document.xml.rels maps to header1.xml and footer1.xml.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>"
        + body
        + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/><w:footerReference w:type=\"default\" "
          "r:id=\"rId3\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>";
}

// Writes the smallest package the document needs: the content types, the root relationship to
// document.xml, the document's relationships and one header and footer. The header holds a "teh"
// of its own.
bool writeDocx(const QString &path, const QByteArray &documentXml)
{
    const QByteArray ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const std::vector<std::pair<const char *, QByteArray>> entries = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
         "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
         "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/"
         "document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
         "wordprocessingml.header+xml\"/><Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd."
         "openxmlformats-officedocument.wordprocessingml.footer+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"http://schemas."
         "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
         "org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", documentXml},
        {"word/_rels/document.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"http://schemas."
         "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId2\" Type=\"http://schemas."
         "openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/><Relationship "
         "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
         "Target=\"footer1.xml\"/></Relationships>"},
        {"word/header1.xml", "<?xml version=\"1.0\"?><w:hdr " + ns + "><w:p><w:r><w:t>Quarterly teh report</w:t></w:r></w:p></w:hdr>"},
        {"word/footer1.xml", "<?xml version=\"1.0\"?><w:ftr " + ns + "><w:p><w:r><w:t>Page footer</w:t></w:r></w:p></w:ftr>"},
    };
    int error = 0;
    // ZIP_CREATE | ZIP_TRUNCATE creates the file or empties an existing one. With no archive,
    // false is returned before anything is added.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, bytes] : entries)
        zip_file_add(archive, name, zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0);
    // Success means zip_close managed to write the whole archive.
    return zip_close(archive) == 0;
}

// Takes a copy to sort. For an even count it returns the upper of the two middle values: four
// values give index 2. It needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peak resident memory so far, in MiB.
double peakMiB()
{
    // Reads VmHWM from Linux's /proc/self/status, given in kB. "VmHWM:   204800 kB" becomes 204800
    // / 1024 = 200 MiB. The result is -1 if the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Opens, reads, replaces "teh" with "the" in the main story only and saves with fast compression,
// printing the peak after the early steps. A refused document prints its error, and the function
// still returns 0.
int measureMemory(const QString &source, const QString &saved)
{
    std::printf("peak before opening: %.0f MiB\n", peakMiB());
    try {
        auto document = openDocument(source);
        std::printf("peak after opening: %.0f MiB\n", peakMiB());
        const QString text = document->mainStory().text();
        std::printf("peak after reading the text: %.0f MiB\n", peakMiB());
        const int count = document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
        document->saveAs(saved, Document::Compression::Fast);
        std::printf("text %lld characters, %d replacements\n", qint64(text.size()), count);
    } catch (const orv::core::Failure &failure) {
        std::printf("refused: %s\n", qPrintable(failure.description()));
    }
    std::printf("peak: %.0f MiB\n", peakMiB());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int words = 60000;
    QString keep;
    QString workFolder;
    bool memoryOnly = false;
    QString existing;
    const QStringList args = app.arguments();
    // A value option given as the last argument is ignored, as is any unknown argument. A
    // non-numeric --words value becomes 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--words") && i + 1 < args.size())
            words = args[++i].toInt();
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            workFolder = args[++i];
        else if (args[i] == QLatin1String("--memory"))
            memoryOnly = true;
        else if (args[i] == QLatin1String("--open") && i + 1 < args.size())
            existing = args[++i];
    }

    QTemporaryDir temp;
    // --open skips the generated document and every timing, whatever other options are given.
    if (!existing.isEmpty())
        return measureMemory(existing, temp.filePath(QStringLiteral("saved.docx")));
    // With --keep the generated document is written to that path, so it outlives the temporary
    // folder.
    const QString source = keep.isEmpty() ? temp.filePath(QStringLiteral("bench.docx")) : keep;
    {
        // Generated in a scope of its own, so that the generator's memory is not counted with the engine's.
        const QByteArray xml = generateDocumentXml(words);
        if (!writeDocx(source, xml)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
        std::printf("document: %d words, document.xml %.2f MB, file %.2f MB\n", words, xml.size() / 1048576.0,
                    QFile(source).size() / 1048576.0);
    }

    if (memoryOnly)
        return measureMemory(source, temp.filePath(QStringLiteral("saved.docx")));

    // Open + read, a fresh open every time.
    std::vector<double> reads;
    qsizetype characters = 0;
    // Fifteen fresh opens; characters keeps the count of the last one, which is the same each time
    // for the same file.
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto document = openDocument(source);
        characters = document->mainStory().text().size();
        reads.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("open + main-story text (%lld characters): median %.1f ms, min %.1f ms over %zu runs\n",
                qint64(characters), median(reads), *std::min_element(reads.begin(), reads.end()), reads.size());

    // Replace-all + save cycles on one working copy kept by the cache, as a run applies corrections.
    QTemporaryDir work(workFolder.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_engine-XXXXXX")
                                            : workFolder + QStringLiteral("/bench_engine-XXXXXX"));
    const QString copy = work.filePath(QStringLiteral("working.docx"));
    QFile::copy(source, copy);
    DocumentCache cache;
    // The working copy is opened once before any timing. The timed cycles therefore measure
    // reopening through the cache rather than its first load.
    cache.open(copy);
    // The last five pairs undo the first five, so every round has misspellings to fix instead of
    // finding nothing after the first.
    const std::pair<const char *, const char *> corrections[] = {
        {"teh", "the"}, {"recieve", "receive"}, {"seperate", "separate"}, {"occured", "occurred"},
        {"definately", "definitely"}, {"the", "teh"}, {"receive", "recieve"}, {"separate", "seperate"},
        {"occurred", "occured"}, {"definitely", "definately"}};
    // (the fifth correction's way back, "the" to "teh", is the heavy case: every "the" of the text.)
    std::vector<double> replaces;
    std::vector<double> cycles;
    int replaced = 0;
    // Three rounds of ten pairs give 30 cycles.
    for (int round = 0; round < 3; ++round) {
        for (const auto &[find, replacement] : corrections) {
            QElapsedTimer timer;
            timer.start();
            const auto document = cache.open(copy);
            replaced += document->mainStory().replaceAll(QString::fromLatin1(find), QString::fromLatin1(replacement));
            // The replace time and the cycle time come from the same timer without a restart. The
            // cycle figure therefore includes the open and the replace as well as the save.
            replaces.push_back(timer.nsecsElapsed() / 1e6);
            // The cache saves the document back over the working copy it was opened from, ready
            // for the next cycle.
            cache.saveAs(document, copy, Document::Compression::Fast);
            cycles.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("replace-all alone: median %.2f ms; replace-all + save (store, rename): median %.1f ms, "
                "min %.1f ms, max %.1f ms over %zu cycles (%d replacements in all)\n",
                median(replaces), median(cycles), *std::min_element(cycles.begin(), cycles.end()),
                *std::max_element(cycles.begin(), cycles.end()), cycles.size(), replaced);

    // The final save of a run, compressed.
    QElapsedTimer timer;
    timer.start();
    // The last save goes to another file with full compression, unlike the fast saves of the
    // cycles.
    cache.open(copy)->saveAs(temp.filePath(QStringLiteral("final.docx")), Document::Compression::Full);
    std::printf("final save (deflate): %.1f ms\n", timer.nsecsElapsed() / 1e6);
    return 0;
}
