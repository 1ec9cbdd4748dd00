// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/convert/LegacyFormat.h"

#include "engine/convert/CompoundFile.h"

#include "engine/DocumentFile.h"
#include "engine/EngineError.h"

#include <QRegularExpression>

namespace orv::engine::convert {

namespace {

// The flag words below are read from the 16-bit little-endian value at offset 10 of the
// WordDocument stream, the ident from offset 0.
constexpr quint16 WordBinaryIdent = 0xA5EC; // Word 97 and later
constexpr quint16 Word6Ident = 0xA5DC;      // Word 6/95: same header flags
constexpr quint16 TemplateFlag = 0x0001;  // fDot
constexpr quint16 EncryptedFlag = 0x0100; // fEncrypted

// Parses the whole file as a compound file and returns nothing when it holds no WordDocument
// stream. It throws through failDocument for encrypted, cut-short or invalid headers. Any
// CompoundFileError becomes a damaged-file failure, so callers see only one kind of error.
std::optional<LegacyFormat> detectWordBinary(const QString &path)
{
    try {
        const CompoundFile container(readDocumentFile(path));
        const QStringList streams = container.rootStreamNames();
        // Checked before the WordDocument stream because an encrypted package has none. Without
        // this order it would pass silently as a file of another format.
        if (streams.contains(QStringLiteral("EncryptionInfo")) || streams.contains(QStringLiteral("EncryptedPackage")))
            failDocument(path, QStringLiteral("it is password-protected (an encrypted Office document); remove the "
                                              "password in the word processor first"));
        if (!streams.contains(QStringLiteral("WordDocument")))
            return std::nullopt;
        const QByteArray fib = container.readStreamHead(QStringLiteral("WordDocument"), 12);
        if (fib.size() < 12)
            failDocument(path, QStringLiteral("it is damaged: its Word header is cut short"));
        const auto *p = reinterpret_cast<const unsigned char *>(fib.constData());
        // Little-endian: p[0] = 0xEC and p[1] = 0xA5 give 0xA5EC.
        const quint16 ident = quint16(p[0] | p[1] << 8);
        const quint16 flags = quint16(p[10] | p[11] << 8);
        if (ident != WordBinaryIdent && ident != Word6Ident)
            failDocument(path, QStringLiteral("it is damaged: its Word header is not valid"));
        if (flags & EncryptedFlag)
            failDocument(path, QStringLiteral("it is a password-protected .doc (an encrypted Word 97-2003 document); "
                                              "remove the password in the word processor first"));
        // The template flag is read from Word 6/95 headers as well as Word 97 ones.
        return (flags & TemplateFlag) ? LegacyFormat::WordTemplate : LegacyFormat::WordDocument;
    } catch (const CompoundFileError &error) {
        failDocument(path, QStringLiteral("it is damaged: it looks like a Word 97-2003 file, but %1").arg(error.cause()));
    }
}

// Word 2003 XML ("WordML"): an XML file, often with a "mso-application" processing instruction,
// whose root element is wordDocument in the Word 2003 namespace.
bool isWord2003Xml(const QByteArray &head)
{
    // A UTF-8 byte-order mark is dropped so that the test for '<' sees the first real character.
    const QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    if (!text.trimmed().startsWith('<'))
        return false;
    // The root may carry any prefix or none: <w:wordDocument> and <wordDocument xmlns=...> both
    // match, while <wordDocumentX> does not. Both the namespace URI and this root must lie within
    // head, the bytes read so far.
    static const QRegularExpression root(QStringLiteral("<([A-Za-z_][\\w.-]*:)?wordDocument[\\s>/]"));
    return text.contains("http://schemas.microsoft.com/office/word/2003/wordml")
        && root.match(QString::fromUtf8(text)).hasMatch();
}

} // namespace

// Reads the first 0x50 bytes of the WordDocument stream. Only headers with ident 0xA5EC and a
// version of at least 0x00C1 are used. Any exception, from reading the file or the container,
// gives nothing rather than an error.
std::optional<qint64> wordBinaryMainTextLength(const QString &path)
{
    // The Word 97 header: ident and version first, ccpText at 0x4C in its table of counts.
    constexpr int CcpTextOffset = 0x4C;
    constexpr quint16 Word97Version = 0x00C1;
    try {
        const CompoundFile container(readDocumentFile(path));
        const QByteArray fib = container.readStreamHead(QStringLiteral("WordDocument"), CcpTextOffset + 4);
        if (fib.size() < CcpTextOffset + 4)
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(fib.constData());
        const quint16 ident = quint16(p[0] | p[1] << 8);
        const quint16 version = quint16(p[2] | p[3] << 8);
        if (ident != WordBinaryIdent || version < Word97Version)
            return std::nullopt;
        // Four little-endian bytes at 0x4C. A value with its top bit set comes out negative and is
        // refused.
        const qint32 count = qint32(quint32(p[CcpTextOffset]) | quint32(p[CcpTextOffset + 1]) << 8
                                    | quint32(p[CcpTextOffset + 2]) << 16 | quint32(p[CcpTextOffset + 3]) << 24);
        return count >= 0 ? std::optional<qint64>(count) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// Example: an original of 1000 with 200 converted gives 800 < 1000, so text was lost, while 300
// converted gives 1200 and passes. An original under 400 characters counts as lost only when at
// most one character came through.
bool conversionLostText(qint64 originalLength, qint64 convertedLength)
{
    // One paragraph mark is the text of an empty document.
    if (originalLength <= 1)
        return false;
    if (convertedLength <= 1)
        return true;
    return originalLength >= 400 && convertedLength * 4 < originalLength;
}

LegacyFormatTraits traitsOf(LegacyFormat format)
{
    // Rtf, and any value outside the listed cases, fall through to the RTF traits after the
    // switch.
    switch (format) {
    case LegacyFormat::WordDocument:
        return {QStringLiteral("doc"), QStringLiteral("MS Word 97"), QStringLiteral("Word 97-2003 document (.doc)")};
    case LegacyFormat::WordTemplate:
        return {QStringLiteral("dot"), QStringLiteral("MS Word 97 Vorlage"),
                QStringLiteral("Word 97-2003 template (.dot)")};
    case LegacyFormat::Word2003Xml:
        return {QStringLiteral("xml"), QStringLiteral("MS Word 2003 XML"), QStringLiteral("Word 2003 XML document")};
    case LegacyFormat::Rtf:
        break;
    }
    return {QStringLiteral("rtf"), QStringLiteral("Rich Text Format"), QStringLiteral("Rich Text Format (.rtf)")};
}

// RTF is recognised by its opening text first. The compound-file signature then decides alone:
// such a file without a WordDocument stream gives nothing and is not tried as XML.
std::optional<LegacyFormat> detectLegacyFormat(const QString &path, const QByteArray &head)
{
    if (head.startsWith("{\\rtf"))
        return LegacyFormat::Rtf;
    if (CompoundFile::hasSignature(head))
        return detectWordBinary(path);
    if (isWord2003Xml(head))
        return LegacyFormat::Word2003Xml;
    return std::nullopt;
}

} // namespace orv::engine::convert
