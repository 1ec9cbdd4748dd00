// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDocument text: which text makes each story, replace-all across spans with the first
// character's formatting, the first page's header and footer, and saving that changes nothing else.
#include "engine/ZipPackage.h"
#include "engine/odf/OdfDocument.h"

#include "core/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace orv;
using namespace orv::engine;

namespace {

// Every prefix the test bodies use is declared once here, together with office:version, and the
// string is shared by content.xml, styles.xml and the flat file. It starts with a space so it can
// follow the root element's name directly. xlink is not among them, so the link row of
// mainStoryText_data declares it on its own element.
const QByteArray Namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:compatibility:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.3\"";

// P1 is a paragraph style that names no master page, so a document using these defaults gets its
// page style from elsewhere. T1 is the bold text style that the spans in the bodies and in
// stylesXml() point at.
const QByteArray DefaultAutoStyles =
    "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\"/>"
    "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>";

// The body goes into office:text, with the automatic styles ahead of office:body. bodyOf() depends
// on there being exactly one office:text pair. Passing autoStyles replaces the defaults entirely,
// so a caller that still needs P1 or T1 must supply them itself, as the firstPageHeaderAndFooter
// rows do.
QByteArray contentXml(const QByteArray &body, const QByteArray &autoStyles = DefaultAutoStyles)
{
    // No whitespace is added around the body. Any spaces or newlines the story sees therefore come
    // from the body itself, which the indented-XML row depends on.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" + Namespaces
        + "><office:automatic-styles>" + autoStyles + "</office:automatic-styles><office:body><office:text>" + body
        + "</office:text></office:body></office:document-content>";
}

// Master pages: "Standard" with a header and footer, "Other" with a header only, "Cover" with a
// first-page header and footer besides the usual ones, "Bare" with its header switched off.
QByteArray stylesXml(const QByteArray &commonStyles = {})
{
    // commonStyles goes inside office:styles, where the parent-style row puts its "Body" style.
    // The misspelt "teh" appears in the Standard header and, inside a T1 span, in the Cover
    // first-page header. These two are among the seven places everyStoryOnceInOrder replaces.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles" + Namespaces + "><office:styles>"
        + commonStyles
        + "</office:styles><office:master-styles>"
          "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
          "<style:header><text:p>standard teh header</text:p></style:header>"
          "<style:footer><text:p>standard footer</text:p></style:footer></style:master-page>"
          "<style:master-page style:name=\"Other\" style:page-layout-name=\"pm1\">"
          "<style:header><text:p>other header</text:p></style:header></style:master-page>"
          "<style:master-page style:name=\"Cover\" style:page-layout-name=\"pm1\">"
          "<style:header><text:p>cover usual header</text:p></style:header>"
          "<style:header-first><text:p>cover first <text:span text:style-name=\"T1\">teh</text:span> header</text:p>"
          "</style:header-first>"
          "<style:footer><text:p>cover usual footer</text:p></style:footer>"
          "<style:footer-first><text:p>cover first footer</text:p></style:footer-first></style:master-page>"
          "<style:master-page style:name=\"Bare\" style:page-layout-name=\"pm1\">"
          "<style:header style:display=\"false\"><text:p>hidden header</text:p></style:header></style:master-page>"
          "</office:master-styles></office:document-styles>";
}

// saveKeepsUntouchedEntriesByteForByte compares this against the saved manifest byte for byte.
// oldPackageWithDoctypesOpens cuts it at "<manifest:manifest" to put a DOCTYPE in front.
const QByteArray Manifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// Writes a package the way office suites do: "mimetype" first and stored, the rest deflated.
void writePackage(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    // libzip writes its reason for a failed open into this; only the null check below is acted on.
    int error = 0;
    // ZIP_TRUNCATE discards whatever is already at the path, so writing to an existing path starts
    // a fresh archive.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // When QVERIFY fails inside this void helper it returns from the helper only. The calling test
    // is marked failed but keeps running with the path it was given.
    QVERIFY(archive);
    for (const auto &[name, bytes] : entries) {
        // The buffer is neither copied nor freed (freep is 0), and libzip reads it only when the
        // archive is written at zip_close. So every QByteArray in entries must outlive this
        // function's loop, which the const reference ensures.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // Entries are added in list order. "mimetype" therefore comes first only if the caller
        // lists it first, as odtEntries() does.
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        // Pictures are stored uncompressed too. The checksum row of
        // unreadableFilesGiveClearErrors_data relies on this to find the picture's bytes verbatim
        // in the file and alter one.
        const bool store = name == QLatin1String("mimetype") || name.startsWith(QLatin1String("Pictures/"));
        zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The whole archive is written here. A non-zero result means the file on disk is incomplete.
    QCOMPARE(zip_close(archive), 0);
}

// mimetype comes first and META-INF/manifest.xml last; oldPackageWithDoctypesOpens swaps the
// manifest through entries.last(). meta.xml is a bare root element, enough to be an entry the
// document can carry over untouched.
QList<QPair<QString, QByteArray>> odtEntries(const QByteArray &content, const QByteArray &styles = stylesXml())
{
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
            {QStringLiteral("content.xml"), content},
            {QStringLiteral("styles.xml"), styles},
            {QStringLiteral("meta.xml"), "<?xml version=\"1.0\"?><office:document-meta/>"},
            {QStringLiteral("META-INF/manifest.xml"), Manifest}};
}

// OdfDocument::open receives at most the first 4096 bytes alongside the path. An unreadable file
// gives an empty head.
QByteArray fileHead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// The tests expect a null pointer for files of other formats and a core::Failure carrying the path
// for broken OpenDocument files.
std::unique_ptr<Document> openOdf(const QString &path)
{
    return odf::OdfDocument::open(path, fileHead(path));
}

// Returns the whole file, or an empty array when it cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The markup inside office:text of a content.xml.
QByteArray bodyOf(const QByteArray &content)
{
    // For "<office:text><text:p/></office:text>", from is 0 + 13 = 13 and the closing tag starts
    // at 22. mid(13, 9) then returns "<text:p/>".
    const QByteArray open = "<office:text>";
    const int from = content.indexOf(open) + open.size();
    return content.mid(from, content.indexOf("</office:text>") - from);
}

// Method, CRC and compressed size as recorded in the archive. Equal values before and after a save
// show an entry was copied as stored rather than decompressed and compressed again.
struct RawEntry
{
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
};

// Lists the entries in the archive's own order, which the save test compares index by index. A
// file libzip cannot open gives an empty list.
QList<RawEntry> rawEntries(const QString &path)
{
    QList<RawEntry> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        entries.append({QString::fromUtf8(stat.name), stat.comp_method, stat.crc, stat.comp_size});
    }
    // The archive was opened read-only, so it is closed without writing anything back.
    zip_discard(archive);
    return entries;
}

} // namespace

// QTest runs the private slots in declaration order. Each foo_data() slot fills the rows that
// foo() fetches, and foo() runs once per row.
class TestOdf : public QObject
{
    Q_OBJECT

private slots:
    void mainStoryText_data();
    void mainStoryText();
    void replaceAll_data();
    void replaceAll();
    void textBoxesAreStoriesOfTheirOwn();
    void firstPageHeaderAndFooter_data();
    void firstPageHeaderAndFooter();
    void everyStoryOnceInOrder();
    void notesInBoxesAndAnnotations();
    void saveKeepsUntouchedEntriesByteForByte();
    void flatDocumentRoundTrip();
    void oldPackageWithDoctypesOpens();
    void unreadableFilesGiveClearErrors_data();
    void unreadableFilesGiveClearErrors();
    void otherFilesAreLeftToOtherFormats();

private:
    // Writes a complete package with the given body and styles into m_temp and returns its path.
    QString writeOdt(const QByteArray &body, const QByteArray &autoStyles = DefaultAutoStyles,
                     const QByteArray &commonStyles = {});
    // One temporary directory serves every test of this object and is removed when the object is
    // destroyed.
    QTemporaryDir m_temp;
    // Counts packages written by writeOdt(). replaceAll() reuses the current value so each saved
    // copy shares its source's number.
    int m_files = 0;
};

QString TestOdf::writeOdt(const QByteArray &body, const QByteArray &autoStyles, const QByteArray &commonStyles)
{
    // The pre-increment makes the first file doc1.odt.
    const QString path = m_temp.filePath(QStringLiteral("doc%1.odt").arg(++m_files));
    writePackage(path, odtEntries(contentXml(body, autoStyles), stylesXml(commonStyles)));
    return path;
}

// Paragraph and heading ends read as \r, line breaks as \v and tabs as \t, and each table cell
// ends in \a. In the table row, cells a and b end in \a and each table row adds \r\a, while the
// covered cell adds nothing. The outer cell that holds only the nested table ends in \r\a of its
// own. That gives three \r\a after "in\r\a".
void TestOdf::mainStoryText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs and headings")
        << QByteArray("<text:h text:outline-level=\"1\">Title</text:h><text:p>One</text:p><text:p/>")
        << QStringLiteral("Title\rOne\r\r");
    // text:s stands for one space, or for text:c of them, so c="3" gives three.
    QTest::newRow("spaces, tabs, line breaks")
        << QByteArray("<text:p>a<text:s/>b<text:s text:c=\"3\"/>c<text:tab/>d<text:line-break/>e</text:p>")
        << QStringLiteral("a b   c\td\ve\r");
    // Fields and bookmark references give their shown text ("4", "there"). Soft page breaks and
    // bookmarks give nothing.
    QTest::newRow("spans, links, fields, soft page breaks")
        << QByteArray("<text:p>x<text:span text:style-name=\"T1\">y<text:a xlink:href=\"#\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">z</text:a></text:span> page "
                      "<text:page-number>4</text:page-number><text:soft-page-break/> see "
                      "<text:bookmark-ref text:ref-name=\"b\">there</text:bookmark-ref><text:bookmark "
                      "text:name=\"b\"/></text:p>")
        << QStringLiteral("xyz page 4 see there\r");
    QTest::newRow("table cells and rows, nested table")
        << QByteArray("<table:table><table:table-column/><table:table-row>"
                      "<table:table-cell><text:p>a</text:p></table:table-cell>"
                      "<table:table-cell><text:p>b</text:p><text:p>c</text:p></table:table-cell>"
                      "<table:covered-table-cell/></table:table-row>"
                      "<table:table-header-rows><table:table-row><table:table-cell>"
                      "<table:table><table:table-row><table:table-cell><text:p>in</text:p></table:table-cell>"
                      "</table:table-row></table:table>"
                      "</table:table-cell></table:table-row></table:table-header-rows></table:table><text:p>end</text:p>")
        << QStringLiteral("a\r\ab\rc\r\a\r\ain\r\a\r\a\r\a\r\aend\r");
    // The list label "1." and the index's title template are left out, while the generated index
    // body is kept.
    QTest::newRow("lists, sections, index bodies without their templates")
        << QByteArray("<text:list><text:list-item><text:number>1.</text:number><text:p>first</text:p>"
                      "<text:list><text:list-item><text:p>inner</text:p></text:list-item></text:list>"
                      "</text:list-item></text:list><text:section text:name=\"S\"><text:p>sec</text:p></text:section>"
                      "<text:table-of-content text:name=\"T\"><text:table-of-content-source>"
                      "<text:index-title-template>Contents</text:index-title-template></text:table-of-content-source>"
                      "<text:index-body><text:p>Entry<text:tab/>2</text:p></text:index-body></text:table-of-content>")
        << QStringLiteral("first\rinner\rsec\rEntry\t2\r");
    // Deleted text, note citations and bodies, annotations and frame contents all belong to no
    // part of the main story. Only a to e remain.
    QTest::newRow("no notes, annotations, frames or deleted text")
        << QByteArray("<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><office:change-info>"
                      "<dc:creator>A</dc:creator></office:change-info><text:p>gone</text:p></text:deletion>"
                      "</text:changed-region></text:tracked-changes>"
                      "<text:p>a<text:change text:change-id=\"c1\"/>b<text:note text:note-class=\"footnote\">"
                      "<text:note-citation>1</text:note-citation><text:note-body><text:p>note</text:p></text:note-body>"
                      "</text:note>c<office:annotation><dc:creator>A</dc:creator><text:p>remark</text:p>"
                      "</office:annotation>d<draw:frame><draw:text-box><text:p>box</text:p></draw:text-box>"
                      "</draw:frame>e</text:p>")
        << QStringLiteral("abcde\r");
    // Each run of XML whitespace becomes a single space, so the newlines and indentation around
    // the spans give the leading and trailing spaces.
    QTest::newRow("indented XML inside a paragraph")
        << QByteArray("<text:p>\n   <text:span>Hello</text:span>\n   <text:span>world</text:span>\n</text:p>")
        << QStringLiteral(" Hello world \r");
}

void TestOdf::mainStoryText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    // Each row gets a fresh package of its own.
    const auto document = openOdf(writeOdt(body));
    QVERIFY(document);
    QCOMPARE(document->mainStory().text(), text);
}

void TestOdf::replaceAll_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bodyAfter");

    // Only whole words match, and the replacement takes the case of the match: Teh becomes The and
    // TEH becomes THE. tehran, steh and teh2 are left alone. So is the word where a two-byte UTF-8
    // letter comes before "teh", which shows that letter joins the word. teh's also stays, so the
    // apostrophe and s count as part of the word.
    QTest::newRow("case adjusted, words on their own only")
        << QByteArray("<text:p>teh Teh TEH tehran steh teh2 t\xc3\xa9teh teh's</text:p>") << QStringLiteral("teh")
        << QStringLiteral("the") << 3 << QByteArray("<text:p>the The THE tehran steh teh2 t\xc3\xa9teh teh's</text:p>");
    // The match starts outside the span, so the whole replacement is unformatted. The span, left
    // with no text, is removed.
    QTest::newRow("across a span: first character's formatting, emptied span removed")
        << QByteArray("<text:p>a t<text:span text:style-name=\"T1\">eh</text:span> b</text:p>")
        << QStringLiteral("teh") << QStringLiteral("the") << 1 << QByteArray("<text:p>a the b</text:p>");
    // Here the match starts inside the span, so all of "the" goes into the span and the "h" that
    // followed it is removed.
    QTest::newRow("match starting in a span keeps the span's formatting")
        << QByteArray("<text:p>a <text:span text:style-name=\"T1\">te</text:span>h b</text:p>")
        << QStringLiteral("teh") << QStringLiteral("the") << 1
        << QByteArray("<text:p>a <text:span text:style-name=\"T1\">the</text:span> b</text:p>");
    QTest::newRow("nested spans emptied together")
        << QByteArray("<text:p>t<text:span text:style-name=\"T1\"><text:span text:style-name=\"T1\">eh</text:span>"
                      "</text:span>!</text:p>")
        << QStringLiteral("teh") << QStringLiteral("the") << 1 << QByteArray("<text:p>the!</text:p>");
    // text:s and text:tab separate words but are written back unchanged.
    QTest::newRow("text:s and tabs kept as they are")
        << QByteArray("<text:p>teh<text:s text:c=\"3\"/>teh<text:tab/>teh<text:s/></text:p>") << QStringLiteral("teh")
        << QStringLiteral("the") << 3 << QByteArray("<text:p>the<text:s text:c=\"3\"/>the<text:tab/>the<text:s/></text:p>");
    QTest::newRow("a word split by a tab is two words")
        << QByteArray("<text:p>te<text:tab/>h</text:p>") << QStringLiteral("teh") << QStringLiteral("the") << 0
        << QByteArray("<text:p>te<text:tab/>h</text:p>");
    // Only the "teh" in the main paragraph counts. The copies in the deletion record, the note and
    // the annotation are written back as they were.
    QTest::newRow("deleted text, notes and annotations untouched")
        << QByteArray("<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><text:p>teh</text:p>"
                      "</text:deletion></text:changed-region></text:tracked-changes><text:p>teh<text:change "
                      "text:change-id=\"c1\"/><text:note><text:note-body><text:p>teh</text:p></text:note-body></text:note>"
                      "<office:annotation><text:p>teh</text:p></office:annotation></text:p>")
        << QStringLiteral("teh") << QStringLiteral("the") << 1
        << QByteArray("<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><text:p>teh</text:p>"
                      "</text:deletion></text:changed-region></text:tracked-changes><text:p>the<text:change "
                      "text:change-id=\"c1\"/><text:note><text:note-body><text:p>teh</text:p></text:note-body></text:note>"
                      "<office:annotation><text:p>teh</text:p></office:annotation></text:p>");
    QTest::newRow("inside a table cell and a link")
        << QByteArray("<table:table><table:table-row><table:table-cell><text:p><text:a>Teh</text:a> x</text:p>"
                      "</table:table-cell></table:table-row></table:table>")
        << QStringLiteral("teh") << QStringLiteral("the") << 1
        << QByteArray("<table:table><table:table-row><table:table-cell><text:p><text:a>The</text:a> x</text:p>"
                      "</table:table-cell></table:table-row></table:table>");
    // The replacement is plain text, so < and & must come out as entities for the content to stay
    // well-formed.
    QTest::newRow("markup characters in the replacement are escaped")
        << QByteArray("<text:p>teh</text:p>") << QStringLiteral("teh") << QStringLiteral("a<b&c")
        << 1 << QByteArray("<text:p>a&lt;b&amp;c</text:p>");
}

void TestOdf::replaceAll()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, count);
    QFETCH(QByteArray, bodyAfter);

    const QString path = writeOdt(body);
    auto document = openOdf(path);
    QVERIFY(document);
    QCOMPARE(document->mainStory().replaceAll(find, replacement), count);
    // The document counts as modified only when at least one replacement was made.
    QCOMPARE(document->isModified(), count > 0);
    // m_files still holds the number writeOdt() just used, so doc3.odt is saved as saved3.odt.
    const QString saved = m_temp.filePath(QStringLiteral("saved%1.odt").arg(m_files));
    document->saveAs(saved, Document::Compression::Full);
    // Saving clears the modified flag.
    QVERIFY(!document->isModified());

    // ZipPackage is built from the file's bytes and its path, and read() returns an entry's
    // uncompressed bytes.
    QCOMPARE(bodyOf(ZipPackage(readFile(saved), saved).read(QStringLiteral("content.xml"))), bodyAfter);
    // What the story says is what a fresh reader of the saved file sees.
    QCOMPARE(openOdf(saved)->mainStory().text(), document->mainStory().text());
}

void TestOdf::textBoxesAreStoriesOfTheirOwn()
{
    // The main story keeps "teh " from the first paragraph, then an empty paragraph for the note
    // and another for the shape, giving "teh \r\r\r". The image frame at body level contributes
    // nothing. The boxes come in document order: F1, F2 nested inside it, F4 anchored to the page,
    // and the shape. The box inside the note is not one of them.
    const QString path = writeOdt(
        "<text:p>teh <draw:frame draw:name=\"F1\"><draw:text-box><text:p>first teh box"
        "<draw:frame draw:name=\"F2\"><draw:text-box><text:p>inner teh</text:p></draw:text-box></draw:frame>"
        "</text:p></draw:text-box></draw:frame></text:p>"
        "<draw:frame draw:name=\"F3\"><draw:image/></draw:frame>"
        "<text:p><text:note><text:note-body><text:p><draw:frame><draw:text-box><text:p>teh in note</text:p>"
        "</draw:text-box></draw:frame></text:p></text:note-body></text:note></text:p>"
        "<draw:frame draw:name=\"F4\" text:anchor-type=\"page\"><draw:text-box><text:p>page teh box</text:p>"
        "</draw:text-box></draw:frame>"
        // A text box as LibreOffice draws it: a shape with its paragraphs directly inside.
        "<text:p><draw:custom-shape draw:name=\"S1\" text:anchor-type=\"paragraph\"><text:p>shape "
        "<text:span text:style-name=\"T1\">teh</text:span> box</text:p><text:p>teh again</text:p>"
        "<draw:enhanced-geometry draw:type=\"rectangle\" svg:viewBox=\"0 0 21600 21600\"/></draw:custom-shape></text:p>");
    auto document = openOdf(path);
    QVERIFY(document);
    QCOMPARE(document->mainStory().text(), QStringLiteral("teh \r\r\r"));
    const auto boxes = document->textBoxes();
    QStringList texts;
    for (Story *box : boxes)
        texts << box->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("first teh box\r"), QStringLiteral("inner teh\r"),
                                 QStringLiteral("page teh box\r"), QStringLiteral("shape teh box\rteh again\r")}));
    // Each character belongs to one story only: replacing in the outer box leaves the inner one.
    QCOMPARE(boxes[0]->replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    QCOMPARE(boxes[1]->text(), QStringLiteral("inner teh\r"));
    QCOMPARE(document->mainStory().text(), QStringLiteral("teh \r\r\r"));
    QVERIFY(document->isModified());
    // Both the copy in the T1 span and the one in the shape's second paragraph count.
    QCOMPARE(boxes[3]->replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 2);

    const QString saved = m_temp.filePath(QStringLiteral("boxes.odt"));
    // Fast compression is enough here; only the text read back matters.
    document->saveAs(saved, Document::Compression::Fast);
    const auto reread = openOdf(saved);
    QCOMPARE(reread->textBoxes().at(0)->text(), QStringLiteral("first the box\r"));
    QCOMPARE(reread->textBoxes().at(3)->text(), QStringLiteral("shape the box\rthe again\r"));
    // The shape's geometry stays as it was.
    QVERIFY(ZipPackage(readFile(saved), saved)
                .read(QStringLiteral("content.xml"))
                .contains("<draw:enhanced-geometry draw:type=\"rectangle\" svg:viewBox=\"0 0 21600 21600\"/>"));
}

void TestOdf::firstPageHeaderAndFooter_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("autoStyles");
    QTest::addColumn<QByteArray>("commonStyles");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");

    // The first paragraph carries P1 and the second none, so the page style comes from the first
    // block only.
    const QByteArray firstParagraph = "<text:p text:style-name=\"P1\">body</text:p><text:p>more</text:p>";
    // Builds P1 with parent "Body", adding style:master-page-name only when master is not null.
    const auto autoStyle = [](const char *master) {
        return QByteArray("<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Body\"")
            + (master ? QByteArray(" style:master-page-name=\"") + master + "\"" : QByteArray()) + "/>";
    };
    // P1 and its parent Body name no master page, so the Standard page applies.
    QTest::newRow("no master page named: Standard")
        << firstParagraph << autoStyle(nullptr) << QByteArray() << QStringLiteral("standard teh header\r")
        << QStringLiteral("standard footer\r");
    // Other has a header but no footer, so the expected footer is empty.
    QTest::newRow("first paragraph's master page")
        << firstParagraph << autoStyle("Other") << QByteArray() << QStringLiteral("other header\r") << QString();
    // Cover has both usual and first-page parts, and the first page shows the first-page ones.
    QTest::newRow("first-page header and footer preferred")
        << firstParagraph << autoStyle("Cover") << QByteArray() << QStringLiteral("cover first teh header\r")
        << QStringLiteral("cover first footer\r");
    // Bare's header has style:display="false", so no header is shown, and Bare has no footer.
    QTest::newRow("header switched off")
        << firstParagraph << autoStyle("Bare") << QByteArray() << QString() << QString();
    // The master page is found through P1's parent Body in office:styles.
    QTest::newRow("master page from the parent style")
        << firstParagraph << autoStyle(nullptr)
        << QByteArray("<style:style style:name=\"Body\" style:family=\"paragraph\" style:master-page-name=\"Other\"/>")
        << QStringLiteral("other header\r") << QString();
    // The second P1 belongs to the text family. Only the paragraph-family P1 counts, so Standard
    // still applies.
    QTest::newRow("a text style of the same name does not count")
        << firstParagraph
        << autoStyle(nullptr) + "<style:style style:name=\"P1\" style:family=\"text\" style:master-page-name=\"Other\"/>"
        << QByteArray() << QStringLiteral("standard teh header\r") << QStringLiteral("standard footer\r");
    // The first block is the table, reached through the section. The table style's Cover wins over
    // the Other named by the paragraph inside the cell.
    QTest::newRow("first block is a table inside a section")
        << QByteArray("<text:section><table:table table:style-name=\"Tab1\"><table:table-row><table:table-cell>"
                      "<text:p text:style-name=\"P1\">x</text:p></table:table-cell></table:table-row></table:table>"
                      "</text:section>")
        << autoStyle("Other") + "<style:style style:name=\"Tab1\" style:family=\"table\" style:master-page-name=\"Cover\"/>"
        << QByteArray() << QStringLiteral("cover first teh header\r") << QStringLiteral("cover first footer\r");
}

void TestOdf::firstPageHeaderAndFooter()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, autoStyles);
    QFETCH(QByteArray, commonStyles);
    QFETCH(QString, header);
    QFETCH(QString, footer);

    // autoStyles replaces the defaults and commonStyles goes into styles.xml, so each row fully
    // decides P1 and Body.
    auto document = openOdf(writeOdt(body, autoStyles, commonStyles));
    QVERIFY(document);
    Story *shownHeader = document->currentPageHeader();
    Story *shownFooter = document->currentPageFooter();
    // A missing header or footer story reads as an empty string, matching the QString() in the
    // rows.
    QCOMPARE(shownHeader ? shownHeader->text() : QString(), header);
    QCOMPARE(shownFooter ? shownFooter->text() : QString(), footer);
}

void TestOdf::everyStoryOnceInOrder()
{
    const auto note = [](const char *noteClass, const char *citation, const QByteArray &text) {
        return "<text:note text:note-class=\"" + QByteArray(noteClass) + "\"><text:note-citation>" + citation
            + "</text:note-citation><text:note-body><text:p>" + text + "</text:p></text:note-body></text:note>";
    };
    // The main story has two paragraphs, two footnotes and an endnote. The custom shape inside the
    // second paragraph becomes the only text box.
    const QString file = writeOdt(
        "<text:p>teh main" + note("footnote", "1", "first teh note") + note("endnote", "i", "teh endnote")
        + "</text:p><text:p><draw:custom-shape><text:p>teh box</text:p></draw:custom-shape>second"
        + note("footnote", "2", "second teh note") + "</text:p>");

    auto document = openOdf(file);
    QStringList seen;
    // Order: the main story with an empty label, text boxes, footnotes, endnotes, then each master
    // page in styles.xml order. Within a page, its first-page header comes before its usual one,
    // and likewise for footers. The endnote whose citation is "i" is labelled Endnote 1, so labels
    // are numbered by position rather than taken from the citation.
    for (const PlacedStory &placed : document->stories())
        seen << placed.place.label() + u'=' + placed.story->text();
    // The master pages of stylesXml(): "Bare" shows no header.
    QCOMPARE(seen, (QStringList{QStringLiteral("=teh main\rsecond\r"), QStringLiteral("Text box 1=teh box\r"),
                                QStringLiteral("Footnote 1=first teh note\r"),
                                QStringLiteral("Footnote 2=second teh note\r"),
                                QStringLiteral("Endnote 1=teh endnote\r"),
                                QStringLiteral("Header of page style Standard=standard teh header\r"),
                                QStringLiteral("Footer of page style Standard=standard footer\r"),
                                QStringLiteral("Header of page style Other=other header\r"),
                                QStringLiteral("First-page header of page style Cover=cover first teh header\r"),
                                QStringLiteral("Header of page style Cover=cover usual header\r"),
                                QStringLiteral("First-page footer of page style Cover=cover first footer\r"),
                                QStringLiteral("Footer of page style Cover=cover usual footer\r")}));
    // The default P1 names no master page, so the current header is Standard's, the sixth story in
    // the list.
    QCOMPARE(document->currentPageHeader(), document->stories().at(5).story);

    int places = 0;
    for (const PlacedStory &placed : document->stories())
        places += placed.story->replaceAll(QStringLiteral("teh"), QStringLiteral("the"));
    // Seven places hold "teh": the main text, the box, both footnotes, the endnote, Standard's
    // header and Cover's first-page header.
    QCOMPARE(places, 7);
    // Saving over the file that was opened, then reading it back, shows every story's change
    // reached the disk.
    document->saveAs(file, Document::Compression::Full);
    auto reopened = openOdf(file);
    for (const PlacedStory &placed : reopened->stories())
        QVERIFY2(!placed.story->text().contains(QStringLiteral("teh")), qPrintable(placed.place.label()));
}

void TestOdf::notesInBoxesAndAnnotations()
{
    // Notes count wherever they stand, in text boxes and in annotations too; a text box inside an
    // annotation or a note is no story of its own.
    const QString file = writeOdt(
        "<text:p>main<draw:frame><draw:text-box><text:p>box<text:note text:note-class=\"footnote\"><text:note-body>"
        "<text:p>in box</text:p></text:note-body></text:note></text:p></draw:text-box></draw:frame>"
        "<office:annotation><text:p>remark<text:note text:note-class=\"footnote\"><text:note-body><text:p>in remark"
        "</text:p></text:note-body></text:note><draw:frame><draw:text-box><text:p>remark box</text:p></draw:text-box>"
        "</draw:frame></text:p></office:annotation>"
        "<text:note text:note-class=\"footnote\"><text:note-body><text:p>in main<draw:frame><draw:text-box>"
        "<text:p>note box</text:p></draw:text-box></draw:frame></text:p></text:note-body></text:note></text:p>");
    auto document = openOdf(file);
    QStringList seen;
    for (const PlacedStory &placed : document->stories()) {
        // Only text boxes and footnotes are collected; the other stories would make the expected
        // list depend on the master pages.
        if (placed.place.kind == StoryPlace::Kind::TextBox || placed.place.kind == StoryPlace::Kind::Footnote)
            seen << placed.place.label() + u'=' + placed.story->text();
    }
    // Footnotes are numbered in document order, whether they stand in the box, in the annotation
    // or in the main text. The boxes inside the annotation and the note are not listed.
    QCOMPARE(seen, (QStringList{QStringLiteral("Text box 1=box\r"), QStringLiteral("Footnote 1=in box\r"),
                                QStringLiteral("Footnote 2=in remark\r"), QStringLiteral("Footnote 3=in main\r")}));
    // textBoxes() returns a container whose size() is a size_t, so the expected count is written
    // as one.
    QCOMPARE(document->textBoxes().size(), size_t(1));
}

void TestOdf::saveKeepsUntouchedEntriesByteForByte()
{
    // P1 names Cover, so the current page header is Cover's first-page header with its "teh" in a
    // T1 span.
    const QString path = writeOdt("<text:p text:style-name=\"P1\">body teh</text:p>",
                                  "<style:style style:name=\"P1\" style:family=\"paragraph\" "
                                  "style:master-page-name=\"Cover\"/>");
    const QList<RawEntry> before = rawEntries(path);
    // The original package is kept so the saved content.xml can be compared with it byte for byte.
    const ZipPackage original(readFile(path), path);

    // A header replacement changes styles.xml only.
    auto document = openOdf(path);
    // Only styles.xml holds this header, so only that entry should change.
    QCOMPARE(document->currentPageHeader()->replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    QVERIFY(document->isModified());
    const QString headerOnly = m_temp.filePath(QStringLiteral("header-only.odt"));
    document->saveAs(headerOnly, Document::Compression::Fast);

    const QList<RawEntry> after = rawEntries(headerOnly);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.first().name, QStringLiteral("mimetype"));
    QCOMPARE(after.first().method, quint16(ZIP_CM_STORE));
    const QByteArray saved = readFile(headerOnly);
    // A zip local file header is 30 bytes, so the first entry's name occupies bytes 30 to 37. With
    // no extra field, the stored mimetype data starts at 38 and runs for 39 bytes. The check thus
    // also proves the mimetype entry was written with no extra field and not compressed.
    QCOMPARE(saved.mid(30, 8), QByteArray("mimetype")); // first local header, name right after it
    QCOMPARE(saved.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    // The entries are compared position by position, so the save must also keep their order.
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].name, before[i].name);
        // styles.xml is the one entry the change rewrites, so its CRC and size may differ.
        if (after[i].name == QLatin1String("styles.xml"))
            continue;
        QCOMPARE(after[i].crc, before[i].crc);
        QCOMPARE(after[i].compressedSize, before[i].compressedSize);
        QCOMPARE(after[i].method, before[i].method);
    }
    const ZipPackage reread(saved, headerOnly);
    QCOMPARE(reread.read(QStringLiteral("META-INF/manifest.xml")), Manifest);
    // content.xml has the same uncompressed bytes as before the save.
    QCOMPARE(reread.read(QStringLiteral("content.xml")), original.read(QStringLiteral("content.xml")));
    // The T1 span around the corrected word survives the rewrite.
    QVERIFY(reread.read(QStringLiteral("styles.xml")).contains("cover first <text:span text:style-name=\"T1\">the</text:span> header"));

    // Saving in place over the opened file works from the document held in memory.
    QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    // The destination is the file the document was opened from, so the save must not depend on
    // reading it again.
    document->saveAs(path, Document::Compression::Fast);
    const auto again = openOdf(path);
    QCOMPARE(again->mainStory().text(), QStringLiteral("body the\r"));
    QCOMPARE(again->currentPageHeader()->text(), QStringLiteral("cover first the header\r"));
}

void TestOdf::flatDocumentRoundTrip()
{
    const QString path = m_temp.filePath(QStringLiteral("flat.fodt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A flat file holds everything in one office:document root, with automatic styles, master
        // styles and body in one place. It has no office:styles, and the span splits "Teh" into
        // "T" and "eh".
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document" + Namespaces
                   + " office:mimetype=\"application/vnd.oasis.opendocument.text\">\n <office:automatic-styles>"
                     "<style:style style:name=\"P1\" style:family=\"paragraph\" style:master-page-name=\"Other\"/>"
                     "</office:automatic-styles>\n <office:master-styles><style:master-page style:name=\"Other\">"
                     "<style:footer><text:p>teh foot</text:p></style:footer></style:master-page></office:master-styles>\n"
                     " <office:body>\n  <office:text>\n   <text:p text:style-name=\"P1\">T<text:span>eh</text:span> "
                     "body</text:p>\n  </office:text>\n </office:body>\n</office:document>\n");
    }
    auto document = openOdf(path);
    QVERIFY(document);
    QCOMPARE(document->formatName(), QStringLiteral("Flat OpenDocument text (.fodt)"));
    QCOMPARE(document->mainStory().text(), QStringLiteral("Teh body\r"));
    QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    // P1 names Other, whose footer holds "teh foot".
    QCOMPARE(document->currentPageFooter()->replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    QVERIFY(document->textBoxes().empty());
    // Other has no header, so there is no current header to return.
    QVERIFY(!document->currentPageHeader());
    document->saveAs(path, Document::Compression::Fast);

    const QByteArray saved = readFile(path);
    QVERIFY2(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), saved.left(80).constData());
    QVERIFY(saved.contains("office:mimetype=\"application/vnd.oasis.opendocument.text\""));
    // The match starts before the span, so the replacement is unformatted and the emptied span is
    // gone.
    QVERIFY(saved.contains("<text:p text:style-name=\"P1\">The body</text:p>"));
    QVERIFY(saved.contains("<text:p>the foot</text:p>"));
    // After the save, "flat.fodt" is the only file in the directory whose name starts with "flat".
    QVERIFY(QDir(m_temp.path()).entryList({QStringLiteral("flat*")}, QDir::Files) == QStringList{QStringLiteral("flat.fodt")});
}

void TestOdf::oldPackageWithDoctypesOpens()
{
    // OpenOffice.org wrote a DOCTYPE naming its DTD at the top of the manifest and of content.xml.
    // The DTD is never fetched (the system identifier points nowhere here), and the declaration
    // stays where it was.
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE manifest:manifest PUBLIC \"-//OpenOffice.org//DTD Manifest 1.0//EN\" \"Manifest.dtd\">\n"
        + Manifest.mid(Manifest.indexOf("<manifest:manifest"));
    const QByteArray doctype =
        "<!DOCTYPE office:document-content PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" \"office.dtd\">";
    QByteArray content = contentXml("<text:p>old teh text</text:p>");
    // The DOCTYPE goes directly before the root element, after the XML declaration and its
    // newline.
    content.insert(content.indexOf("<office:document-content"), doctype);
    const QString path = m_temp.filePath(QStringLiteral("old.odt"));
    auto entries = odtEntries(content);
    // odtEntries() puts the manifest last.
    entries.last().second = manifest;
    writePackage(path, entries);

    auto document = openOdf(path);
    QVERIFY(document);
    QCOMPARE(document->mainStory().text(), QStringLiteral("old teh text\r"));
    QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
    const QString saved = m_temp.filePath(QStringLiteral("old-saved.odt"));
    document->saveAs(saved, Document::Compression::Full);
    const ZipPackage reread(readFile(saved), saved);
    // The manifest is untouched, so it is written back exactly as it was stored, DOCTYPE included.
    QCOMPARE(reread.read(QStringLiteral("META-INF/manifest.xml")), manifest);
    const QByteArray savedContent = reread.read(QStringLiteral("content.xml"));
    // The rewritten content.xml must keep the DOCTYPE directly in front of the root element.
    QVERIFY2(savedContent.contains(doctype + "<office:document-content"), savedContent.left(300).constData());
    QCOMPARE(openOdf(saved)->mainStory().text(), QStringLiteral("old the text\r"));
}

void TestOdf::unreadableFilesGiveClearErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");

    // ORVANITE_CORPUS is pasted next to a string literal inside QStringLiteral, so it must expand
    // to a string literal itself.
    const QString corpus = QStringLiteral(ORVANITE_CORPUS "/broken/");
    QTest::newRow("encrypted package") << corpus + QStringLiteral("testODTEncrypted.odt")
                                       << QStringLiteral("is password-protected (encrypted OpenDocument)");
    QTest::newRow("text file with an .odt name") << corpus + QStringLiteral("testODTnotaZipFile.odt")
                                                 << QStringLiteral("not a zip package");

    const QString spreadsheet = m_temp.filePath(QStringLiteral("sheet.odt"));
    // The package is well-formed but its mimetype names a spreadsheet.
    writePackage(spreadsheet, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                               {QStringLiteral("content.xml"), contentXml("")}});
    QTest::newRow("spreadsheet under a text name") << spreadsheet << QStringLiteral("not a text document");

    const QString noContent = m_temp.filePath(QStringLiteral("nocontent.odt"));
    writePackage(noContent, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"}});
    QTest::newRow("no content.xml") << noContent << QStringLiteral("no content.xml");

    const QString badXml = m_temp.filePath(QStringLiteral("badxml.odt"));
    // The content ends with its elements still open and has no XML declaration.
    writePackage(badXml, odtEntries("<office:document-content><office:body><office:text><text:p>"));
    QTest::newRow("content.xml cut short") << badXml << QStringLiteral("not well-formed");

    const QString entity = m_temp.filePath(QStringLiteral("entity.odt"));
    // The DOCTYPE declares internal entities that expand one another. The error must name DOCTYPE,
    // as with any entity declaration in content.xml.
    QByteArray laughs = contentXml("<text:p>&lol2;</text:p>");
    laughs.insert(laughs.indexOf("<office:document-content"),
                  "<!DOCTYPE office:document-content [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>");
    writePackage(entity, odtEntries(laughs));
    QTest::newRow("entity declarations in content.xml") << entity << QStringLiteral("DOCTYPE");

    const QString truncated = m_temp.filePath(QStringLiteral("truncated.odt"));
    writePackage(truncated, odtEntries(contentXml("<text:p>x</text:p>")));
    QFile file(truncated);
    // A zip's central directory sits at the end of the file, so cutting the file in half leaves no
    // directory to read.
    QVERIFY(file.resize(file.size() / 2));
    QTest::newRow("truncated package") << truncated << QStringLiteral("not a zip package");

    // Sections in sections, and lists in lists: every walker of the story would recurse this deep.
    const QString deepSections = m_temp.filePath(QStringLiteral("deepsections.odt"));
    // 30,000 nested sections, well past the limit of 1000 that the error message states.
    writePackage(deepSections, odtEntries(contentXml(QByteArray("<text:section>").repeated(30000) + "<text:p>x</text:p>"
                                                     + QByteArray("</text:section>").repeated(30000))));
    QTest::newRow("sections 30,000 deep") << deepSections << QStringLiteral("more than 1000 levels deep");
    const QString deepLists = m_temp.filePath(QStringLiteral("deeplists.fodt"));
    QFile flat(deepLists);
    QVERIFY(flat.open(QIODevice::WriteOnly));
    // replace() renames both the opening and closing root tags, turning the content into a flat
    // document 10,000 lists deep.
    flat.write(QByteArray(contentXml(QByteArray("<text:list><text:list-item>").repeated(10000) + "<text:p>x</text:p>"
                                     + QByteArray("</text:list-item></text:list>").repeated(10000)))
                   .replace("office:document-content", "office:document"));
    flat.close();
    QTest::newRow("flat file, lists 10,000 deep") << deepLists << QStringLiteral("more than 1000 levels deep");
    const QString latin1 = m_temp.filePath(QStringLiteral("latin1.odt"));
    // The escaped byte is a lone high byte, not valid UTF-8, and the error must name content.xml.
    writePackage(latin1, odtEntries(contentXml("<text:p>caf\xe9</text:p>")));
    QTest::newRow("text not UTF-8") << latin1 << QStringLiteral("\"content.xml\" is not valid UTF-8");

    // An entry the document never reads would be copied into the saved one as it is stored: it is
    // checked when the document is opened.
    const QString damaged = m_temp.filePath(QStringLiteral("checksum.odt"));
    auto entries = odtEntries(contentXml("<text:p>x</text:p>"));
    // Pictures/ entries are stored uncompressed by writePackage(), so the marker text appears
    // verbatim in the file.
    entries.append({QStringLiteral("Pictures/picture.svg"), "<svg>zqxjv picture data</svg>"});
    writePackage(damaged, entries);
    QByteArray bytes = readFile(damaged);
    const qsizetype at = bytes.indexOf("zqxjv picture");
    QVERIFY(at > 0);
    // Changing one stored byte leaves the zip structure intact but makes the entry's data disagree
    // with its recorded CRC.
    bytes[at] = 'Z';
    QFile damagedFile(damaged);
    QVERIFY(damagedFile.open(QIODevice::WriteOnly) && damagedFile.write(bytes) == bytes.size());
    damagedFile.close();
    QTest::newRow("entry with a wrong checksum") << damaged << QStringLiteral("Pictures/picture.svg");
}

void TestOdf::unreadableFilesGiveClearErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    try {
        openOdf(path);
        // Reached only when opening neither throws nor fails; a null document also ends here.
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        // Every message starts with the path and ": ", then must contain the row's cause.
        QVERIFY2(failure.description().startsWith(path + QStringLiteral(": ")), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
    }
}

void TestOdf::otherFilesAreLeftToOtherFormats()
{
    // Zips that are not OpenDocument and files named otherwise are some other format's business.
    QVERIFY(!openOdf(QStringLiteral(ORVANITE_CORPUS "/docx/Earth.docx")));
    QVERIFY(!openOdf(QStringLiteral(ORVANITE_CORPUS "/doc/test16.doc")));
    const QString rtf = m_temp.filePath(QStringLiteral("rtf.odt"));
    QFile file(rtf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 teh}");
    file.close();
    // The file starts with "{\rtf" and carries an .odt name, and open still gives no document.
    QVERIFY(!openOdf(rtf));
}

// The test runs under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestOdf)
#include "tst_odf.moc"
