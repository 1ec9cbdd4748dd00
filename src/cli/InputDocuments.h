#pragma once

#include <QString>
#include <QStringList>

namespace orv::batch {

// The documents of a command line, in order: a named file as it is (whatever its extension, like a
// file dropped on the list), a folder walked to all depths with the same skips as a dropped folder.
// extension, when not empty, keeps only files matching "*." + extension inside folders.
// A path that is neither a folder nor a file is kept as a document: the run reports it.
// Needs no widgets.
struct CollectedDocuments
{
    QStringList documents;
    // Beside each document, its path relative to the PATH it was found under (a document named on
    // the command line: its file name). The same wherever the folders are mounted.
    QStringList relativePaths;
    QStringList errors; // one line per folder that could not be searched, naming it and the cause
};
CollectedDocuments CollectDocuments(const QStringList &paths, const QString &extension);

// Where each document's checked version goes: into outputFolder under its own name, or over the
// document itself when outputFolder is empty.
QString OutputPathFor(const QString &document, const QString &outputFolder);

} // namespace orv::batch
