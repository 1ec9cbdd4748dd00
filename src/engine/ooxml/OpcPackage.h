// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ZipPackage.h"

#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace orv::engine::ooxml {

// An Open Packaging zip: its content types and relationships. Part names are absolute
// ("/word/document.xml"); the zip entry of a part is its name without the leading "/".
class OpcPackage
{
public:
    struct Relationship
    {
        QString id;
        QString type;
        QString target; // the resolved part name, or the target as written when external
        bool external = false;
    };

    // Reads [Content_Types].xml. Throws orv::Failure naming the document when it is missing or broken.
    explicit OpcPackage(ZipPackage zip);

    const ZipPackage &zip() const { return m_zip; }
    const QString &documentName() const { return m_zip.documentName(); }

    // The content type of a part: its override, else the default for its extension; empty if none.
    QString contentType(const QString &partName) const;

    // The relationships whose source is sourcePart ("/" for the package itself); empty when the
    // part has none. Throws orv::Failure when the relationship part is broken. The package is never
    // changed, so each relationship part is read once.
    const std::vector<Relationship> &relationships(const QString &sourcePart) const;

    bool hasPart(const QString &partName) const { return m_zip.contains(partName); }
    QByteArray readPart(const QString &partName) const { return m_zip.read(partName); }
    // The zip entry name under which a part is stored.
    QString entryName(const QString &partName) const { return m_zip.findEntry(partName); }

    // Resolves a relative target against the folder of its source part.
    static QString resolveTarget(const QString &sourcePart, const QString &target);

private:
    ZipPackage m_zip;
    QHash<QString, QString> m_overrides; // lower-case part name -> content type
    QHash<QString, QString> m_defaults;  // lower-case extension -> content type
    mutable std::map<QString, std::vector<Relationship>> m_relationships; // by source part, as read
};

} // namespace orv::engine::ooxml
