// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CharMap.h"
#include "engine/Document.h"
#include "engine/ooxml/WordNames.h"

#include <functional>
#include <optional>

namespace orv::engine::ooxml {

// The tracked-change settings of one document, shared by all its stories: who and when, and the
// revision ids handed out so far (unique in the document).
class RevisionIds
{
public:
    // firstFree: the first id above every w:id the document's loaded parts hold, asked for once.
    explicit RevisionIds(std::function<long long()> firstFree) : m_firstFree(std::move(firstFree)) {}

    std::optional<Revision> revision;
    long long next();
    // The revision's date as w:date: UTC to the second, with the zone "Z".
    const QByteArray &dateText();

private:
    QDateTime m_datedFor;
    QByteArray m_dateText;
    std::function<long long()> m_firstFree;
    long long m_next = -1;
};

// Records replacements in a WordprocessingML paragraph the way Word and LibreOffice write a typed
// correction with change tracking on: the matched text moves into w:del runs (w:delText), and a
// w:ins run with the formatting of the match's first character follows the last of them.
class TrackedReplacer
{
public:
    TrackedReplacer(const WordNames &names, RevisionIds &ids) : m_names(names), m_ids(ids) {}

    // Whether the range [start, start + length) of map can be recorded: every character lies in a
    // plain text element of a run, and none in someone's tracked insertion or moved-in text.
    bool canRecord(const CharMap &map, int start, int length) const;
    // Whether some of the range lies in someone's tracked insertion or moved-in text.
    bool insideInsertion(const CharMap &map, int start, int length) const;

    // Records the replacement of [start, start + length) by replacement. The map is no longer in
    // step with the XML afterwards; ranges recorded one after another must go from the end of the
    // paragraph towards its start, and the caller rebuilds the map when done.
    void record(const CharMap &map, int start, int length, const QString &replacement);

private:
    pugi::xml_node splitRun(pugi::xml_node text, int offset) const;
    pugi::xml_node isolate(pugi::xml_node text, int from, int to) const;
    void stamp(pugi::xml_node change) const;

    const WordNames &m_names;
    RevisionIds &m_ids;
};

} // namespace orv::engine::ooxml
