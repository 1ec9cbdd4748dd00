// SPDX-License-Identifier: GPL-3.0-or-later
#include "OdtFixture.h"

#include "DocxFixture.h"

#include <QFile>

namespace orv::test {

namespace {

// Declared on the root elements of both content.xml and styles.xml, together with office:version
// 1.3.
const QString odfNamespaces = QStringLiteral(
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\"");

// Works on the escaped text; escaping leaves spaces and tabs as they are, so the checks below
// still find them.
QString paragraphXml(const QString &text)
{
    // Runs of spaces as text:s and tabs as text:tab, the way writers keep them.
    QString xml;
    const QString escaped = text.toHtmlEscaped();
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // A space at the start, or after another space, becomes <text:s/>, which a reader counts
        // as one space. For " a  b" this gives <text:s/>a <text:s/>b.
        if (escaped.at(i) == u' ' && (i == 0 || escaped.at(i - 1) == u' '))
            xml += QStringLiteral("<text:s/>");
        else if (escaped.at(i) == u'\t')
            xml += QStringLiteral("<text:tab/>");
        else
            xml += escaped.at(i);
    }
    return QStringLiteral("<text:p text:style-name=\"Standard\">%1</text:p>").arg(xml);
}

} // namespace

// Body order: paragraphs, rawBody, shape boxes, then frame boxes, each box in a paragraph of its
// own.
QByteArray OdtFixture::bytes() const
{
    QString body;
    for (const QString &p : paragraphs)
        body += paragraphXml(p);
    body += rawBody;
    for (const QString &box : shapeBoxes) {
        // A custom shape holds its paragraph directly, before its geometry, while a frame wraps it
        // in draw:text-box.
        body += QStringLiteral("<text:p><draw:custom-shape text:anchor-type=\"paragraph\" svg:width=\"4cm\" "
                               "svg:height=\"2cm\">%1<draw:enhanced-geometry draw:type=\"rectangle\" "
                               "svg:viewBox=\"0 0 21600 21600\"/></draw:custom-shape></text:p>")
                    .arg(paragraphXml(box));
    }
    for (const QString &box : frameBoxes) {
        body += QStringLiteral("<text:p><draw:frame text:anchor-type=\"paragraph\" svg:width=\"4cm\" svg:height=\"2cm\">"
                               "<draw:text-box>%1</draw:text-box></draw:frame></text:p>")
                    .arg(paragraphXml(box));
    }
    // The header and footer go into this master page only when they are non-empty.
    QString masterPage = QStringLiteral("<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">");
    if (!header.isEmpty())
        masterPage += QStringLiteral("<style:header>%1</style:header>").arg(paragraphXml(header));
    if (!footer.isEmpty())
        masterPage += QStringLiteral("<style:footer>%1</style:footer>").arg(paragraphXml(footer));
    masterPage += QStringLiteral("</style:master-page>");

    // QString::arg with three strings fills %1, %2 and %3 by number, not by where they stand. So
    // the automatic styles (%3) land before office:body while the body (%2) lands inside it. With
    // no automatic styles that slot is empty.
    const QByteArray content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>%3<office:body>"
                       "<office:text>%2</office:text></office:body></office:document-content>")
            .arg(odfNamespaces, body,
                 automaticStyles.isEmpty() ? QString()
                                           : QStringLiteral("<office:automatic-styles>%1</office:automatic-styles>")
                                                 .arg(automaticStyles))
            .toUtf8();
    // The same numbering puts office:styles before the master styles.
    const QByteArray stylesPart =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>%3<office:master-styles>"
                       "%2</office:master-styles></office:document-styles>")
            .arg(odfNamespaces, masterPage,
                 styles.isEmpty() ? QString() : QStringLiteral("<office:styles>%1</office:styles>").arg(styles))
            .toUtf8();
    const QByteArray manifest = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>");
    // mimetype is the first entry, stored, with no extra field, so its content starts at byte 38
    // (a 30-byte local header plus the 8-byte name), where readers look for it.
    return StoredZip({{QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
                      {QStringLiteral("content.xml"), content},
                      {QStringLiteral("styles.xml"), stylesPart},
                      {QStringLiteral("META-INF/manifest.xml"), manifest}});
}

// Same as DocxFixture::write: the package is built first, the file is truncated on open, and the
// result is false on a failed open or a short write.
bool OdtFixture::write(const QString &path) const
{
    QFile file(path);
    const QByteArray data = bytes();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace orv::test
