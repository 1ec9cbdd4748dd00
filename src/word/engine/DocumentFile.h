#pragma once

#include <QByteArray>
#include <QString>

namespace orv::word::engine {

// The largest document file the engine reads.
inline constexpr qint64 MaxDocumentFileSize = qint64(512) * 1024 * 1024;

// The whole file. Throws orv::Failure naming the path and the cause (missing, unreadable, a folder,
// empty, too large).
QByteArray readDocumentFile(const QString &path);

// The first bytes of the file (at most maxBytes), with the same checks.
QByteArray readDocumentHead(const QString &path, qint64 maxBytes);

// Writes bytes to path atomically: a temporary file in the target folder, flushed to disk, then
// renamed over the target, which is replaced without a question. On failure the target is as it was
// and orv::Failure names the path and the cause.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace orv::word::engine
