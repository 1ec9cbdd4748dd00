// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/odf/OdfNames.h"

namespace orv::engine::odf {

// Reads only the xmlns declarations on the root, binding each known namespace URI to the prefix
// this file uses, so every element and attribute name below is built with the file's own prefixes.
OdfNames::OdfNames(pugi::xml_node root)
{
    struct Binding
    {
        const char *uri;
        std::string *prefix;
    };
    const Binding bindings[] = {
        {OfficeNs, &m_office},
        {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", &m_text},
        {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", &m_table},
        {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", &m_draw},
        {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", &m_style},
        {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", &m_svg},
        {"urn:oasis:names:tc:opendocument:xmlns:form:1.0", &m_form},
        {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", &m_fo},
    };
    for (const pugi::xml_attribute attribute : root.attributes()) {
        const char *name = attribute.name();
        std::string prefix;
        // The default namespace gets an empty prefix, so its names carry no colon.
        if (std::strcmp(name, "xmlns") == 0)
            prefix.clear();
        else if (std::strncmp(name, "xmlns:", 6) == 0)
            prefix = std::string(name + 6) + ":";
        else
            continue;
        // Every binding is checked. If one URI is declared under two prefixes, the later
        // declaration on the root wins.
        for (const Binding &binding : bindings) {
            if (std::strcmp(attribute.value(), binding.uri) == 0)
                *binding.prefix = prefix;
        }
    }

    // With xmlns:text bound to "t", for example, p becomes "t:p" and paraStyleName becomes
    // "t:style-name".
    p = text("p");
    h = text("h");
    span = text("span");
    s = text("s");
    c = text("c");
    tab = text("tab");
    lineBreak = text("line-break");
    list = text("list");
    table_ = table("table");
    tableRow = table("table-row");
    tableCell = table("table-cell");
    coveredCell = table("covered-table-cell");
    tableColumns = table("table-columns");
    textBox = m_draw + "text-box";
    customShape = m_draw + "custom-shape";
    frame = m_draw + "frame";
    body = office("body");
    officeText = office("text");
    automaticStyles = office("automatic-styles");
    styles = office("styles");
    masterStyles = office("master-styles");
    masterPage = style("master-page");
    styleStyle = style("style");
    styleName = style("name");
    parentStyleName = style("parent-style-name");
    masterPageName = style("master-page-name");
    family = style("family");
    header = style("header");
    footer = style("footer");
    headerFirst = style("header-first");
    footerFirst = style("footer-first");
    display = style("display");
    paraStyleName = text("style-name");
    tableStyleName = table("style-name");
    trackedChanges = text("tracked-changes");
    note = text("note");
    annotation = office("annotation");
    annotationEnd = office("annotation-end");
    softPageBreak = text("soft-page-break");
    number = text("number");
}

// Returns the part after the first colon, or the whole name when there is none: "text:p" gives
// "p".
const char *OdfNames::localName(pugi::xml_node node)
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Compares the node's prefix, colon included, with each bound prefix. A name without a colon has
// length 0 and matches only an empty prefix. Checks run in the order shown, so if two namespaces
// share a prefix, the earlier one is returned.
OdfNames::Ns OdfNames::nsOf(pugi::xml_node node) const
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    const size_t length = colon ? size_t(colon - name) + 1 : 0;
    const auto matches = [&](const std::string &prefix) {
        return prefix.size() == length && std::strncmp(name, prefix.c_str(), length) == 0;
    };
    if (matches(m_text))
        return Ns::Text;
    if (matches(m_office))
        return Ns::Office;
    if (matches(m_table))
        return Ns::Table;
    if (matches(m_draw))
        return Ns::Draw;
    if (matches(m_style))
        return Ns::Style;
    if (matches(m_svg))
        return Ns::Svg;
    if (matches(m_form))
        return Ns::Form;
    return Ns::Other;
}

} // namespace orv::engine::odf
