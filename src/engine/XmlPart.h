// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "engine/MemoryBudget.h"

#include <pugixml.hpp>

#include <memory>

namespace orv::engine {

// One XML part of a package, parsed for reading and editing. Whitespace-only text is kept (a run
// holding a single space must survive) and so is the XML declaration, so that writing the part
// back changes nothing but what was edited.
class XmlPart
{
public:
    // Line ends and whitespace in attribute values are kept exactly as written: normalising them
    // would turn a character reference such as "&#13;" or "&#10;" into something else once the part
    // is written back (the writer does not escape those characters in text).
    static constexpr unsigned ParseFlags =
        (pugi::parse_default & ~(pugi::parse_eol | pugi::parse_wconv_attribute)) | pugi::parse_declaration
        | pugi::parse_ws_pcdata | pugi::parse_doctype;

    // Elements nested deeper than this are refused. Word processors nest a few dozen levels (a table
    // in a table adds three); the walkers over the parsed XML recurse, and this keeps them far from
    // the end of the stack.
    static constexpr int MaxDepth = 1000;

    // Parses bytes, taking the memory of the parsed XML and of the text the stories will hold from
    // budget. A document type declaration that only names the root and its DTD, as old OpenOffice.org
    // packages write, is kept (and the DTD never loaded). Refused, each with its own message: a
    // document type declaration with an internal subset (parts never need one, and entity
    // declarations are how hostile documents try to reach outside), bytes that are not
    // UTF-8 in a part read as UTF-8 (they would turn into replacement characters when written back),
    // elements nested deeper than MaxDepth, and a part that needs more than the budget has left.
    // Throws orv::Failure naming the document, the part and the cause.
    XmlPart(QByteArray bytes, const QString &partName, const QString &documentName, MemoryBudget &budget);

    const QString &name() const { return m_name; }
    pugi::xml_document &dom() { return *m_dom; }
    const pugi::xml_document &dom() const { return *m_dom; }
    pugi::xml_node root() const { return m_dom->document_element(); }

    // The part written back: as UTF-8, or as UTF-16 of the same byte order (and byte order mark)
    // when it was read as UTF-16.
    QByteArray serialized() const;

private:
    QString m_name;
    qsizetype m_sourceSize = 0;
    // A UTF-16 part is parsed from its UTF-8 form, in which a surrogate without its partner is
    // kept as its own three bytes (see nodeText), and written back as UTF-16.
    enum class Utf16 { No, LittleEndian, BigEndian };
    Utf16 m_utf16 = Utf16::No;
    bool m_byteOrderMark = false;
    // The part refers to a carriage return (&#13;): it is parsed with line ends normalised, as XML
    // reads them, so that every carriage return left in its text stands for a reference and is
    // written as one.
    bool m_carriageReturnReferences = false;
    // The parsed text lives in this buffer (parsed in place, so no second copy is made).
    QByteArray m_buffer;
    std::unique_ptr<pugi::xml_document> m_dom;
};

// The text of a node as a string. Node values are UTF-8, except that a surrogate without its partner
// (read from a UTF-16 part) is kept as the three bytes UTF-8 would give it: it stays a lone
// surrogate here, and nodeBytes gives the same bytes back.
QString nodeText(const char *value);
QByteArray nodeBytes(QStringView text);

// Throws orv::Failure when text holds a character XML cannot hold (see orv::firstNonXmlChar): what
// names the text in the message ("The correction \"...\"").
void requireXmlText(const QString &what, const QString &text);

} // namespace orv::engine
