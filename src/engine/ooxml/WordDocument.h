// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Document.h"
#include "engine/XmlPart.h"
#include "engine/ooxml/DataBindings.h"
#include "engine/ooxml/OpcPackage.h"
#include "engine/ooxml/WordNames.h"
#include "engine/ooxml/WordStory.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace orv::engine::ooxml {

// A WordprocessingML document (.docx, .docm, .dotx, .dotm; transitional or Strict): the main story,
// its text boxes, footnotes and endnotes, and every section's headers and footers, over the package
// it came in. Only the parts these stories live in are parsed; a save writes the parts that changed
// and copies every other entry as it is stored.
class WordDocument : public Document
{
public:
    // Opens the package held in data. Returns null when data is a zip but not an Open Packaging
    // package at all (so another format may claim it). Throws orv::Failure naming path and cause.
    static std::unique_ptr<WordDocument> open(const QString &path, const QByteArray &data);

    QString formatName() const override { return m_formatName; }
    Story &mainStory() override { return *m_main; }
    std::vector<Story *> textBoxes() override;
    Story *currentPageHeader() override { return m_header; }
    Story *currentPageFooter() override { return m_footer; }
    std::vector<PlacedStory> stories() override;
    bool isModified() const override { return m_modified; }
    void setRevision(std::optional<Revision> revision) override;
    void setReplaceFilter(MarkFilter filter) override { m_marks.setReplaceFilter(std::move(filter)); }
    void saveAs(const core::SaveTarget &target, Compression compression) override;

private:
    struct Part
    {
        QString entry;
        std::unique_ptr<XmlPart> xml;
        std::unique_ptr<WordNames> names;
        bool changed = false; // differs from the bytes in the package
    };

    WordDocument(OpcPackage package, QString mainPartName, QString formatName);
    const QString &documentName() const;
    Part &loadPart(const QString &partName);
    void loadLanguages();
    // Every story's replacements into the XML, before the parts are written.
    void writeBackStories();
    // The ids of the footnotes and of the endnotes the main part refers to, each in the order of
    // its first reference.
    class NoteReferences
    {
    public:
        explicit NoteReferences(const WordNames &names) : m_id(names.w("id")) {}
        void add(pugi::xml_node reference, bool footnote);
        // Every reference at or below node.
        void addBelow(pugi::xml_node node, const WordNames &names);
        const std::vector<std::string> &footnotes() const { return m_footnotes; }
        const std::vector<std::string> &endnotes() const { return m_endnotes; }

    private:
        std::string m_id;
        std::vector<std::string> m_footnotes;
        std::vector<std::string> m_endnotes;
        std::unordered_set<std::string> m_seenFootnotes;
        std::unordered_set<std::string> m_seenEndnotes;
    };
    // Collects the text boxes below node and, on the same walk, the note references.
    void collectTextBoxes(pugi::xml_node node, Part &part, NoteReferences &references);
    // The sections' properties in document order (the body's own last).
    std::vector<pugi::xml_node> findSections() const;
    // The header or footer a section refers to for kind ("first", "even", "default"); null when none.
    WordStory *headerFooterStory(pugi::xml_node section, const QString &kind, bool header);
    // The story of a whole part (a header or a footer), made once however many sections share it.
    WordStory *partStory(const QString &partName);
    // The notes part of the main part's relationships; empty when there is none.
    QString notesPart(bool footnotes) const;
    // The footnotes or endnotes the main text refers to (referenced: their ids in the order of their
    // references) from the notes part target.
    void addNotes(bool footnotes, const QString &target, const std::vector<std::string> &referenced,
                  std::vector<PlacedStory> &out);
    std::function<void()> changeTracker(Part &part);
    long long firstFreeRevisionId() const;

    OpcPackage m_package;
    QString m_mainPartName;
    DataBindings m_bindings;
    QString m_formatName;
    std::vector<std::unique_ptr<Part>> m_parts;
    RevisionIds m_ids{[this] { return firstFreeRevisionId(); }};
    TextMarks m_marks;
    std::unique_ptr<WordLanguages> m_languages;
    std::unique_ptr<WordStory> m_main;
    std::vector<std::unique_ptr<WordStory>> m_textBoxes;
    std::map<QString, std::unique_ptr<WordStory>> m_partStories; // by package entry
    std::vector<std::unique_ptr<WordStory>> m_notes;
    std::optional<NoteReferences> m_noteReferences; // found while the text boxes are collected
    std::vector<pugi::xml_node> m_sections;
    std::optional<std::vector<PlacedStory>> m_stories;
    WordStory *m_header = nullptr;
    WordStory *m_footer = nullptr;
    bool m_modified = false;
};

} // namespace orv::engine::ooxml
