// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the main document part of an otherwise sound package: reaches the XML walks,
// the character maps and the edits far more often than mutating compressed data does.

#include "EnginePipeline.h"

#include <zip.h>

#include <cstdint>

namespace {

// Builds a minimal .docx in memory around the given bytes as word/document.xml, adding content
// types, the package relationship to that part, a document relationship to a header part and the
// header itself; it returns an empty array if the written archive cannot be read back.
QByteArray packageWith(const QByteArray &documentXml)
{
    static const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
        "relationships+xml\"/><Override PartName=\"/word/document.xml\" ContentType=\"application/vnd."
        "openxmlformats-officedocument.wordprocessingml.document.main+xml\"/><Override PartName=\"/word/header1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>";
    static const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    static const QByteArray documentRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships\"><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/header\" Target=\"header1.xml\"/></Relationships>";
    static const QByteArray header =
        "<?xml version=\"1.0\"?><w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:p><w:r><w:t>the header</w:t></w:r></w:p></w:hdr>";

    zip_error_t error;
    zip_error_init(&error);
    // The buffer source starts empty, and zip_source_keep adds a reference so that zip_close,
    // which releases the archive's reference, leaves the buffer alive to read the finished archive
    // from.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts an empty archive that is written into the buffer when it is closed.
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    const std::pair<const char *, const QByteArray *> entries[] = {
        {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &documentXml},
        {"word/_rels/document.xml.rels", &documentRels}, {"word/header1.xml", &header}};
    // With freep 0, zip_source_buffer neither copies nor owns the bytes, so they must live until
    // zip_close writes them; this is why the parts are static and why documentXml stays held by
    // the caller.
    for (const auto &[name, bytes] : entries)
        zip_file_add(archive, name, zip_source_buffer(archive, bytes->constData(), zip_uint64_t(bytes->size()), 0), 0);
    zip_close(archive);
    QByteArray result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        // stat.size is the length of the archive that zip_close wrote into the buffer.
        result.resize(qsizetype(stat.size));
        zip_source_read(buffer, result.data(), stat.size);
        zip_source_close(buffer);
    }
    // This releases the reference taken by zip_source_keep.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer's bytes go into the package unparsed, so every input opens as a valid zip and the
    // mutations reach the main part's XML handling.
    return orv::fuzz::runPipeline(packageWith(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
}
