// SPDX-License-Identifier: GPL-3.0-or-later
// Corrections recorded as tracked changes in .docx, on small documents built here: each row replaces
// one word in one story with a revision set, then checks the text the engine reads (the accepted
// text), the text of the saved file read afresh, the markup written, and the text left once every
// change of the revision's author is rejected by hand in the XML (the original text).

#include "engine/Document.h"
#include "engine/ZipPackage.h"

#include "core/ErrorReport.h"

#include "support/DocxFixture.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <pugixml.hpp>

#include <map>
#include <set>

using namespace orv::engine;

namespace {

// Bound on the root of every part built here: w and r for the body and relationships, mc for
// alternate content, and wps and v for the two text-box copies.
const QByteArray Namespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// Every revision set by these tests uses this author and this fixed UTC time. The .docx checks
// expect the time written with a Z suffix, and the .odt check expects it in the run's local time.
const Revision TestRevision{QStringLiteral("Tess Ter"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc())};

// A .docx whose main part holds body and, when header is not empty, a default header holding it.
QByteArray docx(const QByteArray &body, const QByteArray &header = {})
{
    // Registers the main part. The header part is added only when there is a header; other .xml
    // parts fall back to the generic XML default.
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-"
                       "officedocument.wordprocessingml.document.main+xml\"/>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray section;
    QList<QPair<QString, QByteArray>> entries;
    // A header needs three things: a content-type override, a relationship with id rIdH from the
    // main part, and a section that names rIdH as its default header.
    if (!header.isEmpty()) {
        types += "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-"
                 "officedocument.wordprocessingml.header+xml\"/>";
        rels += "<Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/header\" Target=\"header1.xml\"/>";
        section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
        entries.append({QStringLiteral("word/header1.xml"),
                        "<?xml version=\"1.0\"?><w:hdr " + Namespaces + ">" + header + "</w:hdr>"});
    }
    // With a header, its part is the first entry, before the content types and relationships.
    entries.append({QStringLiteral("[Content_Types].xml"), types + "</Types>"});
    entries.append({QStringLiteral("_rels/.rels"),
                    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                    "</Relationships>"});
    entries.append({QStringLiteral("word/_rels/document.xml.rels"), rels + "</Relationships>"});
    entries.append({QStringLiteral("word/document.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                                                             + Namespaces + "><w:body>" + body + section
                                                             + "</w:body></w:document>"});
    return orv::test::StoredZip(entries);
}

// One paragraph holding a text box twice: once as a drawing shape in mc:Choice and once as a
// legacy shape in mc:Fallback, both with the same content. The text-box row expects two w:del
// because both copies are corrected.
QByteArray textBoxes(const QByteArray &content)
{
    return "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:wsp><wps:txbx><w:txbxContent>"
        + content + "</w:txbxContent></wps:txbx></wps:wsp></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
        "<v:textbox><w:txbxContent>" + content + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
        "</mc:AlternateContent></w:r></w:p>";
}

// QIODevice::WriteOnly on its own also truncates an existing file in Qt. Success needs the whole
// buffer written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "header" gives the current page's header and "text box" the first text box, or null when there
// is none. Any other name gives the main story.
Story *storyOf(Document &document, const QString &which)
{
    if (which == QLatin1String("header"))
        return document.currentPageHeader();
    if (which == QLatin1String("text box"))
        return document.textBoxes().empty() ? nullptr : document.textBoxes().front();
    return &document.mainStory();
}

// Rejects the author's changes in one part: their insertions go, their deletions become text again.
void rejectChanges(pugi::xml_node node, const char *author)
{
    for (pugi::xml_node child = node.first_child(); child;) {
        // The next sibling is taken before the child can be removed. The children moved out of a
        // w:del land before that sibling, so they are not visited again.
        const pugi::xml_node next = child.next_sibling();
        // An element without a w:author attribute yields an empty value, so only elements that
        // name the author match.
        const bool ours = std::strcmp(child.attribute("w:author").value(), author) == 0;
        if (ours && std::strcmp(child.name(), "w:ins") == 0) {
            node.remove_child(child);
        } else if (ours && std::strcmp(child.name(), "w:del") == 0) {
            for (const pugi::xpath_node &text : child.select_nodes(".//w:delText"))
                text.node().set_name("w:t");
            while (child.first_child())
                node.insert_move_before(child.first_child(), child);
            node.remove_child(child);
        } else {
            rejectChanges(child, author);
        }
        child = next;
    }
}

// The package at path with every part of the author's changes rejected, written to target.
bool writeRejected(const QString &path, const QString &target, const char *author)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QList<QPair<QString, QByteArray>> entries;
    for (const QString &name : {QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                                QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/document.xml"),
                                QStringLiteral("word/header1.xml")}) {
        const ZipPackage zip(bytes, path);
        if (!zip.contains(name))
            continue;
        QByteArray part = zip.read(name);
        // Only parts under word/ that end in .xml carry revisions; the content types and
        // relationships are copied byte for byte.
        if (name.endsWith(QLatin1String(".xml")) && name.startsWith(QLatin1String("word/"))) {
            pugi::xml_document xml;
            if (!xml.load_buffer(part.constData(), size_t(part.size())))
                return false;
            rejectChanges(xml, author);
            struct Writer : pugi::xml_writer
            {
                QByteArray out;
                void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
            } writer;
            // format_raw writes the tree with no indentation or newlines added between elements.
            xml.save(writer, "", pugi::format_raw);
            part = writer.out;
        }
        entries.append({name, part});
    }
    // Fails if the source cannot be read, if any word/ part does not parse, or if the new package
    // cannot be written in full.
    return writeFile(target, orv::test::StoredZip(entries));
}


// Bound on both content.xml and styles.xml, covering paragraphs and spans, styles, and the frame
// and text box of the text-box row.
const QByteArray OdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

// An .odt whose office:text holds body and, when header is not empty, whose first page's header holds it.
// The Dublin Core prefix is bound only when body uses it (someone's tracked changes).
QByteArray odt(const QByteArray &body, const QByteArray &header = {})
{
    // The body of the row with existing changes uses the dc prefix for its creators and dates, so
    // the prefix is bound only then; every other package's root stays without it.
    const QByteArray dc = body.contains("<dc:") ? " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"" : "";
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + OdfNamespaces
        + dc + " office:version=\"1.3\"><office:body><office:text>" + body + "</office:text></office:body>"
          "</office:document-content>";
    const QByteArray styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + OdfNamespaces
        + " office:version=\"1.3\"><office:master-styles><style:master-page style:name=\"Standard\">"
        + (header.isEmpty() ? QByteArray() : "<style:header>" + header + "</style:header>")
        + "</style:master-page></office:master-styles></office:document-styles>";
    // The mimetype entry comes first, then the content and the styles, whose master page carries
    // the header when one is given.
    return orv::test::StoredZip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                                 {QStringLiteral("content.xml"), content},
                                 {QStringLiteral("styles.xml"), styles}});
}

// Collects pugixml's output into a QByteArray so that parts can be compared and repacked.
struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
};

// The node as XML (a document: its content).
QByteArray printed(pugi::xml_node node)
{
    // format_raw prints the node without adding whitespace, so the output can be matched against
    // fixed prefixes such as the rows' correctionIn.
    ByteWriter writer;
    node.print(writer, "", pugi::format_raw);
    return writer.out;
}

// Prints only the node's children, so a deletion's paragraph compares by its content and not by
// its own tags.
QByteArray innerXml(pugi::xml_node node)
{
    QByteArray xml;
    for (pugi::xml_node child : node.children())
        xml += printed(child);
    return xml;
}

// The region's first child is its insertion or deletion. A region with no creator gives an empty
// string, since pugixml returns "" for missing nodes and values.
const char *creatorOf(pugi::xml_node region)
{
    return region.first_child().child("office:change-info").child_value("dc:creator");
}

// Rejects the author's changes in one OpenDocument part as a word processor does: the text of their
// insertions goes, the text of their deletions comes back where its mark stands, and their regions go.
void rejectOdfChanges(pugi::xml_document &xml, const char *author)
{
    std::map<std::string, pugi::xml_node> deletions;
    std::set<std::string> insertions;
    std::vector<pugi::xml_node> regions;
    for (const pugi::xpath_node &found : xml.select_nodes("//text:changed-region")) {
        const pugi::xml_node region = found.node();
        if (std::strcmp(creatorOf(region), author) != 0)
            continue;
        regions.push_back(region);
        const std::string id = region.attribute("text:id").value();
        if (const pugi::xml_node deleted = region.child("text:deletion"))
            deletions[id] = deleted.child("text:p");
        else
            insertions.insert(id);
    }
    for (const pugi::xpath_node &found : xml.select_nodes("//text:change | //text:change-start")) {
        pugi::xml_node mark = found.node();
        const std::string id = mark.attribute("text:change-id").value();
        pugi::xml_node parent = mark.parent();
        // A deletion mark is replaced by copies of the deleted paragraph's children, so its text
        // and spans return where the mark stood.
        if (std::strcmp(mark.name(), "text:change") == 0 && deletions.count(id)) {
            for (pugi::xml_node child : deletions[id].children())
                parent.insert_copy_before(child, mark);
            parent.remove_child(mark);
        } else if (std::strcmp(mark.name(), "text:change-start") == 0 && insertions.count(id)) {
            // For an insertion, everything after text:change-start up to the sibling carrying the
            // same change id (its text:change-end) is removed, and then that end and the start
            // themselves. Only siblings inside the start's parent are walked.
            while (mark.next_sibling() && std::strcmp(mark.next_sibling().attribute("text:change-id").value(), id.c_str()) != 0)
                parent.remove_child(mark.next_sibling());
            parent.remove_child(mark.next_sibling());
            parent.remove_child(mark);
        }
    }
    for (const pugi::xml_node region : regions)
        region.parent().remove_child(region);
}

} // namespace

class TrackedChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void recordsCorrection_data();
    void recordsCorrection();
    void recordsCorrectionInOdt_data();
    void recordsCorrectionInOdt();
    void offLeavesOutputUnchanged_data();
    void offLeavesOutputUnchanged();
    void refusedByFormatsWithoutRevisions();
    void fieldsBoundTextAndInsertionsAreLeftAlone_data();
    void fieldsBoundTextAndInsertionsAreLeftAlone();
    void textXmlCannotHoldIsNeverWritten_data();
    void textXmlCannotHoldIsNeverWritten();

private:
    // Records every find in story of input as a tracked change (the story's text checked before and
    // after, and a second replace-all finding nothing), saves to output, and checks that the story
    // read afresh from output shows the corrections: deleted text out, inserted text in.
    void recordAndSave(const QString &input, const QString &output, const QString &story, const QString &find,
                       const QString &replacement, int count, const QString &original, const QString &accepted);

    // Shared by every row: each row writes its packages under the same names and overwrites those
    // of the row before.
    QTemporaryDir m_temp;
};

void TrackedChangesTest::recordAndSave(const QString &input, const QString &output, const QString &story,
                                       const QString &find, const QString &replacement, int count,
                                       const QString &original, const QString &accepted)
{
    {
        const std::unique_ptr<Document> document = openDocument(input);
        document->setRevision(TestRevision);
        Story *target = storyOf(*document, story);
        QVERIFY(target);
        QCOMPARE(target->text(), original);
        // The text after the replacement is the accepted text: deleted text is no longer part of
        // it and inserted text is.
        QCOMPARE(target->replaceAll(find, replacement), count);
        QCOMPARE(target->text(), accepted);
        // The replaced text is deleted text now: the same correction finds nothing more.
        QCOMPARE(target->replaceAll(find, replacement), 0);
        document->saveAs(output, Document::Compression::Full);
    }
    const std::unique_ptr<Document> saved = openDocument(output);
    // Reading the story afresh from the saved package must give the same accepted text as the
    // edited document showed.
    QCOMPARE(storyOf(*saved, story)->text(), accepted);
}

// Rows for .docx: the body (plus a header where the story is "header") with the word to replace.
// The story's text is given before and after. "\r" ends a paragraph, "\t" is a tab and "\v" a line
// break.
void TrackedChangesTest::recordsCorrection_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("story");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("original");
    // Counts only this revision's deletions; the check adds one for the row whose body already
    // holds another author's w:del.
    QTest::addColumn<int>("deletions");     // w:del elements of the author in the story's part
    // The bytes expected right after the opening tag of the author's first w:ins. The inserted run
    // keeps the formatting of the first character it replaces, such as w:i or w:b.
    QTest::addColumn<QByteArray>("inserted"); // the first inserted run, as written

    const QString main = QStringLiteral("main");
    QTest::newRow("inside one run")
        << QByteArray("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>I recieve it</w:t></w:r></w:p>") << QByteArray() << main
        << "recieve" << "receive" << 1 << "I receive it\r" << "I recieve it\r" << 1
        << QByteArray("<w:r><w:rPr><w:i/></w:rPr><w:t>receive</w:t></w:r>");
    // The match spans three runs, yet yields one deletion. The inserted run takes the bold of
    // "re", the first character's run.
    QTest::newRow("across runs: one deletion, the first character's formatting")
        << QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">go </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>re</w:t>"
                      "</w:r><w:r><w:t>cieve</w:t></w:r><w:r><w:t xml:space=\"preserve\"> now</w:t></w:r></w:p>")
        << QByteArray() << main << "recieve" << "receive" << 1 << "go receive now\r" << "go recieve now\r" << 1
        << QByteArray("<w:r><w:rPr><w:b/></w:rPr><w:t>receive</w:t></w:r>");
    QTest::newRow("run with a tab and a break around the word")
        << QByteArray("<w:p><w:r><w:tab/><w:t>teh</w:t><w:br/><w:t>end</w:t></w:r></w:p>") << QByteArray() << main
        << "teh" << "the" << 1 << "\tthe\vend\r" << "\tteh\vend\r" << 1 << QByteArray("<w:r><w:t>the</w:t></w:r>");
    // "Teh", "TEH" and "teh" become "The", "THE" and "the" in their own case. "tehran" is not a
    // match. Three deletions and three insertions.
    QTest::newRow("case rules, several matches in a paragraph")
        << QByteArray("<w:p><w:r><w:t>Teh cat, TEH dog and teh end; tehran stays.</w:t></w:r></w:p>") << QByteArray()
        << main << "teh" << "the" << 3 << "The cat, THE dog and the end; tehran stays.\r"
        << "Teh cat, TEH dog and teh end; tehran stays.\r" << 3 << QByteArray("<w:r><w:t>The</w:t></w:r>");
    // Another author's insertion shows in the text and is left alone. Their deleted text is not
    // part of the story, so only the last "teh" is replaced.
    QTest::newRow("next to existing revisions: someone's insertion is left alone")
        << QByteArray("<w:p><w:ins w:id=\"40\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t "
                      "xml:space=\"preserve\">Ann's teh </w:t></w:r></w:ins><w:del w:id=\"41\" w:author=\"Ann\" "
                      "w:date=\"2020-01-01T00:00:00Z\"><w:r><w:delText>old teh</w:delText></w:r></w:del><w:r><w:t>"
                      "teh end</w:t></w:r></w:p>")
        << QByteArray() << main << "teh" << "the" << 1 << "Ann's teh the end\r" << "Ann's teh teh end\r" << 1
        << QByteArray("<w:r><w:t>the</w:t></w:r>");
    // The story reads the two copies of the box as one text box, but both are rewritten, hence two
    // deletions for one replacement.
    QTest::newRow("text box: both copies alike")
        << QByteArray("<w:p><w:r><w:t>body</w:t></w:r></w:p>" + textBoxes("<w:p><w:r><w:t>boxed teh</w:t></w:r></w:p>"))
        << QByteArray() << "text box" << "teh" << "the" << 1 << "boxed the\r" << "boxed teh\r" << 2
        << QByteArray("<w:r><w:t>the</w:t></w:r>");
    QTest::newRow("header")
        << QByteArray("<w:p><w:r><w:t>body teh</w:t></w:r></w:p>")
        << QByteArray("<w:p><w:r><w:t>Teh title</w:t></w:r></w:p>") << "header" << "teh" << "the" << 1 << "The title\r"
        << "Teh title\r" << 1 << QByteArray("<w:r><w:t>The</w:t></w:r>");
}

void TrackedChangesTest::recordsCorrection()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, header);
    QFETCH(QString, story);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, count);
    QFETCH(QString, accepted);
    QFETCH(QString, original);
    QFETCH(int, deletions);
    QFETCH(QByteArray, inserted);

    const QString input = m_temp.filePath(QStringLiteral("in.docx"));
    const QString output = m_temp.filePath(QStringLiteral("out.docx"));
    const QString rejected = m_temp.filePath(QStringLiteral("rejected.docx"));
    QVERIFY(writeFile(input, docx(body, header)));
    recordAndSave(input, output, story, find, replacement, count, original, accepted);
    // Stops when recordAndSave failed, since its QCOMPARE returned only from the helper and the
    // checks below would read a package that was never written.
    if (QTest::currentTestFailed())
        return;
    // After the save, the two copies of the box must still read as a single text box.
    if (story == QLatin1String("text box"))
        QCOMPARE(openDocument(output)->textBoxes().size(), size_t(1));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray part = ZipPackage(file.readAll(), output)
                                .read(story == QLatin1String("header") ? QStringLiteral("word/header1.xml")
                                                                       : QStringLiteral("word/document.xml"));
    // One w:del per deletion of the row, plus one when the body already held another author's
    // deletion.
    QCOMPARE(part.count("<w:del w:id=\""), qsizetype(deletions + (body.contains("w:author=\"Ann\"") ? 1 : 0)));
    const QByteArray stamp = "w:author=\"Tess Ter\" w:date=\"2026-03-04T05:06:07Z\">";
    // Each deletion is paired with an insertion: the w:ins count follows the same rule as the
    // w:del count above.
    QCOMPARE(part.count("<w:ins w:id=\""), qsizetype(deletions + (body.contains("w:author=\"Ann\"") ? 1 : 0)));
    const qsizetype firstInsertion = part.indexOf("<w:ins ");
    // Finds the author's stamp, with its UTC time and closing bracket, after an insertion's
    // opening tag; what follows it must be the row's inserted run.
    const qsizetype ours = part.indexOf(stamp, part.indexOf("<w:ins ", firstInsertion + (body.contains("Ann") ? 1 : 0)));
    QVERIFY2(ours > 0, part.constData());
    QCOMPARE(part.mid(ours + stamp.size(), inserted.size()), inserted);
    // Revision ids are unique in the part, the document's own ones included.
    pugi::xml_document xml;
    QVERIFY(xml.load_buffer(part.constData(), size_t(part.size())));
    QSet<QString> ids;
    // ids of both w:ins and w:del are gathered in one set, so a new id may not repeat any existing
    // revision's id, of either kind or of another author.
    for (const pugi::xpath_node &id : xml.select_nodes("//w:ins/@w:id | //w:del/@w:id")) {
        const QString value = QString::fromUtf8(id.attribute().value());
        QVERIFY2(!ids.contains(value), qPrintable(value));
        ids.insert(value);
    }

    // Every change rejected gives the original text back.
    QVERIFY(writeRejected(output, rejected, "Tess Ter"));
    const std::unique_ptr<Document> back = openDocument(rejected);
    // Rejecting every change of the test author must give back exactly the text the story had
    // before the replacement.
    QCOMPARE(storyOf(*back, story)->text(), original);
}

void TrackedChangesTest::recordsCorrectionInOdt_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("story");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("original");
    // The printed start of the parent element of the author's first text:change, so the test can
    // see in which span or paragraph the correction sits.
    QTest::addColumn<QByteArray>("correctionIn"); // how the element that holds our first correction begins
    // Sorted so the comparison does not depend on region order. In the case row, "TEH" sorts
    // before "Teh" and "Teh" before "teh", because uppercase letters come before lowercase ones in
    // byte order.
    QTest::addColumn<QByteArrayList>("deleted");  // the deletions' text as recorded, sorted

    const QString main = QStringLiteral("main");
    QTest::newRow("inside one span")
        << QByteArray("<text:p text:style-name=\"P1\"><text:span text:style-name=\"I\">I recieve it</text:span></text:p>")
        << QByteArray() << main << "recieve" << "receive" << 1 << "I receive it\r" << "I recieve it\r"
        << QByteArray("<text:span text:style-name=\"I\">I <text:change ")
        << QByteArrayList{"<text:span text:style-name=\"I\">recieve</text:span>"};
    // The deleted text keeps the bold span around "re" and the plain "cieve" after it; the
    // correction itself starts inside the bold span.
    QTest::newRow("across spans: the first character's formatting")
        << QByteArray("<text:p text:style-name=\"P1\">go <text:span text:style-name=\"B\">re</text:span>cieve now</text:p>")
        << QByteArray() << main << "recieve" << "receive" << 1 << "go receive now\r" << "go recieve now\r"
        << QByteArray("<text:span text:style-name=\"B\"><text:change ")
        << QByteArrayList{"<text:span text:style-name=\"B\">re</text:span>cieve"};
    QTest::newRow("a tab and a line break around the word")
        << QByteArray("<text:p><text:tab/>teh<text:line-break/>end</text:p>") << QByteArray() << main << "teh" << "the"
        << 1 << "\tthe\vend\r" << "\tteh\vend\r" << QByteArray("<text:p><text:tab/><text:change ")
        << QByteArrayList{"teh"};
    QTest::newRow("case rules, several matches in a paragraph")
        << QByteArray("<text:p>Teh cat, TEH dog and teh end; tehran stays.</text:p>") << QByteArray() << main << "teh"
        << "the" << 3 << "The cat, THE dog and the end; tehran stays.\r" << "Teh cat, TEH dog and teh end; tehran stays.\r"
        << QByteArray("<text:p><text:change ") << QByteArrayList{"TEH", "Teh", "teh"};
    // Another author's regions and ids stay. Only the "teh" after their deletion mark is replaced,
    // and the existing list of changes leads the paragraph.
    QTest::newRow("next to existing changes: someone's insertion is left alone, their ids kept")
        << QByteArray("<text:tracked-changes>"
                      "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>Ann</dc:creator>"
                      "<dc:date>2020-01-01T00:00:00</dc:date></office:change-info></text:insertion></text:changed-region>"
                      "<text:changed-region text:id=\"ct2\"><text:deletion><office:change-info><dc:creator>Ann</dc:creator>"
                      "<dc:date>2020-01-01T00:00:00</dc:date></office:change-info><text:p>old teh</text:p></text:deletion>"
                      "</text:changed-region></text:tracked-changes>"
                      "<text:p><text:change-start text:change-id=\"ct1\"/>Ann's <text:span>teh</text:span> <text:change-end "
                      "text:change-id=\"ct1\"/><text:change text:change-id=\"ct2\"/>teh end</text:p>")
        << QByteArray() << main << "teh" << "the" << 1 << "Ann's teh the end\r" << "Ann's teh teh end\r"
        << QByteArray("<text:p><text:change-start text:change-id=\"ct1\"/>") << QByteArrayList{"teh"};
    // The insertion spans two paragraphs, and its region carries only xml:id. The "teh" before its
    // start and after its end are replaced (two); the two inside stay.
    QTest::newRow("someone's insertion over two paragraphs, its region named by xml:id only")
        << QByteArray("<text:tracked-changes><text:changed-region xml:id=\"ins7\"><text:insertion><office:change-info>"
                      "<dc:creator>Ann</dc:creator><dc:date>2020-01-01T00:00:00</dc:date></office:change-info>"
                      "</text:insertion></text:changed-region></text:tracked-changes>"
                      "<text:p>teh <text:change-start text:change-id=\"ins7\"/>Ann's teh</text:p>"
                      "<text:p>still Ann's teh<text:change-end text:change-id=\"ins7\"/> teh</text:p>")
        << QByteArray() << main << "teh" << "the" << 2 << "the Ann's teh\rstill Ann's teh the\r"
        << "teh Ann's teh\rstill Ann's teh teh\r" << QByteArray("<text:p><text:change ")
        << QByteArrayList{"teh", "teh"};
    QTest::newRow("text box")
        << QByteArray("<text:p>body</text:p><text:p><draw:frame text:anchor-type=\"paragraph\"><draw:text-box>"
                      "<text:p>boxed teh</text:p></draw:text-box></draw:frame></text:p>")
        << QByteArray() << "text box" << "teh" << "the" << 1 << "boxed the\r" << "boxed teh\r"
        << QByteArray("<text:p>boxed <text:change ") << QByteArrayList{"teh"};
    // The header's text lives in styles.xml, so its changes are written there.
    QTest::newRow("header")
        << QByteArray("<text:p>body teh</text:p>") << QByteArray("<text:p text:style-name=\"Header\">Teh title</text:p>")
        << "header" << "teh" << "the" << 1 << "The title\r" << "Teh title\r"
        << QByteArray("<text:p text:style-name=\"Header\"><text:change ") << QByteArrayList{"Teh"};
}

void TrackedChangesTest::recordsCorrectionInOdt()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, header);
    QFETCH(QString, story);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, count);
    QFETCH(QString, accepted);
    QFETCH(QString, original);
    QFETCH(QByteArray, correctionIn);
    QFETCH(QByteArrayList, deleted);

    const QString input = m_temp.filePath(QStringLiteral("in.odt"));
    const QString output = m_temp.filePath(QStringLiteral("out.odt"));
    const QString rejected = m_temp.filePath(QStringLiteral("rejected.odt"));
    QVERIFY(writeFile(input, odt(body, header)));
    recordAndSave(input, output, story, find, replacement, count, original, accepted);
    if (QTest::currentTestFailed())
        return;

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ZipPackage zip(file.readAll(), output);
    // A header's changes are written to styles.xml, and everything else to content.xml.
    const QString partName = story == QLatin1String("header") ? QStringLiteral("styles.xml") : QStringLiteral("content.xml");
    const QByteArray part = zip.read(partName);
    pugi::xml_document xml;
    // Spaces between elements are text in a paragraph.
    QVERIFY(xml.load_buffer(part.constData(), size_t(part.size()), pugi::parse_default | pugi::parse_ws_pcdata));
    // The list opens the story's holder: office:text, or the header itself.
    const char *holder = story == QLatin1String("header") ? "//style:header" : "//office:text";
    // The list of changes must be the very first child of the story's holder.
    const pugi::xml_node list = xml.select_node(holder).node().first_child();
    QCOMPARE(QByteArray(list.name()), QByteArray("text:tracked-changes"));

    // One deletion and one insertion per place, by the author at the run's local time; ids unique.
    const QByteArray date = TestRevision.date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
    QByteArrayList ourDeleted;
    int insertions = 0;
    QSet<QString> ids;
    // Every region is checked for a unique text:id, whoever made it. Only the test author's
    // regions are then checked in detail.
    for (const pugi::xml_node region : list.children("text:changed-region")) {
        const QString id = QString::fromUtf8(region.attribute("text:id").value());
        QVERIFY2(!ids.contains(id), qPrintable(id));
        ids.insert(id);
        if (std::strcmp(creatorOf(region), "Tess Ter") != 0)
            continue;
        // The author's regions carry xml:id with the same value as text:id.
        QCOMPARE(QByteArray(region.attribute("xml:id").value()), id.toUtf8());
        QCOMPARE(QByteArray(region.first_child().child("office:change-info").child_value("dc:date")), date);
        const std::string marks = "//*[@text:change-id='" + id.toStdString() + "']";
        if (const pugi::xml_node deletion = region.child("text:deletion")) {
            ourDeleted << innerXml(deletion.child("text:p"));
            // A deletion is marked by a single text:change; an insertion below by its start and
            // its end.
            QCOMPARE(xml.select_nodes(marks.c_str()).size(), size_t(1)); // its text:change
        } else {
            QVERIFY(region.child("text:insertion"));
            QCOMPARE(xml.select_nodes(marks.c_str()).size(), size_t(2)); // its start and end
            ++insertions;
        }
    }
    std::sort(ourDeleted.begin(), ourDeleted.end());
    QCOMPARE(ourDeleted, deleted);
    // Each replacement gives one insertion region, so the count equals the number of replacements.
    QCOMPARE(insertions, count);

    // The first correction sits where the match began, in the element of its first character.
    pugi::xml_node first;
    // Walks text:change marks in document order and stops at the first whose region, looked up by
    // text:id, belongs to the test author.
    for (const pugi::xpath_node &found : xml.select_nodes("//text:change")) {
        const std::string region = "//text:changed-region[@text:id='" + std::string(found.node().attribute("text:change-id").value()) + "']";
        if (std::strcmp(creatorOf(xml.select_node(region.c_str()).node()), "Tess Ter") == 0) {
            first = found.node();
            break;
        }
    }
    QVERIFY(first);
    // The mark's parent printed whole must begin as the row says, which places the correction
    // inside the element of the match's first character.
    const QByteArray holderXml = printed(first.parent());
    QVERIFY2(holderXml.startsWith(correctionIn), holderXml.constData());

    // Every change of the author rejected gives the original text back.
    rejectOdfChanges(xml, "Tess Ter");
    const QByteArray rejectedPart = printed(xml);
    QList<QPair<QString, QByteArray>> entries;
    // Rebuilds the package with the rejected part in place of the original, and the other two
    // entries copied as saved.
    for (const QString &name : {QStringLiteral("mimetype"), QStringLiteral("content.xml"), QStringLiteral("styles.xml")})
        entries.append({name, name == partName ? rejectedPart : zip.read(name)});
    QVERIFY(writeFile(rejected, orv::test::StoredZip(entries)));
    const std::unique_ptr<Document> back = openDocument(rejected);
    QCOMPARE(storyOf(*back, story)->text(), original);
}

// A .docx and an .odt, each with two "teh", one of them in its own run or span, plus the markup
// that a tracked save would have written.
void TrackedChangesTest::offLeavesOutputUnchanged_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QByteArray>("revisionMarkup");
    QTest::newRow(".docx") << QStringLiteral("docx")
                           << docx("<w:p><w:r><w:t>teh one</w:t></w:r><w:r><w:t xml:space=\"preserve\"> and teh</w:t>"
                                   "</w:r></w:p>")
                           << QByteArray("w:del");
    QTest::newRow(".odt") << QStringLiteral("odt")
                          << odt("<text:p>teh one<text:span text:style-name=\"B\"> and teh</text:span></text:p>")
                          << QByteArray("text:tracked-changes");
}

// One save never has a revision set. The other sets one and clears it before replacing. Both must
// write the same entries with the same bytes, and neither may contain revision markup.
void TrackedChangesTest::offLeavesOutputUnchanged()
{
    QFETCH(QString, extension);
    QFETCH(QByteArray, package);
    QFETCH(QByteArray, revisionMarkup);
    // A document that had a revision set and then none writes exactly what one never set writes.
    const QString input = m_temp.filePath(QStringLiteral("plain.") + extension);
    QVERIFY(writeFile(input, package));
    QByteArray outputs[2];
    for (int i = 0; i < 2; ++i) {
        const std::unique_ptr<Document> document = openDocument(input);
        if (i == 1) {
            document->setRevision(TestRevision);
            document->setRevision(std::nullopt);
        }
        // Both occurrences are replaced in each save, so the outputs differ only if a revision set
        // earlier still leaves a trace.
        QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 2);
        const QString output = m_temp.filePath(QStringLiteral("plain-%1.").arg(i) + extension);
        document->saveAs(output, Document::Compression::Full);
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        outputs[i] = file.readAll();
    }
    // The same entries in the same order with the same bytes; the packages' time stamps may differ
    // by the two seconds of the zip format's clock between the two saves.
    const ZipPackage first(outputs[0], QStringLiteral("first"));
    const ZipPackage second(outputs[1], QStringLiteral("second"));
    QCOMPARE(second.entryNames(), first.entryNames());
    for (const QString &name : first.entryNames()) {
        QCOMPARE(second.read(name), first.read(name));
        QVERIFY2(!first.read(name).contains(revisionMarkup), qPrintable(name));
    }
}

// A document type that reports no revision support must refuse a revision with a failure that
// names its format, while clearing the revision is allowed.
void TrackedChangesTest::refusedByFormatsWithoutRevisions()
{
    // A format that cannot record changes says so instead of replacing silently.
    struct Plain : Document
    {
        QString formatName() const override { return QStringLiteral("Plain text"); }
        Story &mainStory() override { throw 0; }
        std::vector<Story *> textBoxes() override { return {}; }
        Story *currentPageHeader() override { return nullptr; }
        Story *currentPageFooter() override { return nullptr; }
        bool isModified() const override { return false; }
        void saveAs(const orv::core::SaveTarget &, Compression) override {}
    } plain;
    // Clearing is accepted even by a format that cannot record changes.
    plain.setRevision(std::nullopt);
    try {
        plain.setRevision(TestRevision);
        QFAIL("a revision was accepted by a format that cannot record one");
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(failure.description().contains(QLatin1String("Plain text")), qPrintable(failure.description()));
    }
}

// Each package has one plain "teh" and several in places that must be kept. The expected text and
// the skip counts per kind follow from them.
void TrackedChangesTest::fieldsBoundTextAndInsertionsAreLeftAlone_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<int>("inFields");
    QTest::addColumn<int>("inInsertions");
    // A revision in a field's result shows "recievereceive" (or breaks the field) and one in text
    // bound to data would be written into the data: those places keep their text, and the story
    // says how many it left, apart from those in someone's insertion.
    QTest::newRow(".docx") << QStringLiteral("docx")
                           << docx("<w:p><w:r><w:t xml:space=\"preserve\">teh </w:t></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF x </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>teh</w:t></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                                   "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t xml:space=\"preserve\"> teh</w:t></w:r></w:fldSimple>"
                                   "<w:sdt><w:sdtPr><w:dataBinding w:xpath=\"/a[1]/b[1]\"/></w:sdtPr><w:sdtContent>"
                                   "<w:r><w:t xml:space=\"preserve\"> teh</w:t></w:r></w:sdtContent></w:sdt>"
                                   "<w:ins w:id=\"40\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r>"
                                   "<w:t xml:space=\"preserve\"> teh</w:t></w:r></w:ins></w:p>")
                           << QStringLiteral("the teh teh teh teh\r") << 2 << 1; // the binding resolves to nothing: frozen
    // Here the field is the bookmark reference, one in another author's insertion, and there is no
    // bound control: one field and one insertion skipped.
    QTest::newRow(".odt") << QStringLiteral("odt")
                          << odt("<text:tracked-changes><text:changed-region text:id=\"ct1\"><text:insertion>"
                                 "<office:change-info><dc:creator>Ann</dc:creator><dc:date>2020-01-01T00:00:00</dc:date>"
                                 "</office:change-info></text:insertion></text:changed-region></text:tracked-changes>"
                                 "<text:p>teh <text:bookmark-ref text:ref-name=\"b\">teh</text:bookmark-ref> "
                                 "<text:change-start text:change-id=\"ct1\"/>teh<text:change-end text:change-id=\"ct1\"/>"
                                 "</text:p>")
                          << QStringLiteral("the teh teh\r") << 1 << 1;
}

// Replace-all with a revision set changes only the plain occurrence. The story reports, per kind,
// how many it skipped, and the saved file reads back with the same text.
void TrackedChangesTest::fieldsBoundTextAndInsertionsAreLeftAlone()
{
    QFETCH(QString, extension);
    QFETCH(QByteArray, package);
    QFETCH(QString, accepted);
    QFETCH(int, inFields);
    QFETCH(int, inInsertions);
    const QString input = m_temp.filePath(QStringLiteral("left-alone.") + extension);
    const QString output = m_temp.filePath(QStringLiteral("left-alone-out.") + extension);
    QVERIFY(writeFile(input, package));
    {
        const std::unique_ptr<Document> document = openDocument(input);
        document->setRevision(TestRevision);
        QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
        QCOMPARE(document->mainStory().skippedInFields(), inFields);
        QCOMPARE(document->mainStory().skippedInInsertions(), inInsertions);
        // Only the .docx has a control bound to data, so only it reports one.
        QCOMPARE(document->mainStory().skippedInBoundControls(), extension == QLatin1String("docx") ? 1 : 0);
        QCOMPARE(document->mainStory().text(), accepted);
        document->saveAs(output, Document::Compression::Full);
    }
    QCOMPARE(openDocument(output)->mainStory().text(), accepted);
}

void TrackedChangesTest::textXmlCannotHoldIsNeverWritten_data()
{
    // Reuses the .docx and .odt packages. The revisionMarkup column is not fetched in this test.
    offLeavesOutputUnchanged_data();
}

void TrackedChangesTest::textXmlCannotHoldIsNeverWritten()
{
    // An author or a correction with a control character would make the part unreadable: both are
    // refused before anything changes, and the document still saves as it was.
    QFETCH(QString, extension);
    QFETCH(QByteArray, package);
    const QString input = m_temp.filePath(QStringLiteral("control.") + extension);
    QVERIFY(writeFile(input, package));
    const std::unique_ptr<Document> document = openDocument(input);
    // The three authors hold a control character, a noncharacter and a lone surrogate; XML 1.0 can
    // hold none of them in a part.
    for (const QString &author : {QStringLiteral("Ann\u0001"), QStringLiteral("Ann\uffff"), QStringLiteral("Ann\xd800")}) {
        QVERIFY_THROWS_EXCEPTION(orv::core::Failure, document->setRevision(Revision{author, TestRevision.date}));
    }
    // The correction must be refused both with and without a revision set, since even a plain
    // replacement would write the character into the part.
    for (const bool tracked : {false, true}) {
        document->setRevision(tracked ? std::optional<Revision>(TestRevision) : std::nullopt);
        try {
            document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("th\u0008e"));
            QFAIL("a correction with a control character was applied");
        } catch (const orv::core::Failure &failure) {
            // The message must name the code point U+0008, so the user can see which character was
            // refused.
            QVERIFY2(failure.description().contains(QLatin1String("U+0008")), qPrintable(failure.description()));
        }
    }
    // After all the refusals the document counts as unchanged, and its text is the package's
    // original text.
    QVERIFY(!document->isModified());
    QCOMPARE(document->mainStory().text(), QStringLiteral("teh one and teh\r"));
}

QTEST_GUILESS_MAIN(TrackedChangesTest)
#include "tst_trackedchanges.moc"
