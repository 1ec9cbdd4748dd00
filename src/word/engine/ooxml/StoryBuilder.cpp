/*
 * Turns one WordprocessingML story (a body, a table cell or another container of blocks) into a
 * list of CharMap objects, one per paragraph-like unit, each holding that unit's characters and
 * the elements they came from. build resets the shared state and walks the tree: blocks dispatches
 * paragraphs, tables and wrappers, inlineContent and runContent gather the characters, and math
 * gathers equation text. A paragraph's closing mark is held back in m_pending, so table() can
 * close the last paragraph of a cell with the cell mark instead. The m_fields stack hides
 * everything between a field's begin and its separator.
 */
#include "word/engine/ooxml/StoryBuilder.h"

namespace orv::word::engine::ooxml {

namespace {

// Every unit ends in one of these marks: a plain paragraph in "\r", while the last paragraph of a
// table cell and each row end take the two-character "\r\a".
const QString ParagraphMark = QStringLiteral("\r");
const QString CellMark = QStringLiteral("\r\a");

} // namespace

// Only the first mc:Choice child is read and the Fallback branch never is; with no Choice, pugixml
// gives an empty node whose children loop yields nothing, so the block adds no text.
pugi::xml_node chosenBranch(pugi::xml_node alternateContent, const WordNames &names)
{
    return alternateContent.child(names.choice.c_str());
}

// Clearing m_fields matters as much as clearing the maps: a field left open in an earlier story
// would otherwise hide this story's text. The last paragraph is closed here, since no later
// sibling will close it. The maps are moved out, and the next call clears them.
std::vector<CharMap> StoryBuilder::build(pugi::xml_node container)
{
    m_maps.clear();
    m_pending = -1;
    m_fields.clear();
    blocks(container);
    closePendingParagraph(ParagraphMark);
    return std::move(m_maps);
}

// The mark is tied to m_pendingNode, the element that opened the unit, so the end character maps
// back to that paragraph or equation. -1 means nothing is waiting, which makes a second call
// harmless.
void StoryBuilder::closePendingParagraph(const QString &mark)
{
    if (m_pending < 0)
        return;
    m_maps[size_t(m_pending)].addFixed(mark, m_pendingNode);
    m_pending = -1;
}

// True while any open field is still before its separator, so an inner field inside an outer
// field's code is hidden too: begin, begin, separate gives {true, false}, which still returns
// true.
bool StoryBuilder::inFieldCode() const
{
    for (const bool code : m_fields) {
        if (code)
            return true;
    }
    return false;
}

// Only element nodes count; white space and comments between blocks are skipped. Wrappers
// (customXml, inserted and moved-to content) are walked as if their children stood here, and a
// content control gives only its sdtContent, never its properties.
void StoryBuilder::blocks(pugi::xml_node container)
{
    const WordNames &n = m_names;
    for (pugi::xml_node child : container.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (WordNames::is(child, n.p)) {
            paragraph(child);
        } else if (WordNames::is(child, n.tbl)) {
            table(child);
        } else if (WordNames::is(child, n.sdt)) {
            blocks(child.child(n.sdtContent.c_str()));
        } else if (WordNames::is(child, n.customXml) || WordNames::is(child, n.ins)
                   || WordNames::is(child, n.moveTo)) {
            blocks(child);
        } else if (WordNames::is(child, n.alternateContent)) {
            blocks(chosenBranch(child, n));
        } else if (WordNames::is(child, n.oMathPara)) {
            // An equation between paragraphs is not valid markup, but keep its text if a writer put one there.
            closePendingParagraph(ParagraphMark);
            // An equation met between paragraphs gets a unit of its own and becomes pending,
            // exactly like a paragraph, so it ends with a paragraph mark or a cell mark.
            m_maps.emplace_back();
            math(child, m_maps.back());
            m_pending = int(m_maps.size()) - 1;
            m_pendingNode = child;
        }
        // Deleted or moved-away blocks, section properties and bookmarks have no text.
    }
}

// The mark is deferred because which one it gets is known only later: if this paragraph turns out
// to be the last in a table cell, table() closes it with the cell mark.
void StoryBuilder::paragraph(pugi::xml_node p)
{
    closePendingParagraph(ParagraphMark);
    m_maps.emplace_back();
    const int index = int(m_maps.size()) - 1;
    inlineContent(p, m_maps.back());
    m_pending = index;
    m_pendingNode = p;
}

// The lambdas take themselves as an argument because a lambda cannot name itself; that lets rows
// and cells wrapped in content controls or customXml be unwrapped to any depth.
void StoryBuilder::table(pugi::xml_node tbl)
{
    const WordNames &n = m_names;
    closePendingParagraph(ParagraphMark);
    const auto rows = [&](pugi::xml_node parent, auto &&self) -> void {
        for (pugi::xml_node row : parent.children()) {
            if (WordNames::is(row, n.tr)) {
                const auto cells = [&](pugi::xml_node rowParent, auto &&cellSelf) -> void {
                    for (pugi::xml_node cell : rowParent.children()) {
                        if (WordNames::is(cell, n.tc)) {
                            blocks(cell);
                            // blocks(cell) leaves the cell's last paragraph pending, so it is
                            // closed with the cell mark. A cell with no paragraph gets a unit
                            // holding only the mark, tied to the cell element.
                            if (m_pending >= 0) {
                                closePendingParagraph(CellMark);
                            } else {
                                m_maps.emplace_back();
                                m_maps.back().addFixed(CellMark, cell);
                            }
                        } else if (WordNames::is(cell, n.sdt)) {
                            cellSelf(cell.child(n.sdtContent.c_str()), cellSelf);
                        } else if (WordNames::is(cell, n.customXml)) {
                            cellSelf(cell, cellSelf);
                        }
                    }
                };
                cells(row, cells);
                // Each row end is a unit of its own, tied to the row element: a row of two
                // one-paragraph cells gives "A\r\a", "B\r\a" and then "\r\a".
                m_maps.emplace_back();
                m_maps.back().addFixed(CellMark, row);
            } else if (WordNames::is(row, n.sdt)) {
                self(row.child(n.sdtContent.c_str()), self);
            } else if (WordNames::is(row, n.customXml)) {
                self(row, self);
            }
        }
    };
    rows(tbl, rows);
}

// Hyperlinks, smart tags, fields and direction wrappers add no characters of their own; their
// children are read in place. Equations inside a field's code are dropped with the rest of the
// code.
void StoryBuilder::inlineContent(pugi::xml_node parent, CharMap &map)
{
    const WordNames &n = m_names;
    for (pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (WordNames::is(child, n.r_)) {
            runContent(child, map);
        } else if (WordNames::is(child, n.hyperlink) || WordNames::is(child, n.smartTag)
                   || WordNames::is(child, n.customXml) || WordNames::is(child, n.ins)
                   || WordNames::is(child, n.moveTo) || WordNames::is(child, n.fldSimple)
                   || WordNames::is(child, n.dir) || WordNames::is(child, n.bdo)) {
            inlineContent(child, map);
        } else if (WordNames::is(child, n.sdt)) {
            inlineContent(child.child(n.sdtContent.c_str()), map);
        } else if (WordNames::is(child, n.alternateContent)) {
            inlineContent(chosenBranch(child, n), map);
        } else if (WordNames::is(child, n.oMath) || WordNames::is(child, n.oMathPara)) {
            if (!inFieldCode())
                math(child, map);
        }
        // w:del, w:moveFrom, w:pPr, bookmarks, proofing marks and comment ranges carry no text.
    }
}

// Fixed characters (tabs, breaks, hyphens, symbols) are dropped while inside a field's code, like
// its text.
void StoryBuilder::addFixed(CharMap &map, const QString &text, pugi::xml_node element)
{
    if (!inFieldCode())
        map.addFixed(text, element);
}

void StoryBuilder::runContent(pugi::xml_node run, CharMap &map)
{
    const WordNames &n = m_names;
    for (pugi::xml_node child : run.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Only character data is taken, so nested elements inside w:t add nothing.
        if (WordNames::is(child, n.t)) {
            if (inFieldCode())
                continue;
            for (pugi::xml_node text : child.children()) {
                if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
                    map.addText(text);
            }
        } else if (WordNames::is(child, n.tab) || WordNames::is(child, n.ptab)) {
            addFixed(map, QStringLiteral("\t"), child);
        } else if (WordNames::is(child, n.br)) {
            // A br with no type attribute yields "", which falls through to "\v", as does any type
            // other than page or column.
            const char *type = child.attribute(n.type.c_str()).value();
            if (std::strcmp(type, "page") == 0)
                addFixed(map, QStringLiteral("\f"), child);
            else if (std::strcmp(type, "column") == 0)
                addFixed(map, QString(QChar(0x0e)), child);
            else
                addFixed(map, QStringLiteral("\v"), child);
        } else if (WordNames::is(child, n.cr)) {
            addFixed(map, QStringLiteral("\v"), child);
        } else if (WordNames::is(child, n.noBreakHyphen)) {
            addFixed(map, QString(QChar(0x1e)), child);
        } else if (WordNames::is(child, n.softHyphen)) {
            addFixed(map, QString(QChar(0x1f)), child);
        } else if (WordNames::is(child, n.sym)) {
            // The char attribute is read as hexadecimal: "F0E0" gives U+F0E0. Zero, an unparsable
            // value (toUInt gives 0) or a code beyond one UTF-16 unit becomes "?".
            const uint code = QString::fromUtf8(child.attribute(n.charAttr.c_str()).value()).toUInt(nullptr, 16);
            addFixed(map, code > 0 && code < 0x10000 ? QString(QChar(char16_t(code))) : QStringLiteral("?"), child);
        } else if (WordNames::is(child, n.fldChar)) {
            // begin pushes a field in its code part, separate turns the innermost field's code
            // part off so its result shows, and end pops it; a stray separate or end with no open
            // field is ignored.
            const char *type = child.attribute(n.fldCharType.c_str()).value();
            if (std::strcmp(type, "begin") == 0) {
                m_fields.push_back(true);
            } else if (std::strcmp(type, "separate") == 0) {
                if (!m_fields.empty())
                    m_fields.back() = false;
            } else if (std::strcmp(type, "end") == 0) {
                if (!m_fields.empty())
                    m_fields.pop_back();
            }
        } else if (WordNames::is(child, n.alternateContent)) {
            runContent(chosenBranch(child, n), map);
        }
        // w:instrText and w:delText never show; drawings and pictures (text boxes included) are
        // stories of their own; note and comment references have no text in this story.
    }
}

// Descends through every element of the equation except deleted and moved-away content, taking the
// text of both math and ordinary text elements, so nested structures such as fractions give their
// text in document order.
void StoryBuilder::math(pugi::xml_node node, CharMap &map)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (WordNames::is(child, m_names.mathT) || WordNames::is(child, m_names.t)) {
            for (pugi::xml_node text : child.children()) {
                if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
                    map.addText(text);
            }
        } else if (WordNames::is(child, m_names.alternateContent)) {
            math(chosenBranch(child, m_names), map);
        } else if (!WordNames::is(child, m_names.del) && !WordNames::is(child, m_names.moveFrom)) {
            math(child, map);
        }
    }
}

} // namespace orv::word::engine::ooxml
