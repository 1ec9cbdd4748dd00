// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/TrackedChanges.h"

#include "engine/XmlPart.h"

namespace orv::engine::ooxml {

namespace {

void setText(pugi::xml_node element, const QString &text)
{
    element.first_child().set_value(nodeBytes(text).constData());
    if (needsSpacePreserved(text) && !element.attribute("xml:space"))
        element.append_attribute("xml:space").set_value("preserve");
}

QString textOf(pugi::xml_node element)
{
    return nodeText(element.first_child().value());
}

bool hasElementAfter(pugi::xml_node node)
{
    for (pugi::xml_node n = node.next_sibling(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            return true;
    }
    return false;
}

} // namespace

long long RevisionIds::next()
{
    if (m_next < 0)
        m_next = m_firstFree ? m_firstFree() : 1;
    return m_next++;
}

const QByteArray &RevisionIds::dateText()
{
    // Worked out once per revision rather than for every change.
    if (m_dateText.isEmpty() || m_datedFor != revision->date) {
        m_datedFor = revision->date;
        m_dateText = revision->date.toUTC().toString(Qt::ISODate).toUtf8();
    }
    return m_dateText;
}

bool TrackedReplacer::canRecord(const CharMap &map, int start, int length) const
{
    const int first = map.pieceAt(start);
    const int last = map.pieceAt(start + length - 1);
    for (int p = first; p <= last; ++p) {
        const CharMap::Piece &piece = map.piece(p);
        if (piece.text.isEmpty())
            continue;
        const pugi::xml_node text = piece.node.parent();
        if (!piece.editable || !WordNames::is(text, m_names.t) || !WordNames::is(text.parent(), m_names.r_)
            || text.first_child() != piece.node || piece.node.next_sibling())
            return false;
        for (pugi::xml_node up = text.parent().parent(); up && !WordNames::is(up, m_names.p); up = up.parent()) {
            // Someone's insertion: a deletion inside it would have to be nested, so it stays as it is.
            if (WordNames::is(up, m_names.ins) || WordNames::is(up, m_names.moveTo))
                return false;
        }
    }
    return true;
}

bool TrackedReplacer::insideInsertion(const CharMap &map, int start, int length) const
{
    for (const CharMap::Share &share : map.shares(start, length)) {
        for (pugi::xml_node up = map.piece(share.piece).node.parent(); up && !WordNames::is(up, m_names.p);
             up = up.parent()) {
            if (WordNames::is(up, m_names.ins) || WordNames::is(up, m_names.moveTo))
                return true;
        }
    }
    return false;
}

// Moves the text of the text element from offset on, and everything after the element, into a new
// run right after its run with the same properties. Returns the new run's text element, or null
// when offset is the end of the text.
pugi::xml_node TrackedReplacer::splitRun(pugi::xml_node text, int offset) const
{
    pugi::xml_node run = text.parent();
    pugi::xml_node newRun = run.parent().insert_child_after(m_names.r_.c_str(), run);
    for (const pugi::xml_attribute attribute : run.attributes())
        newRun.append_attribute(attribute.name()).set_value(attribute.value());
    if (const pugi::xml_node properties = run.child(m_names.rPr.c_str()))
        newRun.append_copy(properties);
    pugi::xml_node moved;
    pugi::xml_node rest;
    if (offset == 0) {
        rest = text.next_sibling();
        moved = newRun.append_move(text);
    } else {
        const QString all = textOf(text);
        rest = text.next_sibling();
        if (offset < all.size()) {
            moved = newRun.append_child(m_names.t.c_str());
            moved.append_child(pugi::node_pcdata);
            setText(moved, all.mid(offset));
            setText(text, all.left(offset));
        }
    }
    while (rest) {
        const pugi::xml_node next = rest.next_sibling();
        newRun.append_move(rest);
        rest = next;
    }
    return moved;
}

// Gives the characters [from, to) of the text element a run of their own and returns their element.
pugi::xml_node TrackedReplacer::isolate(pugi::xml_node text, int from, int to) const
{
    if (to < textOf(text).size() || hasElementAfter(text))
        splitRun(text, to);
    if (from > 0)
        return splitRun(text, from);
    for (pugi::xml_node before = text.previous_sibling(); before; before = before.previous_sibling()) {
        if (before.type() == pugi::node_element && !WordNames::is(before, m_names.rPr))
            return splitRun(text, 0);
    }
    return text;
}

void TrackedReplacer::stamp(pugi::xml_node change) const
{
    change.append_attribute(m_names.w("id").c_str()).set_value(m_ids.next());
    change.append_attribute(m_names.w("author").c_str()).set_value(m_ids.revision->author.toUtf8().constData());
    change.append_attribute(m_names.w("date").c_str()).set_value(m_ids.dateText().constData());
}

void TrackedReplacer::record(const CharMap &map, int start, int length, const QString &replacement)
{
    struct Segment
    {
        pugi::xml_node text;
        int from;
        int to;
    };
    std::vector<Segment> segments;
    for (const CharMap::Share &share : map.shares(start, length))
        segments.push_back(Segment{map.piece(share.piece).node.parent(), share.from, share.to});
    if (segments.empty())
        return;

    // From the last segment to the first, so each one's offsets are still those of the map; runs
    // that end up side by side share one deletion.
    pugi::xml_node firstRun;
    pugi::xml_node lastDeletion;
    pugi::xml_node nextDeletion;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        pugi::xml_node text = isolate(it->text, it->from, it->to);
        text.set_name(m_names.delText.c_str());
        setText(text, textOf(text));
        pugi::xml_node run = text.parent();
        if (nextDeletion && run.next_sibling() == nextDeletion) {
            nextDeletion.prepend_move(run);
        } else {
            pugi::xml_node deletion = run.parent().insert_child_before(m_names.del.c_str(), run);
            stamp(deletion);
            deletion.append_move(run);
            nextDeletion = deletion;
        }
        if (!lastDeletion)
            lastDeletion = nextDeletion;
        firstRun = run;
    }

    pugi::xml_node insertion = lastDeletion.parent().insert_child_after(m_names.ins.c_str(), lastDeletion);
    stamp(insertion);
    pugi::xml_node run = insertion.append_child(m_names.r_.c_str());
    if (const pugi::xml_node properties = firstRun.child(m_names.rPr.c_str()))
        run.append_copy(properties);
    pugi::xml_node text = run.append_child(m_names.t.c_str());
    text.append_child(pugi::node_pcdata);
    setText(text, replacement);
}

} // namespace orv::engine::ooxml
