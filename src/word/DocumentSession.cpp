// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/DocumentSession.h"

#include "core/ErrorReport.h"

namespace orv::word {

DocumentSession::DocumentSession(std::shared_ptr<DocumentSource> source, QString path)
    : m_source(std::move(source)), m_path(std::move(path))
{
    m_document = m_source->open(m_path);
    if (!m_document)
        throw core::Failure(QStringLiteral("The document \"%1\" could not be opened.").arg(m_path));
}

DocumentSession::~DocumentSession()
{
    // A changed document must not stay in the shared source as if it were the file.
    if (m_unsaved)
        m_source->discard(m_path, m_document);
}

QString DocumentSession::mainText() const
{
    return m_document->mainStory().text();
}

std::vector<engine::MarkedSpan> DocumentSession::mainMarks() const
{
    return m_document->mainStory().markedSpans();
}

QList<StoryText> DocumentSession::stories() const
{
    QList<StoryText> texts;
    for (const engine::PlacedStory &placed : m_document->stories())
        texts.append({placed.place.label(), placed.story->text(), placed.story->markedSpans()});
    return texts;
}

DocumentSession::Replaced DocumentSession::replaceEverywhere(const QString &word, const QString &replacement,
                                                             const std::optional<engine::Revision> &revision,
                                                             const engine::MarkFilter &where)
{
    // Set on every call: the engine keeps parsed documents between sessions.
    m_document->setRevision(revision);
    m_document->setReplaceFilter(where);
    Replaced replaced;
    if (word.isEmpty())
        return replaced;
    for (const engine::PlacedStory &placed : m_document->stories()) {
        int places = 0;
        try {
            places = placed.story->replaceAll(word, replacement);
        } catch (...) {
            m_unsaved = true; // part of the story may have changed: the session's end discards it
            throw;
        }
        replaced.places += places;
        replaced.skipped.boundControls += placed.story->skippedInBoundControls();
        replaced.skipped.insertions += placed.story->skippedInInsertions();
        replaced.skipped.fields += placed.story->skippedInFields();
        m_unsaved = m_unsaved || places > 0;
    }
    return replaced;
}

void DocumentSession::keep()
{
    if (!m_unsaved)
        return;
    m_source->hold(m_path, m_document);
    m_unsaved = false;
}

void DocumentSession::saveAs(const core::SaveTarget &target, engine::Document::Compression compression)
{
    if (target.path().isEmpty())
        throw core::Failure(QStringLiteral("Saving the document \"%1\": no file name was given.").arg(m_path));
    // The engine's failure already names the target and the cause; the target is as it was.
    m_source->save(m_path, m_document, target, compression);
    m_unsaved = false;
}

} // namespace orv::word
