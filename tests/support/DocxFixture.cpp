// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocxFixture.h"
#include "TestHelpers.h"

#include <QFile>
#include <QtEndian>

#include <array>

namespace orv::test {

namespace {

// Computes the CRC-32 that zip stores for each entry. It uses the reflected polynomial 0xEDB88320,
// starts from all ones and inverts at the end, so empty data gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
quint32 crc32(const QByteArray &data)
{
    // Built once, on the first call. Entry i is the remainder for the single byte i after eight
    // shift-and-xor steps, which lets the loop below handle a whole byte per lookup.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    // Each byte is xored into the low byte of the running value to pick a table entry, while the
    // rest of the value shifts down eight bits.
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// toHtmlEscaped turns <, >, & and " into entities, so text such as "a<b" cannot break the XML it
// is placed in.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// One paragraph with one run. xml:space="preserve" keeps leading, trailing and repeated spaces
// that an XML reader may otherwise drop.
QString paragraphXml(const QString &text)
{
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>").arg(escaped(text));
}

// Declared on every root element built here; v is needed by the text boxes' shapes and r by the
// header and footer references.
const QString wordNamespaces = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"");

} // namespace

// Writes each entry as a local header followed by its data uncompressed, while a separate buffer
// collects the matching central directory record. The directory, and the end record that locates
// it, follow the last entry, and entries keep the order of the list.
QByteArray StoredZip(const QList<QPair<QString, QByteArray>> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto &[name, data] : entries) {
        const QByteArray fileName = name.toUtf8();
        const quint32 crc = crc32(data);
        // Where this entry's local header starts, kept for its directory record so a reader can
        // seek straight to it.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // UTF-8 names
        put16(out, 0);      // stored
        // Modification time 0 (midnight), then date 0x21: in the DOS date layout, (0 << 9) | (1 <<
        // 5) | 1 is year 1980, month 1, day 1.
        put16(out, 0);
        put16(out, 0x21);   // 1980-01-01
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(fileName.size()));
        put16(out, 0);
        out += fileName;
        out += data;

        // The directory record repeats the local header's flags, method, date, CRC and sizes. It
        // then adds zeros for comment length, disk and both attribute fields, followed by the
        // local header's offset.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(fileName.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += fileName;
    }
    // The directory begins right after the last entry's data. The end record gives this offset,
    // the directory's size and the entry count twice (this disk and in all), with no archive
    // comment.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// Builds document.xml's body in a fixed order: paragraphs, rawBody, text boxes, then one paragraph
// of footnote references, with sectPr after everything. Each optional part adds a relationship, a
// content type override and a zip entry together.
QByteArray DocxFixture::bytes() const
{
    QString body;
    for (const QString &p : paragraphs)
        body += paragraphXml(p);
    body += rawBody;
    // Each box's text becomes a paragraph of its own inside w:txbxContent, in a VML shape held by
    // a run of a new paragraph.
    for (const QString &box : textBoxes) {
        body += QStringLiteral("<w:p><w:r><w:pict><v:shape style=\"width:100pt;height:40pt\"><v:textbox><w:txbxContent>%1"
                               "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>")
                    .arg(paragraphXml(box));
    }
    QString sectPr = QStringLiteral("<w:sectPr>");
    QString rels;
    QString overrides;
    QList<QPair<QString, QByteArray>> parts;
    // Footnote ids count from 1, and the same id ties a reference to its note: two footnotes give
    // references and notes with ids 1 and 2.
    if (!footnotes.isEmpty()) {
        QString references;
        QString notes;
        for (int i = 0; i < footnotes.size(); ++i) {
            references += QStringLiteral("<w:r><w:footnoteReference w:id=\"%1\"/></w:r>").arg(i + 1);
            notes += QStringLiteral("<w:footnote w:id=\"%1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>%2</w:t></w:r>"
                                    "</w:p></w:footnote>")
                         .arg(i + 1)
                         .arg(escaped(footnotes.at(i)));
        }
        body += QStringLiteral("<w:p>%1</w:p>").arg(references);
        rels += QStringLiteral("<Relationship Id=\"rIdFootnotes\" Type=\"http://schemas.openxmlformats.org/"
                               "officeDocument/2006/relationships/footnotes\" Target=\"footnotes.xml\"/>");
        overrides += QStringLiteral("<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>");
        parts.append({QStringLiteral("word/footnotes.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                     "<w:footnotes %1>%2</w:footnotes>")
                          .arg(wordNamespaces, notes)
                          .toUtf8()});
    }
    // kind names the part (header1.xml), the relationship id (rIdheader), the reference element,
    // and the relationship and content types; tag is the part's root element. Empty text adds
    // nothing at all.
    const auto addHeaderFooter = [&](const QString &kind, const QString &tag, const QString &text) {
        if (text.isEmpty())
            return;
        const QString part = kind + QStringLiteral("1.xml");
        sectPr += QStringLiteral("<w:%1Reference w:type=\"default\" r:id=\"rId%1\"/>").arg(kind);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/%1\" Target=\"%2\"/>")
                    .arg(kind, part);
        overrides += QStringLiteral("<Override PartName=\"/word/%1\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.%2+xml\"/>")
                         .arg(part, kind);
        parts.append({QStringLiteral("word/") + part,
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:%1 %2>%3</w:%1>")
                          .arg(tag, wordNamespaces, paragraphXml(text))
                          .toUtf8()});
    };
    // styles goes into w:styles unescaped, as WordprocessingML.
    if (!styles.isEmpty()) {
        rels += QStringLiteral("<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/styles\" Target=\"styles.xml\"/>");
        overrides += QStringLiteral("<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>");
        parts.append({QStringLiteral("word/styles.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles %1>%2</w:styles>")
                          .arg(wordNamespaces, styles)
                          .toUtf8()});
    }
    // Header before footer, so the headerReference precedes the footerReference in sectPr.
    addHeaderFooter(QStringLiteral("header"), QStringLiteral("hdr"), header);
    addHeaderFooter(QStringLiteral("footer"), QStringLiteral("ftr"), footer);
    sectPr += QStringLiteral("</w:sectPr>");

    // The defaults type every .rels and .xml entry. The main document needs its own override to be
    // recognised, and the optional parts' overrides follow it.
    const QByteArray contentTypes =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>%1</Types>")
            .arg(overrides)
            .toUtf8();
    const QByteArray packageRels =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // Holds only the optional parts' relationships; with none, the element is empty.
    const QByteArray documentRels =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1</Relationships>")
            .arg(rels)
            .toUtf8();
    const QByteArray document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document %1><w:body>%2%3</w:body></w:document>")
            .arg(wordNamespaces, body, sectPr)
            .toUtf8();

    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("[Content_Types].xml"), contentTypes},
                                              {QStringLiteral("_rels/.rels"), packageRels},
                                              {QStringLiteral("word/document.xml"), document},
                                              {QStringLiteral("word/_rels/document.xml.rels"), documentRels}};
    entries += parts;
    return StoredZip(entries);
}

// The package is built before the file is opened. Truncate drops any longer old content, and a
// short write counts as failure.
bool DocxFixture::write(const QString &path) const
{
    QFile file(path);
    const QByteArray data = bytes();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Every paragraph, the last included, is followed by "\r": {"a", "b"} gives "a\rb\r", and no
// paragraphs give "".
QString DocxFixture::storyText(const QStringList &paragraphs)
{
    QString text;
    for (const QString &p : paragraphs)
        text += p + QLatin1Char('\r');
    return text;
}

} // namespace orv::test
