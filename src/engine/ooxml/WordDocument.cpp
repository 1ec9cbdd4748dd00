#include "engine/ooxml/WordDocument.h"

#include "engine/DocumentFile.h"
#include "engine/EngineError.h"
#include "engine/ooxml/StoryBuilder.h"

#include <cstring>

namespace orv::engine::ooxml {

namespace {

struct MainPartType
{
    const char *contentType;
    const char *formatName;
};

const MainPartType MainPartTypes[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", "Word document (.docx)"},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", "Word macro-enabled document (.docm)"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", "Word template (.dotx)"},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", "Word macro-enabled template (.dotm)"},
};

bool isOfficeDocumentRelationship(const QString &type)
{
    return type == QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument")
        || type == QLatin1String("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
}

bool isOn(pugi::xml_node element, const WordNames &names)
{
    if (!element)
        return false;
    const pugi::xml_attribute val = element.attribute(names.val.c_str());
    if (!val)
        return true;
    const char *v = val.value();
    return !(std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0 || std::strcmp(v, "off") == 0);
}

// Text box contents below node, in document order, not looking into fallback branches.
void contentsBelow(pugi::xml_node node, const WordNames &names, bool skipFallbacks, std::vector<pugi::xml_node> &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const WordNames::Tag tag = names.tagOf(child);
        if (skipFallbacks && tag == WordNames::Tag::Fallback)
            continue;
        if (tag == WordNames::Tag::TxbxContent)
            out.push_back(child);
        contentsBelow(child, names, skipFallbacks, out);
    }
}

} // namespace

std::unique_ptr<WordDocument> WordDocument::open(const QString &path, const QByteArray &data)
{
    ZipPackage zip(data, path);
    if (!zip.contains(QStringLiteral("[Content_Types].xml")))
        return nullptr;
    OpcPackage package(std::move(zip));

    QString mainPart;
    for (const OpcPackage::Relationship &rel : package.relationships(QStringLiteral("/"))) {
        if (!rel.external && isOfficeDocumentRelationship(rel.type)) {
            mainPart = rel.target;
            break;
        }
    }
    if (mainPart.isEmpty())
        failDocument(path, QStringLiteral("the package has no main document part, so it is not a "
                                          "word-processing document"));
    if (!package.hasPart(mainPart))
        failDocument(path, QStringLiteral("the main document part \"%1\" is missing from the package").arg(mainPart));

    const QString contentType = package.contentType(mainPart);
    QString formatName;
    for (const MainPartType &type : MainPartTypes) {
        if (contentType == QLatin1String(type.contentType))
            formatName = QString::fromLatin1(type.formatName);
    }
    if (formatName.isEmpty())
        failDocument(path, QStringLiteral("the package's main part \"%1\" has the content type \"%2\", which is not "
                                          "a word-processing document")
                               .arg(mainPart, contentType.isEmpty() ? QStringLiteral("(none)") : contentType));

    std::unique_ptr<WordDocument> document(new WordDocument(std::move(package), mainPart, formatName));
    return document;
}

WordDocument::WordDocument(OpcPackage package, QString mainPartName, QString formatName)
    : m_package(std::move(package)), m_mainPartName(std::move(mainPartName)),
      m_bindings(m_package, m_mainPartName, [this] { m_modified = true; }), m_formatName(std::move(formatName))
{
    Part &main = loadPart(m_mainPartName);
    const WordNames &names = *main.names;
    const pugi::xml_node root = main.xml->root();
    if (!names.hasWordNamespace() || std::strcmp(root.name(), names.w("document").c_str()) != 0)
        failDocument(documentName(), QStringLiteral("the main document part \"%1\" is not a WordprocessingML "
                                                    "document").arg(m_mainPartName));
    const pugi::xml_node body = root.child(names.body.c_str());
    if (!body)
        failDocument(documentName(), QStringLiteral("the main document part \"%1\" has no body").arg(m_mainPartName));
    if (names.isStrict())
        m_formatName += QStringLiteral(", Strict Open XML");

    loadLanguages();
    m_main = std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{body}, changeTracker(main), &m_bindings,
                                         m_ids, m_languages.get());
    collectTextBoxes(body, main);

    // The first section's properties: those of the first paragraph that carries some, else the
    // body's own (the last section's, which is then the only one).
    pugi::xml_node section;
    for (pugi::xml_node p = body.child(names.p.c_str()); p; p = p.next_sibling(names.p.c_str())) {
        section = p.child(names.pPr.c_str()).child(names.sectPr.c_str());
        if (section)
            break;
    }
    if (!section)
        section = body.child(names.sectPr.c_str());
    if (section) {
        const QString kind = isOn(section.child(names.titlePg.c_str()), names) ? QStringLiteral("first")
                                                                               : QStringLiteral("default");
        m_header = headerFooterStory(kind, true);
        m_footer = headerFooterStory(kind, false);
    }

    // A save copies the entries it does not change as they are stored, so a damaged one would pass
    // unseen into the new file: check the ones not read yet now.
    m_package.zip().verifyAll();
}

const QString &WordDocument::documentName() const
{
    return m_package.documentName();
}

void WordDocument::loadLanguages()
{
    // The styles part holds the document defaults and the styles that mark languages and text not
    // to check. A document without one (or with one that cannot be read) still has its runs' marks.
    const Part *styles = nullptr;
    for (const OpcPackage::Relationship &rel : m_package.relationships(m_mainPartName)) {
        if (rel.external || !rel.type.endsWith(QLatin1String("/styles")) || !m_package.hasPart(rel.target))
            continue;
        try {
            styles = &loadPart(rel.target);
        } catch (const core::Failure &) {
            styles = nullptr;
        }
        break;
    }
    const pugi::xml_node root = styles ? styles->xml->root() : pugi::xml_node();
    m_languages = std::make_unique<WordLanguages>(root, styles ? styles->names.get() : nullptr, m_marks);
}

WordDocument::Part &WordDocument::loadPart(const QString &partName)
{
    auto part = std::make_unique<Part>();
    part->entry = m_package.entryName(partName);
    part->xml = std::make_unique<XmlPart>(m_package.readPart(partName), part->entry, documentName(),
                                          m_package.zip().budget());
    part->names = std::make_unique<WordNames>(part->xml->root());
    m_parts.push_back(std::move(part));
    return *m_parts.back();
}

std::function<void()> WordDocument::changeTracker(Part &part)
{
    return [this, &part] {
        part.changed = true;
        m_modified = true;
    };
}

long long WordDocument::firstFreeRevisionId() const
{
    // Revision ids must not repeat within the document; any w:id of a loaded part is avoided.
    long long highest = 0;
    for (const auto &part : m_parts) {
        const std::string id = part->names->w("id");
        for (const pugi::xpath_node &found : part->xml->root().select_nodes(("//@" + id).c_str())) {
            const long long value = found.attribute().as_llong();
            highest = std::max(highest, value);
        }
    }
    return highest + 1;
}

void WordDocument::collectTextBoxes(pugi::xml_node node, Part &part)
{
    const WordNames &names = *part.names;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const WordNames::Tag tag = names.tagOf(child);
        // Text and properties hold no drawings.
        if (tag == WordNames::Tag::T || tag == WordNames::Tag::RPr || tag == WordNames::Tag::PPr
            || tag == WordNames::Tag::SectPr || tag == WordNames::Tag::InstrText || tag == WordNames::Tag::DelText)
            continue;
        if (tag == WordNames::Tag::AlternateContent) {
            // A drawing with a fallback copy: the n-th text box of the chosen branch and the n-th of
            // the fallback are the same text box.
            std::vector<pugi::xml_node> chosen;
            std::vector<pugi::xml_node> fallback;
            contentsBelow(chosenBranch(child, names), names, true, chosen);
            contentsBelow(child.child(names.fallback.c_str()), names, false, fallback);
            if (chosen.empty()) {
                // Nothing in the chosen branch: text boxes that exist only as the fallback count.
                for (const pugi::xml_node box : fallback)
                    m_textBoxes.push_back(std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{box},
                                                                      changeTracker(part), &m_bindings, m_ids, m_languages.get()));
                continue;
            }
            for (size_t i = 0; i < chosen.size(); ++i) {
                std::vector<pugi::xml_node> copies{chosen[i]};
                if (chosen.size() == fallback.size())
                    copies.push_back(fallback[i]);
                m_textBoxes.push_back(std::make_unique<WordStory>(names, copies, changeTracker(part), &m_bindings, m_ids, m_languages.get()));
            }
            continue;
        }
        if (tag == WordNames::Tag::TxbxContent)
            m_textBoxes.push_back(std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{child},
                                                              changeTracker(part), &m_bindings, m_ids, m_languages.get()));
        collectTextBoxes(child, part);
    }
}

std::unique_ptr<WordStory> WordDocument::headerFooterStory(const QString &kind, bool header)
{
    Part &main = *m_parts.front();
    const WordNames &names = *main.names;
    const pugi::xml_node body = main.xml->root().child(names.body.c_str());
    pugi::xml_node section;
    for (pugi::xml_node p = body.child(names.p.c_str()); p && !section; p = p.next_sibling(names.p.c_str()))
        section = p.child(names.pPr.c_str()).child(names.sectPr.c_str());
    if (!section)
        section = body.child(names.sectPr.c_str());

    const std::string &element = header ? names.headerReference : names.footerReference;
    QString relationshipId;
    for (pugi::xml_node reference = section.child(element.c_str()); reference;
         reference = reference.next_sibling(element.c_str())) {
        const char *type = reference.attribute(names.type.c_str()).value();
        // A reference without a type is the default one.
        const QString referenceKind = *type ? QString::fromUtf8(type) : QStringLiteral("default");
        if (referenceKind == kind) {
            relationshipId = QString::fromUtf8(reference.attribute(names.relId.c_str()).value());
            break;
        }
    }
    if (relationshipId.isEmpty())
        return nullptr;
    QString target;
    for (const OpcPackage::Relationship &rel : m_package.relationships(m_mainPartName)) {
        if (rel.id == relationshipId && !rel.external)
            target = rel.target;
    }
    if (target.isEmpty() || !m_package.hasPart(target))
        failDocument(documentName(), QStringLiteral("the %1 part of the first page (relationship \"%2\") is missing")
                                         .arg(header ? QStringLiteral("header") : QStringLiteral("footer"),
                                              relationshipId));
    Part *part = nullptr;
    const QString entry = m_package.entryName(target);
    for (const auto &loaded : m_parts) {
        if (loaded->entry == entry)
            part = loaded.get();
    }
    if (!part)
        part = &loadPart(target);
    auto story = std::make_unique<WordStory>(*part->names, std::vector<pugi::xml_node>{part->xml->root()},
                                             changeTracker(*part), &m_bindings, m_ids, m_languages.get());
    return story;
}

std::vector<Story *> WordDocument::textBoxes()
{
    std::vector<Story *> boxes;
    boxes.reserve(m_textBoxes.size());
    for (const auto &box : m_textBoxes)
        boxes.push_back(box.get());
    return boxes;
}

void WordDocument::setRevision(std::optional<Revision> revision)
{
    if (revision)
        requireXmlText(QStringLiteral("The author of the tracked changes"), revision->author);
    m_ids.revision = std::move(revision);
}

void WordDocument::saveAs(const core::SaveTarget &target, Compression compression)
{
    std::map<QString, QByteArray> replacements;
    for (const auto &part : m_parts) {
        if (part->changed)
            replacements.emplace(part->entry, part->xml->serialized());
    }
    m_bindings.addChangedParts(replacements);
    const ZipPackage::Compression method =
        compression == Compression::Fast ? ZipPackage::Compression::Store : ZipPackage::Compression::Full;
    writeFileAtomically(
        target,
        [&](QIODevice &device) {
            m_package.zip().rewriteTo(std::move(replacements), method, [&device](const char *data, qint64 size) {
                return device.write(data, size) == size;
            });
        },
        durabilityOf(compression));
    m_modified = false;
}

} // namespace orv::engine::ooxml
