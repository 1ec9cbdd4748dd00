/*
 * Reads the namespace declarations on a WordprocessingML part's root element and records the
 * prefix each known namespace uses there, then fills every element and attribute name field the
 * readers compare against. The WordprocessingML namespace is accepted in both its transitional and
 * strict forms, with m_strict telling which was seen; markup compatibility, math and relationships
 * are recognised the same way.
 */
#include "word/engine/ooxml/WordNames.h"

namespace orv::word::engine::ooxml {

namespace {

// True when value equals either string; used where a namespace has a transitional and a strict
// address.
bool isOneOf(const char *value, const char *a, const char *b)
{
    return std::strcmp(value, a) == 0 || std::strcmp(value, b) == 0;
}

} // namespace

WordNames::WordNames(pugi::xml_node root)
{
    // Only xmlns attributes matter: the default namespace gives the empty prefix and "xmlns:w"
    // gives "w:". When one address is declared twice, the later declaration wins.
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
        // m_hasWord records that some WordprocessingML namespace was declared at all; m_strict is
        // overwritten on each match, so it follows the last one.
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
    // These fields are set only once every declaration has been read, from the local names grouped
    // by namespace through w, mc, m and r.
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
}

} // namespace orv::word::engine::ooxml
