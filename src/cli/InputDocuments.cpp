#include "cli/InputDocuments.h"

#include "doclist/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"

#include <QDir>

namespace orv::batch {

CollectedDocuments CollectDocuments(const QStringList &paths, const QString &extension)
{
    const QString pattern = extension.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*.") + extension;
    CollectedDocuments collected;
    for (const QString &path : paths) {
        if (IsFolder(path) != std::optional<bool>(true)) {
            collected.documents.append(path);
            collected.relativePaths.append(GetFileName(path));
            continue;
        }
        QString folder = path;
        while (folder.size() > 1 && folder.endsWith(PathSeparator))
            folder.chop(1);
        const QString root = FixBackslashes(folder + PathSeparator);
        const auto relativeToRoot = [&](const QString &document) {
            return document.startsWith(root) ? document.mid(root.size()) : QDir(root).relativeFilePath(document);
        };
        QStringList colFolders{root};
        GetSubDirectories2016(colFolders, true);
        // Folder by folder, so that one that cannot be searched costs only its own files.
        for (const QString &entry : std::as_const(colFolders)) {
            try {
                const QStringList found = CollectFolderFiles({entry}, pattern);
                collected.documents += found;
                for (const QString &document : found)
                    collected.relativePaths.append(relativeToRoot(document));
            } catch (...) {
                collected.errors.append(entry + QStringLiteral(": ") + DescribeException(std::current_exception()));
            }
        }
    }
    return collected;
}

QString OutputPathFor(const QString &document, const QString &outputFolder)
{
    const QString folder = outputFolder.isEmpty() ? GetFolderPart(document) : outputFolder;
    return FixBackslashes(folder + PathSeparatorText() + GetFileName(document));
}

} // namespace orv::batch
