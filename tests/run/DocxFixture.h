// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <stdexcept>

namespace orv::test {

// Writes a minimal word-processor document (.docx): one paragraph per entry, each a single run of
// plain text. Enough for the run to read, correct and save.
inline void writeDocx(const QString &path, const QStringList &paragraphs)
{
    // Each paragraph is escaped before it goes into the XML, so "<", ">" and "&" in the text stay
    // text. xml:space="preserve" keeps a run's leading and trailing spaces. An empty list gives a
    // body with no paragraphs.
    QByteArray body;
    for (const QString &paragraph : paragraphs) {
        QString escaped = paragraph.toHtmlEscaped();
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + escaped.toUtf8() + "</w:t></w:r></w:p>";
    }
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        + body + "</w:body></w:document>";
    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";

    int error = 0;
    // ZIP_TRUNCATE replaces any file already at the path. The error code is not passed on; the
    // caller only learns that the archive could not be made.
    zip_t *archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create the test document");
    // The entries point at the local byte arrays. libzip reads them only when the archive is
    // closed, so they must stay alive until zip_close below, which they do as locals of this
    // function.
    const std::pair<const char *, const QByteArray *> parts[] = {
        {"[Content_Types].xml", &contentTypes}, {"_rels/.rels", &rels}, {"word/document.xml", &document}};
    for (const auto &[name, data] : parts) {
        // With freep 0, libzip never frees these buffers. A source that zip_file_add accepts
        // belongs to the archive; one it refused is freed here before the whole archive is
        // dropped.
        zip_source_t *source = zip_source_buffer(archive, data->constData(), zip_uint64_t(data->size()), 0);
        if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot write the test document");
        }
    }
    // A failed zip_close leaves the archive open, so it is discarded to release it without
    // writing.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write the test document");
    }
}

} // namespace orv::test
