// SPDX-License-Identifier: GPL-3.0-or-later
// The Office Open XML engine on small documents built here, one behaviour per table: the main
// story's text, replacements across runs, case and word boundaries, text boxes, the first page's
// header and footer, saving, refusing broken input, and the document cache.

#include "engine/Document.h"
#include "engine/DocumentCache.h"
#include "engine/FindReplace.h"
#include "engine/ZipPackage.h"

#include "engine/XmlPart.h"

#include "core/ErrorReport.h"
#include "support/DocxFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <zip.h>

#include <map>
#include <thread>
#include <unistd.h>

using namespace orv::engine;

namespace {

// Declared on the root of every generated part, so that the w, r, mc, wps, v and m prefixes used
// in the bodies below resolve. The strict and other-prefix rows of prefixesAndStrict build their
// own root without these declarations.
const char *const Namespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";

// The default main-part content type of Fixture. saveReplacesTargetAndKeepsFormat swaps in a
// macro-enabled template type, and rejectsBrokenInput swaps in a workbook type to provoke a
// refusal.
const QByteArray DocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// A small .docx written entry by entry; the parts are given as text.
struct Fixture
{
    // Paragraphs and section properties that documentWith places inside w:body; they are ignored
    // once documentXml is non-empty.
    QByteArray body;
    QByteArray mainContentType = DocumentType;
    QByteArray documentXml; // when set, the whole main part, body ignored
    // Each key also fixes the relationship Id "rId" + name, which is why section properties in the
    // tests refer to rIdheader1, rIdfooter2 and so on. A key starting with "header" gets the
    // header content type and relationship type; every other key is treated as a footer.
    std::map<QByteArray, QByteArray> headersFooters; // "header1" -> its XML
    std::map<QByteArray, QByteArray> extraEntries;   // more parts, by entry name
    QByteArray extraDocumentRels;                    // more relationships of the main part
    QByteArray extraPackageRels;                     // more relationships of the package

    // Builds the complete entry map from the fields. Because std::map orders its keys, write adds
    // the entries in sorted name order. The content types, the package relationships and the main
    // part's relationships are rebuilt on every call, so changing a field and calling write again
    // produces a consistent package.
    std::map<QByteArray, QByteArray> entries() const
    {
        std::map<QByteArray, QByteArray> e;
        // Content types start with Defaults for .rels and .xml and an Override for the main part;
        // the loop below appends one Override per header or footer before the list is closed.
        QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                           "<Override PartName=\"/word/document.xml\" ContentType=\"" + mainContentType + "\"/>";
        // Left open here and closed only once the entry map is built, so the header and footer
        // relationships from the loop and extraDocumentRels all land inside it.
        QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (const auto &[name, xml] : headersFooters) {
            // For example, "footer2" yields kind "footer", the Override /word/footer2.xml and the
            // relationship rIdfooter2 with target footer2.xml.
            const QByteArray kind = name.startsWith("header") ? "header" : "footer";
            types += "<Override PartName=\"/word/" + name + ".xml\" ContentType=\"application/vnd.openxmlformats-"
                     "officedocument.wordprocessingml." + kind + "+xml\"/>";
            rels += "<Relationship Id=\"rId" + name + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                    "2006/relationships/" + kind + "\" Target=\"" + name + ".xml\"/>";
            // Stored under word/ because relationship targets are resolved relative to
            // word/document.xml.
            e["word/" + name + ".xml"] = xml;
        }
        e["[Content_Types].xml"] = types + "</Types>";
        // The package relationship that points to the main part; extraPackageRels appends more,
        // such as the core-properties link used by boundContentControls.
        e["_rels/.rels"] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/officeDocument\" Target=\"word/document.xml\"/>"
            + extraPackageRels + "</Relationships>";
        e["word/_rels/document.xml.rels"] = rels + extraDocumentRels + "</Relationships>";
        for (const auto &[name, bytes] : extraEntries)
            e[name] = bytes;
        // An empty documentXml means the part is built from body; rejectsBrokenInput relies on
        // this to supply whole malformed parts instead.
        e["word/document.xml"] = documentXml.isEmpty() ? documentWith(body) : documentXml;
        // A minimal styles part, so the package is not missing one;
        // saveReplacesTargetAndKeepsFormat compares its compression method before and after a
        // save.
        e["word/styles.xml"] = "<?xml version=\"1.0\"?><w:styles " + QByteArray(Namespaces) + "/>";
        return e;
    }

    // Wraps a body in an XML declaration, a CRLF and a w:document root carrying every namespace in
    // Namespaces. rejectsBrokenInput also calls it directly and then edits or corrupts the result.
    static QByteArray documentWith(const QByteArray &body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document " + QByteArray(Namespaces)
            + "><w:body>" + body + "</w:body></w:document>";
    }
    // One paragraph with one run holding text, under a root named w: + element (the tests pass
    // "hdr" or "ftr"). The story read from it is therefore that text followed by "\r".
    static QByteArray headerFooter(const char *element, const QByteArray &text)
    {
        return "<?xml version=\"1.0\"?><w:" + QByteArray(element) + " " + QByteArray(Namespaces) + "><w:p><w:r><w:t>"
            + text + "</w:t></w:r></w:p></w:" + QByteArray(element) + ">";
    }

    // Creates the archive, or empties an existing one, at path. The buffers are handed to libzip
    // without ownership (last argument 0), and libzip reads sources when zip_close runs. That is
    // why the entry map is held in a local for the whole function rather than rebuilt in the loop.
    // Returns path, so a call can feed straight into openDocument.
    QString write(const QString &path) const
    {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        const auto all = entries();
        for (const auto &[name, bytes] : all) {
            zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        zip_close(archive);
        return path;
    }
};

// The content is inserted unescaped, so callers can pass whole runs, properties or other markup.
QByteArray paragraph(const QByteArray &content)
{
    return "<w:p>" + content + "</w:p>";
}

// The text is inserted unescaped and without xml:space, which lets rows pass entity references
// such as "&amp;" and nested references such as footnote runs.
QByteArray run(const QByteArray &text)
{
    return "<w:r><w:t>" + text + "</w:t></w:r>";
}

// Reads the whole file and returns one entry through ZipPackage, or an empty array if the file
// cannot be opened. Tests compare the bytes of a part before and after a save with it.
QByteArray entryOf(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ZipPackage(file.readAll(), path).read(name);
}

// Returns the bytes between "<w:body>" and "</w:body>", where 8 is the length of the opening tag.
// It relies on the body tag being written with the w prefix and no attributes, as Fixture writes
// it and the saved files are expected to keep it.
QByteArray bodyOf(const QString &path)
{
    const QByteArray xml = entryOf(path, QStringLiteral("word/document.xml"));
    const qsizetype from = xml.indexOf("<w:body>") + 8;
    return xml.mid(from, xml.indexOf("</w:body>") - from);
}

// Returns the libzip compression method recorded for one entry, for example ZIP_CM_STORE for
// stored data or ZIP_CM_DEFLATE for deflated data.
int compressionMethod(const QString &path, const char *entry)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    zip_stat(archive, entry, 0, &stat);
    zip_close(archive);
    return stat.comp_method;
}

// Builds one run holding the same text box twice: a DrawingML shape in the Choice branch and a VML
// shape in the Fallback. The tests expect the pair to count as one text-box story, whose
// replacements reach both copies on save.
QByteArray boxes(const QByteArray &choiceText, const QByteArray &fallbackText)
{
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:wsp><wps:txbx><w:txbxContent>"
        + paragraph(run(choiceText)) + "</w:txbxContent></wps:txbx></wps:wsp></w:drawing></mc:Choice><mc:Fallback>"
          "<w:pict><v:shape><v:textbox><w:txbxContent>" + paragraph(run(fallbackText))
        + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

} // namespace

// Each *_data slot adds rows with QTest::newRow, and the slot of the same name runs once per row,
// reading the row through QFETCH.
class EngineTest : public QObject
{
    Q_OBJECT

private slots:
    void mainText_data();
    void mainText();
    void prefixesAndStrict_data();
    void prefixesAndStrict();
    void replaceAcrossRuns_data();
    void replaceAcrossRuns();
    void caseAndWordBoundaries_data();
    void caseAndWordBoundaries();
    void standaloneWords_data();
    void standaloneWords();
    void textBoxCopiesStayIdentical();
    void firstPageHeaderAndFooter_data();
    void firstPageHeaderAndFooter();
    void everyStoryOnceInOrder();
    void notesNumberedByTheirFirstReferenceAnywhere();
    void saveReplacesTargetAndKeepsFormat();
    void saveFailureLeavesTarget_data();
    void saveFailureLeavesTarget();
    void rejectsBrokenInput_data();
    void rejectsBrokenInput();
    void boundContentControls_data();
    void boundContentControls();
    void doctypeWithoutDeclarationsIsKept_data();
    void doctypeWithoutDeclarationsIsKept();
    void partsKeepWhatTheirCharactersMean_data();
    void partsKeepWhatTheirCharactersMean();
    void entryLimits();
    void deepButSaneNesting_data();
    void deepButSaneNesting();
    void memoryBudget_data();
    void memoryBudget();
    void cacheKeepsDocumentWhileFileUnchanged();
    void cacheServesThreadsOnDifferentPaths();

private:
    // Holds every file the slots write for the whole run. Rows reuse the same file names, and
    // Fixture::write truncates, so each row starts from its own content.
    QTemporaryDir m_temp;
    QString path(const QString &name) const { return m_temp.filePath(name); }
};

// Expected story text uses "\r" for each paragraph end, "\r\a" to close a table cell or row, "\t"
// for a tab, "\v" for a line break and "\f" for a page break.
void EngineTest::mainText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // Each paragraph ends with "\r", so the empty third paragraph adds only its mark: "One two" +
    // "\r" + "\r".
    QTest::newRow("paragraphs, the last one empty") << paragraph(run("One") + run(" two")) + "<w:p/>"
                                                    << QStringLiteral("One two\r\r");
    // Traced: cell one gives "a\r\a"; cell two gives "b\r" then "c\r\a", since only the last
    // paragraph of a cell takes the cell mark; the row end adds "\r\a"; and the paragraph after
    // the table adds "\r".
    QTest::newRow("table: cells and rows end with \\r\\a")
        << "<w:tbl><w:tr><w:tc>" + paragraph(run("a")) + "</w:tc><w:tc>" + paragraph(run("b")) + paragraph(run("c"))
               + "</w:tc></w:tr></w:tbl>" + paragraph("")
        << QStringLiteral("a\r\ab\rc\r\a\r\a\r");
    // The inner cell gives "in\r\a" and the inner row "\r\a". The empty paragraph that must close
    // the outer cell gives "\r\a", the outer row another "\r\a", and the final paragraph "\r":
    // four pairs in all.
    QTest::newRow("nested table")
        << "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc>" + paragraph(run("in")) + "</w:tc></w:tr></w:tbl>" + paragraph("")
               + "</w:tc></w:tr></w:tbl>" + paragraph("")
        << QStringLiteral("in\r\a\r\a\r\a\r\a\r");
    // The symbol's w:char hex value becomes the character with that code as it stands; the font
    // attribute does not change it.
    QTest::newRow("tab, line break, page break, symbol")
        << paragraph("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/>"
                     "<w:sym w:font=\"Wingdings\" w:char=\"F0E0\"/></w:r>")
        << QStringLiteral("a\tb\vc\f") + QChar(0xF0E0) + QStringLiteral("\r");
    // Instruction text between the begin and separate markers stays out of the story; the result
    // between separate and end is read, as is the text after the field.
    QTest::newRow("field code out, result in")
        << paragraph("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> HYPERLINK \"x\" </w:instrText>"
                     "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("link")
                     + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run(" after"))
        << QStringLiteral("link after\r");
    // The inner PAGE field and its result "1" both sit inside the outer field's code, so only the
    // outer result "yes" is read.
    QTest::newRow("nested field in a field code stays out")
        << paragraph("<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>IF </w:instrText>"
                     "<w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText>"
                     "<w:fldChar w:fldCharType=\"separate\"/><w:t>1</w:t><w:fldChar w:fldCharType=\"end\"/>"
                     "<w:instrText> = 1 \"yes\"</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>yes</w:t>"
                     "<w:fldChar w:fldCharType=\"end\"/></w:r>")
        << QStringLiteral("yes\r");
    // The w:instr attribute is never text; only the runs inside the simple field are.
    QTest::newRow("simple field result in") << paragraph("<w:fldSimple w:instr=\" PAGE \">" + run("3") + "</w:fldSimple>")
                                            << QStringLiteral("3\r");
    // Of the four revision kinds, deleted and moved-from text is dropped while inserted and
    // moved-to text is read; the spaces come from inside the runs.
    QTest::newRow("deleted and moved-away text out, inserted and moved-in in")
        << paragraph("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>gone </w:delText></w:r></w:del>"
                     "<w:ins w:id=\"2\" w:author=\"a\">" + run("new ") + "</w:ins>"
                     "<w:moveFrom w:id=\"3\" w:author=\"a\">" + run("old ") + "</w:moveFrom>"
                     "<w:moveTo w:id=\"4\" w:author=\"a\">" + run("moved") + "</w:moveTo>")
        << QStringLiteral("new moved\r");
    // Neither the text box nor the footnote reference adds anything to the main story; the box
    // becomes a story of its own (see textBoxCopiesStayIdentical).
    QTest::newRow("text box and note reference out")
        << paragraph(run("a") + boxes("box", "box") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" + run("b"))
        << QStringLiteral("ab\r");
    // Content controls, hyperlinks, smart tags and custom XML elements are transparent, including
    // a control nested inside the paragraph.
    QTest::newRow("content controls, hyperlink, smart tag, custom XML in")
        << "<w:sdt><w:sdtContent>" + paragraph("<w:hyperlink r:id=\"rId9\">" + run("one") + "</w:hyperlink>"
               "<w:smartTag w:uri=\"u\" w:element=\"e\">" + run(" two") + "</w:smartTag>"
               "<w:customXml w:element=\"c\">" + run(" three") + "</w:customXml>"
               "<w:sdt><w:sdtContent>" + run(" four") + "</w:sdtContent></w:sdt>") + "</w:sdtContent></w:sdt>"
        << QStringLiteral("one two three four\r");
    // Only the Choice branch is read, so the fallback text "old" is absent.
    QTest::newRow("one branch of alternate content")
        << paragraph("<w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>new</w:t></mc:Choice>"
                     "<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r>")
        << QStringLiteral("new\r");
    // A run holding nothing but a space marked xml:space="preserve" keeps that space between "a"
    // and "b".
    QTest::newRow("space-only run kept") << paragraph(run("a") + "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>" + run("b"))
                                         << QStringLiteral("a b\r");
    // Text in an Office Math run (m:t) is read like ordinary run text.
    QTest::newRow("equation text in") << paragraph(run("x ") + "<m:oMath><m:r><m:t>y=2</m:t></m:r></m:oMath>")
                                      << QStringLiteral("x y=2\r");
    // Entity references are decoded in the story text.
    QTest::newRow("escaped characters") << paragraph(run("a &amp; b &lt;c&gt;")) << QStringLiteral("a & b <c>\r");
}

// Every row writes text.docx again, which truncates the previous row's archive.
void EngineTest::mainText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    Fixture fixture;
    fixture.body = body;
    const auto document = openDocument(fixture.write(path(QStringLiteral("text.docx"))));
    QCOMPARE(document->mainStory().text(), text);
}

// The first row keeps the usual namespace under the prefix x, so elements must be matched by
// namespace URI rather than by prefix. The second uses the strict namespace, and its format name
// is expected to contain "Strict".
void EngineTest::prefixesAndStrict_data()
{
    QTest::addColumn<QByteArray>("namespaceUri");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("strict");
    QTest::newRow("transitional, prefix x") << QByteArray("http://schemas.openxmlformats.org/wordprocessingml/2006/main")
                                            << QByteArray("x") << false;
    QTest::newRow("strict") << QByteArray("http://purl.oclc.org/ooxml/wordprocessingml/main") << QByteArray("w") << true;
}

void EngineTest::prefixesAndStrict()
{
    QFETCH(QByteArray, namespaceUri);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, strict);
    const QByteArray p = prefix + ":";
    Fixture fixture;
    // The whole main part is written with the row's prefix and a single namespace declaration;
    // Namespaces is not used here.
    fixture.documentXml = "<?xml version=\"1.0\"?><" + p + "document xmlns:" + prefix + "=\"" + namespaceUri + "\"><"
        + p + "body><" + p + "p><" + p + "r><" + p + "t>Teh end</" + p + "t></" + p + "r></" + p + "p></" + p
        + "body></" + p + "document>";
    const QString file = fixture.write(path(QStringLiteral("prefix.docx")));
    auto document = openDocument(file);
    QCOMPARE(document->formatName().contains(QLatin1String("Strict")), strict);
    QCOMPARE(document->mainStory().text(), QStringLiteral("Teh end\r"));
    // "Teh" matches the lower-case search and takes its capital, giving "The" (the case rules are
    // in caseAndWordBoundaries).
    QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    // Saved over the file it was read from. Reopening proves the written part, under the row's own
    // prefix or namespace, still reads as a document.
    document->saveAs(file, Document::Compression::Full);
    QCOMPARE(openDocument(file)->mainStory().text(), QStringLiteral("The end\r"));
}

// expectedBody is the exact body markup after the save. An empty value means no replacement is
// expected and the saved body must equal the input byte for byte.
void EngineTest::replaceAcrossRuns_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expectedBody");

    // The match spans a bold "te" and a plain "h cat". The whole replacement goes into the first,
    // bold run. The remainder " cat" keeps its own run and gains xml:space="preserve" because it
    // now begins with a space.
    QTest::newRow("formatting split: replacement takes the first run's formatting")
        << paragraph("<w:r><w:rPr><w:b/></w:rPr><w:t>te</w:t></w:r>" + run("h cat"))
        << paragraph("<w:r><w:rPr><w:b/></w:rPr><w:t>the</w:t></w:r><w:r><w:t xml:space=\"preserve\"> cat</w:t></w:r>");
    // The italic run "eh" is left empty and removed, while the proofing markers on either side
    // stay where they were.
    QTest::newRow("proofing marks around the word, emptied run removed")
        << paragraph("<w:proofErr w:type=\"spellStart\"/>" + run("t") + "<w:r><w:rPr><w:i/></w:rPr><w:t>eh</w:t></w:r>"
                     "<w:proofErr w:type=\"spellEnd\"/>")
        << paragraph("<w:proofErr w:type=\"spellStart\"/>" + run("the") + "<w:proofErr w:type=\"spellEnd\"/>");
    // The bookmark start between the two runs is kept, but it ends up after the merged run "the",
    // next to its end marker.
    QTest::newRow("bookmark inside the word stays")
        << paragraph(run("te") + "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + run("h") + "<w:bookmarkEnd w:id=\"0\"/>")
        << paragraph(run("the") + "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:bookmarkEnd w:id=\"0\"/>");
    QTest::newRow("hyperlink") << paragraph("<w:hyperlink r:id=\"rId9\">" + run("teh") + "</w:hyperlink>")
                               << paragraph("<w:hyperlink r:id=\"rId9\">" + run("the") + "</w:hyperlink>");
    QTest::newRow("content control") << paragraph("<w:sdt><w:sdtContent>" + run("Teh") + "</w:sdtContent></w:sdt>")
                                     << paragraph("<w:sdt><w:sdtContent>" + run("The") + "</w:sdtContent></w:sdt>");
    // The "teh" in the field's instruction text is not replaced; only the one in the result is.
    QTest::newRow("field code unchanged, result replaced")
        << paragraph("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF teh </w:instrText></w:r>"
                     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("teh")
                     + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
        << paragraph("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF teh </w:instrText></w:r>"
                     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("the")
                     + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    // Deleted text (w:delText) is left as it was; the inserted run is replaced.
    QTest::newRow("deleted text unchanged, inserted replaced")
        << paragraph("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>teh</w:delText></w:r></w:del>"
                     "<w:ins w:id=\"2\" w:author=\"a\">" + run("teh") + "</w:ins>")
        << paragraph("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>teh</w:delText></w:r></w:del>"
                     "<w:ins w:id=\"2\" w:author=\"a\">" + run("the") + "</w:ins>");
    // The rewritten run is given xml:space="preserve" so that its two spaces are kept, although
    // the input run had no such attribute.
    QTest::newRow("doubled space marked as kept") << paragraph(run("teh  x"))
                                                  << paragraph("<w:r><w:t xml:space=\"preserve\">the  x</w:t></w:r>");
    // The second run loses its text "eh" but keeps its tab, so the run stays and holds only the
    // tab.
    QTest::newRow("run left with a tab stays")
        << paragraph(run("t") + "<w:r><w:t>eh</w:t><w:tab/></w:r>") << paragraph(run("the") + "<w:r><w:tab/></w:r>");
    // "a t" + bold "e" + "h b": the first run becomes "a the", the bold middle run empties and
    // goes, and the last keeps " b" with xml:space="preserve".
    QTest::newRow("word across three runs")
        << paragraph(run("a t") + "<w:r><w:rPr><w:b/></w:rPr><w:t>e</w:t></w:r>" + run("h b"))
        << paragraph(run("a the") + "<w:r><w:t xml:space=\"preserve\"> b</w:t></w:r>");
    // The story text here is "te\th", so "teh" never occurs. The count is 0 and the saved body
    // must equal the input.
    QTest::newRow("match touching a tab is not a word") << paragraph("<w:r><w:t>te</w:t><w:tab/><w:t>h</w:t></w:r>")
                                                         << QByteArray();
}

// isModified is expected true exactly when something was replaced. Saving to a separate file and
// reopening it checks that the written XML reads back to the same story text as the document in
// memory.
void EngineTest::replaceAcrossRuns()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expectedBody);
    Fixture fixture;
    fixture.body = body;
    const QString file = fixture.write(path(QStringLiteral("runs.docx")));
    auto document = openDocument(file);
    const int count = document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    QCOMPARE(count, expectedBody.isEmpty() ? 0 : 1);
    QCOMPARE(document->isModified(), count > 0);
    const QString saved = path(QStringLiteral("runs-saved.docx"));
    document->saveAs(saved, Document::Compression::Full);
    QCOMPARE(bodyOf(saved), expectedBody.isEmpty() ? body : expectedBody);
    QCOMPARE(openDocument(saved)->mainStory().text(), document->mainStory().text());
}

// Case rules shown by the rows. The search ignores case. An all-lower match takes the replacement
// as given, and an all-capital match takes it in capitals. A match whose first letter alone is a
// capital, or whose first is a capital and the rest are mixed ("TeH"), takes a leading capital.
// Any other mix ("tEh") takes the replacement as given.
void EngineTest::caseAndWordBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    const QString teh = QStringLiteral("teh");
    const QString the = QStringLiteral("the");
    QTest::newRow("lower") << QStringLiteral("teh") << teh << the << QStringLiteral("the");
    QTest::newRow("first capital") << QStringLiteral("Teh") << teh << the << QStringLiteral("The");
    QTest::newRow("capitals") << QStringLiteral("TEH") << teh << the << QStringLiteral("THE");
    QTest::newRow("mixed") << QStringLiteral("tEh") << teh << the << QStringLiteral("the");
    QTest::newRow("first capital, rest mixed") << QStringLiteral("TeH") << teh << the << QStringLiteral("The");
    // A one-letter capital match counts as a first capital, giving "An" rather than "AN".
    QTest::newRow("single capital letter is a first capital") << QStringLiteral("A b") << QStringLiteral("a")
                                                              << QStringLiteral("an") << QStringLiteral("An b");
    QTest::newRow("find given in capitals") << QStringLiteral("teh") << QStringLiteral("TEH") << the << QStringLiteral("the");
    // "wich" inside "sandwich" and "wiches" is part of a longer word, so neither changes.
    QTest::newRow("inside a longer word untouched") << QStringLiteral("sandwich wiches") << QStringLiteral("wich")
                                                    << QStringLiteral("which") << QStringLiteral("sandwich wiches");
    QTest::newRow("punctuation is a boundary") << QStringLiteral("wich, (wich) wich.") << QStringLiteral("wich")
                                               << QStringLiteral("which") << QStringLiteral("which, (which) which.");
    // Digits count as word characters, so "wich2" and "2wich" are not the word "wich".
    QTest::newRow("a digit joins the word") << QStringLiteral("wich2 2wich") << QStringLiteral("wich")
                                            << QStringLiteral("which") << QStringLiteral("wich2 2wich");
    QTest::newRow("every occurrence") << QStringLiteral("teh Teh TEH teh") << teh << the
                                      << QStringLiteral("the The THE the");
    // Case folding and case matching work beyond ASCII: "Été" matches "été" and takes a leading
    // capital, and "ÉTÉ" takes capitals.
    QTest::newRow("non-ASCII letters fold") << QStringLiteral("Été ÉTÉ été") << QStringLiteral("été")
                                            << QStringLiteral("summer") << QStringLiteral("Summer SUMMER summer");
    // Accented letters and ß count as word characters as well, so the two tokens are longer words.
    QTest::newRow("any letter joins the word") << QStringLiteral("éwich wichß") << QStringLiteral("wich")
                                               << QStringLiteral("which") << QStringLiteral("éwich wichß");
    // The replacement text is not searched again: each "teh" becomes "teh teh", giving four words
    // rather than an endless loop.
    QTest::newRow("replacement may contain the word") << QStringLiteral("teh teh") << teh << QStringLiteral("teh teh")
                                                      << QStringLiteral("teh teh teh teh");
    // The row's text goes into the XML unescaped, so "&#13;" and "&#10;" arrive as character
    // references. The story reads them as "\r" and "\n", and they must survive a save.
    QTest::newRow("line-end references survive the save") << QStringLiteral("teh&#13;teh&#10;x") << teh << the
                                                          << QStringLiteral("the\rthe\nx");
    // An empty replacement removes only the word, so both surrounding spaces remain.
    QTest::newRow("empty replacement deletes") << QStringLiteral("a teh b") << teh << QString()
                                               << QStringLiteral("a  b");
}

// The row's text is inserted raw inside a run with xml:space="preserve", which keeps its spaces
// and lets it carry character references. The text is checked both in memory and after a Fast save
// over the same file.
void EngineTest::caseAndWordBoundaries()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    Fixture fixture;
    fixture.body = paragraph("<w:r><w:t xml:space=\"preserve\">" + text.toUtf8() + "</w:t></w:r>");
    const QString file = fixture.write(path(QStringLiteral("case.docx")));
    auto document = openDocument(file);
    document->mainStory().replaceAll(find, replacement);
    QCOMPARE(document->mainStory().text(), expected + QLatin1Char('\r'));
    document->saveAs(file, Document::Compression::Fast);
    QCOMPARE(openDocument(file)->mainStory().text(), expected + QLatin1Char('\r'));
}

void EngineTest::standaloneWords_data()
{
    // The run to judge is in brackets.
    QTest::addColumn<QString>("marked");
    // True when StandaloneWords treats the bracketed letters as a whole token. Tokens end at
    // whitespace-like marks: space, tab, no-break space, paragraph, cell, line and page marks. A
    // token is judged as a whole, so digits, inner apostrophes, soft hyphens and path, address or
    // file-name characters next to the letters make them not stand alone.
    QTest::addColumn<bool>("onItsOwn");

    QTest::newRow("between spaces") << QStringLiteral("a [teh] cat") << true;
    QTest::newRow("at both ends of the text") << QStringLiteral("[teh]") << true;
    QTest::newRow("prose punctuation") << QStringLiteral("(\u00ab[teh]\u00bb), etc.") << true;
    QTest::newRow("full stop then a space") << QStringLiteral("[etc]. Next") << true;
    QTest::newRow("hyphenated") << QStringLiteral("well-[teh]") << true;
    QTest::newRow("ASCII letter") << QStringLiteral("sand[wich]") << false;
    QTest::newRow("accented letter after") << QStringLiteral("[Caf]\u00e9") << false;
    QTest::newRow("accented letter before") << QStringLiteral("\u00c5[ngstr]\u00f6m") << false;
    // The letter before the bracket is outside the BMP and takes two UTF-16 units in the QString,
    // so the bracket index counts both.
    QTest::newRow("letter outside the BMP") << QStringLiteral("\U0001D400[teh]") << false;
    QTest::newRow("digit") << QStringLiteral("[wich]2") << false;
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661[teh]") << false;
    QTest::newRow("contraction, first piece") << QStringLiteral("[isn]'t") << false;
    QTest::newRow("contraction, last piece") << QStringLiteral("couldn\u2019[t]") << false;
    QTest::newRow("contraction with an acute accent") << QStringLiteral("[didn]\u00b4t") << false;
    QTest::newRow("contraction with a grave accent") << QStringLiteral("[didn]`t") << false;
    QTest::newRow("name with apostrophes") << QStringLiteral("O'[Brien]'s") << false;
    QTest::newRow("between two apostrophes") << QStringLiteral("rock'[n]'roll") << false;
    QTest::newRow("quoted") << QStringLiteral("'[teh]' \u2018x\u2019") << true;
    QTest::newRow("plural possessive") << QStringLiteral("[students]' books") << true;
    QTest::newRow("apostrophe before a digit") << QStringLiteral("[rock]'9") << false; // the digit joins the token
    QTest::newRow("web address") << QStringLiteral("https://www.example.org/[teh]") << false;
    QTest::newRow("e-mail address") << QStringLiteral("[teh]@example.org") << false;
    QTest::newRow("path") << QStringLiteral("/srv/[share]") << false;
    QTest::newRow("Windows path") << QStringLiteral("C:\\[teh]") << false;
    QTest::newRow("file name") << QStringLiteral("[budget].xls") << false;
    QTest::newRow("abbreviation with inner full stops") << QStringLiteral("e.[g].") << false;
    QTest::newRow("code with digits") << QStringLiteral("GR-2024-[teh]") << false;
    QTest::newRow("letters then digits") << QStringLiteral("[Xbox]360") << false;
    // A token after a space is judged on its own, so "3b" does not affect "item".
    QTest::newRow("a code next to it is another token") << QStringLiteral("[item] 3b") << true;
    QTest::newRow("paragraph mark ends a token") << QStringLiteral("GR-2024\r[teh]") << true;
    QTest::newRow("cell mark ends a token") << QStringLiteral("GR-2024\r\a[teh]") << true;
    QTest::newRow("line break ends a token") << QStringLiteral("GR-2024\v[teh]") << true;
    QTest::newRow("page break ends a token") << QStringLiteral("GR-2024\f[teh]") << true;
    QTest::newRow("no-break space ends a token") << QStringLiteral("GR-2024\u00a0[teh]") << true;
    QTest::newRow("tab ends a token") << QStringLiteral("GR-2024\t[teh]") << true;
    // A soft hyphen inside a word joins its two pieces into one token.
    QTest::newRow("soft hyphen, first piece") << QStringLiteral("[re]\u00adcieve") << false;
    QTest::newRow("soft hyphen, last piece") << QStringLiteral("re\u00ad[cieve]") << false;
    // The row's "\x1f" is the mark this row names for a soft hyphen in .docx text, and it joins
    // the pieces as U+00AD does.
    QTest::newRow(".docx soft hyphen mark") << QStringLiteral("re\x1f[cieve]") << false;
    // A soft hyphen that is followed by a space does not turn the marked letters into part of a
    // longer token.
    QTest::newRow("soft hyphen at the end") << QStringLiteral("[teh]\u00ad cat") << true;
}

// The brackets are only markers. start is the index of '[', which is also the index of the first
// marked letter once the brackets are removed, because nothing before '[' moves. For "a [teh]
// cat": '[' is at 2 and ']' at 6, so length is 6 - 2 - 1 = 3 and the text is "a teh cat".
void EngineTest::standaloneWords()
{
    QFETCH(QString, marked);
    QFETCH(bool, onItsOwn);
    const qsizetype start = marked.indexOf(u'[');
    const qsizetype length = marked.indexOf(u']') - start - 1;
    QString text = marked;
    text.remove(u'[').remove(u']');

    // A fresh StandaloneWords asked about a single position gives the direct verdict.
    QCOMPARE(StandaloneWords(text).isOnItsOwn(start, length), onItsOwn);
    // Judged as the spelling scan does, every run of letters in turn with one judge that keeps its
    // verdict on the last token: the same answer.
    const StandaloneWords scan(text);
    int judged = 0;
    // Walks the text one maximal run of isWordLetter characters at a time, asking the same scan
    // object about each run in increasing order.
    for (qsizetype i = 0; i < text.size();) {
        if (!isWordLetter(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isWordLetter(text.at(end)))
            ++end;
        const bool verdict = scan.isOnItsOwn(i, end - i);
        // Only the run that coincides exactly with the bracketed span is compared with the row;
        // the verdicts on the other runs are ignored.
        if (i == start && end - i == length) {
            QCOMPARE(verdict, onItsOwn);
            ++judged;
        }
        i = end;
    }
    // The scan meets the run unless it is part of a longer run of letters ("sand[wich]").
    const bool wholeRun = (start == 0 || !isWordLetter(text.at(start - 1)))
        && (start + length == text.size() || !isWordLetter(text.at(start + length)));
    QCOMPARE(judged, wholeRun ? 1 : 0);
}

// The first paragraph holds a drawing text box with its VML fallback; the second holds a VML-only
// box. The main story is expected to report two text-box stories: the pair counted once, and the
// VML-only box.
void EngineTest::textBoxCopiesStayIdentical()
{
    Fixture fixture;
    fixture.body = paragraph(run("teh main") + boxes("teh box", "teh box"))
        + paragraph("<w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + paragraph(run("vml teh"))
                    + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
    const QString file = fixture.write(path(QStringLiteral("boxes.docx")));
    auto document = openDocument(file);
    const std::vector<Story *> boxes = document->textBoxes();
    QCOMPARE(boxes.size(), size_t(2));
    QCOMPARE(boxes[0]->text(), QStringLiteral("teh box\r"));
    QCOMPARE(boxes[1]->text(), QStringLiteral("vml teh\r"));
    QCOMPARE(boxes[0]->replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    // The main story is unaffected by a replacement in a box. The second paragraph holds only the
    // VML box, so it contributes just "\r".
    QCOMPARE(document->mainStory().text(), QStringLiteral("teh main\r\r"));
    document->saveAs(file, Document::Compression::Full);

    const QByteArray body = bodyOf(file);
    QCOMPARE(body.count("<w:t>the box</w:t>"), 2); // the drawing and its fallback copy
    QVERIFY(!body.contains("teh box"));
    // Neither the main text nor the VML-only box changed, since the replacement ran on the first
    // box alone.
    QVERIFY(body.contains("teh main") && body.contains("vml teh"));
}

// currentPageHeader and currentPageFooter are expected to follow the first section only. When its
// title-page flag is on, the "first" references are used, and the "default" ones otherwise. The
// Ids in refs match the naming rule of Fixture::headersFooters.
void EngineTest::firstPageHeaderAndFooter_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");

    const QByteArray refs = "<w:headerReference w:type=\"default\" r:id=\"rIdheader1\"/>"
                            "<w:headerReference w:type=\"first\" r:id=\"rIdheader2\"/>"
                            "<w:footerReference w:type=\"default\" r:id=\"rIdfooter1\"/>"
                            "<w:footerReference w:type=\"first\" r:id=\"rIdfooter2\"/>";
    const QByteArray text = paragraph(run("body"));
    QTest::newRow("one section, no title page: default ones")
        << text + "<w:sectPr>" + refs + "</w:sectPr>" << QStringLiteral("default header\r")
        << QStringLiteral("default footer\r");
    // A w:titlePg with no w:val counts as on.
    QTest::newRow("title page: first-page ones") << text + "<w:sectPr>" + refs + "<w:titlePg/></w:sectPr>"
                                                 << QStringLiteral("first header\r") << QStringLiteral("first footer\r");
    // w:val="0" turns the title page off, so the default parts are used.
    QTest::newRow("title page switched off") << text + "<w:sectPr>" + refs + "<w:titlePg w:val=\"0\"/></w:sectPr>"
                                             << QStringLiteral("default header\r") << QStringLiteral("default footer\r");
    // The first section is the one in the first paragraph's properties. It has no title page, so
    // the default parts are shown even though the last section has one.
    QTest::newRow("first of two sections decides")
        << paragraph("<w:pPr><w:sectPr>" + refs + "</w:sectPr></w:pPr>" + run("one"))
               + "<w:sectPr>" + refs + "<w:titlePg/></w:sectPr>"
        << QStringLiteral("default header\r") << QStringLiteral("default footer\r");
    // The title page is on but there is no "first" reference, so both results are null. The
    // default header does not stand in for it.
    QTest::newRow("title page without first-page ones: none")
        << text + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdheader1\"/><w:titlePg/></w:sectPr>"
        << QString() << QString();
    // Without any section properties there is no header or footer, so both are null.
    QTest::newRow("no section properties: none") << text << QString() << QString();
}

// A null story is compared as an empty QString, which is how rows expect none. Rows with no header
// stop before the save part.
void EngineTest::firstPageHeaderAndFooter()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, header);
    QFETCH(QString, footer);
    Fixture fixture;
    fixture.body = body;
    fixture.headersFooters["header1"] = Fixture::headerFooter("hdr", "default header");
    fixture.headersFooters["header2"] = Fixture::headerFooter("hdr", "first header");
    fixture.headersFooters["footer1"] = Fixture::headerFooter("ftr", "default footer");
    fixture.headersFooters["footer2"] = Fixture::headerFooter("ftr", "first footer");
    const QString file = fixture.write(path(QStringLiteral("hf.docx")));
    auto document = openDocument(file);
    Story *const h = document->currentPageHeader();
    Story *const f = document->currentPageFooter();
    QCOMPARE(h ? h->text() : QString(), header);
    QCOMPARE(f ? f->text() : QString(), footer);
    if (!h)
        return;

    // A replacement there changes that part only.
    const QByteArray otherFooterBefore = entryOf(file, QStringLiteral("word/footer1.xml"));
    QCOMPARE(h->replaceAll(QStringLiteral("header"), QStringLiteral("heading")), 1);
    document->saveAs(file, Document::Compression::Full);
    auto reopened = openDocument(file);
    // The expected text is derived from the row: "default header\r" becomes "default heading\r",
    // or "first header\r" becomes "first heading\r".
    QCOMPARE(reopened->currentPageHeader()->text(), QString(header).replace(QStringLiteral("header"), QStringLiteral("heading")));
    QCOMPARE(entryOf(file, QStringLiteral("word/footer1.xml")), otherFooterBefore);
}

// Story order expected: the main story, then text boxes, footnotes and endnotes, then headers and
// footers by section. Notes are numbered by first reference, so note id 5 becomes Footnote 1 and
// id 2 Footnote 2. Separators and unreferenced note 3 are not stories. header1 belongs to both
// sections but is listed once, under section 1.
void EngineTest::everyStoryOnceInOrder()
{
    Fixture fixture;
    // Two sections: the first with a first-page header, a usual one and an even-page footer; the
    // second shares the usual header and adds an even-page header and a usual footer.
    const QByteArray firstSection = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdheader1\"/>"
                                    "<w:headerReference w:type=\"first\" r:id=\"rIdheader2\"/>"
                                    "<w:footerReference w:type=\"even\" r:id=\"rIdfooter1\"/><w:titlePg/></w:sectPr>";
    const QByteArray lastSection = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdheader1\"/>"
                                   "<w:headerReference w:type=\"even\" r:id=\"rIdheader3\"/>"
                                   "<w:footerReference w:type=\"default\" r:id=\"rIdfooter2\"/></w:sectPr>";
    // The first paragraph holds the footnote and endnote references and the text box; the second
    // carries the first section's properties; the trailing sectPr is the last section's.
    fixture.body = paragraph(run("teh main") + "<w:r><w:footnoteReference w:id=\"5\"/></w:r>"
                             + "<w:r><w:endnoteReference w:id=\"1\"/></w:r>" + boxes("teh box", "teh box"))
        + paragraph("<w:pPr>" + firstSection + "</w:pPr>" + run("second") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>")
        + lastSection;
    fixture.headersFooters["header1"] = Fixture::headerFooter("hdr", "usual teh header");
    fixture.headersFooters["header2"] = Fixture::headerFooter("hdr", "first teh header");
    fixture.headersFooters["header3"] = Fixture::headerFooter("hdr", "even teh header");
    fixture.headersFooters["footer1"] = Fixture::headerFooter("ftr", "even teh footer");
    fixture.headersFooters["footer2"] = Fixture::headerFooter("ftr", "usual teh footer");
    // Builds one note: a paragraph starting with a reference-mark run (w:footnoteRef or
    // w:endnoteRef), which adds no text, then the note's text run. So each note story reads as its
    // text + "\r".
    const auto note = [](const char *element, const char *id, const QByteArray &text) {
        return "<w:" + QByteArray(element) + " w:id=\"" + id + "\"><w:p><w:r><w:" + element + "Ref/></w:r>"
            + run(text) + "</w:p></w:" + element + ">";
    };
    // Separators are no notes, and a note nothing refers to is not shown.
    fixture.extraEntries["word/footnotes.xml"] =
        "<?xml version=\"1.0\"?><w:footnotes " + QByteArray(Namespaces) + ">"
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:t>sep</w:t></w:r></w:p></w:footnote>"
        + note("footnote", "2", "second teh note") + note("footnote", "3", "unused teh note")
        + note("footnote", "5", "first teh note") + "</w:footnotes>";
    fixture.extraEntries["word/endnotes.xml"] = "<?xml version=\"1.0\"?><w:endnotes " + QByteArray(Namespaces) + ">"
        + note("endnote", "1", "teh endnote") + "</w:endnotes>";
    fixture.extraDocumentRels =
        "<Relationship Id=\"rIdFn\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "footnotes\" Target=\"footnotes.xml\"/>"
        "<Relationship Id=\"rIdEn\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "endnotes\" Target=\"endnotes.xml\"/>";
    const QString file = fixture.write(path(QStringLiteral("stories.docx")));

    auto document = openDocument(file);
    QStringList seen;
    // The place label of the main story is empty, hence the expected "=" + text for the first
    // entry.
    for (const PlacedStory &placed : document->stories())
        seen << placed.place.label() + u'=' + placed.story->text();
    QCOMPARE(seen, (QStringList{QStringLiteral("=teh main\rsecond\r"), QStringLiteral("Text box 1=teh box\r"),
                                QStringLiteral("Footnote 1=first teh note\r"),
                                QStringLiteral("Footnote 2=second teh note\r"),
                                QStringLiteral("Endnote 1=teh endnote\r"),
                                QStringLiteral("First-page header of section 1=first teh header\r"),
                                QStringLiteral("Header of section 1=usual teh header\r"),
                                QStringLiteral("Even-page footer of section 1=even teh footer\r"),
                                QStringLiteral("Even-page header of section 2=even teh header\r"),
                                QStringLiteral("Footer of section 2=usual teh footer\r")}));
    // The first page's header is the same story either way.
    QCOMPARE(document->currentPageHeader(), document->stories().at(5).story);

    // Ten stories each hold one "teh", so ten replacements are expected. The text box counts once
    // although it appears in two copies.
    int places = 0;
    for (const PlacedStory &placed : document->stories())
        places += placed.story->replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    QCOMPARE(places, 10);
    document->saveAs(file, Document::Compression::Full);

    auto reopened = openDocument(file);
    for (const PlacedStory &placed : reopened->stories())
        QVERIFY2(!placed.story->text().contains(QStringLiteral("teh")), qPrintable(placed.place.label()));
    QCOMPARE(bodyOf(file).count("<w:t>the box</w:t>"), 2); // both copies of the text box
    // The unreferenced note is not a story, so it keeps its "teh" in the saved part.
    QVERIFY(entryOf(file, QStringLiteral("word/footnotes.xml")).contains("unused teh note"));
}

// Traced: paragraph one refers to id 3, so it becomes Footnote 1. Paragraph two's box refers to id
// 1 in both copies, giving Footnote 2, and its later reference to 3 keeps number 1. Paragraph
// three's VML-only box refers to id 4, giving Footnote 3, and the reference after it to id 2 gives
// Footnote 4.
void EngineTest::notesNumberedByTheirFirstReferenceAnywhere()
{
    // References in a text box (in both of its copies, and in one without a fallback copy) count
    // where they stand; a note referred to twice keeps the number of its first reference.
    const auto reference = [](const char *id) {
        return "<w:r><w:footnoteReference w:id=\"" + QByteArray(id) + "\"/></w:r>";
    };
    Fixture fixture;
    fixture.body = paragraph(run("a") + reference("3"))
        + paragraph(boxes("box" + reference("1"), "box" + reference("1")) + reference("3"))
        + paragraph("<w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + paragraph(run("old") + reference("4"))
                    + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>" + reference("2"));
    QByteArray notes = "<?xml version=\"1.0\"?><w:footnotes " + QByteArray(Namespaces) + ">";
    // Each note's text is "note " + its id, so the expected list shows which id took which number.
    for (const char *id : {"1", "2", "3", "4"})
        notes += "<w:footnote w:id=\"" + QByteArray(id) + "\"><w:p>" + run("note " + QByteArray(id)) + "</w:p></w:footnote>";
    fixture.extraEntries["word/footnotes.xml"] = notes + "</w:footnotes>";
    fixture.extraDocumentRels =
        "<Relationship Id=\"rIdFn\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "footnotes\" Target=\"footnotes.xml\"/>";
    auto document = openDocument(fixture.write(path(QStringLiteral("note-order.docx"))));
    QStringList seen;
    for (const PlacedStory &placed : document->stories()) {
        if (placed.place.kind == StoryPlace::Kind::Footnote)
            seen << placed.place.label() + u'=' + placed.story->text();
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("Footnote 1=note 3\r"), QStringLiteral("Footnote 2=note 1\r"),
                                QStringLiteral("Footnote 3=note 4\r"), QStringLiteral("Footnote 4=note 2\r")}));
}

void EngineTest::saveReplacesTargetAndKeepsFormat()
{
    Fixture fixture;
    fixture.mainContentType = "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
    fixture.body = paragraph(run("teh"));
    const QString source = fixture.write(path(QStringLiteral("source.dotm")));
    const QString target = path(QStringLiteral("target.dotm"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    // Read before the document is opened, so the comparison at the end shows that opening and
    // saving only read the source.
    const QByteArray sourceBytes = [&] { QFile f(source); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    auto document = openDocument(source);
    QCOMPARE(document->formatName(), QStringLiteral("Word macro-enabled template (.dotm)"));
    document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    document->saveAs(target, Document::Compression::Fast);
    // A Fast save is expected to store the rewritten main part uncompressed.
    QCOMPARE(compressionMethod(target, "word/document.xml"), ZIP_CM_STORE);
    document->saveAs(target, Document::Compression::Full);
    // A Full save over the same target is expected to deflate it.
    QCOMPARE(compressionMethod(target, "word/document.xml"), ZIP_CM_DEFLATE);
    QCOMPARE(compressionMethod(target, "word/styles.xml"), compressionMethod(source, "word/styles.xml"));

    auto saved = openDocument(target);
    QCOMPARE(saved->formatName(), QStringLiteral("Word macro-enabled template (.dotm)"));
    QCOMPARE(saved->mainStory().text(), QStringLiteral("the\r"));
    QCOMPARE(entryOf(target, QStringLiteral("[Content_Types].xml")), entryOf(source, QStringLiteral("[Content_Types].xml")));
    QFile original(source);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), sourceBytes); // the source is only read
    // The pattern also matches hidden files whose names contain "target.dotm", so only the target
    // itself may remain.
    QCOMPARE(QDir(m_temp.path()).entryList(QStringList{QStringLiteral("*target.dotm*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("target.dotm")}); // no temporary file left behind
}

// cause is a substring the failure description must contain. The rows cover a missing parent
// folder, a target that is itself a folder, and a folder without write permission.
void EngineTest::saveFailureLeavesTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing folder") << QStringLiteral("no-such-folder/out.docx") << QStringLiteral("does not exist");
    QTest::newRow("a folder of that name") << QStringLiteral("a-folder") << QStringLiteral("folder");
    QTest::newRow("read-only folder") << QStringLiteral("locked/out.docx") << QStringLiteral("cannot save");
}

// The setup runs for every row: a-folder exists, and locked/out.docx holds "previous" before
// locked loses its write permission, keeping only owner read and execute.
void EngineTest::saveFailureLeavesTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, cause);
    QDir(m_temp.path()).mkpath(QStringLiteral("a-folder"));
    const QString locked = path(QStringLiteral("locked"));
    QDir().mkpath(locked);
    {
        QFile existing(path(QStringLiteral("locked/out.docx")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("previous");
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Before skipping, write permission is restored so later rows and the removal of the temporary
    // directory still work.
    if (target.startsWith(QLatin1String("locked")) && ::geteuid() == 0) {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("permissions do not bind the superuser");
    }

    Fixture fixture;
    fixture.body = paragraph(run("teh"));
    auto document = openDocument(fixture.write(path(QStringLiteral("save-source.docx"))));
    document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    const QString full = path(target);
    // Working copies (fast) and final saves (full) take different write paths; both must fail cleanly.
    for (const auto compression : {Document::Compression::Fast, Document::Compression::Full}) {
        // saveAs must throw orv::core::Failure; a save that returns normally fails the row.
        try {
            document->saveAs(full, compression);
            QFAIL("the save did not fail");
        } catch (const orv::core::Failure &failure) {
            QVERIFY2(failure.description().startsWith(full + QStringLiteral(": ")), qPrintable(failure.description()));
            QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
        }
    }
    // Permission is restored before the checks so the file can be read and the temporary directory
    // removed. The earlier file must keep its bytes, and the document must still count as
    // modified.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile previous(path(QStringLiteral("locked/out.docx")));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous"));
    QVERIFY(document->isModified()); // nothing was saved
}

// fileBytes also acts as a selector in rejectsBrokenInput: "zip" and values ending in "duplicate"
// trigger special archives. Otherwise a non-empty documentXml or contentType goes through Fixture,
// and anything else is written as raw bytes.
void EngineTest::rejectsBrokenInput_data()
{
    QTest::addColumn<QByteArray>("fileBytes"); // used as is when the fixture is not
    QTest::addColumn<QByteArray>("documentXml");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("cause");

    const QByteArray none;
    // All three columns are empty, so this row reaches the last branch and writes a file of zero
    // bytes.
    QTest::newRow("zero bytes") << QByteArray("") << none << none << QStringLiteral("empty (0 bytes)");
    QTest::newRow("plain text") << QByteArray("just some words") << none << none << QStringLiteral("not a");
    // The length is given explicitly because the bytes contain zero bytes, which would end a
    // QByteArray built from a plain C string early.
    QTest::newRow("WordPerfect") << QByteArray("\xFFWPC\x10\x00\x00\x00\x01\x0A\x02\x01 and more", 21) << none
                                 << none << QStringLiteral("a WordPerfect document, which this program does not read");
    // Selects the branch that writes a valid archive holding only a text file.
    QTest::newRow("a zip without a package") << QByteArray("zip") << none << none << QStringLiteral("zip");
    QTest::newRow("malformed XML") << none << QByteArray("<w:document><w:body></w:document>") << none
                                   << QStringLiteral("not well-formed XML");
    // A DOCTYPE with an internal subset declaring an entity is refused;
    // doctypeWithoutDeclarationsIsKept shows which DOCTYPEs pass.
    QTest::newRow("DOCTYPE") << none
                             << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY e SYSTEM "
                                           "\"file:///etc/passwd\">]><w:document><w:body/></w:document>")
                             << none << QStringLiteral("DOCTYPE");
    QTest::newRow("main part of a workbook") << none << none
                                             << QByteArray("application/vnd.openxmlformats-officedocument."
                                                           "spreadsheetml.sheet.main+xml")
                                             << QStringLiteral("not a word-processing document");
    // Removing "<w:body></w:body>" from documentWith("") leaves a w:document root with no body at
    // all.
    QTest::newRow("no body") << none << Fixture::documentWith("").replace("<w:body></w:body>", "") << none
                             << QStringLiteral("no body");
    // A Latin-1 "é" where UTF-8 belongs would come back as U+FFFD after a save.
    QTest::newRow("text not UTF-8") << none << Fixture::documentWith(paragraph(run("caf\xe9 teh"))) << none
                                    << QStringLiteral("\"word/document.xml\" is not valid UTF-8 (byte ");
    // The error here only has to say the bytes are not valid UTF-8.
    QTest::newRow("UTF-8 surrogate") << none << Fixture::documentWith(paragraph(run("\xed\xa0\x80"))) << none
                                     << QStringLiteral("not valid UTF-8");
    // 30,000 nested hyperlinks go far past the 1000-level limit quoted in the message;
    // deepButSaneNesting shows 990 being accepted.
    const int deep = 30000;
    QTest::newRow("elements 30,000 deep")
        << none
        << Fixture::documentWith(paragraph(QByteArray("<w:hyperlink>").repeated(deep) + run("x")
                                           + QByteArray("</w:hyperlink>").repeated(deep)))
        << none << QStringLiteral("nests its elements more than 1000 levels deep");
    // Each table adds three levels (table, row and cell), so 10,000 tables make 30,000 levels. 300
    // tables, or 900 levels, pass in deepButSaneNesting.
    const int tables = 10000;
    QTest::newRow("tables 10,000 deep")
        << none
        << Fixture::documentWith(QByteArray("<w:tbl><w:tr><w:tc>").repeated(tables) + paragraph(run("x"))
                                 + QByteArray("</w:tc></w:tr></w:tbl>").repeated(tables))
        << none << QStringLiteral("more than 1000 levels deep");
    // Read from one entry and written to the other, the text of the first would be lost.
    QTest::newRow("two main parts") << QByteArray("duplicate") << none << none
                                    << QStringLiteral("two entries named \"word/document.xml\"");
    // Names that differ only in case count as the same entry, and the message quotes both
    // spellings.
    QTest::newRow("names differing in case") << QByteArray("case duplicate") << none << none
                                             << QStringLiteral("two entries named \"word/document.xml\" and "
                                                               "\"Word/Document.xml\"");
}

// The file is removed first because the "zip" branch opens with ZIP_CREATE but without
// ZIP_TRUNCATE. An archive left by an earlier row would otherwise be added to, not replaced.
void EngineTest::rejectsBrokenInput()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, documentXml);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, cause);
    const QString file = path(QStringLiteral("broken.docx"));
    QFile::remove(file);
    // endsWith matches both "duplicate" and "case duplicate".
    if (fileBytes.endsWith("duplicate")) {
        Fixture fixture;
        fixture.body = paragraph(run("first"));
        // A list, unlike the std::map inside Fixture, can hold two entries with the same name, so
        // the second main part is appended after the generated ones.
        QList<QPair<QString, QByteArray>> entries;
        for (const auto &[name, bytes] : fixture.entries())
            entries.append({QString::fromUtf8(name), bytes});
        const QString second = fileBytes == "duplicate" ? QStringLiteral("word/document.xml")
                                                        : QStringLiteral("Word/Document.xml");
        entries.append({second, Fixture::documentWith(paragraph(run("second")))});
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(orv::test::StoredZip(entries));
    } else if (fileBytes == "zip") {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE, &error);
        static const char text[] = "hello";
        zip_file_add(archive, "hello.txt", zip_source_buffer(archive, text, 5, 0), 0);
        zip_close(archive);
    } else if (!documentXml.isEmpty() || !contentType.isEmpty()) {
        Fixture fixture;
        fixture.documentXml = documentXml;
        // body is ignored when documentXml is set; it matters only for the workbook row, whose
        // documentXml is empty.
        fixture.body = paragraph(run("x"));
        if (!contentType.isEmpty())
            fixture.mainContentType = contentType;
        fixture.write(file);
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(fileBytes);
    }
    // Opening must throw, and the description must start with the file's path and ": ".
    try {
        openDocument(file);
        QFAIL("the broken document opened");
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(failure.description().startsWith(file + QStringLiteral(": ")), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
    }
}

// Rows with a non-empty boundAfter expect the binding to resolve. The control's text is then
// replaced, and only the bound node in boundPart changes. The other rows expect the control and
// its data left alone.
void EngineTest::boundContentControls_data()
{
    QTest::addColumn<QByteArray>("xpath");
    QTest::addColumn<QByteArray>("prefixMappings");
    QTest::addColumn<QByteArray>("storeItemId");
    QTest::addColumn<QString>("boundPart");   // entry that holds the bound node
    QTest::addColumn<QByteArray>("boundAfter"); // what it holds after the correction; "" = unchanged

    // d maps to the same namespace that the item part declares under the prefix ns, so d:name
    // matches ns:name through its namespace.
    const QByteArray data = "xmlns:d='urn:example:data'";
    // The itemProps entry below records this id in lower case, so the upper-case form here
    // resolves only if the id comparison ignores letter case.
    const QByteArray store = "{1D0C2E5A-0000-4B1E-9C55-5A5A00000001}";
    const QString item = QStringLiteral("customXml/item1.xml");
    // name[2] is the second name element, the one holding "teh bound teh"; the first holds
    // "plain". The expected node keeps the part's own prefix ns.
    QTest::newRow("element by position and store id")
        << QByteArray("/d:root[1]/d:name[2]") << data << store << item << QByteArray("<ns:name>the bound the</ns:name>");
    QTest::newRow("attribute") << QByteArray("/d:root[1]/d:other[1]/@d:attr") << data << store << item
                               << QByteArray("d:attr=\"the bound the\"");
    // Without a store id, and without positional predicates, the path resolves in the first part
    // holding such a node; here that is item1.
    QTest::newRow("no store id: the first part that has the node")
        << QByteArray("/d:root/d:name[2]") << data << QByteArray() << item << QByteArray("<ns:name>the bound the</ns:name>");
    QTest::newRow("store id in lower case")
        << QByteArray("/d:root[1]/d:name[2]") << data << store.toLower() << item
        << QByteArray("<ns:name>the bound the</ns:name>");
    // The binding's prefixes ns0 and ns1 differ from the dc and cp used in core.xml; names match
    // through the namespaces the prefixes map to.
    QTest::newRow("title in the core properties")
        << QByteArray("/ns1:coreProperties[1]/ns0:title[1]")
        << QByteArray("xmlns:ns0='http://purl.org/dc/elements/1.1/' "
                      "xmlns:ns1='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'")
        << QByteArray("{6C3C8BC8-F283-45AE-878A-BAB7291924A1}") << QStringLiteral("docProps/core.xml")
        << QByteArray("<dc:title>the bound the</dc:title>");
    // Cannot be resolved: the control is left alone, and so is its data.
    QTest::newRow("prefix without a mapping") << QByteArray("/x:root[1]/x:name[2]") << data << store << item << QByteArray();
    QTest::newRow("mapped to another namespace") << QByteArray("/d:root[1]/d:name[2]")
                                                 << QByteArray("xmlns:d='urn:example:other'") << store << item
                                                 << QByteArray();
    // The item has only two name elements, so a third names nothing.
    QTest::newRow("names nothing") << QByteArray("/d:root[1]/d:name[3]") << data << store << item << QByteArray();
    QTest::newRow("store id of no part") << QByteArray("/d:root[1]/d:name[2]") << data
                                         << QByteArray("{00000000-0000-0000-0000-000000000000}") << item << QByteArray();
    QTest::newRow("a function in the path") << QByteArray("/d:root[1]/d:name[last()]") << data << store << item
                                            << QByteArray();
    // The root contains elements rather than text, so a text replacement cannot be written to it.
    QTest::newRow("an element that holds elements") << QByteArray("/d:root[1]") << data << store << item << QByteArray();
}

void EngineTest::boundContentControls()
{
    QFETCH(QByteArray, xpath);
    QFETCH(QByteArray, prefixMappings);
    QFETCH(QByteArray, storeItemId);
    QFETCH(QString, boundPart);
    QFETCH(QByteArray, boundAfter);
    // resolves also decides the expected counts: three replacements and no skips, or one
    // replacement with two skipped inside the control.
    const bool resolves = !boundAfter.isEmpty();

    Fixture fixture;
    QByteArray binding = "<w:dataBinding w:xpath=\"" + xpath + "\" w:prefixMappings=\"" + prefixMappings + "\"";
    if (!storeItemId.isEmpty())
        binding += " w:storeItemID=\"" + storeItemId + "\"";
    binding += "/>";
    // One "teh" lies outside the control and two inside it; the control's text is split over two
    // runs, "teh bou" and "nd teh".
    fixture.body = paragraph(run("teh start")) + "<w:sdt><w:sdtPr>" + binding + "</w:sdtPr><w:sdtContent>"
        + paragraph(run("teh bou") + run("nd teh")) + "</w:sdtContent></w:sdt>";
    // The blank elements, the CRLF and the spacing must come through the save byte for byte,
    // because the check below compares the whole part with only the bound node changed.
    const QByteArray itemXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ns:root xmlns:ns=\"urn:example:data\">"
                               "<ns:name>plain</ns:name><ns:name>teh bound teh</ns:name><ns:blank>\n</ns:blank>"
                               "<ns:blank>  </ns:blank>\r\n"
                               "<ns:other xmlns:d=\"urn:example:data\" d:attr=\"teh bound teh\"/></ns:root>";
    const QByteArray coreXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/"
        "package/2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title>teh bound teh</dc:title><dc:subject>\n</dc:subject>\n<dc:creator> </dc:creator>"
        "<cp:keywords><vt:lpwstr xmlns:vt=\"urn:v\">\n</vt:lpwstr></cp:keywords></cp:coreProperties>";
    fixture.extraEntries["customXml/item1.xml"] = itemXml;
    // Linked from item1 by its own relationships part; it records the item's id in lower case.
    fixture.extraEntries["customXml/itemProps1.xml"] =
        "<?xml version=\"1.0\"?><ds:datastoreItem ds:itemID=\"{1d0c2e5a-0000-4b1e-9c55-5a5a00000001}\" "
        "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>";
    fixture.extraEntries["customXml/_rels/item1.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>";
    fixture.extraEntries["docProps/core.xml"] = coreXml;
    // Links the item to the main part, so the data parts are found through the document's
    // relationships.
    fixture.extraDocumentRels = "<Relationship Id=\"rIdItem\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                "2006/relationships/customXml\" Target=\"../customXml/item1.xml\"/>";
    // The core-properties part is reached through the package relationships rather than the main
    // part's.
    fixture.extraPackageRels = "<Relationship Id=\"rIdCore\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                               "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";
    const QString file = fixture.write(path(QStringLiteral("bound.docx")));
    // Taken from the file before any change, as the base for the expected saved part.
    const QByteArray before = entryOf(file, boundPart);

    auto document = openDocument(file);
    QCOMPARE(document->mainStory().text(), QStringLiteral("teh start\rteh bound teh\r"));
    const int replaced = document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    QCOMPARE(replaced, resolves ? 3 : 1);
    QCOMPARE(document->mainStory().skippedInBoundControls(), resolves ? 0 : 2);
    QCOMPARE(document->mainStory().text(),
             resolves ? QStringLiteral("the start\rthe bound the\r") : QStringLiteral("the start\rteh bound teh\r"));
    const QString saved = path(QStringLiteral("bound-saved.docx"));
    document->saveAs(saved, Document::Compression::Full);

    const QByteArray after = entryOf(saved, boundPart);
    if (resolves) {
        // The bound node alone takes the control's new text.
        QByteArray expected = before;
        expected.replace(QByteArray(boundAfter).replace("the", "teh"), boundAfter);
        // Guards that the original form was actually found; otherwise expected would equal before
        // and the comparison would prove nothing.
        QVERIFY(expected != before);
        QCOMPARE(after, expected);
    } else {
        QCOMPARE(after, before);
    }
    // Nothing else of the data changes.
    QCOMPARE(entryOf(saved, QStringLiteral("customXml/itemProps1.xml")),
             entryOf(file, QStringLiteral("customXml/itemProps1.xml")));
    // When the core properties were bound, the item part must stay exactly as Fixture wrote it.
    if (boundPart != QLatin1String("customXml/item1.xml"))
        QCOMPARE(entryOf(saved, QStringLiteral("customXml/item1.xml")), itemXml);
    // Recorded as tracked changes, bound text keeps its words (its data would take the marked-up
    // text), and says so.
    auto tracked = openDocument(file);
    // After setRevision, replacements are recorded as tracked changes. Then only the word outside
    // the control is replaced. The two inside are counted under skippedInFields when the binding
    // resolves, and under skippedInBoundControls when it does not.
    tracked->setRevision(Revision{QStringLiteral("Tess"), QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc())});
    QCOMPARE(tracked->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    QCOMPARE(tracked->mainStory().skippedInFields(), resolves ? 2 : 0);
    QCOMPARE(tracked->mainStory().skippedInBoundControls(), resolves ? 0 : 2);
    // A second replace-all that changes nothing leaves no count behind.
    auto reopened = openDocument(saved);
    QCOMPARE(reopened->mainStory().replaceAll(QStringLiteral("zzz"), QStringLiteral("z")), 0);
    QCOMPARE(reopened->mainStory().skippedInBoundControls(), 0);
}

// Accepted DOCTYPEs carry only a name with optional PUBLIC or SYSTEM identifiers. Any internal
// subset, even an empty one, is refused, and so is an unknown keyword where an identifier belongs.
void EngineTest::doctypeWithoutDeclarationsIsKept_data()
{
    QTest::addColumn<QByteArray>("doctype");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("public and system identifiers")
        << QByteArray("<!DOCTYPE manifest:manifest PUBLIC \"-//OpenOffice.org//DTD Manifest 1.0//EN\" \"Manifest.dtd\">")
        << true;
    QTest::newRow("public identifier alone") << QByteArray("<!DOCTYPE root PUBLIC '-//Example//DTD One//EN'>") << true;
    QTest::newRow("system identifier") << QByteArray("<!DOCTYPE root SYSTEM \"http://example.com/root.dtd\">") << true;
    QTest::newRow("name only") << QByteArray("<!DOCTYPE root>") << true;
    QTest::newRow("entity in an internal subset")
        << QByteArray("<!DOCTYPE root [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>") << false;
    QTest::newRow("identifiers and an internal subset")
        << QByteArray("<!DOCTYPE root SYSTEM \"root.dtd\" [<!ENTITY a \"aaaaaaaaaa\">]>") << false;
    QTest::newRow("empty internal subset") << QByteArray("<!DOCTYPE root []>") << false;
    // The "[" inside the quoted identifier is not the subset; the real subset after it must still
    // be found and refused.
    QTest::newRow("bracket inside an identifier, subset after it")
        << QByteArray("<!DOCTYPE root SYSTEM \"a[b\" [<!ENTITY x \"y\">]>") << false;
    QTest::newRow("a word where an identifier belongs") << QByteArray("<!DOCTYPE root OTHER \"x\">") << false;
}

// The part is parsed directly. The third constructor argument, the file name, is what the failure
// description starts with, not the part name.
void EngineTest::doctypeWithoutDeclarationsIsKept()
{
    QFETCH(QByteArray, doctype);
    QFETCH(bool, accepted);
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doctype + "<root>text</root>";
    try {
        MemoryBudget budget;
        // A fresh MemoryBudget per row, so rows do not share usage.
        const XmlPart part(xml, QStringLiteral("part.xml"), QStringLiteral("doc.odt"), budget);
        QVERIFY2(accepted, "refused");
        QCOMPARE(QByteArray(part.root().child_value()), QByteArray("text"));
        // Kept as it was, so that writing the part back changes nothing else.
        QVERIFY2(part.serialized().contains(doctype), part.serialized().constData());
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(!accepted, qPrintable(failure.description()));
        QVERIFY2(failure.description().startsWith(QStringLiteral("doc.odt: ")), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(QStringLiteral("DOCTYPE")), qPrintable(failure.description()));
    }
}

void EngineTest::partsKeepWhatTheirCharactersMean_data()
{
    // Raw bytes of a part, given to XmlPart as they would come from the archive.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("written");  // serialized() untouched
    QTest::addColumn<QString>("text");        // the root's first text node, as a story reads it
    // Encodes each UTF-16 unit as two bytes in the chosen order, optionally preceded by the byte
    // order mark U+FEFF. For example, the unit 0x1234 becomes 34 12 little-endian or 12 34
    // big-endian.
    const auto utf16 = [](bool littleEndian, bool mark, const std::u16string &units) {
        QByteArray bytes;
        std::u16string all = mark ? u"\xFEFF" + units : units;
        for (const char16_t unit : all) {
            const char low = char(unit & 0xFF);
            const char high = char(unit >> 8);
            bytes += littleEndian ? low : high;
            bytes += littleEndian ? high : low;
        }
        return bytes;
    };
    // A carriage return written as a reference stays one (XML reads a raw one as a line feed), in
    // text and in attributes; raw line ends of a part without such references stay as they were.
    QTest::newRow("&#13; in text") << QByteArray("<r><t>a&#13;b</t><t>c&#xD;</t></r>")
                                   << QByteArray("<r><t>a&#13;b</t><t>c&#13;</t></r>") << QStringLiteral("a\rb");
    // The part has a &#13; reference, so its raw CRLF is written back as a plain line feed, while
    // the references in text and attribute stay. The text reads "a\rb\nc".
    QTest::newRow("&#13; and a raw line end") << QByteArray("<r a=\"1&#13;2\"><t>a&#13;b\r\nc</t></r>")
                                              << QByteArray("<r a=\"1&#13;2\"><t>a&#13;b\nc</t></r>")
                                              << QStringLiteral("a\rb\nc");
    // The root's first child here is the whitespace text before <t>, which the row expects kept as
    // "\r\n". With no references in the part, its raw line ends come back unchanged.
    QTest::newRow("raw line ends only") << QByteArray("<r>\r\n<t>a\r\nb</t></r>") << QByteArray("<r>\r\n<t>a\r\nb</t></r>")
                                        << QStringLiteral("\r\n");
    // A UTF-16 part is written back as UTF-16, a surrogate without its partner included.
    const std::u16string lone = u"<r><t>a\xD800b\U0001D400</t></r>";
    QTest::newRow("UTF-16LE with a mark, lone surrogate") << utf16(true, true, lone) << utf16(true, true, lone)
                                                          << QString::fromStdU16String(u"a\xD800b\U0001D400");
    // Big-endian with no byte order mark, so the declaration must identify the encoding. A lone
    // low surrogate sits before a &#13; reference.
    QTest::newRow("UTF-16BE without a mark, lone low surrogate")
        << utf16(false, false, u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><t>\xDC00x&#13;</t></r>")
        << utf16(false, false, u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><t>\xDC00x&#13;</t></r>")
        << QString::fromStdU16String(u"\xDC00x\r");
    // Wherever the lone surrogate stands in a longer text.
    QTest::newRow("lone surrogate after the first letters")
        << utf16(true, true, u"<r><t>abcde\xDFFFxyz</t></r>") << utf16(true, true, u"<r><t>abcde\xDFFFxyz</t></r>")
        << QString::fromStdU16String(u"abcde\xDFFFxyz");
    QTest::newRow("lone surrogate near the end")
        << utf16(true, true, u"<r><t>abcdefgh\xDBFF</t></r>") << utf16(true, true, u"<r><t>abcdefgh\xDBFF</t></r>")
        << QString::fromStdU16String(u"abcdefgh\xDBFF");
}

// Reads the first text node under the root: the root's first child, or that child's first child
// when it is an element. It edits the node, then reparses the serialized part and reads the edit
// back.
void EngineTest::partsKeepWhatTheirCharactersMean()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, written);
    QFETCH(QString, text);
    MemoryBudget budget;
    XmlPart part(bytes, QStringLiteral("part.xml"), QStringLiteral("doc.docx"), budget);
    QCOMPARE(part.serialized(), written);
    pugi::xml_node first = part.root().first_child();
    if (first.type() == pugi::node_element)
        first = first.first_child();
    QCOMPARE(nodeText(first.value()), text);
    // An edit of the node keeps what it does not change.
    first.set_value(nodeBytes(nodeText(first.value()) + QStringLiteral("z")).constData());
    QCOMPARE(nodeText(first.value()), text + QStringLiteral("z"));
    // Parsed again from the serialized output, drawing on the same budget as the first parse.
    XmlPart again(part.serialized(), QStringLiteral("part.xml"), QStringLiteral("doc.docx"), budget);
    pugi::xml_node reread = again.root().first_child();
    if (reread.type() == pugi::node_element)
        reread = reread.first_child();
    QCOMPARE(nodeText(reread.value()), text + QStringLiteral("z"));
}

// The main part holds 4000 letters plus its wrapper, so it exceeds a 1000-byte entry limit. The
// small relationships part stays under it.
void EngineTest::entryLimits()
{
    Fixture fixture;
    fixture.body = paragraph(run(QByteArray(4000, 'a')));
    const QString file = fixture.write(path(QStringLiteral("limits.docx")));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    ZipPackage::Limits perEntry;
    perEntry.maxEntrySize = 1000;
    const ZipPackage small(bytes, file, perEntry);
    QVERIFY(!small.read(QStringLiteral("_rels/.rels")).isEmpty());
    QVERIFY_THROWS_EXCEPTION(orv::core::Failure, small.read(QStringLiteral("word/document.xml")));
    // verifyAll covers every entry, the oversized main part included, so it throws as well.
    QVERIFY_THROWS_EXCEPTION(orv::core::Failure, small.verifyAll());

    ZipPackage::Limits total;
    total.maxTotalSize = 8000; // room for the main part once, not twice
    const ZipPackage bounded(bytes, file, total);
    // The part is a little over 4000 bytes. The first read fits within 8000; the second brings the
    // running total past it, so the total counts every read, even of the same entry.
    QVERIFY(!bounded.read(QStringLiteral("word/document.xml")).isEmpty());
    QVERIFY_THROWS_EXCEPTION(orv::core::Failure, bounded.read(QStringLiteral("word/document.xml")));
}

// start is the expected beginning of the story after the replacement and a save.
void EngineTest::deepButSaneNesting_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("start"); // of the text after the replacement
    // 300 tables make 900 levels, under the 1000 quoted in rejectsBrokenInput. The story starts
    // "the\r\a" for the innermost cell and "\r\a" for its row.
    const int tables = 300; // 900 levels of table, row and cell
    QTest::newRow("tables 300 deep") << QByteArray("<w:tbl><w:tr><w:tc>").repeated(tables) + paragraph(run("teh"))
            + QByteArray("</w:tc></w:tr></w:tbl>").repeated(tables)
                                     << QStringLiteral("the\r\a\r\a");
    // 990 hyperlinks sit inside the document, body and paragraph and around the run and its text,
    // which the test expects to stay within the depth limit.
    const int links = 990;
    QTest::newRow("hyperlinks 990 deep") << paragraph(QByteArray("<w:hyperlink>").repeated(links) + run("teh")
                                                      + QByteArray("</w:hyperlink>").repeated(links))
                                         << QStringLiteral("the\r");
}

// Replacing, saving and reopening checks that deeply nested markup survives being written back.
void EngineTest::deepButSaneNesting()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, start);
    Fixture fixture;
    fixture.body = body;
    const QString file = fixture.write(path(QStringLiteral("deep.docx")));
    auto document = openDocument(file);
    QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    document->saveAs(file, Document::Compression::Full);
    const QString text = openDocument(file)->mainStory().text();
    QVERIFY2(text.startsWith(start), qPrintable(text.left(20)));
    QVERIFY(!text.contains(QStringLiteral("teh")));
}

void EngineTest::memoryBudget_data()
{
    QTest::addColumn<QByteArray>("body");
    // Added to three times the file size plus three times the main part's size; a negative
    // headroom takes the budget below those copies.
    QTest::addColumn<qint64>("headroom"); // beyond the file's three copies and the part's three
    QTest::addColumn<QString>("cause");   // empty: the part is read

    // One run of 102,400 letters, 100 KiB of text.
    const QByteArray text = paragraph(run(QByteArray(100 * 1024, 'a')));
    QTest::newRow("text within the budget") << text << qint64(4) * 1024 * 1024 << QString();
    QTest::newRow("text beyond the budget") << text << qint64(1024) * 1024
                                            << QStringLiteral("(the part \"word/document.xml\" holds 100 KiB of text)");
    // 20,000 empty paragraphs of 17 bytes each make 340,000 bytes of markup with no text, too much
    // to parse within 512 KiB of headroom.
    QTest::newRow("markup beyond the budget") << QByteArray("<w:p><w:r/></w:p>").repeated(20000) << qint64(512) * 1024
                                              << QStringLiteral("is too large to parse");
    QTest::newRow("part beyond the budget") << text << qint64(-90) * 1024
                                            << QStringLiteral("(the part \"word/document.xml\" is 10");
    QTest::newRow("file beyond the budget") << text << qint64(-1024) * 1024 << QStringLiteral("(the file is ");
}

void EngineTest::memoryBudget()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, headroom);
    QFETCH(QString, cause);
    Fixture fixture;
    fixture.body = body;
    const QString file = fixture.write(path(QStringLiteral("budget.docx")));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString partName = QStringLiteral("word/document.xml");
    ZipPackage::Limits limits;
    // std::max keeps the limit from going negative. For example, the main part is a little over
    // 100 KiB, so three copies come to about 300 KiB. The repeated letters compress to a small
    // file, and a headroom of -1 MiB makes the sum negative, so the limit becomes 0.
    limits.maxMemory = std::max<qint64>(0, 3 * bytes.size() + 3 * fixture.entries()["word/document.xml"].size() + headroom);
    try {
        const ZipPackage zip(bytes, file, limits);
        // The part draws on the package's own budget, so the file's copies and the parse count
        // against one limit.
        const XmlPart part(zip.read(partName), partName, file, zip.budget());
        QVERIFY2(cause.isEmpty(), "the part was read");
        // On success the budget must not report more use than its limit.
        QVERIFY(zip.budget().used() <= zip.budget().limit());
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(!cause.isEmpty(), qPrintable(failure.description()));
        QVERIFY2(failure.description().startsWith(file + QStringLiteral(": it needs more memory than the ")),
                 qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
    }
}

// Opening an unchanged file through the cache twice yields the same document object.
void EngineTest::cacheKeepsDocumentWhileFileUnchanged()
{
    Fixture fixture;
    fixture.body = paragraph(run("teh cat"));
    const QString file = fixture.write(path(QStringLiteral("cached.docx")));
    DocumentCache cache;
    const auto first = cache.open(file);
    QCOMPARE(cache.open(file), first);

    // Unsaved replacements are not handed out again.
    first->mainStory().replaceAll(QStringLiteral("cat"), QStringLiteral("dog"));
    const auto fresh = cache.open(file);
    QVERIFY(fresh != first);
    QCOMPARE(fresh->mainStory().text(), QStringLiteral("teh cat\r"));

    // After a save through the cache, the saved document stands for the file.
    fresh->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    // Saving through the cache makes the saved document the one handed out for that path.
    cache.saveAs(fresh, file, Document::Compression::Fast);
    QCOMPARE(cache.open(file), fresh);
    QCOMPARE(cache.open(file)->mainStory().text(), QStringLiteral("the cat\r"));

    // A file changed behind the cache's back is read again.
    fixture.body = paragraph(run("changed"));
    // Rewriting the file outside the cache must make the next open read it again.
    fixture.write(file);
    QCOMPARE(cache.open(file)->mainStory().text(), QStringLiteral("changed\r"));

    // A document saved under a new name no longer stands for its source.
    const auto source = cache.open(file);
    cache.saveAs(source, path(QStringLiteral("copy.docx")), Document::Compression::Fast);
    source->mainStory().replaceAll(QStringLiteral("changed"), QStringLiteral("edited"));
    cache.saveAs(source, path(QStringLiteral("copy.docx")), Document::Compression::Fast);
    QCOMPARE(cache.open(file)->mainStory().text(), QStringLiteral("changed\r"));
}

// Four threads each work on a file of their own through one cache. Every round opens the file,
// replaces the previous round's word with the next, and saves. A stale or crossed document makes
// the replacement miss, so the final text would fall short of "w" followed by 25 x's.
void EngineTest::cacheServesThreadsOnDifferentPaths()
{
    DocumentCache cache;
    constexpr int Threads = 4;
    constexpr int Rounds = 25;
    // The word of each round: "w", "wx", "wxx", ... (a word with a digit in it is never replaced).
    const auto wordOf = [](int round) { return QStringLiteral("w") + QString(round, u'x'); };
    QStringList files;
    for (int t = 0; t < Threads; ++t) {
        Fixture fixture;
        fixture.body = paragraph(run("w"));
        files.append(fixture.write(path(QStringLiteral("thread%1.docx").arg(t))));
    }
    std::vector<std::thread> workers;
    // One slot per thread, so threads never write the same element. Failures are checked on the
    // test thread after join.
    std::vector<QString> errors(Threads);
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value so each thread keeps its own index; cache, files, errors and
        // wordOf are shared by reference and outlive the threads, which are joined below.
        workers.emplace_back([&, t] {
            try {
                for (int round = 0; round < Rounds; ++round) {
                    const auto document = cache.open(files.at(t));
                    document->mainStory().replaceAll(wordOf(round), wordOf(round + 1));
                    cache.saveAs(document, files.at(t), Document::Compression::Fast);
                }
            } catch (const orv::core::Failure &failure) {
                errors[size_t(t)] = failure.description();
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (int t = 0; t < Threads; ++t) {
        QCOMPARE(errors[size_t(t)], QString());
        // Each file must end with wordOf(Rounds), which proves all 25 rounds of that thread took
        // effect in order.
        QCOMPARE(openDocument(files.at(t))->mainStory().text(), wordOf(Rounds) + QLatin1Char('\r'));
    }
}

// Provides main with a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(EngineTest)
#include "tst_engine.moc"
