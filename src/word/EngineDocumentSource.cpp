// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/DocumentSource.h"

#include "engine/DocumentCache.h"

#include <QFileInfo>

namespace orv::word {

namespace {

// The engine's documents, kept in one cache for the whole process: a series of replace-alls on the
// same working copy parses it once and keeps the changes in memory until the document is saved
// elsewhere.
class EngineSource : public DocumentSource
{
public:
    std::shared_ptr<engine::Document> open(const QString &path) override { return m_cache.open(path); }

    void save(const QString &openedPath, const std::shared_ptr<engine::Document> &document, const core::SaveTarget &target,
              engine::Document::Compression compression) override
    {
        const QString &path = target.path();
        if (!target.folder() && sameFile(openedPath, path)) {
            m_cache.saveAs(document, path, compression);
            return;
        }
        // Saved under another name: the new file is read afresh when someone opens it, and a changed
        // document no longer matches the file it came from.
        const bool changed = document->isModified();
        document->saveAs(target, compression);
        m_cache.forget(path);
        if (changed)
            m_cache.forget(openedPath);
    }

    void discard(const QString &path, const std::shared_ptr<engine::Document> &) override { m_cache.forget(path); }

    void hold(const QString &path, const std::shared_ptr<engine::Document> &document) override
    {
        if (!m_cache.hold(document, path))
            m_cache.saveAs(document, path, engine::Document::Compression::Fast);
    }

private:
    static bool sameFile(const QString &a, const QString &b)
    {
        return a == b || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    }

    engine::DocumentCache m_cache;
};

} // namespace

std::shared_ptr<DocumentSource> EngineDocumentSource()
{
    static const auto source = std::make_shared<EngineSource>();
    return source;
}

} // namespace orv::word
