// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/DataBindings.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace orv::engine::ooxml {

namespace {

// Word's store ids for the document's own property parts.
const QString CorePropertiesStore = QStringLiteral("{6C3C8BC8-F283-45AE-878A-BAB7291924A1}");
const QString ExtendedPropertiesStore = QStringLiteral("{6668398D-A668-4E3E-A5EB-62B293D839F1}");

// The relationship types compared here are full URIs, so only their last segment is checked and
// any base URI before it is accepted, e.g. both ".../relationships/customXml" and ".../customXml"
// under another base match "/customXml".
bool endsWith(const QString &type, const char *suffix)
{
    return type.endsWith(QLatin1String(suffix));
}

// Cuts at the first colon: "ns0:root" gives "root", and a name without a prefix is returned whole.
QString localName(const char *qualified)
{
    const char *colon = std::strchr(qualified, ':');
    return QString::fromUtf8(colon ? colon + 1 : qualified);
}

// The counterpart of localName: "ns0:root" gives "ns0", while an unprefixed name gives an empty
// string, which namespaceAt then reads as the default namespace.
QString prefixOf(const char *qualified)
{
    const char *colon = std::strchr(qualified, ':');
    return colon ? QString::fromUtf8(qualified, int(colon - qualified)) : QString();
}

// The namespace a prefix stands for at node ("" for the default namespace), from the declarations
// on node and its ancestors.
QString namespaceAt(pugi::xml_node node, const QString &prefix)
{
    // The xml prefix is bound by XML itself and is never declared, so no xmlns:xml attribute is
    // looked for.
    if (prefix == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    const QByteArray declaration = prefix.isEmpty() ? QByteArray("xmlns") : "xmlns:" + prefix.toUtf8();
    // The walk starts at node and stops at the document node, so the innermost declaration wins;
    // with no declaration found the result is empty, the same value an unprefixed path step
    // carries as its namespaceUri.
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (const pugi::xml_attribute a = n.attribute(declaration.constData()))
            return QString::fromUtf8(a.value());
    }
    return QString();
}

// One step of a parsed path: an element or attribute matches when both local and namespaceUri are
// equal, and position is the 1-based index among the siblings that match.
struct Step
{
    bool attribute = false;
    QString namespaceUri;
    QString local;
    int position = 0; // 0: no predicate
};

// Every part must match stepPattern, or the whole path is refused. For example
// "/ns0:root/ns0:item[2]/@id" gives three steps: root at position 0, the second matching item, and
// the attribute id with no namespace.
std::optional<std::vector<Step>> parsePath(const QString &xpath, const QHash<QString, QString> &prefixes)
{
    // Captures: 1 the "@", 2 the prefix, 3 the local name, 4 the digits of a predicate; whitespace
    // is allowed only inside the brackets.
    static const QRegularExpression stepPattern(
        QStringLiteral("^(@?)(?:([A-Za-z_][\\w.-]*):)?([A-Za-z_][\\w.-]*)(?:\\[\\s*(\\d+)\\s*\\])?$"));
    const QString path = xpath.trimmed();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    std::vector<Step> steps;
    // The leading slash is dropped first, so "//a" or a trailing "/" leaves an empty part that the
    // pattern rejects; descendant steps are therefore not supported.
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        const QRegularExpressionMatch match = stepPattern.match(parts[i].trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        Step step;
        step.attribute = !match.captured(1).isEmpty();
        // An attribute has nothing below it, so "@x" anywhere but last is refused.
        if (step.attribute && i != parts.size() - 1)
            return std::nullopt;
        const QString prefix = match.captured(2);
        if (!prefix.isEmpty()) {
            // A prefix missing from prefixMappings fails the path instead of being treated as no
            // namespace.
            if (!prefixes.contains(prefix))
                return std::nullopt;
            step.namespaceUri = prefixes.value(prefix);
        }
        step.local = match.captured(3);
        // "[0]" parses to 0, which the next check refuses; a step without a predicate is also 0
        // but is allowed.
        step.position = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
        if (!match.captured(4).isEmpty() && step.position < 1)
            return std::nullopt;
        steps.push_back(step);
    }
    return steps;
}

// The back reference \2 makes the closing quote match the opening one, so "xmlns:a='x\"y'" yields
// the URI x"y. A prefix declared twice keeps its last URI because insert replaces. A default
// "xmlns=" has no colon and is not collected.
QHash<QString, QString> parsePrefixMappings(const QString &mappings)
{
    static const QRegularExpression declaration(QStringLiteral("xmlns:([\\w.-]+)\\s*=\\s*(['\"])(.*?)\\2"));
    QHash<QString, QString> prefixes;
    for (auto it = declaration.globalMatch(mappings); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        prefixes.insert(match.captured(1), match.captured(3));
    }
    return prefixes;
}

// Compares expanded names: two elements written with different prefixes bound to the same URI both
// match one step.
bool elementMatches(pugi::xml_node element, const Step &step)
{
    return element.type() == pugi::node_element && localName(element.name()) == step.local
        && namespaceAt(element, prefixOf(element.name())) == step.namespaceUri;
}

// Builds the text depth first. Deleted or moved-away content, deleted text, field instructions and
// property elements add nothing; runs, hyperlinks, insertions and any other element are walked
// into.
void appendText(pugi::xml_node node, const WordNames &names, QString &text)
{
    using Tag = WordNames::Tag;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (names.tagOf(child)) {
        case Tag::T:
            text += QString::fromUtf8(child.child_value());
            break;
        case Tag::Tab:
            text += QLatin1Char('\t');
            break;
        case Tag::Br:
        case Tag::Cr:
            text += QLatin1Char('\n');
            break;
        // A newline comes only before a paragraph that has text ahead of it: paragraphs "a" and
        // "b" give "a\nb" with no trailing newline, and leading empty paragraphs add nothing.
        case Tag::P:
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            appendText(child, names, text);
            break;
        case Tag::Del:
        case Tag::MoveFrom:
        case Tag::DelText:
        case Tag::InstrText:
        case Tag::PPr:
        case Tag::RPr:
            break;
        default:
            if (child.type() == pugi::node_element)
                appendText(child, names, text);
            break;
        }
    }
}

} // namespace

std::optional<BoundNode> resolveBinding(const pugi::xml_document &document, const QString &xpath,
                                        const QString &prefixMappings)
{
    const auto steps = parsePath(xpath, parsePrefixMappings(prefixMappings));
    // The first step names the document element itself, so it cannot be an attribute.
    if (!steps || steps->empty() || steps->front().attribute)
        return std::nullopt;

    pugi::xml_node current = document.document_element();
    const Step &first = steps->front();
    // The document element has no sibling elements, so a predicate above 1 names nothing, while
    // "[1]" is accepted.
    if (!elementMatches(current, first) || first.position > 1)
        return std::nullopt;
    for (size_t i = 1; i < steps->size(); ++i) {
        const Step &step = (*steps)[i];
        if (step.attribute) {
            // An attribute name is unique on its element, so only "[1]" or no predicate can name
            // it.
            if (step.position > 1)
                return std::nullopt;
            for (pugi::xml_attribute a = current.first_attribute(); a; a = a.next_attribute()) {
                const QString prefix = prefixOf(a.name());
                // Namespace declarations are not attributes in XPath: both "xmlns:p" and the
                // default "xmlns" are skipped.
                if (prefix == QLatin1String("xmlns") || qstrcmp(a.name(), "xmlns") == 0)
                    continue;
                // Unprefixed attributes are in no namespace, unlike unprefixed elements, which
                // take the default namespace through elementMatches.
                const QString uri = prefix.isEmpty() ? QString() : namespaceAt(current, prefix);
                if (localName(a.name()) == step.local && uri == step.namespaceUri)
                    return BoundNode{{}, a};
            }
            return std::nullopt;
        }
        int seen = 0;
        pugi::xml_node found;
        for (pugi::xml_node child = current.first_child(); child; child = child.next_sibling()) {
            // Position 0 counts as 1, so a step without a predicate takes the first matching
            // child. "ns0:item[2]" counts only the item children, skipping other elements between
            // them.
            if (elementMatches(child, step) && ++seen == std::max(1, step.position)) {
                found = child;
                break;
            }
        }
        if (!found)
            return std::nullopt;
        current = found;
    }
    // A control shows text: an element that holds elements is not what it can stand for.
    for (pugi::xml_node child = current.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return std::nullopt;
    }
    // The element holds only text, comments or nothing, so textChanged can replace its contents
    // with a single text node.
    return BoundNode{current, {}};
}

QString boundText(pugi::xml_node sdtContent, const WordNames &names)
{
    QString text;
    appendText(sdtContent, names, text);
    return text;
}

DataBindings::DataBindings(const OpcPackage &package, QString mainPartName, std::function<void()> markModified)
    : m_package(package), m_mainPartName(std::move(mainPartName)), m_markModified(std::move(markModified))
{
}

DataBindings::~DataBindings() = default;

// m_itemsFound is set before scanning, so the scan runs once per object. Items keep the order of
// the main part's custom XML relationships, then core and extended properties, and resolve tries
// them in that order.
void DataBindings::findItems()
{
    if (m_itemsFound)
        return;
    m_itemsFound = true;
    // A relationship whose target is missing from the zip adds no item. The store id is
    // upper-cased so that it compares equal to the binding's upper-cased storeItemID whatever case
    // either was written in.
    const auto addItem = [this](const QString &partName, const QString &storeId) {
        if (!m_package.hasPart(partName))
            return;
        auto item = std::make_unique<Item>();
        item->partName = partName;
        item->storeId = storeId.toUpper();
        m_items.push_back(std::move(item));
    };
    // Custom XML items hang off the main part; each names its store id in its properties part.
    for (const OpcPackage::Relationship &rel : m_package.relationships(m_mainPartName)) {
        if (rel.external || !endsWith(rel.type, "/customXml"))
            continue;
        QString storeId;
        // If several properties parts exist, the last itemID read wins; with none, storeId stays
        // empty and only bindings without a store id reach the item.
        for (const OpcPackage::Relationship &props : m_package.relationships(rel.target)) {
            if (props.external || !endsWith(props.type, "/customXmlProps") || !m_package.hasPart(props.target))
                continue;
            const XmlPart properties(m_package.readPart(props.target), m_package.entryName(props.target),
                                     m_package.documentName(), m_package.zip().budget());
            // The attribute is matched by local name, so it is found whatever prefix it is written
            // with.
            for (pugi::xml_attribute a = properties.root().first_attribute(); a; a = a.next_attribute()) {
                if (localName(a.name()) == QLatin1String("itemID"))
                    storeId = QString::fromUtf8(a.value());
            }
        }
        addItem(rel.target, storeId);
    }
    // Core and extended properties are related from the package root, not from the main part.
    for (const OpcPackage::Relationship &rel : m_package.relationships(QStringLiteral("/"))) {
        if (rel.external)
            continue;
        if (endsWith(rel.type, "/metadata/core-properties"))
            addItem(rel.target, CorePropertiesStore);
        else if (endsWith(rel.type, "/extended-properties"))
            addItem(rel.target, ExtendedPropertiesStore);
    }
}

// Parses a part once and keeps it: later calls return the same XmlPart, so node edits made by
// textChanged stay in the DOM that addChangedParts serializes.
XmlPart *DataBindings::load(Item &item)
{
    if (!item.xml)
        item.xml = std::make_unique<XmlPart>(m_package.readPart(item.partName), m_package.entryName(item.partName),
                                             m_package.documentName(), m_package.zip().budget());
    return item.xml.get();
}

std::optional<std::pair<DataBindings::Item *, BoundNode>> DataBindings::resolve(pugi::xml_node sdt,
                                                                               const WordNames &names)
{
    // Missing sdtPr or dataBinding give empty pugixml nodes whose attributes read as "", and an
    // empty xpath fails in parsePath.
    const pugi::xml_node binding = sdt.child(names.w("sdtPr").c_str()).child(names.w("dataBinding").c_str());
    const QString xpath = QString::fromUtf8(binding.attribute(names.w("xpath").c_str()).value());
    const QString prefixes = QString::fromUtf8(binding.attribute(names.w("prefixMappings").c_str()).value());
    const QString storeId = QString::fromUtf8(binding.attribute(names.w("storeItemID").c_str()).value()).toUpper();
    findItems();
    // Without a store id Word looks in every custom XML part for the first that has the node.
    for (const auto &item : m_items) {
        // With a store id only items carrying that id are tried; an empty one lets every item be
        // tried.
        if (!storeId.isEmpty() && item->storeId != storeId)
            continue;
        // Each item tried is parsed through load, so a binding without a store id may parse
        // several custom XML parts before one matches.
        if (const auto node = resolveBinding(load(*item)->dom(), xpath, prefixes))
            return std::make_pair(item.get(), *node);
    }
    return std::nullopt;
}

// Unbound controls and controls showing their placeholder are answered true without reading any
// part; only bound data needs a binding that resolves.
bool DataBindings::editable(pugi::xml_node sdt, const WordNames &names)
{
    const pugi::xml_node properties = sdt.child(names.w("sdtPr").c_str());
    if (!properties.child(names.w("dataBinding").c_str()) || properties.child(names.w("showingPlcHdr").c_str()))
        return true;
    return resolve(sdt, names).has_value();
}

void DataBindings::textChanged(pugi::xml_node sdt, const WordNames &names)
{
    const pugi::xml_node properties = sdt.child(names.w("sdtPr").c_str());
    // The same gate as editable, so only controls whose binding editable resolved are written
    // back.
    if (!properties.child(names.w("dataBinding").c_str()) || properties.child(names.w("showingPlcHdr").c_str()))
        return;
    const auto bound = resolve(sdt, names);
    if (!bound)
        return; // not editable: its text was never changed
    // The text is read again from the control's content as it stands after the correction.
    const QByteArray text = boundText(sdt.child(names.sdtContent.c_str()), names).toUtf8();
    BoundNode node = bound->second;
    if (node.attribute) {
        // When the bound value already equals the text, nothing is written, the item is not
        // flagged and markModified is not called.
        if (std::strcmp(node.attribute.value(), text.constData()) == 0)
            return;
        node.attribute.set_value(text.constData());
    } else {
        if (std::strcmp(node.element.child_value(), text.constData()) == 0)
            return;
        // Every child is removed, text or not, and one text node with the new value is appended.
        while (node.element.first_child())
            node.element.remove_child(node.element.first_child());
        node.element.append_child(pugi::node_pcdata).set_value(text.constData());
    }
    // The flag makes addChangedParts write this part; markModified is called only when one was
    // given.
    bound->first->changed = true;
    if (m_markModified)
        m_markModified();
}

// emplace leaves an existing entry of the same name untouched. Only flagged items are written, and
// an item is flagged only after load filled its xml, so the part is serialized under the entry
// name it was read with.
void DataBindings::addChangedParts(std::map<QString, QByteArray> &replacements) const
{
    for (const auto &item : m_items) {
        if (item->changed)
            replacements.emplace(item->xml->name(), item->xml->serialized());
    }
}

} // namespace orv::engine::ooxml
