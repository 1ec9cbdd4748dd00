#pragma once

#include "engine/Document.h"
#include "engine/convert/LegacyFormat.h"
#include "engine/convert/Workspace.h"

#include <memory>

namespace orv::word::engine::convert {

// A .doc, .dot or .rtf document, worked on as an OOXML copy that LibreOffice made from it.
//
// The OOXML copy is cached per file (see Workspace): opening the same unchanged file again reuses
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
    bool isModified() const override;
    void saveAs(const QString &path, Compression compression) override;

private:
    ConvertedDocument(QString path, LegacyFormat format, QString ooxmlCopy, std::unique_ptr<Document> ooxml);

    QString m_path;
    LegacyFormat m_format;
    QString m_ooxmlCopy;
    std::unique_ptr<Document> m_ooxml;
};

// The opener registered with the engine for the legacy formats.
std::unique_ptr<Document> openLegacyDocument(const QString &path, const QByteArray &head);

} // namespace orv::word::engine::convert
