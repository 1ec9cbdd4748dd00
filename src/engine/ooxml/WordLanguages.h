// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TextMarks.h"
#include "engine/ooxml/WordNames.h"

#include <QHash>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::engine::ooxml {

// Works out the language and "do not check" mark of WordprocessingML text as Word does: the run's
// own properties (w:lang with w:val, w:eastAsia and w:bidi; w:noProof; w:rtl and w:cs), then its
// character style, then its paragraph's style (each through w:basedOn), then the document defaults
// of the styles part. Styles are worked out once each.
class WordLanguages
{
public:
    // styles: the w:styles root of the styles part (empty when the document has none), with the
    // names of that part. marks: the document's table of marks.
    WordLanguages(pugi::xml_node styles, const WordNames *stylesNames, TextMarks &marks);

    // The properties a paragraph gives its runs (its style, else the default paragraph style, then
    // the defaults). names: those of the paragraph's part.
    ProofingProperties paragraphProperties(pugi::xml_node paragraph, const WordNames &names);
    // The mark number of a run's text in a paragraph with those properties.
    int markOfRun(pugi::xml_node run, const ProofingProperties &paragraph, const WordNames &names);
    TextMarks &marks() const { return m_marks; }

private:
    // The qualified names the properties are read by, in one part's spelling.
    struct Names
    {
        explicit Names(const WordNames &names);
        std::string lang, val, eastAsia, bidi, noProof, rtl, cs, rStyle, pStyle;
    };
    const Names &namesOf(const WordNames &names);
    // The properties an rPr element sets itself.
    static ProofingProperties ownProperties(pugi::xml_node rPr, const Names &names);
    // A style's properties through its w:basedOn chain (not the defaults).
    const ProofingProperties &styleProperties(const QString &id, int depth = 0);

    pugi::xml_node m_styles;
    const WordNames *m_names;
    TextMarks &m_marks;
    ProofingProperties m_defaults;
    QString m_defaultParagraphStyle;
    QString m_defaultCharacterStyle;
    QHash<QString, pugi::xml_node> m_styleNodes;
    QHash<QString, ProofingProperties> m_resolved;
    // Names per part: the styles part's and those of the parts the stories are in.
    std::vector<std::pair<const WordNames *, std::unique_ptr<Names>>> m_spellings;
};

} // namespace orv::engine::ooxml
