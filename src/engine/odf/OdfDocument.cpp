// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/odf/OdfDocument.h"

#include "engine/DocumentFile.h"
#include "engine/EngineError.h"
#include "engine/odf/OdfStoryBuilder.h"

#include <QFileInfo>

namespace orv::engine::odf {

namespace {

// Only these two media types are accepted in full. AnyOdfMediaType is a prefix that tells any
// OpenDocument package apart from other zips.
constexpr char TextMediaType[] = "application/vnd.oasis.opendocument.text";
constexpr char TemplateMediaType[] = "application/vnd.oasis.opendocument.text-template";
constexpr char AnyOdfMediaType[] = "application/vnd.oasis.opendocument.";

// Matches by suffix with case ignored, so .ODT counts and .zip does not. Callers use a match to
// turn "not ours" into a failure instead of nullptr.
bool hasOdfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("odt") || suffix == QLatin1String("ott") || suffix == QLatin1String("fodt");
}

// The first non-blank bytes after an optional byte-order mark.
QByteArray significantStart(const QByteArray &head)
{
    QByteArray start = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    return start.trimmed();
}

// Depth-first over element children, comparing local names so that any namespace prefix matches;
// node itself is not tested.
bool anyDescendantNamed(pugi::xml_node node, const char *local)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(OdfNames::localName(child), local) == 0 || anyDescendantNamed(child, local))
            return true;
    }
    return false;
}

// Rejects what a text document cannot be; returns the format's name for people.
QString checkMediaType(const QString &path, const QByteArray &type, bool flat)
{
    // The flat flag only chooses the name of a text document; a template has one name either way.
    // Any other type throws, quoting at most its first 100 bytes.
    if (type == TextMediaType)
        return flat ? QStringLiteral("Flat OpenDocument text (.fodt)") : QStringLiteral("OpenDocument text (.odt)");
    if (type == TemplateMediaType)
        return QStringLiteral("OpenDocument text template (.ott)");
    failDocument(path, QStringLiteral("it is an OpenDocument file of the type \"%1\", not a text document")
                           .arg(QString::fromUtf8(type.left(100))));
}

// Searches only the direct children of container for a style:style with this family and name. A
// null container yields a null node.
pugi::xml_node findStyle(pugi::xml_node container, const OdfNames &n, const char *family, const char *name)
{
    for (pugi::xml_node style : container.children()) {
        if (OdfNames::is(style, n.styleStyle) && std::strcmp(style.attribute(n.family.c_str()).value(), family) == 0
            && std::strcmp(style.attribute(n.styleName.c_str()).value(), name) == 0)
            return style;
    }
    return {};
}

} // namespace

std::unique_ptr<Document> OdfDocument::open(const QString &path, const QByteArray &head)
{
    // There are three routes: a zip goes to openPackage, XML naming the office namespace goes to
    // openFlat, and anything else gives nullptr so that other openers can try. The last route
    // fails instead when the file's name claims OpenDocument.
    if (head.startsWith("PK\x03\x04")) {
        // A package stores its "mimetype" entry first; a zip without one is ours only by name.
        if (head.mid(30, 8) != "mimetype" && !hasOdfName(path))
            return nullptr;
        return openPackage(path, readDocumentFile(path));
    }
    const QByteArray start = significantStart(head);
    // Both tests look only at head, so the namespace must appear within the bytes read so far.
    if (start.startsWith('<') && head.contains(OdfNames::OfficeNs))
        return openFlat(path, readDocumentFile(path));
    // Word binaries and RTF are recognised by the converter's opener, whatever their name.
    if (hasOdfName(path) && !head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") && !head.startsWith("{\\rtf"))
        failDocument(path, QStringLiteral("it has an OpenDocument name but is not an OpenDocument file (%1)")
                               .arg(QFileInfo(path).suffix().toLower() == QLatin1String("fodt")
                                        ? QStringLiteral("not OpenDocument XML")
                                        : QStringLiteral("not a zip package")));
    return nullptr;
}

std::unique_ptr<Document> OdfDocument::openPackage(const QString &path, QByteArray data)
{
    ZipPackage zip(std::move(data), path);
    const QString manifestName = QStringLiteral("META-INF/manifest.xml");
    // A zip with neither entry is left to other openers unless its name says OpenDocument.
    if (!zip.contains(QStringLiteral("mimetype")) && !zip.contains(manifestName)) {
        if (!hasOdfName(path))
            return nullptr;
        failDocument(path, QStringLiteral("it is a zip package but not an OpenDocument file (no mimetype entry)"));
    }

    // Only the manifest stays readable in an encrypted package; it says which parts are encrypted.
    QByteArray type = zip.contains(QStringLiteral("mimetype")) ? zip.read(QStringLiteral("mimetype")).trimmed() : QByteArray();
    // The manifest is parsed within the package's memory budget and checked for encryption before
    // the media type is judged. An encrypted .odt therefore gets the password message.
    if (zip.contains(manifestName)) {
        const XmlPart manifest(zip.read(manifestName), manifestName, path, zip.budget());
        if (anyDescendantNamed(manifest.root(), "encryption-data"))
            failDocument(path, QStringLiteral("it is password-protected (encrypted OpenDocument); remove the password "
                                              "in the word processor first"));
        if (type.isEmpty()) {
            // With no mimetype entry, the type comes from the manifest:media-type of the
            // file-entry that has an attribute holding "/".
            for (pugi::xml_node entry : manifest.root().children()) {
                if (std::strcmp(OdfNames::localName(entry), "file-entry") == 0) {
                    for (pugi::xml_attribute attribute : entry.attributes()) {
                        if (std::strcmp(attribute.value(), "/") == 0)
                            type = entry.attribute("manifest:media-type").value();
                    }
                }
            }
        }
    }
    // Example: a zip whose type is not an OpenDocument one gives nullptr when named report.zip,
    // and fails when named report.odt.
    if (!type.startsWith(AnyOdfMediaType)) {
        if (!hasOdfName(path))
            return nullptr;
        failDocument(path, QStringLiteral("it is a zip package but not an OpenDocument file"));
    }
    const QString formatName = checkMediaType(path, type, false);
    if (!zip.contains(QStringLiteral("content.xml")))
        failDocument(path, QStringLiteral("the package has no content.xml"));

    // The content tree and its names are set before the package is kept, since officeText() reads
    // both.
    std::unique_ptr<OdfDocument> document(new OdfDocument(path, formatName));
    const QString contentName = zip.findEntry(QStringLiteral("content.xml"));
    document->m_content.xml = std::make_unique<XmlPart>(zip.read(contentName), contentName, path, zip.budget());
    document->m_content.names = std::make_unique<OdfNames>(document->m_content.xml->root());
    document->m_package.emplace(std::move(zip));
    if (!document->officeText())
        failDocument(path, QStringLiteral("content.xml has no text body (office:text)"));
    // A save copies the entries it does not change as they are stored, so a damaged one would pass
    // unseen into the new file: check the ones not read yet now.
    document->m_package->verifyAll();
    return document;
}

std::unique_ptr<Document> OdfDocument::openFlat(const QString &path, QByteArray data)
{
    // The file is held, parsed in a copy, and written back on a save.
    MemoryBudget budget;
    // Example: a 10 MB file takes 30 MB of the budget; a refusal states the file's size.
    if (!budget.take(3 * data.size()))
        failDocument(path, budget.refusal(QStringLiteral("the file is %1").arg(MemoryBudget::sizeText(data.size()))));
    auto part = std::make_unique<XmlPart>(data, QFileInfo(path).fileName(), path, budget);
    auto names = std::make_unique<OdfNames>(part->root());
    // The root must be office:document in the names the file itself declares. Other XML is left to
    // other openers unless it has an OpenDocument name.
    if (!OdfNames::is(part->root(), names->office("document"))) {
        if (!hasOdfName(path))
            return nullptr;
        failDocument(path, QStringLiteral("it is XML but not a flat OpenDocument file (its root is \"%1\")")
                               .arg(QString::fromUtf8(part->root().name())));
    }
    const QByteArray type = part->root().attribute(names->office("mimetype").c_str()).value();
    // A flat file without office:mimetype is taken for a text document.
    const QString formatName = checkMediaType(path, type.isEmpty() ? QByteArray(TextMediaType) : type, true);

    std::unique_ptr<OdfDocument> document(new OdfDocument(path, formatName));
    document->m_content.xml = std::move(part);
    document->m_content.names = std::move(names);
    if (!document->officeText())
        failDocument(path, QStringLiteral("the document has no text body (office:text)"));
    return document;
}

OdfDocument::OdfDocument(QString path, QString formatName) : m_path(std::move(path)), m_formatName(std::move(formatName))
{
}

OdfDocument::~OdfDocument() = default;

QString OdfDocument::formatName() const
{
    return m_formatName;
}

pugi::xml_node OdfDocument::officeText() const
{
    const OdfNames &n = *m_content.names;
    // Yields a null node when office:body or office:text is missing; both openers fail on that.
    return m_content.xml->root().child(n.body.c_str()).child(n.officeText.c_str());
}

std::function<void()> OdfDocument::markChanged(Part &part)
{
    // Captures this and the part by reference. A story built from a part thus flags that part for
    // rewriting on save and the document as modified.
    return [this, &part] {
        part.changed = true;
        m_modified = true;
    };
}

Story &OdfDocument::mainStory()
{
    // Built on the first call; the same story then holds its edits until writeBackStories.
    if (!m_main)
        m_main = std::make_unique<OdfStory>(*m_content.names, officeText(), markChanged(m_content), m_revisions,
                                            officeText(), languagesOf(m_content));
    return *m_main;
}

std::vector<Story *> OdfDocument::textBoxes()
{
    // Collected with no note sink, so notes and annotations are skipped entirely on this path.
    if (!m_textBoxes)
        collectBoxesAndNotes(nullptr);
    std::vector<Story *> boxes;
    for (const auto &story : *m_textBoxes)
        boxes.push_back(story.get());
    return boxes;
}

void OdfDocument::collectBoxesAndNotes(NoteBodies *notes)
{
    const OdfNames &n = *m_content.names;
    // Text boxes are gathered only on the first collection. A later call, as from stories(),
    // gathers only notes and keeps the existing box stories.
    const bool boxes = !m_textBoxes;
    std::vector<std::unique_ptr<OdfStory>> stories;
    const std::string noteClass = n.text("note-class");
    const std::string noteBody = n.text("note-body");
    // Document order; a text box inside another one comes after it. Both kinds of box hold
    // paragraphs: a frame's draw:text-box, and a drawn shape (draw:custom-shape, as LibreOffice
    // writes its text boxes) with its text:p directly inside. Notes stand anywhere (text boxes,
    // tables, sections, annotations); no text box is searched for in notes and annotations. The
    // tracked-changes record holds deleted text, which is not part of the document.
    const auto collect = [&](pugi::xml_node parent, bool inAnnotation, auto &&self) -> void {
        for (pugi::xml_node child : parent.children()) {
            if (child.type() != pugi::node_element || OdfNames::is(child, n.trackedChanges))
                continue;
            if (OdfNames::is(child, n.note)) {
                // A note's body is never walked, so text boxes inside notes are never listed; with
                // no sink the whole note is skipped.
                if (!notes)
                    continue;
                const bool endnote = std::strcmp(child.attribute(noteClass.c_str()).value(), "endnote") == 0;
                if (const pugi::xml_node body = child.child(noteBody.c_str()))
                    (endnote ? notes->endnotes : notes->footnotes).push_back(body);
                continue;
            }
            const bool annotation = OdfNames::is(child, n.annotation);
            // Without a sink, annotations are skipped with their content. With one, they are
            // walked for notes but yield no boxes, through inAnnotation.
            if (annotation && !notes)
                continue;
            // A box is added before its children are walked, which puts an outer box ahead of the
            // boxes nested in it.
            if (boxes && !inAnnotation && (OdfNames::is(child, n.textBox) || OdfNames::is(child, n.customShape)))
                stories.push_back(std::make_unique<OdfStory>(n, child, markChanged(m_content), m_revisions,
                                                             officeText(), languagesOf(m_content)));
            self(child, inAnnotation || annotation, self);
        }
    };
    collect(officeText(), false, collect);
    if (boxes)
        m_textBoxes = std::move(stories);
}

OdfLanguages *OdfDocument::languagesOf(Part &part)
{
    // There is one cache per slot: the content part fills m_contentLanguages and any other part
    // fills m_stylesLanguages. For a flat file stylesPart() is the content part itself.
    std::unique_ptr<OdfLanguages> &languages = &part == &m_content ? m_contentLanguages : m_stylesLanguages;
    if (!languages) {
        const Part &styles = stylesPart();
        languages = std::make_unique<OdfLanguages>(part.xml->root(), *part.names,
                                                   styles.xml ? styles.xml->root() : pugi::xml_node(),
                                                   styles.names.get(), m_marks);
    }
    return languages.get();
}

OdfDocument::Part &OdfDocument::stylesPart()
{
    // A flat file keeps its styles in its one XML tree, so the content part serves. A package
    // without styles.xml gets m_styles with a null xml, which callers test; the entry is then
    // looked up again on each call.
    if (!m_package)
        return m_content;
    if (!m_styles.xml) {
        const QString name = m_package->findEntry(QStringLiteral("styles.xml"));
        if (name.isEmpty())
            return m_styles;
        m_styles.xml = std::make_unique<XmlPart>(m_package->read(name), name, m_path, m_package->budget());
        m_styles.names = std::make_unique<OdfNames>(m_styles.xml->root());
    }
    return m_styles;
}

QString OdfDocument::firstPageMasterName()
{
    const OdfNames &n = *m_content.names;
    // The first paragraph, heading or table of the body, wherever lists and sections put it.
    pugi::xml_node first;
    // Depth-first, skipping what isOutsideStory marks, and stopping at the first p, h or table
    // element.
    const auto find = [&](pugi::xml_node parent, auto &&self) -> bool {
        for (pugi::xml_node child : parent.children()) {
            if (child.type() != pugi::node_element || isOutsideStory(child, n))
                continue;
            if (OdfNames::is(child, n.p) || OdfNames::is(child, n.h) || OdfNames::is(child, n.table_)) {
                first = child;
                return true;
            }
            if (self(child, self))
                return true;
        }
        return false;
    };
    if (!find(officeText(), find))
        return {};

    const bool isTable = OdfNames::is(first, n.table_);
    const char *family = isTable ? "table" : "paragraph";
    std::string name = first.attribute((isTable ? n.tableStyleName : n.paraStyleName).c_str()).value();
    const pugi::xml_node contentStyles = m_content.xml->root().child(n.automaticStyles.c_str());
    const Part &styles = stylesPart();
    const pugi::xml_node commonStyles =
        styles.xml ? styles.xml->root().child(styles.names->styles.c_str()) : pugi::xml_node();
    // Automatic styles first, then the named styles they derive from.
    for (int depth = 0; depth < 32 && !name.empty(); ++depth) {
        pugi::xml_node style = findStyle(contentStyles, n, family, name.c_str());
        const OdfNames *names = &n;
        if (!style && styles.names) {
            style = findStyle(commonStyles, *styles.names, family, name.c_str());
            names = styles.names.get();
        }
        if (!style)
            break;
        const char *master = style.attribute(names->masterPageName.c_str()).value();
        if (*master)
            return QString::fromUtf8(master);
        // An empty or missing parent name ends the loop.
        name = style.attribute(names->parentStyleName.c_str()).value();
    }
    return {};
}

void OdfDocument::loadHeaderAndFooter()
{
    if (m_headerFooterLoaded)
        return;
    // Set before any work, so a missing styles part or master page is not looked for again.
    m_headerFooterLoaded = true;
    const QString masterName = firstPageMasterName();
    Part &part = stylesPart();
    if (!part.xml)
        return;
    const OdfNames &n = *part.names;
    const pugi::xml_node masters = part.xml->root().child(n.masterStyles.c_str());
    pugi::xml_node master, standard, firstMaster;
    for (pugi::xml_node page : masters.children(n.masterPage.c_str())) {
        const QString name = QString::fromUtf8(page.attribute(n.styleName.c_str()).value());
        if (!firstMaster)
            firstMaster = page;
        if (!masterName.isEmpty() && name == masterName)
            master = page;
        if (name == QLatin1String("Standard"))
            standard = page;
    }
    // The fallback order is the first paragraph's master page, then Standard, then the first
    // master page listed.
    if (!master)
        master = standard ? standard : firstMaster;
    if (!master)
        return;

    // The first page shows its own header when the master page defines one, else the usual one.
    const auto shown = [&](const std::string &firstName, const std::string &usualName) -> pugi::xml_node {
        pugi::xml_node element = master.child(firstName.c_str());
        if (!element)
            element = master.child(usualName.c_str());
        // A first-page header that is switched off hides the header even when a usual one exists.
        if (element && std::strcmp(element.attribute(n.display.c_str()).value(), "false") == 0)
            return {};
        return element;
    };
    if (const pugi::xml_node header = shown(n.headerFirst, n.header))
        m_header = pageStory(header, part);
    if (const pugi::xml_node footer = shown(n.footerFirst, n.footer))
        m_footer = pageStory(footer, part);
}

OdfStory *OdfDocument::pageStory(pugi::xml_node element, Part &part)
{
    // Keyed by the pugixml node's identity, so each header or footer element gets one story,
    // whichever caller asks first.
    const void *key = element.internal_object();
    if (const auto made = m_pageStories.find(key); made != m_pageStories.end())
        return made->second.get();
    auto story = std::make_unique<OdfStory>(*part.names, element, markChanged(part), m_revisions, element,
                                            languagesOf(part));
    OdfStory *made = story.get();
    m_pageStories.emplace(key, std::move(story));
    return made;
}

void OdfDocument::addNotes(const NoteBodies &notes, std::vector<PlacedStory> &out)
{
    const OdfNames &n = *m_content.names;
    // Footnotes and endnotes are numbered separately from 1 in document order: three footnotes and
    // one endnote give Footnote 1 to 3 and Endnote 1.
    for (const bool endnote : {false, true}) {
        int number = 0;
        for (const pugi::xml_node body : endnote ? notes.endnotes : notes.footnotes) {
            m_notes.push_back(std::make_unique<OdfStory>(n, body, markChanged(m_content), m_revisions, officeText(),
                                                         languagesOf(m_content)));
            const StoryPlace::Kind kind = endnote ? StoryPlace::Kind::Endnote : StoryPlace::Kind::Footnote;
            out.push_back({StoryPlace{kind, StoryPlace::Pages::Usual, ++number, {}}, m_notes.back().get()});
        }
    }
}

void OdfDocument::addHeadersAndFooters(std::vector<PlacedStory> &out)
{
    Part &part = stylesPart();
    if (!part.xml)
        return;
    const OdfNames &n = *part.names;
    using Pages = StoryPlace::Pages;
    const std::pair<std::string, Pages> headers[] = {
        {n.headerFirst, Pages::First}, {n.style("header-left"), Pages::Even}, {n.header, Pages::Usual}};
    const std::pair<std::string, Pages> footers[] = {
        {n.footerFirst, Pages::First}, {n.style("footer-left"), Pages::Even}, {n.footer, Pages::Usual}};
    const std::string displayName = n.style("display-name");
    const pugi::xml_node masters = part.xml->root().child(n.masterStyles.c_str());
    for (pugi::xml_node page : masters.children(n.masterPage.c_str())) {
        // A place names its master page by display-name, falling back to style:name.
        QString name = QString::fromUtf8(page.attribute(displayName.c_str()).value());
        if (name.isEmpty())
            name = QString::fromUtf8(page.attribute(n.styleName.c_str()).value());
        for (const bool header : {true, false}) {
            // For each master page, headers come before footers, each in the order first page,
            // even (left) pages, usual pages; their number stays 0.
            for (const auto &[element, pages] : header ? headers : footers) {
                const pugi::xml_node found = page.child(element.c_str());
                // A header or footer switched off is not shown on any page.
                if (!found || std::strcmp(found.attribute(n.display.c_str()).value(), "false") == 0)
                    continue;
                StoryPlace place{header ? StoryPlace::Kind::Header : StoryPlace::Kind::Footer, pages, 0, name};
                out.push_back({place, pageStory(found, part)});
            }
        }
    }
}

std::vector<PlacedStory> OdfDocument::stories()
{
    // Computed once; later calls return copies of the cached list.
    if (m_stories)
        return *m_stories;
    loadHeaderAndFooter(); // the first page's, so both ways to a header share one story
    // The order is the main story, text boxes numbered from 1, footnotes, endnotes, then the
    // headers and footers of every master page.
    std::vector<PlacedStory> all{{StoryPlace{}, &mainStory()}};
    NoteBodies notes;
    // Runs before textBoxes(), so that one walk gathers boxes and notes together when no boxes
    // were collected yet.
    collectBoxesAndNotes(&notes);
    int box = 0;
    for (Story *story : textBoxes())
        all.push_back({StoryPlace{StoryPlace::Kind::TextBox, StoryPlace::Pages::Usual, ++box, {}}, story});
    addNotes(notes, all);
    addHeadersAndFooters(all);
    m_stories = all;
    return all;
}

QSet<QString> OdfDocument::takenIds()
{
    // Change ids share their values with xml:id, which must be unique; any id-like attribute
    // of the loaded parts is avoided.
    QSet<QString> taken;
    // Walks the descendants of a part's root. Any attribute whose qualified name ends in "id"
    // counts: xml:id and text:change-id match, while text:name does not.
    const auto collect = [&taken](pugi::xml_node node, auto &&self) -> void {
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            for (const pugi::xml_attribute attribute : child.attributes()) {
                const char *name = attribute.name();
                const size_t length = std::strlen(name);
                if (length >= 2 && std::strcmp(name + length - 2, "id") == 0)
                    taken.insert(QString::fromUtf8(attribute.value()));
            }
            self(child, self);
        }
    };
    collect(m_content.xml->root(), collect);
    // For a flat file stylesPart() is the content part, which has been walked already.
    if (const Part &styles = stylesPart(); styles.xml && &styles != &m_content)
        collect(styles.xml->root(), collect);
    return taken;
}

Story *OdfDocument::currentPageHeader()
{
    // Returns null when the chosen master page shows no header or there is no styles part.
    loadHeaderAndFooter();
    return m_header;
}

Story *OdfDocument::currentPageFooter()
{
    loadHeaderAndFooter();
    return m_footer;
}

void OdfDocument::setRevision(std::optional<Revision> revision)
{
    // The author is checked with requireXmlText before the revision is stored.
    if (revision)
        requireXmlText(QStringLiteral("The author of the tracked changes"), revision->author);
    m_revisions.revision = std::move(revision);
}

void OdfDocument::writeBackStories()
{
    // Every story built so far copies its edits into its XML tree; stories never built hold none.
    // This must run before any part is serialized.
    if (m_main)
        m_main->writeBack();
    if (m_textBoxes) {
        for (const auto &story : *m_textBoxes)
            story->writeBack();
    }
    for (const auto &[element, story] : m_pageStories)
        story->writeBack();
    for (const auto &story : m_notes)
        story->writeBack();
}

void OdfDocument::saveAs(const core::SaveTarget &target, Compression compression)
{
    writeBackStories();
    // A flat file is one XML tree, written whole.
    if (!m_package) {
        writeFileAtomically(target, m_content.xml->serialized(), durabilityOf(compression));
        m_modified = false;
        return;
    }
    // Only the parts a replacement changed are written anew; every other entry keeps its bytes.
    std::map<QString, QByteArray> replacements;
    // Only flagged parts are serialized. A save with nothing flagged rewrites the package with no
    // replacements.
    if (m_content.changed)
        replacements.emplace(m_content.xml->name(), m_content.xml->serialized());
    if (m_styles.changed && m_styles.xml)
        replacements.emplace(m_styles.xml->name(), m_styles.xml->serialized());
    // Fast selects the zip's fast compression; any other value selects full compression.
    const QByteArray bytes = m_package->rewritten(
        replacements, compression == Compression::Fast ? ZipPackage::Compression::Fast : ZipPackage::Compression::Full);
    writeFileAtomically(target, bytes, durabilityOf(compression));
    // Cleared only after the write returns, so a write that throws leaves the document modified.
    m_modified = false;
}

} // namespace orv::engine::odf
