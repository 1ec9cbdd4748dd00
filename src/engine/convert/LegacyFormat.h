#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::word::engine::convert {

// The formats the engine reads and writes through LibreOffice.
enum class LegacyFormat { WordDocument, WordTemplate, Rtf, Word2003Xml };

struct LegacyFormatTraits {
    QString extension;  // of the file LibreOffice writes back
    QString filter;     // LibreOffice's export filter for it
    QString formatName; // for people
};
LegacyFormatTraits traitsOf(LegacyFormat format);

// Recognises a legacy format by the file's content, whatever the file's name: an OLE compound file
// with a "WordDocument" stream is a Word binary (a template when its header says so), "{\rtf"
// starts an RTF file (a .doc is often one), and an XML file whose root is the Word 2003 XML
// w:wordDocument is that format (Word saved it as .xml or .doc).
// Returns nothing for other files. Throws orv::Failure naming the document when it is such a file
// but cannot be used: a password-protected .doc, an encrypted Office package (an OLE container
// with "EncryptionInfo"/"EncryptedPackage"), or a damaged compound file.
std::optional<LegacyFormat> detectLegacyFormat(const QString &path, const QByteArray &head);

} // namespace orv::word::engine::convert
