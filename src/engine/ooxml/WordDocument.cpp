// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ooxml/WordDocument.h"

#include "engine/DocumentFile.h"
#include "engine/EngineError.h"
#include "engine/ooxml/StoryBuilder.h"

#include <algorithm>
#include <cstring>

namespace orv::engine::ooxml {

namespace {

// Pairs a content type that a main document part may have with the format name the document
// reports.
struct MainPartType
{
    const char *contentType;
    const char *formatName;
};

// open accepts a package only when its main part has one of these content types.
const MainPartType MainPartTypes[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", "Word document (.docx)"},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", "Word macro-enabled document (.docm)"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", "Word template (.dotx)"},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", "Word macro-enabled template (.dotm)"},
};

// Either of the two relationship types from the package root that name the main document part.
bool isOfficeDocumentRelationship(const QString &type)
{
    return type == QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument")
        || type == QLatin1String("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
}

// Reads a WordprocessingML on/off element. A missing element is off. An element without w:val is
// on. A w:val of "0", "false" or "off" is off, and any other value is on. For example,
// <w:titlePg/> is on and <w:titlePg w:val="0"/> is off.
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
    // Goes on into every element, a found text box content included, so a box nested in another
    // box is listed after it.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const WordNames::Tag tag = names.tagOf(child);
        // With skipFallbacks set, an mc:Fallback and everything below it is passed over.
        if (skipFallbacks && tag == WordNames::Tag::Fallback)
            continue;
        if (tag == WordNames::Tag::TxbxContent)
            out.push_back(child);
        contentsBelow(child, names, skipFallbacks, out);
    }
}

} // namespace

// Returns null when the data lacks [Content_Types].xml, which is a package check made before any
// relationship is read. Every other problem goes to failDocument, with the path as the document's
// name.
std::unique_ptr<WordDocument> WordDocument::open(const QString &path, const QByteArray &data)
{
    ZipPackage zip(data, path);
    if (!zip.contains(QStringLiteral("[Content_Types].xml")))
        return nullptr;
    OpcPackage package(std::move(zip));

    QString mainPart;
    // The first internal officeDocument relationship of the package root names the main part.
    // Others are ignored.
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
    // The loop has no break. Since the table's content types differ, at most one entry can match.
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
    // The main part is loaded first, so it is always m_parts.front(). findSections and
    // headerFooterStory rely on that.
    Part &main = loadPart(m_mainPartName);
    const WordNames &names = *main.names;
    const pugi::xml_node root = main.xml->root();
    // Both the Word namespace and a root element named w:document are required. Any other root
    // fails here, before any story is built.
    if (!names.hasWordNamespace() || std::strcmp(root.name(), names.w("document").c_str()) != 0)
        failDocument(documentName(), QStringLiteral("the main document part \"%1\" is not a WordprocessingML "
                                                    "document").arg(m_mainPartName));
    const pugi::xml_node body = root.child(names.body.c_str());
    if (!body)
        failDocument(documentName(), QStringLiteral("the main document part \"%1\" has no body").arg(m_mainPartName));
    // Strict files keep their format name, with this suffix added.
    if (names.isStrict())
        m_formatName += QStringLiteral(", Strict Open XML");

    // The languages must exist before any story is built, because every WordStory is given
    // m_languages.get().
    loadLanguages();
    m_main = std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{body}, changeTracker(main), &m_bindings,
                                         m_ids, m_languages.get());
    // The notes are numbered by their references anywhere in the main part; the walk for the text
    // boxes finds those in the body.
    NoteReferences references(names);
    // Root children are walked in document order, so note references are met in reading order. The
    // body's walk also gathers text boxes, while the other children only add references.
    for (const pugi::xml_node child : root.children()) {
        if (child == body)
            collectTextBoxes(body, main, references);
        else
            references.addBelow(child, names);
    }
    m_noteReferences = std::move(references);

    // The first page shows the first section's header and footer.
    m_sections = findSections();
    if (!m_sections.empty()) {
        const pugi::xml_node section = m_sections.front();
        const QString kind = isOn(section.child(names.titlePg.c_str()), names) ? QStringLiteral("first")
                                                                               : QStringLiteral("default");
        m_header = headerFooterStory(section, kind, true);
        m_footer = headerFooterStory(section, kind, false);
    }

    // A save copies the entries it does not change as they are stored, so a damaged one would pass
    // unseen into the new file: check the ones not read yet now.
    m_package.zip().verifyAll();
}

const QString &WordDocument::documentName() const
{
    return m_package.documentName();
}

// Only the first internal relationship ending in "/styles" whose part exists is tried. If reading
// it throws core::Failure, the document goes on without styles. loadPart appends nothing when the
// XmlPart fails, so m_parts stays unchanged.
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
    // Without a styles part, WordLanguages gets a null root and null names and works from m_marks
    // alone.
    m_languages = std::make_unique<WordLanguages>(root, styles ? styles->names.get() : nullptr, m_marks);
}

// Each call appends a new Part without checking for one already loaded. partStory and addNotes
// search m_parts by entry name first to avoid reading a part twice. Parts are held by unique_ptr,
// so the references handed out stay valid as the vector grows.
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

// The callback captures the part by reference, which relies on the address stability from
// loadPart. It marks both that part and the whole document as changed, so saveAs serializes the
// part.
std::function<void()> WordDocument::changeTracker(Part &part)
{
    return [this, &part] {
        part.changed = true;
        m_modified = true;
    };
}

// Scans every w:id attribute, in the prefix each part uses, across the parts loaded so far. A
// value that is not a number counts as 0. For example, ids 3 and 17 give 18, and a document with
// no ids gives 1.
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

void WordDocument::NoteReferences::add(pugi::xml_node reference, bool footnote)
{
    std::string id = reference.attribute(m_id.c_str()).value();
    if ((footnote ? m_seenFootnotes : m_seenEndnotes).insert(id).second)
        (footnote ? m_footnotes : m_endnotes).push_back(std::move(id));
}

// Stops at a reference element without looking inside it. Any other element is searched to any
// depth.
void WordDocument::NoteReferences::addBelow(pugi::xml_node node, const WordNames &names)
{
    const WordNames::Tag tag = names.tagOf(node);
    if (tag == WordNames::Tag::FootnoteReference || tag == WordNames::Tag::EndnoteReference) {
        add(node, tag == WordNames::Tag::FootnoteReference);
        return;
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            addBelow(child, names);
    }
}

// Walks part in document order. It records note references and makes one WordStory per text box,
// in the order the boxes are met, and that order numbers them in stories().
void WordDocument::collectTextBoxes(pugi::xml_node node, Part &part, NoteReferences &references)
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
        if (tag == WordNames::Tag::FootnoteReference || tag == WordNames::Tag::EndnoteReference) {
            references.add(child, tag == WordNames::Tag::FootnoteReference);
            continue;
        }
        // References are collected from both branches; the repeats are dropped by
        // NoteReferences::add.
        if (tag == WordNames::Tag::AlternateContent) {
            references.addBelow(child, names);
            // A drawing with a fallback copy: the n-th text box of the chosen branch and the n-th of
            // the fallback are the same text box.
            std::vector<pugi::xml_node> chosen;
            std::vector<pugi::xml_node> fallback;
            contentsBelow(chosenBranch(child, names), names, true, chosen);
            contentsBelow(child.child(names.fallback.c_str()), names, false, fallback);
            // When the chosen branch holds no text box, each fallback box becomes a story of its
            // own.
            if (chosen.empty()) {
                // Nothing in the chosen branch: text boxes that exist only as the fallback count.
                for (const pugi::xml_node box : fallback)
                    m_textBoxes.push_back(std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{box},
                                                                      changeTracker(part), &m_bindings, m_ids, m_languages.get()));
                continue;
            }
            // The copies are paired by position only when both branches hold the same number of
            // boxes. For example, 2 and 2 give two stories of two copies each, while 2 and 1 give
            // two stories holding only the chosen copy.
            for (size_t i = 0; i < chosen.size(); ++i) {
                std::vector<pugi::xml_node> copies{chosen[i]};
                if (chosen.size() == fallback.size())
                    copies.push_back(fallback[i]);
                m_textBoxes.push_back(std::make_unique<WordStory>(names, copies, changeTracker(part), &m_bindings, m_ids, m_languages.get()));
            }
            // The branches have been handled by contentsBelow, so the walk does not descend
            // further here.
            continue;
        }
        if (tag == WordNames::Tag::TxbxContent)
            m_textBoxes.push_back(std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{child},
                                                              changeTracker(part), &m_bindings, m_ids, m_languages.get()));
        // The walk also descends into a text box's content, which finds nested boxes and the note
        // references inside boxes.
        collectTextBoxes(child, part, references);
    }
}

// Lists the section properties in document order. These are the w:sectPr in the w:pPr of
// paragraphs that are direct children of the body, then the body's own final w:sectPr.
std::vector<pugi::xml_node> WordDocument::findSections() const
{
    const Part &main = *m_parts.front();
    const WordNames &names = *main.names;
    const pugi::xml_node body = main.xml->root().child(names.body.c_str());
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node p = body.child(names.p.c_str()); p; p = p.next_sibling(names.p.c_str())) {
        if (const pugi::xml_node section = p.child(names.pPr.c_str()).child(names.sectPr.c_str()))
            found.push_back(section);
    }
    if (const pugi::xml_node last = body.child(names.sectPr.c_str()))
        found.push_back(last);
    return found;
}

// Returns null when the section has no reference of the given kind. A reference whose relationship
// is missing or points outside the package goes to failDocument.
WordStory *WordDocument::headerFooterStory(pugi::xml_node section, const QString &kind, bool header)
{
    const WordNames &names = *m_parts.front()->names;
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
        // The loop has no break, so if ids repeated, the last internal match would be used.
        if (rel.id == relationshipId && !rel.external)
            target = rel.target;
    }
    if (target.isEmpty() || !m_package.hasPart(target))
        failDocument(documentName(), QStringLiteral("the %1 part of a section (relationship \"%2\") is missing")
                                         .arg(header ? QStringLiteral("header") : QStringLiteral("footer"),
                                              relationshipId));
    return partStory(target);
}

// Stories are cached by entry name, so a part reached from several references gives the same
// pointer. stories() drops repeated headers and footers by comparing those pointers.
WordStory *WordDocument::partStory(const QString &partName)
{
    const QString entry = m_package.entryName(partName);
    if (const auto made = m_partStories.find(entry); made != m_partStories.end())
        return made->second.get();
    // A part loaded earlier is reused rather than read again.
    Part *part = nullptr;
    for (const auto &loaded : m_parts) {
        if (loaded->entry == entry)
            part = loaded.get();
    }
    if (!part)
        part = &loadPart(partName);
    auto story = std::make_unique<WordStory>(*part->names, std::vector<pugi::xml_node>{part->xml->root()},
                                             changeTracker(*part), &m_bindings, m_ids, m_languages.get());
    WordStory *made = story.get();
    m_partStories.emplace(entry, std::move(story));
    return made;
}

// Returns an empty name when no internal footnotes or endnotes relationship exists, or when its
// part is absent. If several match, the last one wins.
QString WordDocument::notesPart(bool footnotes) const
{
    const char *relationshipEnd = footnotes ? "/footnotes" : "/endnotes";
    QString target;
    for (const OpcPackage::Relationship &rel : m_package.relationships(m_mainPartName)) {
        if (!rel.external && rel.type.endsWith(QLatin1String(relationshipEnd)))
            target = rel.target;
    }
    if (target.isEmpty() || !m_package.hasPart(target))
        return {};
    return target;
}

void WordDocument::addNotes(bool footnotes, const QString &target, const std::vector<std::string> &referenced,
                            std::vector<PlacedStory> &out)
{
    // The notes are numbered by their references in the main text; a note nothing refers to is
    // not shown, and the separators are no notes.
    if (target.isEmpty() || referenced.empty())
        return;

    Part *part = nullptr;
    const QString entry = m_package.entryName(target);
    for (const auto &loaded : m_parts) {
        if (loaded->entry == entry)
            part = loaded.get();
    }
    if (!part)
        part = &loadPart(target);
    const WordNames &names = *part->names;
    const std::string noteName = names.w(footnotes ? "footnote" : "endnote");
    const std::string idName = names.w("id");
    std::map<std::string, pugi::xml_node> notes;
    for (pugi::xml_node note = part->xml->root().child(noteName.c_str()); note;
         note = note.next_sibling(noteName.c_str())) {
        const char *type = note.attribute(names.type.c_str()).value();
        // Notes whose w:type is neither absent nor "normal", such as separators, are left out.
        if (*type && std::strcmp(type, "normal") != 0)
            continue;
        notes.emplace(note.attribute(idName.c_str()).value(), note);
    }
    // The numbers count only notes that are found. For example, references "2", "9" and "5", where
    // note 9 is missing, number note 2 as 1 and note 5 as 2.
    int number = 0;
    for (const std::string &id : referenced) {
        const auto note = notes.find(id);
        if (note == notes.end())
            continue;
        m_notes.push_back(std::make_unique<WordStory>(names, std::vector<pugi::xml_node>{note->second},
                                                      changeTracker(*part), &m_bindings, m_ids,
                                                      m_languages.get()));
        const StoryPlace::Kind kind = footnotes ? StoryPlace::Kind::Footnote : StoryPlace::Kind::Endnote;
        out.push_back({StoryPlace{kind, StoryPlace::Pages::Usual, ++number, {}}, m_notes.back().get()});
    }
}

// The list is built on the first call and cached in m_stories, so later calls return the same
// stories. The order is the main story, text boxes numbered from 1, footnotes, endnotes, then each
// section's headers and footers.
std::vector<PlacedStory> WordDocument::stories()
{
    if (m_stories)
        return *m_stories;
    using Kind = StoryPlace::Kind;
    using Pages = StoryPlace::Pages;
    std::vector<PlacedStory> all{{StoryPlace{}, m_main.get()}};
    int box = 0;
    for (const auto &story : m_textBoxes)
        all.push_back({StoryPlace{Kind::TextBox, Pages::Usual, ++box, {}}, story.get()});
    const QString footnotes = notesPart(true);
    const QString endnotes = notesPart(false);
    addNotes(true, footnotes, m_noteReferences->footnotes(), all);
    addNotes(false, endnotes, m_noteReferences->endnotes(), all);

    // A header or footer that several sections share (or that one section uses for several kinds
    // of page) is read once, under the first of them.
    std::vector<const Story *> seen;
    int number = 0;
    for (const pugi::xml_node section : m_sections) {
        ++number;
        // For each section, headers come first, then footers, each in the order first, even,
        // default. For example, a default header shared by sections 1 and 2 appears once, as
        // section 1's usual header.
        for (const bool header : {true, false}) {
            for (const auto &[kind, pages] : {std::pair{"first", Pages::First}, std::pair{"even", Pages::Even},
                                              std::pair{"default", Pages::Usual}}) {
                WordStory *story = headerFooterStory(section, QString::fromLatin1(kind), header);
                if (!story || std::find(seen.begin(), seen.end(), story) != seen.end())
                    continue;
                seen.push_back(story);
                all.push_back({StoryPlace{header ? Kind::Header : Kind::Footer, pages, number, {}}, story});
            }
        }
    }
    m_stories = all;
    return all;
}

std::vector<Story *> WordDocument::textBoxes()
{
    std::vector<Story *> boxes;
    boxes.reserve(m_textBoxes.size());
    for (const auto &box : m_textBoxes)
        boxes.push_back(box.get());
    return boxes;
}

// The author is checked with requireXmlText before it is stored. Passing no revision clears the
// stored one.
void WordDocument::setRevision(std::optional<Revision> revision)
{
    if (revision)
        requireXmlText(QStringLiteral("The author of the tracked changes"), revision->author);
    m_ids.revision = std::move(revision);
}

// Each story writes its edits back into its XML. This runs before serializing, and through the
// change trackers it marks the parts it touched.
void WordDocument::writeBackStories()
{
    if (m_main)
        m_main->writeBack();
    for (const auto &story : m_textBoxes)
        story->writeBack();
    for (const auto &story : m_notes)
        story->writeBack();
    for (const auto &[entry, story] : m_partStories)
        story->writeBack();
}

// Only parts marked changed are serialized again. The data bindings add their own changed parts,
// and every other entry is copied as stored.
void WordDocument::saveAs(const core::SaveTarget &target, Compression compression)
{
    writeBackStories();
    std::map<QString, QByteArray> replacements;
    for (const auto &part : m_parts) {
        if (part->changed)
            replacements.emplace(part->entry, part->xml->serialized());
    }
    m_bindings.addChangedParts(replacements);
    // Fast compression stores entries without compressing them; any other choice compresses fully.
    const ZipPackage::Compression method =
        compression == Compression::Fast ? ZipPackage::Compression::Store : ZipPackage::Compression::Full;
    writeFileAtomically(
        target,
        [&](QIODevice &device) {
            m_package.zip().rewriteTo(std::move(replacements), method, [&device](const char *data, qint64 size) {
                // A short write counts as a failure of the rewrite.
                return device.write(data, size) == size;
            });
        },
        durabilityOf(compression));
    // The document counts as unmodified only after writeFileAtomically has returned.
    m_modified = false;
}

} // namespace orv::engine::ooxml
