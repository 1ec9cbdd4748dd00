#include "engine/XmlPart.h"

#include "engine/EngineError.h"

#include <cstring>

namespace orv::word::engine {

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

} // namespace

XmlPart::XmlPart(QByteArray bytes, const QString &partName, const QString &documentName, MemoryBudget &budget)
    : m_name(partName), m_sourceSize(bytes.size()), m_buffer(std::move(bytes)), m_dom(std::make_unique<pugi::xml_document>())
{
    const qsizetype invalid = firstInvalidUtf8(m_buffer);
    m_buffer.detach(); // parsing writes into it
    pugi::xml_parse_result result;
    {
        const XmlAllocationScope scope(budget);
        result = m_dom->load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), ParseFlags, pugi::encoding_auto);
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

QByteArray XmlPart::serialized() const
{
    // The part is written as UTF-8 whatever it was read as; its declaration must say so.
    const pugi::xml_node declaration = m_dom->first_child();
    if (declaration.type() == pugi::node_declaration) {
        pugi::xml_attribute encoding = declaration.attribute("encoding");
        if (encoding && qstricmp(encoding.value(), "UTF-8") != 0)
            encoding.set_value("UTF-8");
    }
    ByteArrayWriter writer;
    // Edits change the size little: one allocation is enough.
    writer.bytes.reserve(m_sourceSize + m_sourceSize / 16 + 4096);
    m_dom->save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace orv::word::engine
