// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/DocumentAdders.h"

#include "doclist/DocumentListModel.h"
#include "doclist/FolderWalk.h"
#include "core/AppTitle.h"
#include "core/ErrorReport.h"
#include "core/MousePointer.h"
#include "core/PathHelpers.h"
#include "core/Prompts.h"
#include "core/StoredSettings.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace orv::doclist {

QString AddFilesFilter()
{
    // The dialog opens on its first entry. "*.do*" matches any extension beginning with "do".
    return QStringLiteral("MS Word Files (*.do*);;"
                          "All supported documents (*.docx *.docm *.dotx *.dotm *.doc *.dot *.odt *.ott *.fodt *.rtf);;"
                          "All files (*)");
}

void AddFilesByDialog(DocumentListModel &list)
{
    // Each step below hands trap a step number with its work or test.
    core::ErrorTrap trap(QString::fromUtf16(AddFilesLocation));
    QString result;
    try {
        result = core::Prompts::instance().openFiles(QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
                                               AddFilesFilter());
        // Too long a result is thrown with FileDialogBufferTooSmall so the handler below can tell
        // it from other failures.
        if (result.size() > FileDialogResultCapacity)
            throw core::Failure(QStringLiteral("The file name buffer is too small"), FileDialogBufferTooSmall);
    } catch (const core::Failure &failure) {
        // Only this number shows the message and adds nothing. If openFiles itself throws, result
        // stays empty and the test below leaves.
        if (failure.number() == FileDialogBufferTooSmall) {
            core::MsgBox(QStringLiteral("You've selected too many files to add.") + QStringLiteral("\r\r")
                   + QStringLiteral("Please try adding via the \"Add All\" button."));
            return;
        }
        trap.report(100, std::current_exception());
    } catch (...) {
        trap.report(100, std::current_exception());
    }

    // A cancelled dialog returns empty text.
    if (trap.exitTest(102, [&] { return result.isEmpty(); }))
        return;

    QStringList parts;
    // The parts are NUL-separated. With several files, part 0 is the folder (empty when they come
    // from several folders) and the rest are names.
    trap.run(104, [&] { parts = result.split(QChar(u'\0')); });

    // A single part is one full path.
    if (trap.test(106, [&] { return parts.size() == 1; })) {
        trap.run(108, [&] { list.AddDocument(parts.value(0)); });
        return;
    }
    // Without a folder (files from several folders) each part is a full path, taken as returned
    // like a single file.
    for (qsizetype i = 1; i < parts.size(); ++i)
        trap.run(110, [&] {
            // A folder "Docs" with parts "a.docx" and "b.docx" adds "Docs" + separator + each
            // name, each passed through FixBackslashes.
            list.AddDocument(parts.at(0).isEmpty() ? parts.at(i)
                                                   : core::FixBackslashes(parts.at(0) + core::PathSeparator + parts.at(i)));
        });
}

void AddFolderByExtension(DocumentListModel &list, core::PointerOwner &window)
{
    core::ErrorTrap trap(QString::fromUtf16(AddFolderLocation));
    QString extension;
    QString folder;
    QString lastFolder;

    trap.run(100, [&] {
        // The dialog's default is the extension stored last time.
        extension = core::Prompts::instance().input(
            QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r")
                + QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)"),
            core::AppTitle(), core::Stored::Extension.text());
    });
    if (trap.exitTest(102, [&] { return extension.isEmpty(); }))
        return;
    // Saved before the folder is asked, so cancelling the folder still keeps the extension.
    trap.run(104, [&] { core::Stored::Extension.save(extension); });
    trap.run(106, [&] {
        folder = BrowseForFolder(QStringLiteral("Please select folder:"),
                                 core::Stored::LastFolder.text());
    });
    if (trap.exitTest(108, [&] { return folder.isEmpty(); }))
        return;
    trap.run(333, [&] { lastFolder = folder; });
    trap.run(334, [&] { core::Stored::LastFolder.save(lastFolder); });
    // While the hourglass shows, ClearList refuses, and DocumentList::isBusy blocks removal.
    trap.run(110, [&] { window.setMousePointer(core::PointerHourglass); });
    QStringList colFolders;
    trap.run(112, [&] {
        // The walk starts from the chosen folder with a separator appended. GetSubDirectories2016
        // works on this list before any file is added.
        colFolders = QStringList{folder + core::PathSeparator};
        GetSubDirectories2016(colFolders, true);
    });
    // "doc" gives "*.doc"; "*" gives "*.*".
    trap.run(114, [&] { AddFolderFiles(list, colFolders, QStringLiteral("*.") + extension); });
    trap.run(116, [&] { window.setMousePointer(core::PointerDefault); });
}

void ClearList(DocumentListModel &list, const core::PointerOwner &window)
{
    core::ErrorTrap trap(QString::fromUtf16(ClearListLocation));
    // A list busy with a folder walk is not cleared.
    if (trap.exitTest(100, [&] { return window.mousePointer() == core::PointerHourglass; }))
        return;
    trap.run(102, [&] { list.removeAllEntries(); });
}

QStringList DroppedLocalPaths(const QMimeData *data)
{
    QStringList paths;
    // Null data, or data without URLs, gives an empty list.
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // URLs that are not local files, and local ones with an empty path, are skipped.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void AddDroppedPaths(DocumentListModel &list, const QStringList &paths)
{
    for (const QString &path : paths) {
        try {
            // Only a definite "folder" is walked. False, or no answer, adds the path as a file.
            if (core::IsFolder(path) == std::optional<bool>(true)) {
                QStringList colFolders{path + core::PathSeparator};
                GetSubDirectories2016(colFolders, true);
                AddFolderFiles(list, colFolders, QStringLiteral("*.*"));
            } else {
                list.AddDocument(path);
            }
        } catch (...) {
            // A drop has no error report of its own: say which path failed and go on with the next.
            core::MsgBox(QStringLiteral("Could not add the dropped item %1:\r\r%2").arg(path, core::DescribeException(std::current_exception())));
        }
    }
}

void AddCommandLinePaths(DocumentListModel &list, const QStringList &paths, const QString &currentFolder)
{
    // Relative paths resolve against currentFolder, and cleanPath removes "." and "..":
    // "../a.docx" from "/data/docs" gives "/data/a.docx".
    const QDir current(currentFolder);
    QStringList absolute;
    for (const QString &path : paths) {
        // An empty argument (a launcher's unset %f) names nothing; taken from the current folder it
        // would add every file there.
        if (!path.isEmpty())
            absolute.append(QDir::cleanPath(current.absoluteFilePath(path)));
    }
    // From here on, command-line paths go the same way as a drop: folders are walked, files added.
    AddDroppedPaths(list, absolute);
}

} // namespace orv::doclist
