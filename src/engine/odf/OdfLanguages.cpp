// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/odf/OdfLanguages.h"

namespace orv::engine::odf {

namespace {

// Caps how far styleLevel follows parent-style-name links: a cycle such as A→B→A ends once depth
// passes 32 and yields an empty level instead of recursing without end.
constexpr int MaxStyleDepth = 32;

// The newline keeps the family and the name apart, so a paragraph style and a text style with the
// same name get different entries.
QString key(const QString &family, const QString &name)
{
    return family + QLatin1Char('\n') + name;
}

} // namespace

// Fills only the slots this level leaves unset, so the nearer style wins; an explicit empty string
// still counts as set and hides the value below.
void OdfLanguages::Level::inherit(const Level &below)
{
    for (size_t i = 0; i < 3; ++i) {
        if (!language[i])
            language[i] = below.language[i];
        if (!country[i])
            country[i] = below.country[i];
    }
}

// Slot 0 is western, 1 asian and 2 complex. For example, language "en" with country "GB" gives
// "en-GB", and "en" with no country, an empty one or "none" gives "en"; an absent or empty
// language leaves the slot unset.
ProofingProperties OdfLanguages::Level::properties() const
{
    std::array<std::optional<QString>, 3> tags;
    for (size_t i = 0; i < 3; ++i) {
        if (!language[i] || language[i]->isEmpty())
            continue;
        const QString &country = this->country[i].value_or(QString());
        const bool noCountry = country.isEmpty() || country.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
        tags[i] = noCountry ? *language[i] : *language[i] + QLatin1Char('-') + country;
    }
    ProofingProperties properties;
    properties.western = tags[0];
    properties.asian = tags[1];
    properties.complex = tags[2];
    return properties;
}

// The order of the index calls matters: index keeps the first style seen under a key, so the
// part's automatic styles win over common styles of the same family and name.
OdfLanguages::OdfLanguages(pugi::xml_node part, const OdfNames &partNames, pugi::xml_node styles,
                           const OdfNames *stylesNames, TextMarks &marks)
    : m_marks(marks)
{
    // Attribute names are built from each part's own prefixes, because the two parts may bind the
    // same namespace to different prefixes.
    const auto fill = [](Source &source, const OdfNames &names) {
        source.names = &names;
        source.textProperties = names.style("text-properties");
        source.language[0] = names.fo("language");
        source.country[0] = names.fo("country");
        source.language[1] = names.style("language-asian");
        source.country[1] = names.style("country-asian");
        source.language[2] = names.style("language-complex");
        source.country[2] = names.style("country-complex");
    };
    fill(m_part, partNames);
    // The part's automatic styles first: they are the ones its paragraphs and spans name.
    index(part.child(partNames.automaticStyles.c_str()), &m_part);
    // With no styles part, only the automatic styles are known and m_paragraphDefault stays all
    // unset.
    if (stylesNames && styles) {
        fill(m_styles, *stylesNames);
        // Parents are named styles; the automatic styles of another part are not this part's.
        const pugi::xml_node common = styles.child(stylesNames->styles.c_str());
        index(common, &m_styles);
        const std::string defaultStyle = stylesNames->style("default-style");
        // Only the first default style whose family is "paragraph" is used, and only its own text
        // properties; its parent is not followed.
        for (pugi::xml_node style = common.child(defaultStyle.c_str()); style;
             style = style.next_sibling(defaultStyle.c_str())) {
            if (std::strcmp(style.attribute(stylesNames->family.c_str()).value(), "paragraph") == 0) {
                m_paragraphDefault = ownLevel(style, m_styles);
                break;
            }
        }
    }
}

// A later style with a key already indexed is ignored, so duplicates never replace the first one.
void OdfLanguages::index(pugi::xml_node container, const Source *source)
{
    const OdfNames &n = *source->names;
    for (pugi::xml_node style = container.child(n.styleStyle.c_str()); style;
         style = style.next_sibling(n.styleStyle.c_str())) {
        const QString k = key(QString::fromUtf8(style.attribute(n.family.c_str()).value()),
                              QString::fromUtf8(style.attribute(n.styleName.c_str()).value()));
        if (!m_styleNodes.contains(k))
            m_styleNodes.insert(k, Found{style, source});
    }
}

// Reads only the attributes present on the style's text-properties child; a style without that
// child gives a level with every slot unset.
OdfLanguages::Level OdfLanguages::ownLevel(pugi::xml_node style, const Source &source) const
{
    Level level;
    const pugi::xml_node properties = style.child(source.textProperties.c_str());
    if (!properties)
        return level;
    for (size_t i = 0; i < 3; ++i) {
        if (const pugi::xml_attribute language = properties.attribute(source.language[i].c_str()))
            level.language[i] = QString::fromUtf8(language.value());
        if (const pugi::xml_attribute country = properties.attribute(source.country[i].c_str()))
            level.country[i] = QString::fromUtf8(country.value());
    }
    return level;
}

// The result is cached in m_resolved under the same key. Unknown styles, and styles reached past
// the depth limit, return the shared empty level and are not cached.
const OdfLanguages::Level &OdfLanguages::styleLevel(const QString &family, const QString &name, int depth)
{
    static const Level none;
    const QString k = key(family, name);
    const auto known = m_resolved.constFind(k);
    if (known != m_resolved.cend())
        return *known;
    const Found found = m_styleNodes.value(k);
    if (!found.style || depth > MaxStyleDepth)
        return none;
    Level level = ownLevel(found.style, *found.source);
    const char *parent = found.style.attribute(found.source->names->parentStyleName.c_str()).value();
    // A style naming itself as parent is not followed.
    if (*parent && QString::fromUtf8(parent) != name)
        level.inherit(styleLevel(family, QString::fromUtf8(parent), depth + 1));
    return *m_resolved.insert(k, level);
}

// Resolves the paragraph's style chain in the paragraph family, then the paragraph default fills
// what is still unset. For example, a style with fo:language "de" and no country, over a default
// with "en"/"US", gives western "de".
ProofingProperties OdfLanguages::paragraphProperties(pugi::xml_node paragraph)
{
    const char *name = paragraph.attribute(m_part.names->paraStyleName.c_str()).value();
    Level level = *name ? styleLevel(QStringLiteral("paragraph"), QString::fromUtf8(name)) : Level{};
    level.inherit(m_paragraphDefault);
    return level.properties();
}

// A span without a style name adds nothing. Otherwise its text-family chain is resolved and merged
// with around; the paragraph default is not applied again here.
ProofingProperties OdfLanguages::innerProperties(pugi::xml_node element, const ProofingProperties &around)
{
    const char *name = element.attribute(m_part.names->paraStyleName.c_str()).value();
    if (!*name)
        return around;
    ProofingProperties properties = styleLevel(QStringLiteral("text"), QString::fromUtf8(name)).properties();
    properties.inherit(around);
    return properties;
}

} // namespace orv::engine::odf
