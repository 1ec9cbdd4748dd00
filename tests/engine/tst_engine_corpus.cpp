// SPDX-License-Identifier: GPL-3.0-or-later
// Every document of the public corpus through the engine: the readable ones open, give their text,
// take a replace-all and come back from a save with exactly the expected changes; the broken ones
// give a clear error that names the file.

#include "engine/Document.h"
#include "engine/ZipPackage.h"

#include "core/ErrorReport.h"
#include "support/StandaloneWordModel.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace orv::engine;

namespace {

// Root of the test corpus, taken from the ORVANITE_CORPUS macro; readable rows come from its docx
// folder, broken rows from its broken folder.
const QString Corpus = QStringLiteral(ORVANITE_CORPUS);

// The most frequent word of at least four ASCII letters: one that surely occurs, often in
// several letter cases.
// The most common run of four or more ASCII letters, lower case, preferring words on their own: a
// document whose Latin letters all cling to other letters (Chinese, Persian) gives one that is never
// replaced.
QString commonWord(const QString &text)
{
    // Keyed by the lower-case word, so "Report", "REPORT" and "report" share one score.
    QHash<QString, int> counts;
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])[A-Za-z]{4,}(?![A-Za-z])"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A word on its own counts far above any run that is not.
        counts[m.captured().toLower()] +=
            orv::test::IsStandaloneWord(text, m.capturedStart(), m.capturedLength()) ? 1000000 : 1;
    }
    QString best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // best starts empty and counts.value of an empty key is 0, so the first scored word wins.
        // A tie goes to the alphabetically smaller word: "data" and "text" both at 2000000 give
        // "data". With no match at all the result stays empty, which readable() rejects.
        if (it.value() > counts.value(best) || (it.value() == counts.value(best) && it.key() < best))
            best = it.key();
    }
    return best;
}

// What a replace-all must do to a story's text, written independently of the engine: regular
// expressions for the word on its own (StandaloneWordModel.h), and the case rule spelled out.
QString expectedAfterReplace(const QString &text, const QString &find, const QString &replacement, int *count,
                             const std::vector<MarkedSpan> &spans)
{
    QString result;
    qsizetype last = 0;
    *count = 0;
    // The expected text is built piece by piece. Each slice from last up to a match is copied
    // unchanged, then the adjusted replacement is added, and last moves past the match.
    for (const qsizetype start : orv::test::StandaloneWordStarts(text, find)) {
        const QString matched = text.mid(start, find.size());
        // A match that InTextNotToCheck reports is neither counted nor replaced. last stays where
        // it is, so the original word goes out with the next copied slice.
        if (orv::test::InTextNotToCheck(spans, start, find.size(), matched))
            continue;
        QString adjusted = replacement;
        // Case rule: "REPORT" becomes "QZXV", "Report" becomes "Qzxv", and "report" keeps "qzxv".
        // The size check keeps a lone capital letter from counting as all capitals.
        if (matched.size() > 1 && matched == matched.toUpper())
            adjusted = replacement.toUpper();
        else if (matched.at(0).isUpper())
            adjusted[0] = adjusted.at(0).toUpper();
        result += text.mid(last, start - last) + adjusted;
        last = start + find.size();
        ++*count;
    }
    // Appends everything after the last replaced match; with no matches this is the whole text.
    return result + text.mid(last);
}

// Every story's text, taken once before the edit and once after reopening, so both sides cover the
// same stories.
struct StoryTexts
{
    QString main, header, footer;
    QStringList boxes;
};

// A missing header or footer leaves its string empty. Boxes are kept in textBoxes() order, and the
// comparisons later rely on that order.
StoryTexts textsOf(Document &document)
{
    StoryTexts texts;
    texts.main = document.mainStory().text();
    if (Story *header = document.currentPageHeader())
        texts.header = header->text();
    if (Story *footer = document.currentPageFooter())
        texts.footer = footer->text();
    for (Story *box : document.textBoxes())
        texts.boxes.append(box->text());
    return texts;
}

// Raw (still compressed) bytes of every entry, and the uncompressed bytes through the engine's reader.
struct Entry
{
    QByteArray raw;
    QByteArray content;
};

// Returns an empty hash if either the file or libzip's archive cannot be opened.
QHash<QString, Entry> entriesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // ZipPackage supplies the uncompressed content. libzip, opened with ZIP_FL_COMPRESSED,
    // supplies the stored bytes, so a recompressed entry shows up even when its content is equal.
    const ZipPackage package(data, path);
    QHash<QString, Entry> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    for (const QString &name : package.entryNames()) {
        Entry entry;
        entry.content = package.read(name);
        zip_stat_t stat;
        zip_stat(archive, name.toUtf8().constData(), 0, &stat);
        zip_file_t *raw = zip_fopen(archive, name.toUtf8().constData(), ZIP_FL_COMPRESSED);
        // The raw buffer is sized from zip_stat's compressed size and is filled only when the
        // entry opens.
        entry.raw.resize(qsizetype(stat.comp_size));
        if (raw) {
            zip_fread(raw, entry.raw.data(), stat.comp_size);
            zip_fclose(raw);
        }
        entries.insert(name, entry);
    }
    zip_close(archive);
    return entries;
}

} // namespace

// readable runs once per corpus docx file, broken once per named broken file, and
// strictIsRecognised runs once.
class EngineCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void readable_data();
    void readable();
    void broken_data();
    void broken();
    void strictIsRecognised();
};

// One row per file in the docx folder, sorted and named by file name; an empty or missing folder
// fails the data function.
void EngineCorpusTest::readable_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(Corpus + QStringLiteral("/docx"));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void EngineCorpusTest::readable()
{
    QFETCH(QString, path);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());

    // A freshly opened document must be unmodified, its main story must end with the '\r'
    // paragraph mark, and field code text must not show.
    std::unique_ptr<Document> document = openDocument(path);
    QVERIFY(document);
    QVERIFY(!document->isModified());
    const StoryTexts before = textsOf(*document);
    QVERIFY(before.main.endsWith(QLatin1Char('\r')));
    QVERIFY(!before.main.contains(QLatin1String("HYPERLINK \""))); // field codes stay out

    const QString find = commonWord(before.main);
    QVERIFY2(!find.isEmpty(), "no word in the main story");
    const QString replacement = QStringLiteral("qzxv");

    // The expected text and count are worked out before replaceAll, while markedSpans() still
    // describes the unchanged story.
    int expectedCount = 0;
    const QString expectedMain =
        expectedAfterReplace(before.main, find, replacement, &expectedCount, document->mainStory().markedSpans());
    QCOMPARE(document->mainStory().replaceAll(find, replacement), expectedCount);
    QCOMPARE(document->mainStory().text(), expectedMain);
    // The document counts as modified exactly when at least one replacement happened.
    QCOMPARE(document->isModified(), expectedCount > 0);

    StoryTexts expected;
    expected.main = expectedMain;
    // count is shared by every story after the main one; expectedAfterReplace resets it to zero on
    // each call.
    int count = 0;
    if (Story *header = document->currentPageHeader()) {
        expected.header = expectedAfterReplace(before.header, find, replacement, &count, header->markedSpans());
        QCOMPARE(header->replaceAll(find, replacement), count);
    }
    if (Story *footer = document->currentPageFooter()) {
        expected.footer = expectedAfterReplace(before.footer, find, replacement, &count, footer->markedSpans());
        QCOMPARE(footer->replaceAll(find, replacement), count);
    }
    // Box i is paired with before.boxes at i, which holds only if textBoxes() returns the same
    // order as it did in textsOf.
    const std::vector<Story *> boxes = document->textBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        expected.boxes.append(
            expectedAfterReplace(before.boxes.at(qsizetype(i)), find, replacement, &count, boxes[i]->markedSpans()));
        QCOMPARE(boxes[i]->replaceAll(find, replacement), count);
    }

    const QString saved = temp.filePath(QFileInfo(path).fileName());
    // Saving must clear the modified flag; the file goes into the temporary folder under its
    // original name.
    document->saveAs(saved, Document::Compression::Full);
    QVERIFY(!document->isModified());

    // The reopened file must keep the format name and give exactly the expected text in every
    // story.
    std::unique_ptr<Document> reopened = openDocument(saved);
    QCOMPARE(reopened->formatName(), document->formatName());
    const StoryTexts after = textsOf(*reopened);
    QCOMPARE(after.main, expected.main);
    QCOMPARE(after.header, expected.header);
    QCOMPARE(after.footer, expected.footer);
    QCOMPARE(after.boxes, expected.boxes);

    // Entries whose content did not change are copied as stored; only story parts may change, and the
    // parts that content controls are bound to (custom XML, the document's properties), where the
    // bound text takes the same correction and nothing else changes.
    const QHash<QString, Entry> original = entriesOf(path);
    const QHash<QString, Entry> copy = entriesOf(saved);
    // Saving neither adds nor drops an archive entry.
    QCOMPARE(QSet<QString>(copy.keyBegin(), copy.keyEnd()), QSet<QString>(original.keyBegin(), original.keyEnd()));
    static const QRegularExpression storyPart(QStringLiteral("^(word/)?[^/]*(document|header|footer)[^/]*\\.xml$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression boundPart(QStringLiteral("^(customXml/item\\d+|docProps/(core|app))\\.xml$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        const Entry &now = copy.value(it.key());
        // An entry with unchanged content must keep byte-identical compressed data.
        if (now.content == it->content) {
            QVERIFY2(now.raw == it->raw, qPrintable(it.key() + QStringLiteral(" was recompressed")));
        } else if (boundPart.match(it.key()).hasMatch()) {
            // The replacement is undone case-insensitively and both sides are compared in lower
            // case. An original "Report" saved as "Qzxv" comes back as the lower-case find word
            // and matches.
            const QString undone = QString::fromUtf8(now.content).replace(replacement, find, Qt::CaseInsensitive);
            QVERIFY2(undone.toLower() == QString::fromUtf8(it->content).toLower(),
                     qPrintable(it.key() + QStringLiteral(" changed beyond the correction")));
        } else {
            // Any other changed entry must be a story part: an XML name containing document,
            // header or footer, optionally under word/, such as word/footer2.xml.
            QVERIFY2(storyPart.match(it.key()).hasMatch(), qPrintable(it.key() + QStringLiteral(" changed")));
        }
    }
}

// Each row pairs a broken file with a piece of text that its error description must contain.
void EngineCorpusTest::broken_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    const QString b = Corpus + QStringLiteral("/broken/");
    QTest::newRow("OLE with a damaged sector table") << b + QStringLiteral("badfile-01-bad-header.doc")
                                                     << QStringLiteral("Word 97-2003");
    QTest::newRow("encrypted docx") << b + QStringLiteral("bug53475-password-is-pass.docx")
                                    << QStringLiteral("password");
    QTest::newRow("zip directory at a wrong offset")
        << b + QStringLiteral("clusterfuzz-testcase-minimized-POIXWPFFuzzer-4791943399604224.docx")
        << QStringLiteral("zip");
    QTest::newRow("entry with a wrong checksum")
        << b + QStringLiteral("clusterfuzz-testcase-minimized-POIXWPFFuzzer-6733884933668864.docx")
        << QStringLiteral("word/theme/theme1.xml");
    QTest::newRow("DOCTYPE with an external entity") << b + QStringLiteral("ExternalEntityInText.docx")
                                                     << QStringLiteral("DOCTYPE");
    QTest::newRow("encrypted doc") << b + QStringLiteral("password_tika_binaryrc4.doc")
                                   << QStringLiteral("password");
    QTest::newRow("theme package") << b + QStringLiteral("stress025.docx")
                                   << QStringLiteral("not a word-processing document");
    QTest::newRow("encrypted odt") << b + QStringLiteral("testODTEncrypted.odt") << QStringLiteral("OpenDocument");
    QTest::newRow("text file") << b + QStringLiteral("testODTnotaZipFile.odt") << QStringLiteral("not a");
    QTest::newRow("truncated zip") << b + QStringLiteral("truncated62886.docx") << QStringLiteral("zip");
}

// Opening must throw orv::core::Failure. Its description must begin with the path followed by ": "
// and must contain the row's cause.
void EngineCorpusTest::broken()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    try {
        openDocument(path);
        QFAIL("the broken document opened");
    } catch (const orv::core::Failure &failure) {
        const QString description = failure.description();
        QVERIFY2(description.startsWith(path + QStringLiteral(": ")), qPrintable(description));
        QVERIFY2(description.contains(cause), qPrintable(description));
    }
}

// The strict-conformance docx must open, report a format name containing "Strict", and give more
// than ten characters of main text.
void EngineCorpusTest::strictIsRecognised()
{
    const std::unique_ptr<Document> document = openDocument(Corpus + QStringLiteral("/docx/strict.docx"));
    QVERIFY(document->formatName().contains(QLatin1String("Strict")));
    QVERIFY(document->mainStory().text().size() > 10);
}

QTEST_GUILESS_MAIN(EngineCorpusTest)
#include "tst_engine_corpus.moc"
