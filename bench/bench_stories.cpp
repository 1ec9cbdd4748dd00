// SPDX-License-Identifier: GPL-3.0-or-later
// What reading every story costs, run by hand:
//   bench_stories [--words N] [--runs R]
// Generates a .docx of N words of main text (default 60,000) in three sections, each with a
// first-page, an even-page and a usual header and footer, and with a footnote every 20 paragraphs,
// the same document without the notes, headers and footers, and an .odt of the same shape; then
// measures, each with a fresh open (median of R runs, default 15; the four readings take turns in
// each round, and both wall time and the process's CPU time are given, as other work on the machine
// inflates the wall time):
//   main text only: open + the main story's text (what a check read before every story was read),
//   every story:    open + the text of every story (engine::Document::stories).
//
// Measured (RelWithDebInfo, 41 runs, 3 repeats, 2 cores shared with two other busy processes,
// load average about 4), CPU time, every story against main text only on the document with them:
//   before: .docx +36.9% to +39.0% (5.6 -> 7.8 ms), .odt +12.1% to +12.5%: the main part's
//           relationships were parsed again for each of the 18 header and footer references, the
//           whole main part was walked once for footnote and once for endnote references (and the
//           ODF text once for text boxes and once more for notes), and each part built its own
//           element-name tables;
//   after:  .docx +6.7% to +9.6% (5.5 -> 5.9 ms), .odt +6.3% to +8.2%, for +3.5% more text.

#include "engine/Document.h"

#include "core/ErrorReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

using namespace orv::engine;

namespace {

const char *const Vocabulary[] = {
    "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on", "not",
    "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they", "you", "were",
    "their", "one", "all", "we", "can", "her", "has", "there", "been", "if", "more", "when", "will", "would",
    "document", "spelling", "checker", "paragraph", "report", "committee", "approval", "teh", "recieve"};

struct Shape
{
    int words = 60000;
    bool extras = true; // sections' headers and footers, footnotes
};

QByteArray words(QRandomGenerator &random, int count)
{
    const int vocabulary = int(sizeof(Vocabulary) / sizeof(*Vocabulary));
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += Vocabulary[random.bounded(vocabulary)];
    }
    return text;
}

const char *const WordNamespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

bool writeZip(const QString &path, const std::map<QByteArray, QByteArray> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, bytes] : entries)
        zip_file_add(archive, name.constData(),
                     zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0);
    return zip_close(archive) == 0;
}

bool writeDocx(const QString &path, const Shape &shape)
{
    QRandomGenerator random(42);
    std::map<QByteArray, QByteArray> entries;
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                       "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" ContentType=\""
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
    const auto section = [&](int number) {
        if (!shape.extras)
            return QByteArray("<w:sectPr/>");
        QByteArray refs = "<w:sectPr>";
        for (const char *kind : {"header", "footer"}) {
            for (const char *type : {"first", "even", "default"}) {
                const QByteArray name = QByteArray(kind) + QByteArray::number(number) + type;
                refs += "<w:" + QByteArray(kind) + "Reference w:type=\"" + type + "\" r:id=\"rId" + name + "\"/>";
                rels += "<Relationship Id=\"rId" + name + "\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/" + kind + "\" Target=\"" + name + ".xml\"/>";
                const QByteArray root = QByteArray(kind) == "header" ? "hdr" : "ftr";
                entries["word/" + name + ".xml"] = "<?xml version=\"1.0\"?><w:" + root + " " + WordNamespaces
                    + "><w:p><w:r><w:t>" + words(random, 8) + "</w:t></w:r></w:p></w:" + root + ">";
            }
        }
        return refs + "<w:titlePg/></w:sectPr>";
    };

    QByteArray body;
    QByteArray notes = "<?xml version=\"1.0\"?><w:footnotes " + QByteArray(WordNamespaces) + ">";
    int written = 0;
    int paragraphs = 0;
    const int perSection = shape.words / 3 + 1;
    int sections = 0;
    while (written < shape.words) {
        ++paragraphs;
        const int count = 20 + random.bounded(40);
        QByteArray p = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>" + words(random, 3) + " </w:t></w:r><w:r><w:t>"
            + words(random, count - 3) + "</w:t></w:r>";
        if (shape.extras && paragraphs % 20 == 0) {
            p += "<w:r><w:footnoteReference w:id=\"" + QByteArray::number(paragraphs) + "\"/></w:r>";
            notes += "<w:footnote w:id=\"" + QByteArray::number(paragraphs) + "\"><w:p><w:r><w:footnoteRef/></w:r>"
                     "<w:r><w:t xml:space=\"preserve\"> " + words(random, 25) + "</w:t></w:r></w:p></w:footnote>";
        }
        written += count;
        if (written >= perSection * (sections + 1) && written < shape.words)
            p = p.replace("<w:p>", "<w:p><w:pPr>" + section(++sections) + "</w:pPr>");
        body += p + "</w:p>";
    }
    body += section(++sections);
    if (shape.extras) {
        entries["word/footnotes.xml"] = notes + "</w:footnotes>";
        rels += "<Relationship Id=\"rIdNotes\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/footnotes\" Target=\"footnotes.xml\"/>";
    }
    entries["[Content_Types].xml"] = types + "</Types>";
    entries["_rels/.rels"] = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                             "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
                             "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\""
                             "word/document.xml\"/></Relationships>";
    entries["word/_rels/document.xml.rels"] = rels + "</Relationships>";
    entries["word/document.xml"] = "<?xml version=\"1.0\"?><w:document " + QByteArray(WordNamespaces) + "><w:body>"
        + body + "</w:body></w:document>";
    return writeZip(path, entries);
}

bool writeOdt(const QString &path, const Shape &shape)
{
    QRandomGenerator random(42);
    const QByteArray ns = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                          " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                          " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\"";
    QByteArray body;
    int written = 0;
    int paragraphs = 0;
    while (written < shape.words) {
        ++paragraphs;
        const int count = 20 + random.bounded(40);
        body += "<text:p><text:span>" + words(random, 3) + " </text:span>" + words(random, count - 3);
        if (shape.extras && paragraphs % 20 == 0)
            body += "<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
                    "<text:note-body><text:p>" + words(random, 25) + "</text:p></text:note-body></text:note>";
        body += "</text:p>";
        written += count;
    }
    QByteArray masters;
    for (const char *page : {"Standard", "Left", "Right"}) {
        masters += "<style:master-page style:name=\"" + QByteArray(page) + "\">";
        if (shape.extras) {
            for (const char *element : {"header", "header-left", "header-first", "footer", "footer-left", "footer-first"})
                masters += "<style:" + QByteArray(element) + "><text:p>" + words(random, 8) + "</text:p></style:"
                    + element + ">";
        }
        masters += "</style:master-page>";
    }
    return writeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                           {"content.xml", "<?xml version=\"1.0\"?><office:document-content" + ns
                                               + "><office:body><office:text>" + body
                                               + "</office:text></office:body></office:document-content>"},
                           {"styles.xml", "<?xml version=\"1.0\"?><office:document-styles" + ns
                                              + "><office:master-styles>" + masters
                                              + "</office:master-styles></office:document-styles>"},
                           {"META-INF/manifest.xml",
                            "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:"
                            "opendocument:xmlns:manifest:1.0\"><manifest:file-entry manifest:full-path=\"/\" "
                            "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/></manifest:manifest>"}});
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One way of reading a document: its path and what is read after the open.
struct Reading
{
    QString path;
    std::function<qsizetype(Document &)> read;
    std::vector<double> wall; // milliseconds per run
    std::vector<double> cpu;  // milliseconds of the process's CPU time per run
    qsizetype chars = 0;      // characters read
};

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs every reading once per round, in turn, so a change in the machine's load falls on all of
// them alike; each run opens the document afresh.
void measure(std::vector<Reading> &readings, int runs)
{
    for (int i = 0; i < runs; ++i) {
        for (Reading &reading : readings) {
            QElapsedTimer timer;
            const double cpuStart = cpuMilliseconds();
            timer.start();
            auto document = openDocument(reading.path);
            reading.chars = reading.read(*document);
            reading.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            reading.cpu.push_back(cpuMilliseconds() - cpuStart);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Shape shape;
    int runs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--words"))
            shape.words = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, args.at(i + 1).toInt());
    }
    QTemporaryDir dir;
    const auto mainOnly = [](Document &document) { return document.mainStory().text().size(); };
    const auto everyStory = [](Document &document) {
        qsizetype chars = 0;
        for (const PlacedStory &placed : document.stories())
            chars += placed.story->text().size();
        return chars;
    };
    try {
        for (const char *format : {"docx", "odt"}) {
            Shape plain = shape;
            plain.extras = false;
            const QString with = dir.filePath(QStringLiteral("stories.%1").arg(QLatin1String(format)));
            const QString without = dir.filePath(QStringLiteral("plain.%1").arg(QLatin1String(format)));
            const bool docx = QLatin1String(format) == QLatin1String("docx");
            if (!(docx ? writeDocx(with, shape) : writeOdt(with, shape))
                || !(docx ? writeDocx(without, plain) : writeOdt(without, plain))) {
                std::fprintf(stderr, "cannot write the documents\n");
                return 1;
            }
            std::vector<Reading> readings{{without, mainOnly}, {without, everyStory}, {with, mainOnly},
                                          {with, everyStory}};
            measure(readings, runs);
            std::printf(".%s, %d words of main text, %d runs each (median ms of open + read, wall / CPU):\n", format,
                        shape.words, runs);
            const auto share = [](const std::vector<double> &base, const std::vector<double> &more) {
                return (median(more) / median(base) - 1) * 100;
            };
            const Reading &plainMain = readings[0];
            const Reading &plainAll = readings[1];
            const Reading &main = readings[2];
            const Reading &all = readings[3];
            std::printf("  without notes, headers, footers: main text %.2f / %.2f, every story %.2f / %.2f "
                        "(%+.1f%% / %+.1f%%)\n",
                        median(plainMain.wall), median(plainMain.cpu), median(plainAll.wall), median(plainAll.cpu),
                        share(plainMain.wall, plainAll.wall), share(plainMain.cpu, plainAll.cpu));
            std::printf("  with them: main text %.2f / %.2f (%lld chars), every story %.2f / %.2f (%lld chars): "
                        "%+.1f%% / %+.1f%% time for %+.1f%% text\n",
                        median(main.wall), median(main.cpu), (long long)main.chars, median(all.wall),
                        median(all.cpu), (long long)all.chars, share(main.wall, all.wall), share(main.cpu, all.cpu),
                        (double(all.chars) / double(main.chars) - 1) * 100);
        }
    } catch (const orv::core::Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
