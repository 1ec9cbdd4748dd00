// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/WordNames.h"

namespace orv::engine::ooxml {

namespace {

// Lets one vocabulary accept either its transitional or its Strict namespace name.
bool isOneOf(const char *value, const char *a, const char *b)
{
    return std::strcmp(value, a) == 0 || std::strcmp(value, b) == 0;
}

} // namespace

// Only declarations on the root element are read. A default namespace (xmlns=) gives an empty
// prefix, so w("p") becomes just "p". An unbound vocabulary keeps "w:", "mc:", "m:" or "r:". If
// one namespace is declared twice, the last declaration wins.
WordNames::WordNames(pugi::xml_node root) : m_tags(&tagTables())
{
    for (pugi::xml_attribute attribute : root.attributes()) {
        const char *name = attribute.name();
        std::string prefix;
        if (std::strcmp(name, "xmlns") == 0)
            prefix = "";
        else if (std::strncmp(name, "xmlns:", 6) == 0)
            prefix = std::string(name + 6) + ":";
        else
            continue;
        const char *uri = attribute.value();
        if (isOneOf(uri, WordTransitional, WordStrict)) {
            m_w = prefix;
            m_hasWord = true;
            m_strict = std::strcmp(uri, WordStrict) == 0;
        } else if (std::strcmp(uri, "http://schemas.openxmlformats.org/markup-compatibility/2006") == 0) {
            m_mc = prefix;
        } else if (isOneOf(uri, "http://schemas.openxmlformats.org/officeDocument/2006/math",
                           "http://purl.oclc.org/ooxml/officeDocument/math")) {
            m_m = prefix;
        } else if (isOneOf(uri, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                           "http://purl.oclc.org/ooxml/officeDocument/relationships")) {
            m_r = prefix;
        }
    }
    // Built after the loop because each name depends on the prefixes just read.
    p = w("p");
    r_ = w("r");
    t = w("t");
    tab = w("tab");
    ptab = w("ptab");
    br = w("br");
    cr = w("cr");
    sym = w("sym");
    noBreakHyphen = w("noBreakHyphen");
    softHyphen = w("softHyphen");
    tbl = w("tbl");
    tr = w("tr");
    tc = w("tc");
    delText = w("delText");
    instrText = w("instrText");
    fldChar = w("fldChar");
    fldSimple = w("fldSimple");
    del = w("del");
    ins = w("ins");
    moveFrom = w("moveFrom");
    moveTo = w("moveTo");
    hyperlink = w("hyperlink");
    sdt = w("sdt");
    sdtContent = w("sdtContent");
    smartTag = w("smartTag");
    customXml = w("customXml");
    dir = w("dir");
    bdo = w("bdo");
    txbxContent = w("txbxContent");
    pPr = w("pPr");
    rPr = w("rPr");
    sectPr = w("sectPr");
    body = w("body");
    alternateContent = mc("AlternateContent");
    choice = mc("Choice");
    fallback = mc("Fallback");
    mathT = m("t");
    oMath = m("oMath");
    oMathPara = m("oMathPara");
    type = w("type");
    val = w("val");
    charAttr = w("char");
    fldCharType = w("fldCharType");
    relId = r("id");
    headerReference = w("headerReference");
    footerReference = w("footerReference");
    titlePg = w("titlePg");
    footnoteReference = w("footnoteReference");
    endnoteReference = w("endnoteReference");
}

const WordNames::TagTables &WordNames::tagTables()
{
    // Built on the first call only. C++ initialises a function-local static once, even under
    // concurrent first calls.
    static const TagTables shared = [] {
        TagTables tables;
        const std::pair<const char *, Tag> wordTags[] = {
            {"p", Tag::P}, {"r", Tag::R}, {"t", Tag::T}, {"tab", Tag::Tab}, {"ptab", Tag::Ptab}, {"br", Tag::Br},
            {"cr", Tag::Cr}, {"sym", Tag::Sym}, {"noBreakHyphen", Tag::NoBreakHyphen}, {"softHyphen", Tag::SoftHyphen},
            {"tbl", Tag::Tbl}, {"tr", Tag::Tr}, {"tc", Tag::Tc}, {"delText", Tag::DelText}, {"instrText", Tag::InstrText},
            {"fldChar", Tag::FldChar}, {"fldSimple", Tag::FldSimple}, {"del", Tag::Del}, {"ins", Tag::Ins},
            {"moveFrom", Tag::MoveFrom}, {"moveTo", Tag::MoveTo}, {"hyperlink", Tag::Hyperlink}, {"sdt", Tag::Sdt},
            {"sdtContent", Tag::SdtContent}, {"smartTag", Tag::SmartTag}, {"customXml", Tag::CustomXml}, {"dir", Tag::Dir},
            {"bdo", Tag::Bdo}, {"txbxContent", Tag::TxbxContent}, {"pPr", Tag::PPr}, {"rPr", Tag::RPr},
            {"sectPr", Tag::SectPr}, {"footnoteReference", Tag::FootnoteReference},
            {"endnoteReference", Tag::EndnoteReference}};
        // Grouped by first character: "t", "tab", "tbl", "tr" and "tc" all go into bucket 't', and
        // find tells them apart by a full compare.
        for (const auto &[local, tag] : wordTags)
            tables.word[size_t(local[0])].emplace_back(local, tag);
        tables.mc['A'].emplace_back("AlternateContent", Tag::AlternateContent);
        tables.mc['C'].emplace_back("Choice", Tag::Choice);
        tables.mc['F'].emplace_back("Fallback", Tag::Fallback);
        tables.math['t'].emplace_back("t", Tag::MathT);
        tables.math['o'].emplace_back("oMath", Tag::OMath);
        // "oMath" and "oMathPara" share bucket 'o'. The exact strcmp in find keeps "oMath" from
        // matching "oMathPara".
        tables.math['o'].emplace_back("oMathPara", Tag::OMathPara);
        return tables;
    }();
    return shared;
}

WordNames::Tag WordNames::find(const Table &table, const char *local)
{
    // Read as unsigned so a non-ASCII byte cannot give a negative index. Bytes of 128 and above
    // have no slot in the 128-entry table. An empty local name lands in bucket 0, which is empty,
    // so it gives Other.
    const unsigned char first = static_cast<unsigned char>(local[0]);
    if (first >= 128)
        return Tag::Other;
    for (const auto &[name, tag] : table[first]) {
        if (std::strcmp(name.c_str(), local) == 0)
            return tag;
    }
    return Tag::Other;
}

WordNames::Tag WordNames::tagOf(pugi::xml_node node) const
{
    const char *name = node.name();
    // Text and other non-element nodes have an empty name.
    if (!*name)
        return Tag::Other;
    // Matches the prefix over its own length. For example, with m_w "w:", "w:tbl" looks up "tbl"
    // and gives Tbl. An empty prefix matches every name, so a name unknown to the word table still
    // falls through to the mc and math tables.
    if (std::strncmp(name, m_w.c_str(), m_w.size()) == 0) {
        const Tag tag = find(m_tags->word, name + m_w.size());
        if (tag != Tag::Other)
            return tag;
    }
    if (std::strncmp(name, m_mc.c_str(), m_mc.size()) == 0) {
        const Tag tag = find(m_tags->mc, name + m_mc.size());
        if (tag != Tag::Other)
            return tag;
    }
    if (std::strncmp(name, m_m.c_str(), m_m.size()) == 0)
        return find(m_tags->math, name + m_m.size());
    return Tag::Other;
}

bool needsSpacePreserved(const QString &text)
{
    if (text.isEmpty())
        return false;
    const auto isSpace = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); };
    // Only space, tab and newline count at the ends, and only two spaces in a row in the middle.
    // For example, "a b" gives false, while "a  b" and " a" give true.
    return isSpace(text.front()) || isSpace(text.back()) || text.contains(QLatin1String("  "));
}

} // namespace orv::engine::ooxml
