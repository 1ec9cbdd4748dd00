// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SaveTarget.h"
#include "engine/Document.h"
#include "engine/TextMarks.h"
#include "word/DocumentSource.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orv::word {

// One story of a document as the scan reads it: where it is ("" for the main text, "Footnote 3",
// "Header of section 2", see engine::StoryPlace::label), its text and that text's language and
// "do not check" marks (see engine::Story::markedSpans).
struct StoryText
{
    QString label;
    QString text;
    std::vector<engine::MarkedSpan> marks;
};

// The matches a replace-all left alone, for each reason.
struct SkippedPlaces
{
    int boundControls = 0; // in content controls bound to data that cannot be resolved
    int insertions = 0;    // tracked changes: inside someone's tracked insertion
    int fields = 0;        // tracked changes: in a field's result or text bound to data
};

// One document opened for the run's work: its stories, replace-alls over all of them, and keeping
// or saving the result. Changes that were neither kept nor saved are discarded when the session
// ends, so a failed step never leaves a half-changed document for the next session of the same
// file. Failures throw orv::Failure naming the document and the cause.
class DocumentSession
{
public:
    // Opens the document at path through source.
    DocumentSession(std::shared_ptr<DocumentSource> source, QString path);
    ~DocumentSession();
    DocumentSession(const DocumentSession &) = delete;
    DocumentSession &operator=(const DocumentSession &) = delete;

    // The main story's text: paragraphs end with "\r", cells and rows with "\r\a".
    QString mainText() const;
    // The language and "do not check" marks of the main story's text.
    std::vector<engine::MarkedSpan> mainMarks() const;
    // Every story, in the order engine::Document::stories gives.
    QList<StoryText> stories() const;

    // What one replace-all did.
    struct Replaced
    {
        int places = 0; // how many places changed
        SkippedPlaces skipped;
    };
    // Replaces word by replacement (words on their own, letter case ignored and adjusted) through
    // every story of the document, in the order engine::Document::stories gives. With a revision,
    // each replacement is a tracked change by its author at its time. Only text whose mark passes
    // where is changed (none: any), never text marked "do not check".
    Replaced replaceEverywhere(const QString &word, const QString &replacement,
                               const std::optional<engine::Revision> &revision, const engine::MarkFilter &where = {});

    // Keeps the changes for the file the document came from without writing it: the next session
    // of that file gets them, and a save elsewhere writes them (see DocumentSource::hold).
    void keep();

    // Writes the document to the target in its own format, atomically; the file it came from is
    // unchanged.
    void saveAs(const core::SaveTarget &target, engine::Document::Compression compression);

private:
    std::shared_ptr<DocumentSource> m_source;
    QString m_path;
    std::shared_ptr<engine::Document> m_document;
    bool m_unsaved = false; // changed since opened, kept or saved
};

} // namespace orv::word
