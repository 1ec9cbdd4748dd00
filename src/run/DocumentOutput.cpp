// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/DocumentOutput.h"

#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "run/OutputTargets.h"
#include "run/WorkingCopy.h"
#include "word/Word1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orv::run {

using core::Failure;
using core::FileIdentity;
using core::FixBackslashes;
using core::GetFileName;
using core::OpenFolder;
using core::PathSeparator;
using core::PathSeparatorText;
using core::SaveTarget;

namespace {

// The path with every link and "." or ".." resolved, or none with the system's reason.
std::optional<QString> realPath(const QString &path, QString *reason)
{
    // With a null buffer realpath allocates the result itself; the unique_ptr frees it with
    // std::free on every return path.
    const std::unique_ptr<char, void (*)(void *)> resolved(::realpath(QFile::encodeName(path).constData(), nullptr),
                                                           std::free);
    if (!resolved) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    return QFile::decodeName(resolved.get());
}

} // namespace

QString DocumentOutput::outsideTreeText(const QString &document, const QString &tree)
{
    return QStringLiteral("%1 leads out of %2 through a symbolic link; it was not replaced (name the file itself to "
                          "check it in place).")
        .arg(document, tree);
}

DocumentOutput DocumentOutput::overDocument(const QString &document, const QString &tree)
{
    // m_path keeps the document's path as given, for showing; the save itself goes through
    // m_folder and m_name, which come from the resolved path.
    DocumentOutput output;
    output.m_document = document;
    output.m_path = document;
    output.m_overDocument = true;
    // Made absolute first: the folder part of a bare name is the current folder, not "/".
    const QString absolute = QFileInfo(document).absoluteFilePath();
    QString reason;
    const std::optional<QString> real = realPath(absolute, &reason);
    if (!real)
        throw Failure(QStringLiteral("Cannot open %1: %2").arg(document, reason));
    if (!tree.isEmpty()) {
        const std::optional<QString> realTree = realPath(QFileInfo(tree).absoluteFilePath(), &reason);
        if (!realTree)
            throw Failure(QStringLiteral("Cannot open the folder %1: %2").arg(tree, reason));
        // A separator is appended so that a sibling folder with the same prefix does not count as
        // inside: for tree "/home/u/docs", "/home/u/docs2/a.odt" fails the test; the root stays
        // "/" because appending would give "//".
        const QString inside = *realTree == QStringLiteral("/") ? *realTree : *realTree + PathSeparator;
        // Both sides are resolved, so a document reached through a link that leads out of the tree
        // fails this prefix test.
        if (!real->startsWith(inside))
            throw Failure(outsideTreeText(document, tree));
    }
    // The resolved path is absolute, so the last separator is always found: "/a.odt" gives slash
    // 0, name "a.odt" and folder "/"; "/home/u/a.odt" gives folder "/home/u".
    const qsizetype slash = real->lastIndexOf(PathSeparator);
    output.m_name = real->mid(slash + 1);
    output.m_folder = std::make_shared<const OpenFolder>(slash == 0 ? QStringLiteral("/") : real->left(slash));
    return output;
}

DocumentOutput DocumentOutput::intoFolder(const QString &document, std::shared_ptr<const OpenFolder> folder,
                                          bool replaceExisting)
{
    DocumentOutput output;
    output.m_document = document;
    output.m_name = GetFileName(document);
    // Only the shown path is built here; the save works by name inside the already opened folder.
    output.m_path = FixBackslashes(folder->path() + PathSeparatorText() + output.m_name);
    output.m_folder = std::move(folder);
    output.m_replaceExisting = replaceExisting;
    return output;
}

FileIdentity DocumentOutput::copyTo(const QString &workingCopy)
{
    // Cleared first so that if the copy throws, m_asRead stays empty and target() refuses a save
    // over the document.
    m_asRead.reset();
    m_asRead = m_overDocument ? CopyToWorkingCopy(*m_folder, m_name, m_document, workingCopy)
                              : CopyToWorkingCopy(m_document, workingCopy);
    // The document's own folder chosen as the output folder: the entry there is the document.
    const std::optional<FileIdentity> there = FileIdentity::ofEntry(m_folder->fd(), m_name);
    // Over the document the save always replaces it; into a folder only when the entry there is
    // the same file that was just read.
    m_replacesDocument = m_overDocument || (there && there->sameFile(*m_asRead));
    return *m_asRead;
}

SaveTarget DocumentOutput::target() const
{
    // A save over a document that was never read would have no identity to check, so it is
    // refused.
    if (m_overDocument && !m_asRead)
        throw Failure(QStringLiteral("%1 was not read, so it is not replaced.").arg(m_document));
    SaveTarget target(m_folder, m_name, m_path);
    target.replacingExisting(m_replaceExisting);
    // Only a save that replaces the document expects it unchanged since it was read; a fresh
    // output in another folder has nothing to compare.
    if (m_asRead && m_replacesDocument)
        target.expecting(*m_asRead);
    return target;
}

void DocumentOutput::saveFrom(const QString &workingCopy) const
{
    // The lock file is checked just before the save, so a document opened elsewhere during the
    // check is not overwritten.
    if (const QString lock = LockFileBeside(m_path); !lock.isEmpty())
        throw Failure(OpenElsewhereText(m_path, lock));
    word::SaveDocumentAs(workingCopy, target());
}

} // namespace orv::run
