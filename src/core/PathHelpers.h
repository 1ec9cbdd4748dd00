// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace orv::core {

// The one place that names the path separator. Every helper below, and every caller that joins a
// folder and a name, takes it from here.
inline constexpr QChar PathSeparator = u'/';
inline QString PathSeparatorText() { return QString(PathSeparator); }

// The folder of the executable, without a trailing separator.
QString ProgramFolder();

// True when the file system can tell the entry's last-modified time (a file or a folder exists).
// Never throws.
bool FileExists(const QString &path);

// True for a folder, false for anything else that exists, and no value when the path cannot be
// examined (for example because it does not exist). Never throws.
std::optional<bool> IsFolder(const QString &path);

// The text after the last separator: the whole path without one, "" when the path ends in one.
QString GetFileName(const QString &path);

// The text up to and including the last separator; "" without one.
QString GetFolderPart(const QString &path);

// The name without its last extension. A name whose only dot is the first character (".profile")
// and a name without a dot come back unchanged.
QString RemoveExtension(const QString &name);

// The text after the last dot of the whole string, folders included: "/x.y/file" gives "y/file".
// Without any dot the result is the whole string.
QString GetExtension(const QString &path);

// Collapses doubled separators in one left-to-right pass (so three in a row become two). A leading
// run of separators becomes exactly one.
QString FixBackslashes(const QString &path);

// Deletes a file, falling back to ForceDeleteFile; whatever happens, nothing is reported.
void DeleteFileQuietly(const QString &path);

// Deletes a file, read-only or not. Throws Failure naming the file when it cannot be deleted.
void ForceDeleteFile(const QString &path);

// GetFolderPart, RemoveExtension and GetExtension count positions in a signed 16-bit number: a
// longer string raises "Overflow" (error 6) to the caller.
inline constexpr int PathPositionLimit = 32767;

} // namespace orv::core
