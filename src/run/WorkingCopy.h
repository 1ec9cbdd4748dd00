#pragma once

#include <QString>

// Where the run keeps the working copy of each document, and how it makes one.
namespace orv::run {

// The folder for working copies: $TEMP when it is set; otherwise a folder private to the user
// (mode 0700, owned by the user, not a symbolic link) under the system's temporary folder, made on
// first use. Throws orv::Failure when that private folder cannot be made or is not private.
QString TempFolder();

// The working copy's path for a document: the temporary folder, then the first 8 characters of the
// document's name without its extension, ".", and GetExtension of the whole path.
QString WorkingCopyPath(const QString &tempFolder, const QString &documentPath);

// Copies the document to a new file at copyPath. The copy is created exclusively and never through
// a symbolic link: when anything already stands at copyPath the copy fails. A failed copy leaves no
// file behind. Throws orv::Failure naming the document and the cause.
void CopyToWorkingCopy(const QString &documentPath, const QString &copyPath);

} // namespace orv::run
