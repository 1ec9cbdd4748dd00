// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::engine::convert {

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

// How many characters the main text of a Word 97-2003 binary holds by its own header (ccpText: the
// text, its paragraph marks and its fields' codes and results). Nothing for other files, for older
// Word binaries and for a header that cannot be read.
std::optional<qint64> wordBinaryMainTextLength(const QString &path);

// Whether a conversion that gave convertedLength characters of main text (paragraph marks included)
// lost text the original says it holds: none of it came through, or less than a quarter (field codes
// count in the original but not in the conversion, so a shorter conversion alone proves nothing).
bool conversionLostText(qint64 originalLength, qint64 convertedLength);

} // namespace orv::engine::convert
