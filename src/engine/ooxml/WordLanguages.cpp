// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/WordLanguages.h"

namespace orv::engine::ooxml {

namespace {

// A w:basedOn chain longer than this is a loop.
constexpr int MaxStyleDepth = 32;

// An absent element gives nullopt, so the caller can tell "not set" (inherit) from "off". An
// element without the val attribute, as in <w:noProof/>, means on. Only "0", "false" and "off"
// turn it off; any other value counts as on.
std::optional<bool> onOff(pugi::xml_node element, const std::string &valName)
{
    if (!element)
        return std::nullopt;
    const pugi::xml_attribute val = element.attribute(valName.c_str());
    if (!val)
        return true;
    const char *v = val.value();
    return !(std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0 || std::strcmp(v, "off") == 0);
}

// A missing or empty attribute gives nullopt, so w:eastAsia="" does not hide a language inherited
// from a style or the defaults.
std::optional<QString> language(pugi::xml_node lang, const std::string &attribute)
{
    const pugi::xml_attribute value = lang.attribute(attribute.c_str());
    if (!value || !*value.value())
        return std::nullopt;
    return QString::fromUtf8(value.value());
}

// A reference without the val attribute reads as an empty id, since pugixml gives "" for an absent
// attribute, and that id finds no style node.
QString styleId(pugi::xml_node reference, const std::string &valName)
{
    return QString::fromUtf8(reference.attribute(valName.c_str()).value());
}

} // namespace

// With no styles part or no names, the defaults and style table stay empty, so only a run's own
// properties count.
WordLanguages::WordLanguages(pugi::xml_node styles, const WordNames *stylesNames, TextMarks &marks)
    : m_styles(styles), m_names(stylesNames), m_marks(marks)
{
    if (!m_styles || !m_names)
        return;
    const WordNames &n = *m_names;
    m_defaults = ownProperties(
        m_styles.child(n.w("docDefaults").c_str()).child(n.w("rPrDefault").c_str()).child(n.rPr.c_str()), namesOf(n));
    const std::string style = n.w("style");
    const std::string type = n.w("type");
    const std::string id = n.w("styleId");
    const std::string isDefault = n.w("default");
    for (pugi::xml_node node = m_styles.child(style.c_str()); node; node = node.next_sibling(style.c_str())) {
        const QString name = QString::fromUtf8(node.attribute(id.c_str()).value());
        // Only the first style with a given id is kept; a later duplicate cannot replace it.
        if (!m_styleNodes.contains(name))
            m_styleNodes.insert(name, node);
        const pugi::xml_attribute defaultFlag = node.attribute(isDefault.c_str());
        // w:default must be present and true by pugixml's as_bool. The first default style of each
        // type wins, and later ones are ignored.
        if (!defaultFlag || !defaultFlag.as_bool())
            continue;
        const char *kind = node.attribute(type.c_str()).value();
        if (std::strcmp(kind, "paragraph") == 0 && m_defaultParagraphStyle.isEmpty())
            m_defaultParagraphStyle = name;
        else if (std::strcmp(kind, "character") == 0 && m_defaultCharacterStyle.isEmpty())
            m_defaultCharacterStyle = name;
    }
}

WordLanguages::Names::Names(const WordNames &n)
    : lang(n.w("lang")), val(n.val), eastAsia(n.w("eastAsia")), bidi(n.w("bidi")), noProof(n.w("noProof")),
      rtl(n.w("rtl")), cs(n.w("cs")), rStyle(n.w("rStyle")), pStyle(n.w("pStyle"))
{
}

// Looks up by the address of the WordNames, so each part's spellings are built once and then
// reused. The Names live behind unique_ptr, so a returned reference survives later growth of the
// vector.
const WordLanguages::Names &WordLanguages::namesOf(const WordNames &names)
{
    for (const auto &[known, spelt] : m_spellings) {
        if (known == &names)
            return *spelt;
    }
    m_spellings.emplace_back(&names, std::make_unique<Names>(names));
    return *m_spellings.back().second;
}

ProofingProperties WordLanguages::ownProperties(pugi::xml_node rPr, const Names &n)
{
    ProofingProperties properties;
    if (!rPr)
        return properties;
    const pugi::xml_node lang = rPr.child(n.lang.c_str());
    if (lang) {
        properties.western = language(lang, n.val);
        properties.asian = language(lang, n.eastAsia);
        properties.complex = language(lang, n.bidi);
    }
    properties.noProof = onOff(rPr.child(n.noProof.c_str()), n.val);
    const std::optional<bool> rtl = onOff(rPr.child(n.rtl.c_str()), n.val);
    const std::optional<bool> cs = onOff(rPr.child(n.cs.c_str()), n.val);
    // complexScript stays unset unless w:rtl or w:cs is present; then it is on when either is on.
    // For example, <w:rtl/> with <w:cs w:val="0"/> gives true.
    if (rtl || cs)
        properties.complexScript = rtl.value_or(false) || cs.value_or(false);
    return properties;
}

const ProofingProperties &WordLanguages::styleProperties(const QString &id, int depth)
{
    static const ProofingProperties none;
    const auto known = m_resolved.constFind(id);
    if (known != m_resolved.cend())
        return *known;
    const pugi::xml_node node = m_styleNodes.value(id);
    // Past MaxStyleDepth the chain counts as a loop. If A is based on B and B on A, the calls
    // recurse A, B, A, ... until depth 33 returns the empty properties. Each level on the way back
    // then caches its result, so the empty result itself is not cached.
    if (!node || depth > MaxStyleDepth)
        return none;
    const WordNames &n = *m_names;
    ProofingProperties properties = ownProperties(node.child(n.rPr.c_str()), namesOf(n));
    const pugi::xml_node basedOn = node.child(n.w("basedOn").c_str());
    if (basedOn) {
        const QString parent = styleId(basedOn, n.val);
        // A style based on itself would only recurse to the depth limit. Skipping the parent keeps
        // the style's own properties.
        if (parent != id)
            properties.inherit(styleProperties(parent, depth + 1));
    }
    return *m_resolved.insert(id, properties);
}

ProofingProperties WordLanguages::paragraphProperties(pugi::xml_node paragraph, const WordNames &names)
{
    const pugi::xml_node pStyle = paragraph.child(names.pPr.c_str()).child(namesOf(names).pStyle.c_str());
    // A paragraph without w:pStyle takes the default paragraph style. The style chain comes before
    // the document defaults, so style values take precedence over defaults.
    const QString id = pStyle ? styleId(pStyle, names.val) : m_defaultParagraphStyle;
    ProofingProperties properties = m_names ? styleProperties(id) : ProofingProperties{};
    properties.inherit(m_defaults);
    return properties;
}

int WordLanguages::markOfRun(pugi::xml_node run, const ProofingProperties &paragraph, const WordNames &names)
{
    const Names &n = namesOf(names);
    const pugi::xml_node rPr = run.child(names.rPr.c_str());
    ProofingProperties properties = ownProperties(rPr, n);
    if (m_names) {
        // On a null rPr, pugixml's child() gives a null node, so a run without properties takes
        // the default character style.
        const pugi::xml_node rStyle = rPr.child(n.rStyle.c_str());
        properties.inherit(styleProperties(rStyle ? styleId(rStyle, names.val) : m_defaultCharacterStyle));
    }
    properties.inherit(paragraph);
    // The run's own values come first, then its character style, then the paragraph's. The result
    // is handed to the document's mark table for its number.
    return m_marks.intern(properties.mark());
}

} // namespace orv::engine::ooxml
