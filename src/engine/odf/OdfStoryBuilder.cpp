// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/odf/OdfStoryBuilder.h"

#include <cstdlib>

namespace orv::engine::odf {

namespace {

bool endsWith(const char *text, const char *suffix)
{
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// Whitespace in OpenDocument text is collapsed by readers; writers put significant spaces in
// text:s. A text node with line breaks or tabs in it comes from indented XML, and stands for
// single spaces.
bool isIndentation(const char *value)
{
    return std::strpbrk(value, "\n\r\t") != nullptr;
}

QString collapsedWhitespace(const char *value)
{
    QString collapsed;
    for (const QChar c : QString::fromUtf8(value)) {
        const bool space = c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
        if (!space)
            collapsed += c;
        else if (!collapsed.endsWith(QLatin1Char(' ')))
            collapsed += QLatin1Char(' ');
    }
    return collapsed;
}

} // namespace

bool isOutsideStory(pugi::xml_node element, const OdfNames &n)
{
    switch (n.nsOf(element)) {
    case OdfNames::Ns::Draw:
    case OdfNames::Ns::Svg:
    case OdfNames::Ns::Form:
        return true; // drawings (text boxes are stories of their own), forms
    case OdfNames::Ns::Office:
        return OdfNames::is(element, n.annotation) || OdfNames::is(element, n.annotationEnd)
            || std::strcmp(OdfNames::localName(element), "forms") == 0;
    case OdfNames::Ns::Text: {
        const char *local = OdfNames::localName(element);
        return OdfNames::is(element, n.trackedChanges) || OdfNames::is(element, n.note)
            || OdfNames::is(element, n.softPageBreak) || OdfNames::is(element, n.number)
            || endsWith(local, "-source") // index templates
            || endsWith(local, "-decls") || std::strcmp(local, "ruby-text") == 0
            // markers without text of their own (a bookmark-ref or reference-ref field does show text)
            || endsWith(local, "-mark") || endsWith(local, "-mark-start") || endsWith(local, "-mark-end")
            || std::strcmp(local, "bookmark") == 0 || std::strcmp(local, "bookmark-start") == 0
            || std::strcmp(local, "bookmark-end") == 0 || std::strcmp(local, "change") == 0
            || std::strcmp(local, "change-start") == 0 || std::strcmp(local, "change-end") == 0;
    }
    case OdfNames::Ns::Table:
    case OdfNames::Ns::Style:
    case OdfNames::Ns::Other:
        break;
    }
    return false;
}

std::vector<CharMap> OdfStoryBuilder::build(pugi::xml_node container)
{
    blocks(container);
    return m_maps.take();
}

CharMap OdfStoryBuilder::rebuildParagraph(const CharMap &old)
{
    const CharMap::Piece &mark = old.pieces().back();
    CharMap map;
    startParagraph(mark.node);
    inlineContent(mark.node, map);
    map.addFixed(mark.text, mark.node);
    return map;
}

void OdfStoryBuilder::blocks(pugi::xml_node container)
{
    const OdfNames &n = m_names;
    for (pugi::xml_node child : container.children()) {
        if (child.type() != pugi::node_element || isOutsideStory(child, n))
            continue;
        if (OdfNames::is(child, n.p) || OdfNames::is(child, n.h))
            paragraph(child);
        else if (OdfNames::is(child, n.table_))
            table(child);
        else
            blocks(child); // lists and their items, sections, index bodies, regions of a header...
    }
}

void OdfStoryBuilder::paragraph(pugi::xml_node p)
{
    startParagraph(p);
    inlineContent(p, m_maps.beginParagraph(p));
}

void OdfStoryBuilder::startParagraph(pugi::xml_node p)
{
    if (m_languages)
        m_properties = m_languages->paragraphProperties(p);
}

int OdfStoryBuilder::mark() const
{
    return m_languages ? m_languages->markOf(m_properties) : 0;
}

void OdfStoryBuilder::table(pugi::xml_node table)
{
    m_maps.endParagraph();
    rows(table);
}

void OdfStoryBuilder::rows(pugi::xml_node parent)
{
    const OdfNames &n = m_names;
    for (pugi::xml_node row : parent.children()) {
        if (row.type() != pugi::node_element)
            continue;
        if (OdfNames::is(row, n.tableRow)) {
            for (pugi::xml_node cell : row.children()) {
                // A covered cell is the hidden part of a merged one.
                if (!OdfNames::is(cell, n.tableCell))
                    continue;
                blocks(cell);
                m_maps.endCell(cell);
            }
            m_maps.endRow(row);
        } else if (n.nsOf(row) == OdfNames::Ns::Table && !OdfNames::is(row, n.tableColumns)) {
            rows(row); // header rows, row groups
        }
    }
}

void OdfStoryBuilder::inlineContent(pugi::xml_node parent, CharMap &map)
{
    const OdfNames &n = m_names;
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (isIndentation(child.value()))
                map.addFixed(collapsedWhitespace(child.value()), child);
            else
                map.addText(child, mark());
            continue;
        }
        if (child.type() != pugi::node_element || isOutsideStory(child, n))
            continue;
        if (OdfNames::is(child, n.s)) {
            const int count = std::max(1, std::atoi(child.attribute(n.c.c_str()).as_string("1")));
            map.addFixed(QString(std::min(count, 10000), QLatin1Char(' ')), child);
        } else if (OdfNames::is(child, n.tab)) {
            map.addFixed(QStringLiteral("\t"), child);
        } else if (OdfNames::is(child, n.lineBreak)) {
            map.addFixed(QStringLiteral("\v"), child);
        } else if (m_languages) {
            // A span's style speaks for its text; what it leaves unset comes from around it.
            const ProofingProperties around = m_properties;
            m_properties = m_languages->innerProperties(child, around);
            inlineContent(child, map); // spans, links, fields' shown text, ruby bases, meta
            m_properties = around;
        } else {
            inlineContent(child, map);
        }
    }
}

} // namespace orv::engine::odf
