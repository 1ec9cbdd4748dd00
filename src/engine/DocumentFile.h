// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "core/SaveTarget.h"
#include "engine/Document.h"

#include <functional>

namespace orv::engine {

// The largest document file the engine reads.
inline constexpr qint64 MaxDocumentFileSize = qint64(512) * 1024 * 1024;

// The whole file. Throws orv::Failure naming the path and the cause (missing, unreadable, a folder,
// empty, too large).
QByteArray readDocumentFile(const QString &path);

// The first bytes of the file (at most maxBytes), with the same checks.
QByteArray readDocumentHead(const QString &path, qint64 maxBytes);

// Whether a save waits for the disk. Both kinds are atomic (readers see the old file or the new one,
// never a mix); a Durable save also survives a power cut once it returns. Working copies in the
// temporary folder are rewritten after every correction and need only atomicity.
enum class Durability { Durable, AtomicOnly };

// Writes bytes to the target atomically: a new file beside it in the same folder, created with the
// target's mode (0600 for a new file), written (and for a Durable save flushed to disk), then renamed
// over the target, and the folder flushed too. Every write, flush and close is checked; on failure
// the target is as it was and orv::Failure names the path and the cause ("cannot save: no space left
// on device"), or says in a sentence why the target was not replaced (see SaveTarget: a symbolic
// link or an existing file where none may be replaced, a document that changed while it was
// checked; that check is made after every write, just before the rename).
// A file that is replaced keeps its owner, group, mode bits and extended attributes; when its owner
// or group cannot be kept it is not replaced, and the failure says why. A new file gets the mode
// creating it would have given it (the umask, or the folder's default access list).
void writeFileAtomically(const core::SaveTarget &target, const QByteArray &bytes, Durability durability = Durability::Durable);

// The same, with the contents produced by produce, which writes them to the device it is given and
// may throw orv::Failure (the target then stays as it was, and the failure is passed on).
void writeFileAtomically(const core::SaveTarget &target, const std::function<void(QIODevice &device)> &produce,
                         Durability durability = Durability::Durable);

// Working copies (fast compression) are saved atomically; final saves also wait for the disk.
inline Durability durabilityOf(Document::Compression compression)
{
    return compression == Document::Compression::Fast ? Durability::AtomicOnly : Durability::Durable;
}

} // namespace orv::engine
