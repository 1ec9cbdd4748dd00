// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace orv::engine::ooxml {

// The qualified element and attribute names of one WordprocessingML part, spelled with the prefixes
// the part itself binds (transitional and Strict documents use different namespace names, and a
// writer may choose any prefix). Compared as plain strings, which keeps the walks fast.
class WordNames
{
public:
    // The elements the story walks tell apart.
    enum class Tag {
        Other, P, R, T, Tab, Ptab, Br, Cr, Sym, NoBreakHyphen, SoftHyphen, Tbl, Tr, Tc, DelText, InstrText, FldChar,
        FldSimple, Del, Ins, MoveFrom, MoveTo, Hyperlink, Sdt, SdtContent, SmartTag, CustomXml, Dir, Bdo, TxbxContent,
        PPr, RPr, SectPr, AlternateContent, Choice, Fallback, MathT, OMath, OMathPara, FootnoteReference,
        EndnoteReference
    };

    static constexpr const char *WordTransitional = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    static constexpr const char *WordStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";

    // Reads the namespace declarations of the part's root element.
    explicit WordNames(pugi::xml_node root);

    bool isStrict() const { return m_strict; }
    // Whether the root binds the WordprocessingML namespace at all.
    bool hasWordNamespace() const { return m_hasWord; }

    // Element names, e.g. w("p") == "w:p".
    std::string w(const char *local) const { return m_w + local; }
    std::string mc(const char *local) const { return m_mc + local; }
    std::string m(const char *local) const { return m_m + local; }
    std::string r(const char *local) const { return m_r + local; }

    // Most used names, built once.
    std::string p, r_, t, tab, ptab, br, cr, sym, noBreakHyphen, softHyphen, tbl, tr, tc, delText, instrText,
        fldChar, fldSimple, del, ins, moveFrom, moveTo, hyperlink, sdt, sdtContent, smartTag, customXml, dir, bdo,
        txbxContent, pPr, rPr, sectPr, body, alternateContent, choice, fallback, mathT, oMath, oMathPara, type, val,
        charAttr, fldCharType, relId, headerReference, footerReference, titlePg, footnoteReference, endnoteReference;

    static bool is(pugi::xml_node node, const std::string &name) { return std::strcmp(node.name(), name.c_str()) == 0; }

    // Which of the walked elements node is; Other for anything else (and for non-elements).
    Tag tagOf(pugi::xml_node node) const;

private:
    using Candidates = std::vector<std::pair<std::string, Tag>>;
    using Table = std::array<Candidates, 128>;
    // Local names of each vocabulary, grouped by their first character for a short search. The
    // same for every part (only the prefixes differ), so built once and shared.
    struct TagTables
    {
        Table word, mc, math;
    };
    static const TagTables &tagTables();
    static Tag find(const Table &table, const char *local);

    const TagTables *m_tags;

    std::string m_w = "w:", m_mc = "mc:", m_m = "m:", m_r = "r:";
    bool m_strict = false;
    bool m_hasWord = false;
};

// Whether a w:t holding text needs xml:space="preserve": Word drops leading, trailing and doubled
// spaces of a text element unless told to keep them.
bool needsSpacePreserved(const QString &text);

} // namespace orv::engine::ooxml
