// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/XmlPart.h"
#include "engine/ooxml/OpcPackage.h"
#include "engine/ooxml/WordNames.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orv::engine::ooxml {

// The node of an XML part that a bound content control names.
struct BoundNode
{
    pugi::xml_node element;     // set when the binding names an element
    pugi::xml_attribute attribute; // set when it names an attribute
};

// Resolves a binding's XPath in document: an absolute path of steps "prefix:name" with optional
// position predicates ("[1]"), the last one possibly an attribute ("@prefix:name"), prefixes taken
// from prefixMappings ("xmlns:ns0='uri' ..."), as Word writes them. Anything else, a path that
// names nothing, or an element that holds elements, resolves to nothing.
std::optional<BoundNode> resolveBinding(const pugi::xml_document &document, const QString &xpath,
                                        const QString &prefixMappings);

// Content controls whose text is bound to a custom XML part (w:sdtPr/w:dataBinding). Word refills
// such a control from its bound node when it opens the document, so a correction of the control's
// text alone would be undone: the bound node takes the new text too, as when a user edits the
// control in Word. A control whose binding cannot be resolved is left alone.
//
// The bound parts (custom XML items, or the core and extended properties for Word's well-known
// store ids) are read on first use and written by the document's save when they changed.
class DataBindings
{
public:
    DataBindings(const OpcPackage &package, QString mainPartName, std::function<void()> markModified);
    ~DataBindings();

    // Whether the text of the content control sdt may be corrected: true unless it is bound and the
    // binding cannot be resolved. A control showing its placeholder is not bound data.
    bool editable(pugi::xml_node sdt, const WordNames &names);

    // After a correction changed the text of sdt: its bound node, if any, takes the control's text.
    void textChanged(pugi::xml_node sdt, const WordNames &names);

    // The parts that changed, by zip entry, as they are now.
    void addChangedParts(std::map<QString, QByteArray> &replacements) const;

private:
    struct Item
    {
        QString partName;
        QString storeId; // upper case, with braces
        std::unique_ptr<XmlPart> xml; // read on first use
        bool changed = false;
    };

    void findItems();
    XmlPart *load(Item &item);
    std::optional<std::pair<Item *, BoundNode>> resolve(pugi::xml_node sdt, const WordNames &names);

    const OpcPackage &m_package;
    QString m_mainPartName;
    std::function<void()> m_markModified;
    bool m_itemsFound = false;
    std::vector<std::unique_ptr<Item>> m_items;
};

// The text of a content control as its bound node holds it: the text of its runs, tabs as "\t",
// breaks and paragraph ends between paragraphs as "\n".
QString boundText(pugi::xml_node sdtContent, const WordNames &names);

} // namespace orv::engine::ooxml
