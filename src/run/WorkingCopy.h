// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileIdentity.h"
#include "core/SaveTarget.h"

#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

// Where the run keeps the working copy of each document, and how it makes one.
namespace orv::run {

// The folder for working copies: $TEMP when it is set; otherwise a folder private to the user
// (mode 0700, owned by the user, not a symbolic link) under the system's temporary folder, made on
// first use. Throws orv::Failure when that private folder cannot be made or is not private.
QString TempFolder();

// A new folder for this process's working copies under TempFolder(), named "<prefix>-<process id>-..."
// so that one a killed process left behind is known as such (RemoveStaleWorkingFolders); removed
// with what it holds when the returned object goes. Throws orv::Failure when it cannot be made.
std::unique_ptr<QTemporaryDir> MakeWorkingFolder(const QString &prefix);

// Removes the working folders "<prefix>-<process id>-..." under TempFolder() of this user's
// processes that no longer run, with the copies of documents they hold. Never throws.
void RemoveStaleWorkingFolders(const QString &prefix);

// The working copy's path for a document: the temporary folder, then the first 8 characters of the
// document's name without its extension, ".", and the extension of its name. A name without an
// extension gets the one of its format, recognised from the document's first bytes (".docx",
// ".odt", ".doc", ".rtf", ...), so that the engine and the converter take it for what it is; an
// unknown format keeps the name without one.
QString WorkingCopyPath(const QString &tempFolder, const QString &documentPath);

// Copies the document to a new file at copyPath and returns the identity of the document as it was
// read. Only a regular file is opened for reading (a named pipe or a device is refused without
// waiting on it). The copy is created exclusively and never through a symbolic link: when anything
// already stands at copyPath the copy fails. A failed copy leaves no file behind. Throws
// orv::Failure naming the document and the cause.
core::FileIdentity CopyToWorkingCopy(const QString &documentPath, const QString &copyPath);

// The same for the document name in an opened folder, never through a link: a symbolic link at
// that name is refused. documentPath names the document in messages.
core::FileIdentity CopyToWorkingCopy(const core::OpenFolder &folder, const QString &name, const QString &documentPath,
                               const QString &copyPath);

// One document's working copy over its life: its path in the working folder, and its removal, with
// the parsed document the engine kept for it, once the document is done with (at the latest when
// the object goes), so that copies of the users' documents never pile up.
class WorkingCopyFile
{
public:
    WorkingCopyFile() = default;
    ~WorkingCopyFile() { remove(); }
    WorkingCopyFile(const WorkingCopyFile &) = delete;
    WorkingCopyFile &operator=(const WorkingCopyFile &) = delete;

    void setPath(const QString &path) { m_path = path; }
    const QString &path() const { return m_path; }
    // The copy is there now: it is the object's to remove.
    void setMade() { m_made = true; }
    // Removes the copy when one was made; nothing otherwise. Never throws.
    void remove();

private:
    QString m_path;
    bool m_made = false;
};

} // namespace orv::run
