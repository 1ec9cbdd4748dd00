// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/XmlPart.h"

#include "engine/EngineError.h"

#include "core/XmlText.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace orv::engine {

namespace {

struct ByteArrayWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), qsizetype(size)); }
};

// The offset of the first byte that is not part of well-formed UTF-8 (overlong forms, surrogates and
// code points above U+10FFFF are not), or -1 when all of it is.
qsizetype firstInvalidUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            return i;
        }
        if (size - i < length)
            return i;
        if (data[i + 1] < low || data[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (data[i + k] < 0x80 || data[i + k] > 0xbf)
                return i;
        }
        i += length;
    }
    return -1;
}

struct Shape
{
    bool tooDeep = false;
    qint64 textBytes = 0;
};

// Whether elements below top nest more than maxDepth levels, and how much text they hold.
// Iterative: the nesting is not known to be sane yet.
Shape shapeOf(pugi::xml_node top, int maxDepth)
{
    Shape shape;
    int depth = 1; // of node: the children of top are at level 1
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_element && depth > maxDepth) {
            shape.tooDeep = true;
            return shape;
        }
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            shape.textBytes += qint64(std::strlen(node.value()));
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        node = node == top ? pugi::xml_node() : node.next_sibling();
    }
    return shape;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether a DOCTYPE's content (what pugixml keeps between "<!DOCTYPE" and ">") is only a name with
// optional public or system identifiers, as old OpenOffice.org packages write it:
//   manifest:manifest PUBLIC "-//OpenOffice.org//DTD Manifest 1.0//EN" "Manifest.dtd"
// An internal subset ("[...]"), which is where entities are declared, makes it something else.
// The identifiers are only names: the external DTD is never loaded.
bool isNameAndIdentifiersOnly(const char *content)
{
    const char *p = content;
    auto skipSpace = [&p] {
        while (isXmlSpace(*p))
            ++p;
    };
    auto word = [&p] {
        const char *start = p;
        while (*p && !isXmlSpace(*p) && *p != '"' && *p != '\'' && *p != '[')
            ++p;
        return QByteArray(start, int(p - start));
    };
    auto quoted = [&p] {
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        const char *end = std::strchr(p + 1, quote);
        if (!end)
            return false;
        p = end + 1;
        return true;
    };

    skipSpace();
    if (word().isEmpty())
        return false;
    skipSpace();
    const QByteArray keyword = word();
    int identifiers = 0;
    if (keyword == "PUBLIC")
        identifiers = 2;
    else if (keyword == "SYSTEM")
        identifiers = 1;
    else if (!keyword.isEmpty())
        return false;
    for (int i = 0; i < identifiers; ++i) {
        skipSpace();
        // The system identifier after a public one may be left out.
        if (keyword == "PUBLIC" && i == 1 && *p == '\0')
            break;
        if (!quoted())
            return false;
    }
    skipSpace();
    return *p == '\0';
}

// Whether bytes are UTF-16 (first: little endian), and whether they start with a byte order mark
// (second), as the parser would tell; nothing for any other encoding.
std::optional<std::pair<bool, bool>> utf16Layout(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0xFFu; };
    if (at(0) == 0xFF && at(1) == 0xFE && !(at(2) == 0 && at(3) == 0))
        return std::make_pair(true, true);
    if (at(0) == 0xFE && at(1) == 0xFF)
        return std::make_pair(false, true);
    // Without a mark: "<" as UTF-16, and not as UTF-32.
    if (at(0) == '<' && at(1) == 0 && !(at(2) == 0 && at(3) == 0))
        return std::make_pair(true, false);
    if (at(0) == 0 && at(1) == '<')
        return std::make_pair(false, false);
    return std::nullopt;
}


// Whether the XML refers to a carriage return by a character reference (&#13;, &#xD; ...).
bool refersToCarriageReturn(const QByteArray &bytes)
{
    qsizetype at = 0;
    while ((at = bytes.indexOf("&#", at)) >= 0) {
        at += 2;
        const bool hex = at < bytes.size() && (bytes.at(at) == 'x' || bytes.at(at) == 'X');
        if (hex)
            ++at;
        uint value = 0;
        bool digits = false;
        while (at < bytes.size() && value <= 0xD) {
            const char c = bytes.at(at);
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + uint(digit);
            digits = true;
            ++at;
        }
        if (digits && value == 0xD && at < bytes.size() && bytes.at(at) == ';')
            return true;
    }
    return false;
}

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // A lone surrogate gets these three bytes too.
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// UTF-16 code units as UTF-8, a surrogate without its partner kept as three bytes of its own.
QByteArray utf8OfUnits(const char16_t *units, qsizetype count)
{
    QByteArray out;
    out.reserve(count + count / 2 + 16);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1]));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// The code units of UTF-8 bytes in which lone surrogates may stand on their own (see above).
std::u16string unitsOfUtf8(const QByteArray &bytes)
{
    std::u16string units;
    units.reserve(size_t(bytes.size()));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > size)
            length = 1;
        char32_t code = lead;
        if (length == 2)
            code = ((lead & 0x1F) << 6) | (data[i + 1] & 0x3F);
        else if (length == 3)
            code = ((lead & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) | (data[i + 2] & 0x3F);
        else if (length == 4)
            code = ((lead & 0x07) << 18) | ((data[i + 1] & 0x3F) << 12) | ((data[i + 2] & 0x3F) << 6) | (data[i + 3] & 0x3F);
        if (code >= 0x10000) {
            units += QChar::highSurrogate(code);
            units += QChar::lowSurrogate(code);
        } else {
            units += char16_t(code);
        }
        i += length;
    }
    return units;
}

// Whether text holds a surrogate (paired or not), four code units at a time.
bool hasSurrogate(QStringView text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 four;
        std::memcpy(&four, units + i, sizeof four);
        // A lane is zero where its unit is in D800-DFFF; then find any zero lane.
        const quint64 lanes = (four & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL;
        if ((lanes - 0x0001000100010001ULL) & ~lanes & 0x8000800080008000ULL)
            return true;
    }
    for (; i < size; ++i) {
        if ((units[i] & 0xF800) == 0xD800)
            return true;
    }
    return false;
}

} // namespace

QString nodeText(const char *value)
{
    // Only a UTF-16 part's lone surrogate makes the byte 0xED start a sequence UTF-8 does not allow.
    const qsizetype length = qsizetype(std::strlen(value));
    const QByteArrayView bytes(value, length);
    bool lone = false;
    for (qsizetype at = bytes.indexOf('\xED'); at >= 0 && at + 1 < length; at = bytes.indexOf('\xED', at + 1)) {
        if (uchar(bytes.at(at + 1)) >= 0xA0) {
            lone = true;
            break;
        }
    }
    if (!lone)
        return QString::fromUtf8(bytes);
    const std::u16string units = unitsOfUtf8(QByteArray(value, length));
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
}

QByteArray nodeBytes(QStringView text)
{
    // Surrogates are rare in most text: a quick pass rules them out before the careful one that
    // tells pairs from lone ones.
    if (!hasSurrogate(text))
        return text.toUtf8();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return utf8OfUnits(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
        }
    }
    return text.toUtf8();
}

XmlPart::XmlPart(QByteArray bytes, const QString &partName, const QString &documentName, MemoryBudget &budget)
    : m_name(partName), m_sourceSize(bytes.size()), m_buffer(std::move(bytes)), m_dom(std::make_unique<pugi::xml_document>())
{
    // A UTF-16 part is turned into UTF-8 here rather than by the parser, which would drop a
    // surrogate without its partner without a word.
    pugi::xml_encoding encoding = pugi::encoding_auto;
    qsizetype invalid = -1;
    if (const auto layout = utf16Layout(m_buffer)) {
        m_utf16 = layout->first ? Utf16::LittleEndian : Utf16::BigEndian;
        m_byteOrderMark = layout->second;
        if (m_buffer.size() % 2 != 0)
            failDocument(documentName, QStringLiteral("the part \"%1\" is not valid UTF-16 (it has an odd number of "
                                                      "bytes)").arg(partName));
        std::u16string units(size_t(m_buffer.size() / 2), u'\0');
        const auto *raw = reinterpret_cast<const uchar *>(m_buffer.constData());
        for (size_t i = 0; i < units.size(); ++i) {
            const uchar first = raw[2 * i];
            const uchar second = raw[2 * i + 1];
            units[i] = m_utf16 == Utf16::LittleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
        }
        const size_t skip = m_byteOrderMark ? 1 : 0;
        m_buffer = utf8OfUnits(units.data() + skip, qsizetype(units.size() - skip));
        encoding = pugi::encoding_utf8;
    } else {
        invalid = firstInvalidUtf8(m_buffer);
    }
    m_carriageReturnReferences = refersToCarriageReturn(m_buffer);
    const unsigned flags = m_carriageReturnReferences ? (ParseFlags | pugi::parse_eol) : ParseFlags;
    m_buffer.detach(); // parsing writes into it
    pugi::xml_parse_result result;
    {
        const XmlAllocationScope scope(budget);
        result = m_dom->load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), flags, encoding);
    }
    if (result.status == pugi::status_out_of_memory)
        failDocument(documentName, budget.refusal(QStringLiteral("the part \"%1\" is too large to parse").arg(partName)));
    // Other encodings are converted by the parser; a part read as UTF-8 is written back as it was read.
    if (invalid >= 0 && result.encoding == pugi::encoding_utf8)
        failDocument(documentName, QStringLiteral("the part \"%1\" is not valid UTF-8 (byte %2); the document is "
                                                  "left as it is, since its text cannot be written back unchanged")
                                       .arg(partName)
                                       .arg(invalid));
    if (!result) {
        failDocument(documentName, QStringLiteral("the part \"%1\" is not well-formed XML (%2 at byte %3)")
                                       .arg(partName, QString::fromUtf8(result.description()))
                                       .arg(result.offset));
    }
    for (pugi::xml_node child = m_dom->first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype && !isNameAndIdentifiersOnly(child.value()))
            failDocument(documentName, QStringLiteral("the part \"%1\" contains a document type declaration "
                                                      "(DOCTYPE) with declarations of its own, which a "
                                                      "document never needs and which can hide external "
                                                      "entities; it is refused").arg(partName));
    }
    if (!m_dom->document_element())
        failDocument(documentName, QStringLiteral("the part \"%1\" has no root element").arg(partName));
    const Shape shape = shapeOf(*m_dom, MaxDepth);
    if (shape.tooDeep)
        failDocument(documentName, QStringLiteral("the part \"%1\" nests its elements more than %2 levels deep, "
                                                  "which no word processor writes; it is refused")
                                       .arg(partName)
                                       .arg(MaxDepth));
    if (!budget.take(shape.textBytes * TextCostPerByte))
        failDocument(documentName, budget.refusal(QStringLiteral("the part \"%1\" holds %2 of text")
                                                      .arg(partName, MemoryBudget::sizeText(shape.textBytes))));
}

void requireXmlText(const QString &what, const QString &text)
{
    const qsizetype bad = core::firstNonXmlChar(text);
    if (bad >= 0)
        throw core::Failure(QStringLiteral("%1 holds the character %2, which a document cannot hold; it was not written")
                          .arg(what, core::describeCodeAt(text, bad)));
}

QByteArray XmlPart::serialized() const
{
    // The part is written as UTF-8 unless it was read as UTF-16; its declaration must say so.
    const pugi::xml_node declaration = m_dom->first_child();
    if (m_utf16 == Utf16::No && declaration.type() == pugi::node_declaration) {
        pugi::xml_attribute encoding = declaration.attribute("encoding");
        if (encoding && qstricmp(encoding.value(), "UTF-8") != 0)
            encoding.set_value("UTF-8");
    }
    ByteArrayWriter writer;
    // Edits change the size little: one allocation is enough.
    writer.bytes.reserve(m_sourceSize + m_sourceSize / 16 + 4096);
    m_dom->save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    if (m_carriageReturnReferences) {
        // Line ends were normalised when the part was read: a carriage return left in it came from a
        // reference. The writer escapes those in attributes itself, but not in text.
        writer.bytes.replace('\r', "&#13;");
    }
    if (m_utf16 == Utf16::No)
        return writer.bytes;
    std::u16string units = unitsOfUtf8(writer.bytes);
    if (m_byteOrderMark)
        units.insert(units.begin(), u'\xFEFF');
    QByteArray out(qsizetype(units.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        out[qsizetype(2 * i)] = m_utf16 == Utf16::LittleEndian ? low : high;
        out[qsizetype(2 * i + 1)] = m_utf16 == Utf16::LittleEndian ? high : low;
    }
    return out;
}


} // namespace orv::engine
