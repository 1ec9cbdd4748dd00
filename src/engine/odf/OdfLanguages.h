// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TextMarks.h"
#include "engine/odf/OdfNames.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>

#include <pugixml.hpp>

namespace orv::engine::odf {

// Works out the language and "do not check" mark of OpenDocument text as a word processor does:
// fo:language and fo:country (style:language-asian / -complex and their countries for the other
// kinds of script) of the spans around the text, then of its paragraph's style, each through its
// parent styles, then of the paragraphs' default style. A language "zxx" (LibreOffice's "[None]")
// or "none" is "do not check". Styles are worked out once each.
class OdfLanguages
{
public:
    // part: the root of the part that holds the story, with its names (its automatic styles come
    // first); styles: the root of styles.xml with its names (the named and default styles), which
    // may be the same part. marks: the document's table of marks.
    OdfLanguages(pugi::xml_node part, const OdfNames &partNames, pugi::xml_node styles, const OdfNames *stylesNames,
                 TextMarks &marks);

    // What a paragraph or heading gives its text.
    ProofingProperties paragraphProperties(pugi::xml_node paragraph);
    // What an element inside a paragraph (a span) gives its text, over what is around it.
    ProofingProperties innerProperties(pugi::xml_node element, const ProofingProperties &around);
    int markOf(const ProofingProperties &properties) { return m_marks.intern(properties.mark()); }
    TextMarks &marks() const { return m_marks; }

private:
    // Language and country of each kind of script (western, asian, complex), as a level sets them.
    struct Level
    {
        std::array<std::optional<QString>, 3> language;
        std::array<std::optional<QString>, 3> country;
        void inherit(const Level &below);
        ProofingProperties properties() const;
    };

    struct Source
    {
        const OdfNames *names = nullptr;
        std::string textProperties, language[3], country[3];
    };

    void index(pugi::xml_node container, const Source *source);
    Level ownLevel(pugi::xml_node style, const Source &source) const;
    const Level &styleLevel(const QString &family, const QString &name, int depth = 0);

    Source m_part;
    Source m_styles;
    TextMarks &m_marks;
    struct Found
    {
        pugi::xml_node style;
        const Source *source = nullptr;
    };
    QHash<QString, Found> m_styleNodes;     // key: family + "\n" + name
    QHash<QString, Level> m_resolved;       // the same keys
    Level m_paragraphDefault;
};

} // namespace orv::engine::odf
