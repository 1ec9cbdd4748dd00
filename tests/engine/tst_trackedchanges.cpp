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

using namespace orv::word::engine;

namespace {

const QByteArray Namespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

const Revision TestRevision{QStringLiteral("Tess Ter"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc())};

// A .docx whose main part holds body and, when header is not empty, a default header holding it.
QByteArray docx(const QByteArray &body, const QByteArray &header = {})
{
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
    if (!header.isEmpty()) {
        types += "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-"
                 "officedocument.wordprocessingml.header+xml\"/>";
        rels += "<Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/header\" Target=\"header1.xml\"/>";
        section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
        entries.append({QStringLiteral("word/header1.xml"),
                        "<?xml version=\"1.0\"?><w:hdr " + Namespaces + ">" + header + "</w:hdr>"});
    }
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

QByteArray textBoxes(const QByteArray &content)
{
    return "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:wsp><wps:txbx><w:txbxContent>"
        + content + "</w:txbxContent></wps:txbx></wps:wsp></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
        "<v:textbox><w:txbxContent>" + content + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
        "</mc:AlternateContent></w:r></w:p>";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
        const pugi::xml_node next = child.next_sibling();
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
            xml.save(writer, "", pugi::format_raw);
            part = writer.out;
        }
        entries.append({name, part});
    }
    return writeFile(target, orv::test::StoredZip(entries));
}

} // namespace

class TrackedChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void recordsCorrection_data();
    void recordsCorrection();
    void offLeavesOutputUnchanged();
    void refusedByFormatsWithoutRevisions();

private:
    QTemporaryDir m_temp;
};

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
    QTest::addColumn<int>("deletions");     // w:del elements of the author in the story's part
    QTest::addColumn<QByteArray>("inserted"); // the first inserted run, as written

    const QString main = QStringLiteral("main");
    QTest::newRow("inside one run")
        << QByteArray("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>I recieve it</w:t></w:r></w:p>") << QByteArray() << main
        << "recieve" << "receive" << 1 << "I receive it\r" << "I recieve it\r" << 1
        << QByteArray("<w:r><w:rPr><w:i/></w:rPr><w:t>receive</w:t></w:r>");
    QTest::newRow("across runs: one deletion, the first character's formatting")
        << QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">go </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>re</w:t>"
                      "</w:r><w:r><w:t>cieve</w:t></w:r><w:r><w:t xml:space=\"preserve\"> now</w:t></w:r></w:p>")
        << QByteArray() << main << "recieve" << "receive" << 1 << "go receive now\r" << "go recieve now\r" << 1
        << QByteArray("<w:r><w:rPr><w:b/></w:rPr><w:t>receive</w:t></w:r>");
    QTest::newRow("run with a tab and a break around the word")
        << QByteArray("<w:p><w:r><w:tab/><w:t>teh</w:t><w:br/><w:t>end</w:t></w:r></w:p>") << QByteArray() << main
        << "teh" << "the" << 1 << "\tthe\vend\r" << "\tteh\vend\r" << 1 << QByteArray("<w:r><w:t>the</w:t></w:r>");
    QTest::newRow("case rules, several matches in a paragraph")
        << QByteArray("<w:p><w:r><w:t>Teh cat, TEH dog and teh end; tehran stays.</w:t></w:r></w:p>") << QByteArray()
        << main << "teh" << "the" << 3 << "The cat, THE dog and the end; tehran stays.\r"
        << "Teh cat, TEH dog and teh end; tehran stays.\r" << 3 << QByteArray("<w:r><w:t>The</w:t></w:r>");
    QTest::newRow("next to existing revisions: someone's insertion is left alone")
        << QByteArray("<w:p><w:ins w:id=\"40\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t "
                      "xml:space=\"preserve\">Ann's teh </w:t></w:r></w:ins><w:del w:id=\"41\" w:author=\"Ann\" "
                      "w:date=\"2020-01-01T00:00:00Z\"><w:r><w:delText>old teh</w:delText></w:r></w:del><w:r><w:t>"
                      "teh end</w:t></w:r></w:p>")
        << QByteArray() << main << "teh" << "the" << 1 << "Ann's teh the end\r" << "Ann's teh teh end\r" << 1
        << QByteArray("<w:r><w:t>the</w:t></w:r>");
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
    {
        const std::unique_ptr<Document> document = openDocument(input);
        document->setRevision(TestRevision);
        Story *target = storyOf(*document, story);
        QVERIFY(target);
        QCOMPARE(target->text(), original);
        QCOMPARE(target->replaceAll(find, replacement), count);
        QCOMPARE(target->text(), accepted);
        // The replaced text is deleted text now: the same correction finds nothing more.
        QCOMPARE(target->replaceAll(find, replacement), 0);
        document->saveAs(output, Document::Compression::Full);
    }

    // Read afresh: deleted text out, inserted text in.
    const std::unique_ptr<Document> saved = openDocument(output);
    QCOMPARE(storyOf(*saved, story)->text(), accepted);
    if (story == QLatin1String("text box"))
        QCOMPARE(saved->textBoxes().size(), size_t(1));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray part = ZipPackage(file.readAll(), output)
                                .read(story == QLatin1String("header") ? QStringLiteral("word/header1.xml")
                                                                       : QStringLiteral("word/document.xml"));
    QCOMPARE(part.count("<w:del w:id=\""), qsizetype(deletions + (body.contains("w:author=\"Ann\"") ? 1 : 0)));
    const QByteArray stamp = "w:author=\"Tess Ter\" w:date=\"2026-03-04T05:06:07Z\">";
    QCOMPARE(part.count("<w:ins w:id=\""), qsizetype(deletions + (body.contains("w:author=\"Ann\"") ? 1 : 0)));
    const qsizetype firstInsertion = part.indexOf("<w:ins ");
    const qsizetype ours = part.indexOf(stamp, part.indexOf("<w:ins ", firstInsertion + (body.contains("Ann") ? 1 : 0)));
    QVERIFY2(ours > 0, part.constData());
    QCOMPARE(part.mid(ours + stamp.size(), inserted.size()), inserted);
    // Revision ids are unique in the part, the document's own ones included.
    pugi::xml_document xml;
    QVERIFY(xml.load_buffer(part.constData(), size_t(part.size())));
    QSet<QString> ids;
    for (const pugi::xpath_node &id : xml.select_nodes("//w:ins/@w:id | //w:del/@w:id")) {
        const QString value = QString::fromUtf8(id.attribute().value());
        QVERIFY2(!ids.contains(value), qPrintable(value));
        ids.insert(value);
    }

    // Every change rejected gives the original text back.
    QVERIFY(writeRejected(output, rejected, "Tess Ter"));
    const std::unique_ptr<Document> back = openDocument(rejected);
    QCOMPARE(storyOf(*back, story)->text(), original);
}

void TrackedChangesTest::offLeavesOutputUnchanged()
{
    // A document that had a revision set and then none writes exactly what one never set writes.
    const QByteArray body = "<w:p><w:r><w:t>teh one</w:t></w:r><w:r><w:t xml:space=\"preserve\"> and teh</w:t></w:r></w:p>";
    const QString input = m_temp.filePath(QStringLiteral("plain.docx"));
    QVERIFY(writeFile(input, docx(body)));
    QByteArray outputs[2];
    for (int i = 0; i < 2; ++i) {
        const std::unique_ptr<Document> document = openDocument(input);
        if (i == 1) {
            document->setRevision(TestRevision);
            document->setRevision(std::nullopt);
        }
        QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 2);
        const QString output = m_temp.filePath(QStringLiteral("plain-%1.docx").arg(i));
        document->saveAs(output, Document::Compression::Full);
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        outputs[i] = file.readAll();
    }
    QCOMPARE(outputs[1], outputs[0]);
    QVERIFY(!outputs[0].contains("w:del"));
}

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
        void saveAs(const QString &, Compression) override {}
    } plain;
    plain.setRevision(std::nullopt);
    try {
        plain.setRevision(TestRevision);
        QFAIL("a revision was accepted by a format that cannot record one");
    } catch (const orv::Failure &failure) {
        QVERIFY2(failure.description().contains(QLatin1String("Plain text")), qPrintable(failure.description()));
    }
}

QTEST_GUILESS_MAIN(TrackedChangesTest)
#include "tst_trackedchanges.moc"
