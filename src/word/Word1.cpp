// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Word1.h"

#include "core/MousePointer.h"

namespace orv::word {

namespace {

// Sets the main mouse pointer to the hourglass. Only the text and story readers below call it; the
// marks reader and the writers leave the pointer as it is.
void hourglass()
{
    core::MainPointer().setMousePointer(core::PointerHourglass);
}

} // namespace

// The session is built from EngineDocumentSource() and strPath. It lives only for this call, so
// the session ends when the text has been returned.
QString ReadDocumentText(const QString &strPath)
{
    hourglass();
    const DocumentSession session(EngineDocumentSource(), strPath);
    return session.mainText();
}

// Same pattern as ReadDocumentText, but returns every story's text instead of the main story
// alone.
QList<StoryText> ReadDocumentStories(const QString &strPath)
{
    hourglass();
    const DocumentSession session(EngineDocumentSource(), strPath);
    return session.stories();
}

std::vector<engine::MarkedSpan> ReadDocumentMarks(const QString &strPath)
{
    const DocumentSession session(EngineDocumentSource(), strPath);
    return session.mainMarks();
}

// The session replaces through all stories in one call and reports both the number of places
// changed and the per-reason skip counts.
int ReplaceInDocument(const QString &strPath, const QString &strFind, const QString &strReplace,
                      const std::optional<engine::Revision> &revision, SkippedPlaces *skipped,
                      const engine::MarkFilter &where)
{
    DocumentSession session(EngineDocumentSource(), strPath);
    const DocumentSession::Replaced replaced = session.replaceEverywhere(strFind, strReplace, revision, where);
    // The changes stay in memory as the working copy's document; SaveDocumentAs writes them, once.
    session.keep();
    // The skip counts are copied only when the caller passed somewhere to put them. The count of
    // places changed is always returned.
    if (skipped)
        *skipped = replaced.skipped;
    return replaced.places;
}

void SaveDocumentAs(const QString &strPath, const core::SaveTarget &target)
{
    DocumentSession session(EngineDocumentSource(), strPath);
    // Always writes with full compression, whatever the caller's document used.
    session.saveAs(target, engine::Document::Compression::Full);
}

QString WordInstanceErrorText()
{
    // Each numbered paragraph is separated from the next by a blank line written as two CRLF
    // pairs.
    const QString gap = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Error 842001. A normal instance of Word could not be created.") + gap
        + QStringLiteral("1. Please make sure Word is installed on this computer.") + gap
        + QStringLiteral("2. Please open Word normally and make sure a blank document opens immediately without any "
                         "interrupting window (such as an Word file recovery window).")
        + gap
        + QStringLiteral("3. Please make sure that when you double-click on a DOC or DOCX file that Word opens "
                         "normally without any interrupting messages.")
        + gap
        + QStringLiteral("4. All versions of Word are supported by this software except for the rare Word Starter "
                         "and Student editions.");
}

} // namespace orv::word
