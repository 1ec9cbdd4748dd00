// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TextMarks.h"
#include "core/SaveTarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "engine/StoryPlace.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The document engine's format-neutral surface. Each format (OOXML WordprocessingML, OpenDocument text,
// legacy formats through a converter) implements Document and registers an opener; the document
// session (word::DocumentSession) and the document operations use nothing else.
namespace orv::engine {

// Who made the replacements and when, for documents that record them as tracked changes.
struct Revision
{
    QString author;
    QDateTime date; // in UTC
};

// One story of a document: the main text, one text box, a header or a footer.
class Story
{
public:
    virtual ~Story() = default;

    // The story's text as a word processor gives it: paragraphs end with "\r", table cells and rows
    // with "\r\a", tabs "\t", manual line breaks "\v", page breaks "\f".
    virtual QString text() const = 0;

    // Replaces every match of find that is a word on its own (letter case ignored; see
    // StandaloneWords in FindReplace.h) with replacement, adjusting its case to the match. Returns
    // the number of replacements.
    virtual int replaceAll(const QString &find, const QString &replacement) = 0;

    // The language and "do not check" marks of text(), in order; text outside every span is
    // unmarked. A format that knows no marks gives none.
    virtual std::vector<MarkedSpan> markedSpans() const { return {}; }

    // How many matches the last replaceAll left alone because they lie in content controls whose
    // text is bound to data that cannot be resolved (a correction there would be undone, or would
    // part the text from its data).
    virtual int skippedInBoundControls() const { return 0; }

    // With a revision set: how many matches the last replaceAll left alone because a tracked change
    // cannot be recorded there. Inside someone's tracked insertion a deletion would have to be
    // nested in it; in a field's result (the field would be broken, or its result recomputed) or
    // in a content control's text bound to data (the data would take the marked-up text) no word
    // processor shows a revision as one.
    virtual int skippedInInsertions() const { return 0; }
    virtual int skippedInFields() const { return 0; }
};

class Document
{
public:
    virtual ~Document() = default;

    // A human-readable name of the format, e.g. "Word document (.docx)".
    virtual QString formatName() const = 0;

    virtual Story &mainStory() = 0;
    // The text boxes among the floating shapes, in document order. A text box stored twice (a
    // drawing with a fallback copy) is one story that keeps both copies identical.
    virtual std::vector<Story *> textBoxes() = 0;
    // The header and footer that the first page shows; null when there is none.
    virtual Story *currentPageHeader() = 0;
    virtual Story *currentPageFooter() = 0;

    // Every story a spelling check reads, each once, in this order: the main text, the text boxes,
    // the footnotes, the endnotes, then each section's headers and footers (first-page, even-page,
    // usual). A header or footer that several sections share comes once, with the first of them.
    // The default gives the main text, the text boxes and the first page's header and footer.
    virtual std::vector<PlacedStory> stories();

    // With a revision, every later replacement is recorded as a tracked deletion of the matched text
    // followed by a tracked insertion of the correction, by that author at that time, so the word
    // processor can accept or reject it; a match inside someone's tracked insertion is left alone.
    // Without one (the default), replacements edit the text in place. A format that cannot record
    // changes refuses one with orv::Failure.
    virtual void setRevision(std::optional<Revision> revision);

    // Limits every later replacement to text whose mark passes filter (none: any text). Text marked
    // "do not check" is never replaced, whatever the filter says.
    virtual void setReplaceFilter(MarkFilter filter) { Q_UNUSED(filter) }

    // Whether a replacement changed the document since it was opened or last saved.
    virtual bool isModified() const = 0;

    enum class Compression { Fast, Full };
    // Writes the document in its own format to the target, atomically (see writeFileAtomically): a
    // temporary file in the target folder, flushed, then renamed over the target. Throws orv::Failure
    // naming the path and the cause; the target is then as it was.
    virtual void saveAs(const core::SaveTarget &target, Compression compression) = 0;
};

// Opens a document, recognising its format by content (not by extension alone).
// Throws orv::Failure with a description that names the document and the cause.
std::unique_ptr<Document> openDocument(const QString &path);

// A format's opener: given the path and the first bytes of the file, returns the opened document,
// or null when the file is not in this format. Throws orv::Failure when it is this format but broken.
using FormatOpener = std::function<std::unique_ptr<Document>(const QString &path, const QByteArray &head)>;

// Registers an opener; openers are tried in registration order. Formats register from their own
// translation unit (see registerBuiltInFormats in the engine).
void registerFormat(const QString &name, FormatOpener opener);

} // namespace orv::engine
