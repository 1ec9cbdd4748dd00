// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Document.h"
#include "engine/convert/LegacyFormat.h"
#include "engine/convert/Workspace.h"

#include <memory>

namespace orv::engine::convert {

// A .doc, .dot or .rtf document, worked on as an OpenDocument copy that LibreOffice made from it.
// OpenDocument is LibreOffice's own format: its round trip through it keeps what the Word import
// read (tables of contents, every header and footer line, text boxes in place), which a round trip
// through OOXML did not.
//
// The copy is cached per file (see Workspace): opening the same unchanged file again reuses
// it, so each call sees the earlier calls' replacements. Saving in place only updates the copy;
// saving under another path writes the original format there through LibreOffice. A document thus
// costs one conversion in and one conversion out per run, however many corrections it takes.
class ConvertedDocument final : public Document
{
public:
    // Opens path, known to be in format. Throws orv::Failure naming the document and the cause.
    static std::unique_ptr<Document> open(const QString &path, LegacyFormat format);

    QString formatName() const override;
    Story &mainStory() override;
    std::vector<Story *> textBoxes() override;
    Story *currentPageHeader() override;
    Story *currentPageFooter() override;
    std::vector<PlacedStory> stories() override { return m_odf->stories(); }
    bool isModified() const override;
    // Recorded in the OpenDocument copy; LibreOffice keeps the tracked changes when it writes the legacy format.
    void setRevision(std::optional<Revision> revision) override { m_odf->setRevision(std::move(revision)); }
    void setReplaceFilter(MarkFilter filter) override { m_odf->setReplaceFilter(std::move(filter)); }
    void saveAs(const core::SaveTarget &target, Compression compression) override;

private:
    ConvertedDocument(QString path, LegacyFormat format, QString odfCopy, std::unique_ptr<Document> odf);

    QString m_path;
    LegacyFormat m_format;
    QString m_odfCopy;
    std::unique_ptr<Document> m_odf;
};

// The opener registered with the engine for the legacy formats.
std::unique_ptr<Document> openLegacyDocument(const QString &path, const QByteArray &head);

} // namespace orv::engine::convert
