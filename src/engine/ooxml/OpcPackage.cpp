// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/OpcPackage.h"

#include "engine/EngineError.h"
#include "engine/XmlPart.h"

#include <QUrl>

#include <cstring>

namespace orv::engine::ooxml {

namespace {

// The content types part has a fixed name at the package root; mid(1) gives its zip entry name.
const QString ContentTypesPart = QStringLiteral("/[Content_Types].xml");

// Takes the part after the last colon, so elements in [Content_Types].xml and .rels parts are
// recognised by local name whatever prefix they carry.
QString localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return QString::fromUtf8(colon ? colon + 1 : name);
}

// A part's relationships live in a _rels folder beside it: "/word/document.xml" maps to
// "/word/_rels/document.xml.rels", and the package root to "/_rels/.rels".
QString relationshipPartOf(const QString &sourcePart)
{
    if (sourcePart == QLatin1String("/"))
        return QStringLiteral("/_rels/.rels");
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    return sourcePart.left(slash + 1) + QStringLiteral("_rels/") + sourcePart.mid(slash + 1) + QStringLiteral(".rels");
}

} // namespace

OpcPackage::OpcPackage(ZipPackage zip) : m_zip(std::move(zip))
{
    // A zip without this part is refused before anything else in it is read.
    if (!m_zip.contains(ContentTypesPart))
        failDocument(documentName(), QStringLiteral("the zip package has no [Content_Types].xml, so it is not an "
                                                    "Office Open XML document"));
    const XmlPart types(m_zip.read(ContentTypesPart), ContentTypesPart.mid(1), documentName(), m_zip.budget());
    for (pugi::xml_node node : types.root().children()) {
        const QString kind = localName(node.name());
        // Part names and extensions are stored lower-cased, so contentType finds them whatever
        // case a part name is written in.
        if (kind == QLatin1String("Override")) {
            m_overrides.insert(QString::fromUtf8(node.attribute("PartName").value()).toLower(),
                               QString::fromUtf8(node.attribute("ContentType").value()));
        } else if (kind == QLatin1String("Default")) {
            m_defaults.insert(QString::fromUtf8(node.attribute("Extension").value()).toLower(),
                              QString::fromUtf8(node.attribute("ContentType").value()));
        }
    }
}

// An override for the exact part name wins over the default for its extension; for
// "/word/media/image1.PNG" without an override, "png" is looked up.
QString OpcPackage::contentType(const QString &partName) const
{
    const auto over = m_overrides.constFind(partName.toLower());
    if (over != m_overrides.constEnd())
        return *over;
    const qsizetype dot = partName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder, so "/word.d/file" has no extension and no
    // default applies.
    if (dot < 0 || dot < partName.lastIndexOf(QLatin1Char('/')))
        return {};
    return m_defaults.value(partName.mid(dot + 1).toLower());
}

// Results are cached per source part, empty ones included, so a part without relationships is not
// probed again. The returned reference stays valid because inserting into a std::map moves no
// existing entry.
const std::vector<OpcPackage::Relationship> &OpcPackage::relationships(const QString &sourcePart) const
{
    if (const auto read = m_relationships.find(sourcePart); read != m_relationships.end())
        return read->second;
    std::vector<Relationship> result;
    const QString relsPart = relationshipPartOf(sourcePart);
    if (!m_zip.contains(relsPart))
        return m_relationships.emplace(sourcePart, std::move(result)).first->second;
    const XmlPart rels(m_zip.read(relsPart), relsPart.mid(1), documentName(), m_zip.budget());
    for (pugi::xml_node node : rels.root().children()) {
        if (localName(node.name()) != QLatin1String("Relationship"))
            continue;
        Relationship rel;
        rel.id = QString::fromUtf8(node.attribute("Id").value());
        rel.type = QString::fromUtf8(node.attribute("Type").value());
        rel.external = QString::fromUtf8(node.attribute("TargetMode").value()) == QLatin1String("External");
        const QString target = QString::fromUtf8(node.attribute("Target").value());
        // Only internal targets become absolute part names; external targets are kept exactly as
        // written.
        rel.target = rel.external ? target : resolveTarget(sourcePart, target);
        result.push_back(std::move(rel));
    }
    return m_relationships.emplace(sourcePart, std::move(result)).first->second;
}

// Percent-decoding comes first, so "a%20b.png" names the part "a b.png". From
// "/word/document.xml", "../media/a%20b.png" becomes "/word/../media/a b.png" and then "/media/a
// b.png".
QString OpcPackage::resolveTarget(const QString &sourcePart, const QString &target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QString path;
    if (decoded.startsWith(QLatin1Char('/'))) {
        path = decoded;
    } else {
        const QString folder = sourcePart.left(sourcePart.lastIndexOf(QLatin1Char('/')) + 1);
        // A source name with no slash gives an empty folder, and the target is then taken from the
        // package root.
        path = (folder.isEmpty() ? QStringLiteral("/") : folder) + decoded;
    }
    // Fold "." and ".." segments; a ".." at the root stays at the root. The result is only ever a
    // name inside the package.
    QStringList segments;
    // SkipEmptyParts also collapses doubled slashes, so "/word//a.xml" folds to "/word/a.xml".
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    return QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

} // namespace orv::engine::ooxml
