// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/StoryBuilder.h"

namespace orv::engine::ooxml {

namespace {

using Tag = WordNames::Tag;

} // namespace

// Only the first child named by names.choice is ever walked; when it is absent the returned node
// is empty and the walks over it add nothing.
pugi::xml_node chosenBranch(pugi::xml_node alternateContent, const WordNames &names)
{
    return alternateContent.child(names.choice.c_str());
}

// The field stack is cleared first, so a field left open by an earlier build does not hide text in
// this container.
std::vector<CharMap> StoryBuilder::build(pugi::xml_node container)
{
    m_fields.clear();
    blocks(container);
    return m_maps.take();
}

template<typename Walk>
void StoryBuilder::control(pugi::xml_node sdt, Walk &&walk)
{
    // When no m_editable callback is set, no control is frozen.
    const bool frozen = m_editable && !m_editable(sdt);
    const bool bound = bool(sdt.child(m_names.w("sdtPr").c_str()).child(m_names.w("dataBinding").c_str()));
    // Counters rather than flags let controls nest: text stays frozen or bound while any enclosing
    // control is, and each decrement undoes exactly its own increment after the walk.
    m_frozen += frozen ? 1 : 0;
    m_boundControls += bound ? 1 : 0;
    walk(sdt.child(m_names.sdtContent.c_str()));
    m_frozen -= frozen ? 1 : 0;
    m_boundControls -= bound ? 1 : 0;
}

void StoryBuilder::addText(CharMap &map, pugi::xml_node text)
{
    // Without language information every piece gets mark 0.
    const int mark = m_languages ? m_languages->markOfRun(m_run, m_paragraph, m_names) : 0;
    // Inside a frozen control the node's current value goes in through addFixed instead of through
    // addText.
    if (m_frozen > 0)
        map.addFixed(QString::fromUtf8(text.value()), text, mark);
    else
        map.addText(text, mark);
    // Text inside a complex field's result, a simple field or a bound control is noted by its
    // internal node pointer in m_withoutRevisions, when such a set is given.
    if (m_withoutRevisions && (!m_fields.empty() || m_simpleFields > 0 || m_boundControls > 0))
        m_withoutRevisions->insert(text.internal_object());
}

void StoryBuilder::startParagraph(pugi::xml_node p)
{
    if (m_languages)
        m_paragraph = m_languages->paragraphProperties(p, m_names);
}

// Relies on the last piece of old being the paragraph's end mark, whose node is the paragraph
// element: the inline content is walked again and the same mark text is appended at the end.
CharMap StoryBuilder::rebuildParagraph(const CharMap &old)
{
    m_fields.clear();
    const CharMap::Piece &mark = old.pieces().back();
    CharMap map;
    startParagraph(mark.node);
    inlineContent(mark.node, map);
    map.addFixed(mark.text, mark.node);
    return map;
}

// True while any open field is still between begin and separate, so an outer field's instruction
// hides everything, even the result of a field nested inside it.
bool StoryBuilder::inFieldCode() const
{
    for (const bool code : m_fields) {
        if (code)
            return true;
    }
    return false;
}

void StoryBuilder::blocks(pugi::xml_node container)
{
    const WordNames &n = m_names;
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
        switch (n.tagOf(child)) {
        case Tag::P:
            paragraph(child);
            break;
        case Tag::Tbl:
            table(child);
            break;
        case Tag::Sdt:
            control(child, [this](pugi::xml_node content) { blocks(content); });
            break;
        case Tag::CustomXml:
        case Tag::Ins:
        case Tag::MoveTo:
            blocks(child);
            break;
        case Tag::AlternateContent:
            blocks(chosenBranch(child, n));
            break;
        case Tag::OMathPara:
            // An equation between paragraphs is not valid markup, but keep its text if a writer put one there.
            startParagraph(child);
            // A block-level equation gets a paragraph map of its own, keyed by the equation
            // element.
            math(child, m_maps.beginParagraph(child));
            break;
        default:
            // Deleted or moved-away blocks, section properties and bookmarks have no text.
            break;
        }
    }
}

void StoryBuilder::paragraph(pugi::xml_node p)
{
    startParagraph(p);
    inlineContent(p, m_maps.beginParagraph(p));
}

void StoryBuilder::table(pugi::xml_node tbl)
{
    const WordNames &n = m_names;
    // The paragraph in progress is closed before any cell content is added.
    m_maps.endParagraph();
    // Rows and cells may be wrapped in content controls or custom XML.
    const auto cells = [&](pugi::xml_node parent, auto &&self) -> void {
        for (pugi::xml_node cell = parent.first_child(); cell; cell = cell.next_sibling()) {
            switch (n.tagOf(cell)) {
            case Tag::Tc:
                blocks(cell);
                m_maps.endCell(cell);
                break;
            case Tag::Sdt:
                control(cell, [&](pugi::xml_node content) { self(content, self); });
                break;
            case Tag::CustomXml:
                self(cell, self);
                break;
            default:
                break;
            }
        }
    };
    const auto rows = [&](pugi::xml_node parent, auto &&self) -> void {
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            switch (n.tagOf(row)) {
            case Tag::Tr:
                cells(row, cells);
                m_maps.endRow(row);
                break;
            case Tag::Sdt:
                control(row, [&](pugi::xml_node content) { self(content, self); });
                break;
            case Tag::CustomXml:
                self(row, self);
                break;
            default:
                break;
            }
        }
    };
    rows(tbl, rows);
}

void StoryBuilder::inlineContent(pugi::xml_node parent, CharMap &map)
{
    const WordNames &n = m_names;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        switch (n.tagOf(child)) {
        case Tag::R:
            // The run is kept while its content is read so that addText can ask for the run's
            // language mark; it is cleared afterwards, so math text outside a run gets none.
            m_run = child;
            runContent(child, map);
            m_run = {};
            break;
        case Tag::Hyperlink:
        case Tag::SmartTag:
        case Tag::CustomXml:
        case Tag::Ins:
        case Tag::MoveTo:
        case Tag::Dir:
        case Tag::Bdo:
            inlineContent(child, map);
            break;
        case Tag::FldSimple:
            // A counter, so simple fields nested in simple fields keep their text noted until the
            // outermost one ends.
            ++m_simpleFields;
            inlineContent(child, map);
            --m_simpleFields;
            break;
        case Tag::Sdt:
            control(child, [&](pugi::xml_node content) { inlineContent(content, map); });
            break;
        case Tag::AlternateContent:
            inlineContent(chosenBranch(child, n), map);
            break;
        case Tag::OMath:
        case Tag::OMathPara:
            // An equation inside a field instruction shows nothing, just as instruction text does.
            if (!inFieldCode())
                math(child, map);
            break;
        default:
            // w:del, w:moveFrom, w:pPr, bookmarks, proofing marks and comment ranges carry no text.
            break;
        }
    }
}

void StoryBuilder::addFixed(CharMap &map, const QString &text, pugi::xml_node element)
{
    // Tabs, breaks and symbols inside a field instruction are dropped like its text.
    if (!inFieldCode())
        map.addFixed(text, element);
}

void StoryBuilder::runContent(pugi::xml_node run, CharMap &map)
{
    const WordNames &n = m_names;
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling()) {
        switch (n.tagOf(child)) {
        case Tag::T:
            if (inFieldCode())
                break;
            for (pugi::xml_node text = child.first_child(); text; text = text.next_sibling()) {
                if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
                    addText(map, text);
            }
            break;
        case Tag::Tab:
        case Tag::Ptab:
            addFixed(map, QStringLiteral("\t"), child);
            break;
        case Tag::Br: {
            // Page breaks become "\f", column breaks 0x0e, and any other type, a missing one
            // included, a vertical tab, the same as w:cr.
            const char *type = child.attribute(n.type.c_str()).value();
            if (std::strcmp(type, "page") == 0)
                addFixed(map, QStringLiteral("\f"), child);
            else if (std::strcmp(type, "column") == 0)
                addFixed(map, QString(QChar(0x0e)), child);
            else
                addFixed(map, QStringLiteral("\v"), child);
            break;
        }
        case Tag::Cr:
            addFixed(map, QStringLiteral("\v"), child);
            break;
        case Tag::NoBreakHyphen:
            addFixed(map, QString(QChar(0x1e)), child);
            break;
        case Tag::SoftHyphen:
            addFixed(map, QString(QChar(0x1f)), child);
            break;
        case Tag::Sym: {
            // The character code is read as hex: "F0B7" gives 0xF0B7 and is kept; an empty or
            // non-hex value parses to 0, and values from 0x10000 up or surrogates cannot be one
            // QChar, so each of these shows as "?".
            const uint code = QString::fromUtf8(child.attribute(n.charAttr.c_str()).value()).toUInt(nullptr, 16);
            const bool usable = code > 0 && code < 0x10000 && !QChar::isSurrogate(code);
            addFixed(map, usable ? QString(QChar(char16_t(code))) : QStringLiteral("?"), child);
            break;
        }
        case Tag::FldChar: {
            const char *type = child.attribute(n.fldCharType.c_str()).value();
            // begin pushes an instruction entry, separate turns the innermost into a result, end
            // pops it; separate or end with no open field is ignored. For begin, instrText,
            // separate, t "5", end, only "5" is added.
            if (std::strcmp(type, "begin") == 0) {
                m_fields.push_back(true);
            } else if (std::strcmp(type, "separate") == 0) {
                if (!m_fields.empty())
                    m_fields.back() = false;
            } else if (std::strcmp(type, "end") == 0) {
                if (!m_fields.empty())
                    m_fields.pop_back();
            }
            break;
        }
        case Tag::AlternateContent:
            runContent(chosenBranch(child, n), map);
            break;
        default:
            // w:instrText and w:delText never show; drawings and pictures (text boxes included) are
            // stories of their own; note and comment references have no text in this story.
            break;
        }
    }
}

// Walks every element below node, so text in any math structure is reached; callers decide whether
// field code hides it, as this walk does not check.
void StoryBuilder::math(pugi::xml_node node, CharMap &map)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        switch (m_names.tagOf(child)) {
        case Tag::MathT:
        case Tag::T:
            for (pugi::xml_node text = child.first_child(); text; text = text.next_sibling()) {
                if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
                    addText(map, text);
            }
            break;
        case Tag::AlternateContent:
            math(chosenBranch(child, m_names), map);
            break;
        case Tag::Del:
        case Tag::MoveFrom:
        case Tag::DelText:
        case Tag::InstrText:
            break;
        default:
            math(child, map);
            break;
        }
    }
}

} // namespace orv::engine::ooxml
