// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace orv::engine::odf {

// The qualified names of one OpenDocument XML part, spelled with the prefixes its root element binds
// (writers nearly always use "office:", "text:"..., but any prefix is allowed). Compared as plain
// strings, which keeps the walks fast.
class OdfNames
{
public:
    static constexpr const char *OfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

    explicit OdfNames(pugi::xml_node root);

    // Which vocabulary a node's name belongs to.
    enum class Ns { Office, Text, Table, Draw, Style, Svg, Form, Other };
    Ns nsOf(pugi::xml_node node) const;
    // The name without its prefix.
    static const char *localName(pugi::xml_node node);

    std::string office(const char *local) const { return m_office + local; }
    std::string text(const char *local) const { return m_text + local; }
    std::string table(const char *local) const { return m_table + local; }
    std::string style(const char *local) const { return m_style + local; }
    std::string fo(const char *local) const { return m_fo + local; }

    // Most used names, built once.
    std::string p, h, span, s, c, tab, lineBreak, list, table_, tableRow, tableCell, coveredCell, tableColumns,
        textBox, customShape, frame, body, officeText, automaticStyles, styles, masterStyles, masterPage, styleStyle, styleName,
        parentStyleName, masterPageName, family, header, footer, headerFirst, footerFirst, display, paraStyleName,
        tableStyleName, trackedChanges, note, annotation, annotationEnd, softPageBreak, number;

    static bool is(pugi::xml_node node, const std::string &name) { return std::strcmp(node.name(), name.c_str()) == 0; }

private:
    std::string m_office = "office:", m_text = "text:", m_table = "table:", m_draw = "draw:", m_style = "style:",
                m_svg = "svg:", m_form = "form:", m_fo = "fo:";
};

} // namespace orv::engine::odf
