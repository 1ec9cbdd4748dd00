// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Document.h"
#include "engine/XmlPart.h"
#include "engine/ZipPackage.h"
#include "engine/odf/OdfNames.h"
#include "engine/odf/OdfStory.h"
#include "engine/odf/OdfTrackedChanges.h"

#include <map>
#include <memory>
#include <optional>

namespace orv::engine::odf {

// An OpenDocument text: a package (.odt, .ott) whose stories live in content.xml and, for headers
// and footers, styles.xml; or a flat document (.fodt), one XML file holding both. Saving writes the
// same kind of file: a package keeps every entry it did not change byte for byte (the mimetype entry
// first and stored, the manifest untouched); a flat document is written back whole.
class OdfDocument final : public Document
{
public:
    // The opener: null when the file is not OpenDocument text. Throws orv::Failure naming the
    // document when it is, but cannot be read (encrypted, damaged, another OpenDocument kind).
    static std::unique_ptr<Document> open(const QString &path, const QByteArray &head);

    ~OdfDocument() override;

    QString formatName() const override;
    Story &mainStory() override;
    std::vector<Story *> textBoxes() override;
    Story *currentPageHeader() override;
    Story *currentPageFooter() override;
    std::vector<PlacedStory> stories() override;
    bool isModified() const override { return m_modified; }
    void setRevision(std::optional<Revision> revision) override;
    void setReplaceFilter(MarkFilter filter) override { m_marks.setReplaceFilter(std::move(filter)); }
    void saveAs(const core::SaveTarget &target, Compression compression) override;

private:
    struct Part
    {
        std::unique_ptr<XmlPart> xml;
        std::unique_ptr<OdfNames> names;
        bool changed = false;
    };

    OdfDocument(QString path, QString formatName);
    static std::unique_ptr<Document> openPackage(const QString &path, QByteArray data);
    static std::unique_ptr<Document> openFlat(const QString &path, QByteArray data);

    // The part holding master pages and common styles (styles.xml, or the flat document).
    Part &stylesPart();
    // The language marks of the stories kept in part (content.xml, or styles.xml for headers and footers).
    OdfLanguages *languagesOf(Part &part);
    std::function<void()> markChanged(Part &part);
    pugi::xml_node officeText() const;
    void loadHeaderAndFooter();
    // Every story's replacements into the XML, before the parts are written.
    void writeBackStories();
    // The story of a header or footer element, made once for every caller.
    OdfStory *pageStory(pugi::xml_node element, Part &part);
    struct NoteBodies
    {
        std::vector<pugi::xml_node> footnotes;
        std::vector<pugi::xml_node> endnotes;
    };
    // One walk over the text for what lies outside its main story: the text boxes (made into
    // m_textBoxes unless already made) and, when notes is given, the bodies of the notes.
    void collectBoxesAndNotes(NoteBodies *notes);
    // The footnotes and endnotes of the text, each kind numbered in document order.
    void addNotes(const NoteBodies &notes, std::vector<PlacedStory> &out);
    // Every page style's headers and footers that are shown.
    void addHeadersAndFooters(std::vector<PlacedStory> &out);
    QString firstPageMasterName();
    QSet<QString> takenIds();

    QString m_path;
    QString m_formatName;
    std::optional<ZipPackage> m_package; // empty for a flat document
    Part m_content;
    Part m_styles; // unused for a flat document
    bool m_modified = false;
    OdfRevisions m_revisions{[this] { return takenIds(); }};
    TextMarks m_marks;
    std::unique_ptr<OdfLanguages> m_contentLanguages;
    std::unique_ptr<OdfLanguages> m_stylesLanguages;

    std::unique_ptr<OdfStory> m_main;
    std::optional<std::vector<std::unique_ptr<OdfStory>>> m_textBoxes;
    bool m_headerFooterLoaded = false;
    std::map<const void *, std::unique_ptr<OdfStory>> m_pageStories; // by element
    std::vector<std::unique_ptr<OdfStory>> m_notes;
    std::optional<std::vector<PlacedStory>> m_stories;
    OdfStory *m_header = nullptr;
    OdfStory *m_footer = nullptr;
};

} // namespace orv::engine::odf
