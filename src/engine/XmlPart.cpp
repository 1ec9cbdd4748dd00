#include "engine/XmlPart.h"

#include "engine/EngineError.h"

namespace orv::word::engine {

namespace {

struct ByteArrayWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), qsizetype(size)); }
};

} // namespace

XmlPart::XmlPart(QByteArray bytes, const QString &partName, const QString &documentName)
    : m_name(partName), m_sourceSize(bytes.size()), m_buffer(std::move(bytes)), m_dom(std::make_unique<pugi::xml_document>())
{
    m_buffer.detach(); // parsing writes into it
    const pugi::xml_parse_result result =
        m_dom->load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), ParseFlags, pugi::encoding_auto);
    if (!result) {
        failDocument(documentName, QStringLiteral("the part \"%1\" is not well-formed XML (%2 at byte %3)")
                                       .arg(partName, QString::fromUtf8(result.description()))
                                       .arg(result.offset));
    }
    for (pugi::xml_node child = m_dom->first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype)
            failDocument(documentName, QStringLiteral("the part \"%1\" contains a document type declaration "
                                                      "(DOCTYPE), which a document never needs and which "
                                                      "can hide external entities; it is refused").arg(partName));
    }
    if (!m_dom->document_element())
        failDocument(documentName, QStringLiteral("the part \"%1\" has no root element").arg(partName));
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
