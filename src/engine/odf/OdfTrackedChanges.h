// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/Document.h"
#include "engine/odf/OdfNames.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_set>

namespace orv::engine::odf {

// The tracked-change settings of one document, shared by all its stories: who and when, and the
// change ids handed out so far (unique in the document).
class OdfRevisions
{
public:
    // taken: every id the document already uses, asked for once when the first id is needed.
    explicit OdfRevisions(std::function<QSet<QString>()> taken) : m_taken(std::move(taken)) {}

    std::optional<Revision> revision;
    QString nextId();
    // The revision's date as LibreOffice writes it: local time to the second, without a zone.
    const QByteArray &dateText();
    const QByteArray &authorText();

private:
    std::function<QSet<QString>()> m_taken;
    QString m_authorFor;
    QByteArray m_authorText;
    QDateTime m_datedFor;
    QByteArray m_dateText;
    std::optional<QSet<QString>> m_documentIds; // ids the document had before any of ours
    int m_next = 1;
};

// The text nodes of one story that lie inside a tracked insertion (someone's, or one recorded
// here), found once by walking the story between the insertions' change-start and change-end marks.
class InsertedText
{
public:
    bool contains(pugi::xml_node text) const { return m_nodes.count(text.internal_object()) > 0; }
    void add(pugi::xml_node text) { m_nodes.insert(text.internal_object()); }
    // Reads the insertions recorded in the list of holder (see OdfTrackedReplacer) over container.
    void collect(const OdfNames &names, pugi::xml_node holder, pugi::xml_node container);

private:
    std::unordered_set<const void *> m_nodes;
};

// Records replacements in an OpenDocument paragraph as LibreOffice writes a typed correction with
// change tracking on: the matched text moves into a text:deletion region of the tracked-changes
// list, a text:change mark stands where it was, and the correction follows between the
// text:change-start and text:change-end marks of a text:insertion region, in the span of the
// match's first character.
class OdfTrackedReplacer
{
public:
    // holder: the element whose text:tracked-changes list takes the regions (office:text for the
    // main text and text boxes, the header or footer element for those).
    OdfTrackedReplacer(const OdfNames &names, pugi::xml_node holder, OdfRevisions &revisions, InsertedText &inserted);

    // Whether the range [start, start + length) of map can be recorded: every character lies in
    // text of the paragraph itself or of spans and links in it, none in a tracked insertion.
    bool canRecord(const CharMap &map, int start, int length) const;
    // Whether some of the range lies in a tracked insertion; in a field (text shown by an element
    // other than a span or a link).
    bool insideInsertion(const CharMap &map, int start, int length) const;
    bool insideField(const CharMap &map, int start, int length) const;

    // Records the replacement of [start, start + length) by replacement. The map is no longer in
    // step with the XML afterwards; ranges recorded one after another must go from the end of the
    // paragraph towards its start, and the caller rebuilds the map when done.
    void record(const CharMap &map, int start, int length, const QString &replacement);

private:
    pugi::xml_node changeList();
    pugi::xml_node addRegion(const char *kind, const QString &id);
    const std::string &dcPrefix();

    const OdfNames &m_names;
    pugi::xml_node m_holder;
    OdfRevisions &m_revisions;
    InsertedText &m_inserted;
    pugi::xml_node m_list;
    std::optional<std::string> m_dc;
};

} // namespace orv::engine::odf
