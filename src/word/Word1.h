// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Document.h"
#include "word/DocumentSession.h"

#include <QList>
#include <QString>

#include <optional>

// The document operations the run uses. Each call is self-contained: it opens a session on the
// document (see DocumentSession), does its work and ends the session before it returns.
// Failures throw orv::Failure with a description that names the document and the cause.
namespace orv::word {

// The document's main-story text: paragraphs end with "\r", cells and rows with "\r\a".
QString ReadDocumentText(const QString &strPath);

// The text of every story of the document, in the order engine::Document::stories gives.
QList<StoryText> ReadDocumentStories(const QString &strPath);

// The language and "do not check" marks of the main story's text.
std::vector<engine::MarkedSpan> ReadDocumentMarks(const QString &strPath);

// Replaces strFind by strReplace (words on their own, letter case ignored and adjusted) through
// every story of the document (see engine::Document::stories). The changed document is
// held in memory for strPath (see DocumentSession::keep): ReadDocumentText and SaveDocumentAs
// of strPath see it, the file is not written. Returns how many places changed. With a revision,
// each replacement is recorded as a tracked change by its author at its time (see
// engine::Document::setRevision). skipped, when given, receives how many matches were left alone,
// for each reason. Only text whose mark passes where is changed (none: any), and never text
// marked "do not check".
int ReplaceInDocument(const QString &strPath, const QString &strFind, const QString &strReplace,
                      const std::optional<engine::Revision> &revision = std::nullopt,
                      SkippedPlaces *skipped = nullptr, const engine::MarkFilter &where = {});

// Writes the document at strPath to the target in its own format, atomically (see
// engine::writeFileAtomically); strPath is unchanged.
void SaveDocumentAs(const QString &strPath, const core::SaveTarget &target);

// The text of the 842001 message: no dictionary at all could be loaded at start-up.
QString WordInstanceErrorText();

} // namespace orv::word
