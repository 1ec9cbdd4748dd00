// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SaveTarget.h"
#include "engine/Document.h"

#include <QString>

#include <memory>

namespace orv::word {

// Where document sessions get their documents from. The engine's source keeps parsed documents
// between sessions while their files are unchanged; tests may give their own.
class DocumentSource
{
public:
    virtual ~DocumentSource() = default;
    // The parsed document at path. Throws orv::Failure naming the document and the cause.
    virtual std::shared_ptr<engine::Document> open(const QString &path) = 0;
    // Writes document (opened from openedPath) to target; a document changed and saved elsewhere is
    // no longer the document of openedPath. Throws orv::Failure naming the target and the cause.
    virtual void save(const QString &openedPath, const std::shared_ptr<engine::Document> &document,
                      const core::SaveTarget &target, engine::Document::Compression compression) = 0;
    // document (opened from path) was changed and then let go without a save: forget it.
    virtual void discard(const QString &path, const std::shared_ptr<engine::Document> &document) = 0;
    // Keeps document's changes for path, which it was opened from: the next open(path) gets them.
    // A source that cannot keep them in memory writes them (Fast); so does the engine's when the
    // file changed meanwhile. Throws like save().
    virtual void hold(const QString &path, const std::shared_ptr<engine::Document> &document)
    {
        save(path, document, path, engine::Document::Compression::Fast);
    }
};

// The engine's documents, shared through its cache for the whole process: the source sessions use
// by default.
std::shared_ptr<DocumentSource> EngineDocumentSource();

} // namespace orv::word
