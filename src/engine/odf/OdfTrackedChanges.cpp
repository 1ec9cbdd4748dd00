// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/odf/OdfTrackedChanges.h"

#include "engine/XmlPart.h"

#include <vector>

namespace orv::engine::odf {

namespace {

constexpr char DcNs[] = "http://purl.org/dc/elements/1.1/";

QString textOf(pugi::xml_node text)
{
    return nodeText(text.value());
}

void setText(pugi::xml_node text, const QString &value)
{
    text.set_value(nodeBytes(value).constData());
}

// A shallow copy of element (its name and attributes, no xml:id, which must stay unique) as the
// last child of parent.
pugi::xml_node appendShallowCopy(pugi::xml_node parent, pugi::xml_node element)
{
    pugi::xml_node copy = parent.append_child(element.name());
    for (const pugi::xml_attribute attribute : element.attributes()) {
        if (std::strcmp(attribute.name(), "xml:id") != 0)
            copy.append_attribute(attribute.name()).set_value(attribute.value());
    }
    return copy;
}

} // namespace

QString OdfRevisions::nextId()
{
    if (!m_documentIds)
        m_documentIds = m_taken ? m_taken() : QSet<QString>();
    QString id;
    do {
        id = QStringLiteral("ct") + QString::number(m_next++);
    } while (!m_documentIds->isEmpty() && m_documentIds->contains(id));
    // Ids handed out here count up and never meet again; only the document's own need checking.
    return id;
}

const QByteArray &OdfRevisions::authorText()
{
    if (m_authorText.isEmpty() || m_authorFor != revision->author) {
        m_authorFor = revision->author;
        m_authorText = revision->author.toUtf8();
    }
    return m_authorText;
}

const QByteArray &OdfRevisions::dateText()
{
    // Worked out once per revision: a zone conversion for every change would show in long runs.
    if (m_dateText.isEmpty() || m_datedFor != revision->date) {
        m_datedFor = revision->date;
        m_dateText = revision->date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
    }
    return m_dateText;
}

void InsertedText::collect(const OdfNames &n, pugi::xml_node holder, pugi::xml_node container)
{
    const pugi::xml_node list = holder.child(n.trackedChanges.c_str());
    const std::string changeId = n.text("change-id");
    QSet<QByteArray> insertions;
    for (const pugi::xml_node region : list.children()) {
        // Writers give the region's id as text:id, as xml:id, or both.
        pugi::xml_attribute id = region.attribute(n.text("id").c_str());
        if (!id)
            id = region.attribute("xml:id");
        if (region.child(n.text("insertion").c_str()))
            insertions.insert(QByteArray(id.value()));
    }
    if (insertions.isEmpty())
        return;
    const std::string start = n.text("change-start");
    const std::string end = n.text("change-end");
    QSet<QByteArray> open;
    const auto walk = [&](pugi::xml_node parent, auto &&self) -> void {
        for (pugi::xml_node child : parent.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                if (!open.isEmpty())
                    add(child);
            } else if (child.type() == pugi::node_element && !OdfNames::is(child, n.trackedChanges)) {
                const QByteArray id(child.attribute(changeId.c_str()).value());
                if (OdfNames::is(child, start) && insertions.contains(id))
                    open.insert(id);
                else if (OdfNames::is(child, end))
                    open.remove(id);
                else
                    self(child, self);
            }
        }
    };
    walk(container, walk);
}

OdfTrackedReplacer::OdfTrackedReplacer(const OdfNames &names, pugi::xml_node holder, OdfRevisions &revisions,
                                       InsertedText &inserted)
    : m_names(names), m_holder(holder), m_revisions(revisions), m_inserted(inserted)
{
}

bool OdfTrackedReplacer::canRecord(const CharMap &map, int start, int length) const
{
    const int first = map.pieceAt(start);
    const int last = map.pieceAt(start + length - 1);
    for (int p = first; p <= last; ++p) {
        const CharMap::Piece &piece = map.piece(p);
        if (piece.text.isEmpty())
            continue;
        if (!piece.editable || piece.node.type() != pugi::node_pcdata || m_inserted.contains(piece.node))
            return false;
        // Spans and links only: a field, a ruby or a meta element would not survive the round trip
        // through the deletion record.
        pugi::xml_node up = piece.node.parent();
        for (; up && !OdfNames::is(up, m_names.p) && !OdfNames::is(up, m_names.h); up = up.parent()) {
            if (!OdfNames::is(up, m_names.span) && !OdfNames::is(up, m_names.text("a")))
                return false;
        }
        if (!up)
            return false;
    }
    return true;
}

bool OdfTrackedReplacer::insideInsertion(const CharMap &map, int start, int length) const
{
    for (const CharMap::Share &share : map.shares(start, length)) {
        if (m_inserted.contains(map.piece(share.piece).node))
            return true;
    }
    return false;
}

bool OdfTrackedReplacer::insideField(const CharMap &map, int start, int length) const
{
    for (const CharMap::Share &share : map.shares(start, length)) {
        for (pugi::xml_node up = map.piece(share.piece).node.parent();
             up && !OdfNames::is(up, m_names.p) && !OdfNames::is(up, m_names.h); up = up.parent()) {
            if (m_names.nsOf(up) == OdfNames::Ns::Text && !OdfNames::is(up, m_names.span)
                && !OdfNames::is(up, m_names.text("a")))
                return true;
        }
    }
    return false;
}

const std::string &OdfTrackedReplacer::dcPrefix()
{
    if (m_dc)
        return *m_dc;
    // The change info's creator and date are Dublin Core elements; bind the namespace on the
    // part's root when it is not bound there yet.
    pugi::xml_node root = m_holder.root().first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    for (const pugi::xml_attribute attribute : root.attributes()) {
        if (std::strncmp(attribute.name(), "xmlns:", 6) == 0 && std::strcmp(attribute.value(), DcNs) == 0) {
            m_dc = std::string(attribute.name() + 6) + ":";
            return *m_dc;
        }
    }
    std::string prefix = "dc";
    for (int n = 1; root.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = "dc" + std::to_string(n);
    root.append_attribute(("xmlns:" + prefix).c_str()).set_value(DcNs);
    m_dc = prefix + ":";
    return *m_dc;
}

pugi::xml_node OdfTrackedReplacer::changeList()
{
    if (m_list)
        return m_list;
    m_list = m_holder.child(m_names.trackedChanges.c_str());
    if (m_list)
        return m_list;
    // The list opens the text, after the forms of office:text. Recording stays off in the word
    // processor: the author reviews the changes, and their own edits are not tracked unasked.
    const pugi::xml_node first = m_holder.first_child();
    if (first && OdfNames::is(first, m_names.office("forms")))
        m_list = m_holder.insert_child_after(m_names.trackedChanges.c_str(), first);
    else
        m_list = m_holder.prepend_child(m_names.trackedChanges.c_str());
    m_list.append_attribute(m_names.text("track-changes").c_str()).set_value("false");
    return m_list;
}

pugi::xml_node OdfTrackedReplacer::addRegion(const char *kind, const QString &id)
{
    const std::string dc = dcPrefix();
    pugi::xml_node region = changeList().append_child(m_names.text("changed-region").c_str());
    region.append_attribute("xml:id").set_value(id.toUtf8().constData());
    region.append_attribute(m_names.text("id").c_str()).set_value(id.toUtf8().constData());
    pugi::xml_node change = region.append_child(m_names.text(kind).c_str());
    pugi::xml_node info = change.append_child(m_names.office("change-info").c_str());
    info.append_child((dc + "creator").c_str()).text().set(m_revisions.authorText().constData());
    info.append_child((dc + "date").c_str()).text().set(m_revisions.dateText().constData());
    return change;
}

void OdfTrackedReplacer::record(const CharMap &map, int start, int length, const QString &replacement)
{
    struct Segment
    {
        pugi::xml_node text;
        int from;
        int to;
    };
    std::vector<Segment> segments;
    for (const CharMap::Share &share : map.shares(start, length))
        segments.push_back(Segment{map.piece(share.piece).node, share.from, share.to});
    if (segments.empty())
        return;
    const pugi::xml_node paragraph = map.pieces().back().node;
    const std::string changeId = m_names.text("change-id");

    // The deleted text, each piece in copies of its spans and links, so rejecting the change
    // brings back its formatting too.
    const QString deletionId = m_revisions.nextId();
    pugi::xml_node deleted = addRegion("deletion", deletionId).append_child(m_names.p.c_str());
    if (const pugi::xml_attribute style = paragraph.attribute(m_names.paraStyleName.c_str()))
        deleted.append_attribute(style.name()).set_value(style.value());
    for (const Segment &segment : segments) {
        std::vector<pugi::xml_node> wrappers;
        for (pugi::xml_node up = segment.text.parent(); up != paragraph; up = up.parent())
            wrappers.push_back(up);
        pugi::xml_node into = deleted;
        for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it)
            into = appendShallowCopy(into, *it);
        into.append_child(pugi::node_pcdata).set_value(nodeBytes(textOf(segment.text).mid(segment.from, segment.to - segment.from)).constData());
    }
    const QString insertionId = m_revisions.nextId();
    addRegion("insertion", insertionId);

    // From the last segment to the first, so each one's offsets are still those of the map.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const QString all = textOf(it->text);
        const QString after = all.mid(it->to);
        pugi::xml_node parent = it->text.parent();
        pugi::xml_node anchor = it->text;
        if (it == std::prev(segments.rend())) {
            // The first segment: the marks and the correction take the place of the match.
            pugi::xml_node mark = parent.insert_child_after(m_names.text("change").c_str(), anchor);
            mark.append_attribute(changeId.c_str()).set_value(deletionId.toUtf8().constData());
            pugi::xml_node begin = parent.insert_child_after(m_names.text("change-start").c_str(), mark);
            begin.append_attribute(changeId.c_str()).set_value(insertionId.toUtf8().constData());
            pugi::xml_node correction = parent.insert_child_after(pugi::node_pcdata, begin);
            setText(correction, replacement);
            m_inserted.add(correction);
            pugi::xml_node end = parent.insert_child_after(m_names.text("change-end").c_str(), correction);
            end.append_attribute(changeId.c_str()).set_value(insertionId.toUtf8().constData());
            if (!after.isEmpty())
                setText(parent.insert_child_after(pugi::node_pcdata, end), after);
            if (it->from > 0)
                setText(it->text, all.left(it->from));
            else
                parent.remove_child(it->text);
            continue;
        }
        // A later segment loses its share; a span left empty goes with it.
        if (!after.isEmpty()) {
            setText(it->text, after);
            continue;
        }
        parent.remove_child(it->text);
        while (parent != paragraph && !parent.first_child()) {
            const pugi::xml_node empty = parent;
            parent = parent.parent();
            parent.remove_child(empty);
        }
    }
}

} // namespace orv::engine::odf
