// SPDX-License-Identifier: GPL-3.0-or-later
// The legacy route keeps every line of text: for each .doc/.dot/.rtf of the corpus and for fixtures
// made here as .doc, .rtf and Word 2003 XML (a table of contents, headers and footers with a
// repeated line, a text box, a note),
// the text of our corrected output, with the corrections taken back, equals the text of
// LibreOffice's own round trip of the same file through .odt. Both texts are LibreOffice's, read
// from an .odt export of each file, and include every header and footer.
#include "engine/Document.h"
#include "engine/XmlPart.h"
#include "engine/ZipPackage.h"
#include "engine/convert/LegacyFormat.h"
#include "engine/convert/LibreOffice.h"

#include "core/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstring>

using namespace orv;
using namespace orv::engine;

namespace {

const QString Marker = QStringLiteral("zqxjv");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool isParagraph(const pugi::xml_node &node)
{
    return std::strcmp(node.name(), "text:p") == 0 || std::strcmp(node.name(), "text:h") == 0;
}

// A paragraph's own text; paragraphs nested in it (a text box, a note) are collected after it.
void paragraphText(const pugi::xml_node &node, QString &line, std::vector<pugi::xml_node> &nested)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            line += QString::fromUtf8(child.value());
        } else if (child.type() != pugi::node_element) {
            continue;
        } else if (isParagraph(child)) {
            nested.push_back(child);
        } else if (std::strcmp(child.name(), "text:s") == 0) {
            line += QString(std::max(1, child.attribute("text:c").as_int(1)), QLatin1Char(' '));
        } else if (std::strcmp(child.name(), "text:tab") == 0) {
            line += QLatin1Char('\t');
        } else if (std::strcmp(child.name(), "text:line-break") == 0) {
            line += QLatin1Char('\n');
        } else if (std::strcmp(child.name(), "text:page-number") == 0 || std::strcmp(child.name(), "text:page-count") == 0) {
            // The layout sets these, and a correction that makes a line longer may move a page break.
            line += QLatin1Char('#');
        } else {
            paragraphText(child, line, nested);
        }
    }
}

// Every paragraph under node, one line each, in document order.
void collectLines(const pugi::xml_node &node, QStringList &lines)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!isParagraph(child)) {
            collectLines(child, lines);
            continue;
        }
        QString line;
        std::vector<pugi::xml_node> nested;
        paragraphText(child, line, nested);
        lines << line;
        for (const pugi::xml_node &inner : nested) {
            pugi::xml_document holder;
            holder.append_copy(inner);
            collectLines(holder, lines);
        }
    }
}

// The text of an .odt: the headers and footers of every master page, then the body.
QString odtText(const QString &odt)
{
    const ZipPackage package(readFile(odt), odt);
    QStringList lines;
    MemoryBudget budget;
    const XmlPart styles(package.read(QStringLiteral("styles.xml")), QStringLiteral("styles.xml"), odt, budget);
    collectLines(styles.dom().document_element().child("office:master-styles"), lines);
    const XmlPart content(package.read(QStringLiteral("content.xml")), QStringLiteral("content.xml"), odt, budget);
    collectLines(content.dom().document_element().child("office:body"), lines);
    return lines.join(QLatin1Char('\n'));
}

// Converts every file in one start of soffice (each start costs seconds) to outputDir, as
// <base name>.<extension> with the named filter.
bool convertAll(const QStringList &files, const QString &outputDir, const QString &extension, const QString &filter)
{
    if (files.isEmpty())
        return true;
    QDir().mkpath(outputDir);
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(convert::LibreOffice::findProgram(),
                  QStringList{QStringLiteral("-env:UserInstallation=")
                                  + QUrl::fromLocalFile(QDir(outputDir).filePath(QStringLiteral("../profile")))
                                        .toString(QUrl::FullyEncoded),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                              extension + QLatin1Char(':') + filter, QStringLiteral("--outdir"), outputDir}
                      + files);
    return soffice.waitForFinished(900000) && soffice.exitCode() == 0;
}

QString convertedName(const QString &file, const QString &extension)
{
    return QFileInfo(file).completeBaseName() + QLatin1Char('.') + extension;
}

// The words of at least three ASCII letters in text, lower case, the most frequent first.
QStringList wordsByFrequency(const QString &text)
{
    QHash<QString, int> counts;
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])[A-Za-z]{3,}(?![A-Za-z])"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        ++counts[it.next().captured().toLower()];
    QStringList words = counts.keys();
    std::sort(words.begin(), words.end(), [&counts](const QString &a, const QString &b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    return words;
}

// A flat OpenDocument text with what the Word route lost: a table of contents, a header with a
// repeated line, a footer with page fields, a text box and a footnote.
QByteArray fixtureDocument()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"/>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">
   <style:header><text:p>Documento generico del comune</text:p><text:p>Documento generico del comune</text:p></style:header>
   <style:footer><text:p>Documento generico pagina <text:page-number text:select-page="current">1</text:page-number> di <text:page-count>2</text:page-count></text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:table-of-content text:name="Contents">
    <text:table-of-content-source text:outline-level="3"><text:index-title-template>Contents</text:index-title-template></text:table-of-content-source>
    <text:index-body>
     <text:index-title text:name="Contents_Head"><text:p>Contents</text:p></text:index-title>
     <text:p>Introduction of the report<text:tab/>1</text:p>
     <text:p>Findings of the report<text:tab/>2</text:p>
    </text:index-body>
   </text:table-of-content>
   <text:h text:style-name="Heading_20_1" text:outline-level="1">Introduction of the report</text:h>
   <text:p>The report opens here, and the report goes on.<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The note of the report.</text:p></text:note-body></text:note></text:p>
   <text:p><draw:frame draw:name="Box" text:anchor-type="paragraph" svg:width="6cm" svg:height="2cm"><draw:text-box><text:p>The box of the report.</text:p></draw:text-box></draw:frame>After the box comes the report.</text:p>
   <text:p text:style-name="P1"><text:soft-page-break/></text:p>
   <text:h text:style-name="Heading_20_1" text:outline-level="1">Findings of the report</text:h>
   <text:p>The report ends with the findings.</text:p>
  </office:text>
 </office:body>
</office:document>
)";
}

} // namespace

class TestLegacyText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputTextMatchesLibreOfficeRoundTrip_data();
    void outputTextMatchesLibreOfficeRoundTrip();

private:
    QTemporaryDir m_temp;
    QStringList m_documents;
    // LibreOffice's text of its own round trip of each document, by file name.
    QHash<QString, QString> m_reference;
};

void TestLegacyText::initTestCase()
{
    if (convert::LibreOffice::findProgram().isEmpty())
        QSKIP("soffice is not installed: the round trips need it");
    const QDir dir(QDir(QStringLiteral(ORVANITE_CORPUS)).filePath(QStringLiteral("doc")));
    for (const QString &name : dir.entryList({QStringLiteral("*.doc"), QStringLiteral("*.dot"), QStringLiteral("*.rtf")},
                                             QDir::Files, QDir::Name))
        m_documents << dir.filePath(name);

    // The fixture in each legacy format, written by LibreOffice from the flat document, each under
    // a name of its own.
    const QString source = m_temp.filePath(QStringLiteral("fixture.fodt"));
    QVERIFY(writeFile(source, fixtureDocument()));
    for (const auto format : {convert::LegacyFormat::WordDocument, convert::LegacyFormat::Rtf,
                              convert::LegacyFormat::Word2003Xml}) {
        const convert::LegacyFormatTraits traits = convert::traitsOf(format);
        const QString folder = m_temp.filePath(QStringLiteral("fixture-") + traits.extension);
        QVERIFY(QDir().mkpath(folder));
        try {
            const QString made = convert::LibreOffice().convert(source, folder, traits.extension, traits.filter);
            const QString named = QDir(folder).filePath(QStringLiteral("made-here-%1.%1").arg(traits.extension));
            QVERIFY(QFile::rename(made, named));
            m_documents << named;
        } catch (const core::Failure &failure) {
            QFAIL(qPrintable(failure.description()));
        }
    }

    // LibreOffice's own round trip of every document: to .odt and back to the format the engine
    // saves it in, under the document's own name (a file-name field shows it), then to .odt for the
    // text. One soffice start per step and format.
    const QString in = m_temp.filePath(QStringLiteral("reference/in"));
    const QString odt = m_temp.filePath(QStringLiteral("reference/odt"));
    const QString back = m_temp.filePath(QStringLiteral("reference/back"));
    const QString text = m_temp.filePath(QStringLiteral("reference/text"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(back));
    QStringList copies;
    for (const QString &document : std::as_const(m_documents)) {
        copies << QDir(in).filePath(QFileInfo(document).fileName());
        QVERIFY(QFile::copy(document, copies.last()));
    }
    QVERIFY(convertAll(copies, odt, QStringLiteral("odt"), QStringLiteral("writer8")));
    QHash<QString, QStringList> byExtension;
    QHash<QString, QString> filterOf;
    for (const QString &copy : std::as_const(copies)) {
        const auto format = convert::detectLegacyFormat(copy, readFile(copy).left(4096));
        QVERIFY2(format.has_value(), qPrintable(copy));
        const QString extension = convert::traitsOf(*format).extension;
        filterOf.insert(extension, convert::traitsOf(*format).filter);
        byExtension[extension] << QDir(odt).filePath(convertedName(copy, QStringLiteral("odt")));
    }
    QStringList backs;
    for (auto it = byExtension.cbegin(); it != byExtension.cend(); ++it) {
        const QString folder = QDir(back).filePath(it.key());
        QVERIFY(convertAll(it.value(), folder, it.key(), filterOf.value(it.key())));
        for (const QString &file : it.value())
            backs << QDir(folder).filePath(convertedName(file, it.key()));
    }
    // Each round-tripped file takes its document's name again.
    QStringList named;
    for (const QString &copy : std::as_const(copies)) {
        const QString base = QFileInfo(copy).completeBaseName();
        const auto found = std::find_if(backs.cbegin(), backs.cend(),
                                        [&base](const QString &b) { return QFileInfo(b).completeBaseName() == base; });
        QVERIFY2(found != backs.cend(), qPrintable(copy));
        const QString folder = QDir(back).filePath(QStringLiteral("named"));
        QDir().mkpath(folder);
        named << QDir(folder).filePath(QFileInfo(copy).fileName());
        QVERIFY(QFile::rename(*found, named.last()));
    }
    QVERIFY(convertAll(named, text, QStringLiteral("odt"), QStringLiteral("writer8")));
    for (const QString &file : std::as_const(named)) {
        try {
            m_reference.insert(QFileInfo(file).fileName(),
                               odtText(QDir(text).filePath(convertedName(file, QStringLiteral("odt")))).toLower());
        } catch (const core::Failure &failure) {
            QFAIL(qPrintable(failure.description()));
        }
    }
}

void TestLegacyText::outputTextMatchesLibreOfficeRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &document : std::as_const(m_documents))
        QTest::newRow(qPrintable(QFileInfo(document).fileName())) << document;
}

void TestLegacyText::outputTextMatchesLibreOfficeRoundTrip()
{
    QFETCH(QString, path);
    const QString name = QFileInfo(path).fileName();
    QVERIFY(m_reference.contains(name));
    const QString reference = m_reference.value(name);
    const QDir dir(m_temp.filePath(QStringLiteral("ours/") + name));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("working"))));
    // The run corrects a working copy and saves it as the output, under the document's name.
    const QString working = dir.filePath(QStringLiteral("working/") + name);
    const QString output = dir.filePath(name);
    QVERIFY(QFile::copy(path, working));
    const QByteArray originalBytes = readFile(working);
    const auto format = convert::detectLegacyFormat(working, originalBytes.left(4096));
    QVERIFY(format.has_value());

    // A word corrected in every story, saved in place, then saved out.
    QString find;
    int replaced = 0;
    try {
        auto document = openDocument(working);
        // The most frequent word that the main story has on its own somewhere (one that only occurs
        // in addresses or codes, say, is never replaced).
        for (const QString &word : wordsByFrequency(document->mainStory().text())) {
            replaced = document->mainStory().replaceAll(word, Marker);
            if (replaced > 0) {
                find = word;
                break;
            }
        }
        if (find.isEmpty()) {
            // LibreOffice reads Word 2003 XML with the language "none" throughout, so all of its text
            // is marked "do not check", as LibreOffice itself takes it, and no word may change.
            const QString text = document->mainStory().text();
            const std::vector<MarkedSpan> spans = document->mainStory().markedSpans();
            QVERIFY(!spans.empty());
            for (const MarkedSpan &span : spans) {
                const QStringView part = QStringView(text).mid(span.start, span.length);
                if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); }))
                    QVERIFY2(span.mark.appliedTo(part).noProof, qPrintable(part.toString()));
            }
            QSKIP("All of the text is marked \"do not check\": there is no word to correct");
        }
        for (Story *box : document->textBoxes())
            replaced += box->replaceAll(find, Marker);
        for (Story *story : {document->currentPageHeader(), document->currentPageFooter()})
            replaced += story ? story->replaceAll(find, Marker) : 0;
        QVERIFY(replaced > 0);
        document->saveAs(working, Document::Compression::Fast);
        document.reset();
        openDocument(working)->saveAs(output, Document::Compression::Full);
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
    QCOMPARE(readFile(working), originalBytes);
    QCOMPARE(convert::detectLegacyFormat(output, readFile(output).left(4096)), format);

    QString ours;
    try {
        const QString textDir = dir.filePath(QStringLiteral("text"));
        QDir().mkpath(textDir);
        ours = odtText(convert::LibreOffice().convert(output, textDir, QStringLiteral("odt"), QStringLiteral("writer8")))
                   .toLower();
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
    qInfo("\"%s\" corrected %d times; %lld characters of text", qPrintable(find), replaced,
          static_cast<long long>(reference.size()));
    QVERIFY2(ours.count(Marker) >= replaced, qPrintable(find));
    QVERIFY(!reference.contains(Marker));
    QCOMPARE(ours.replace(Marker, find), reference);
}

QTEST_GUILESS_MAIN(TestLegacyText)
#include "tst_legacy_text.moc"
