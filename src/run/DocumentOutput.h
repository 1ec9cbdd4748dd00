// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileIdentity.h"
#include "core/SaveTarget.h"

#include <QString>

#include <memory>
#include <optional>

namespace orv::run {

// Where one document's corrected version goes, worked out once before the document is read, and
// what its save may replace there. The output is a name in an opened folder: the save creates and
// renames its file relative to that folder, and never through a symbolic link (see core::SaveTarget).
class DocumentOutput
{
public:
    // Over the document itself. The document's path is made absolute (a bare name is in the current
    // folder) and followed to the file it names (a link named as the document stays a link; the file
    // it leads to is replaced), whose folder is opened. tree, when not empty, is the folder a walk
    // found the document in: a file that lies outside it, reached through a link that leads out of
    // the tree, is refused. Throws orv::Failure naming the document and the cause.
    static DocumentOutput overDocument(const QString &document, const QString &tree = {});

    // Into the opened folder, under the document's own name. Without replaceExisting a file that
    // stands there already is not replaced; a file that is the document itself (the document's own
    // folder chosen) is replaced like a document saved over.
    static DocumentOutput intoFolder(const QString &document, std::shared_ptr<const core::OpenFolder> folder,
                                     bool replaceExisting);

    // Copies the document to a new working copy and returns its identity as read. Over the document,
    // it is read from its entry in the opened folder, never through a link, so that what is read is
    // what the save replaces. Throws orv::Failure like CopyToWorkingCopy.
    core::FileIdentity copyTo(const QString &workingCopy);

    // The target of the save. Once the document was read, a save over it replaces only that file,
    // still as it was read, checked after every write of the save, just before the rename.
    core::SaveTarget target() const;

    // Writes the checked working copy to target(), atomically, in the document's own format. A
    // word processor's lock file beside the output (opened there while the document was checked)
    // refuses the save: saving now would lose what is done there. Throws orv::Failure naming the
    // output and the cause; the output is then as it was.
    void saveFrom(const QString &workingCopy) const;

    // The output path as shown to the user.
    const QString &path() const { return m_path; }
    const std::shared_ptr<const core::OpenFolder> &folder() const { return m_folder; }

    // Why a document found in tree was not replaced: it is a link leading out of the tree.
    static QString outsideTreeText(const QString &document, const QString &tree);

private:
    DocumentOutput() = default;

    QString m_document;
    QString m_path;
    std::shared_ptr<const core::OpenFolder> m_folder;
    QString m_name;
    bool m_overDocument = false;
    bool m_replaceExisting = true;
    bool m_replacesDocument = false;
    std::optional<core::FileIdentity> m_asRead;
};

} // namespace orv::run
