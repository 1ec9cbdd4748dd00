// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

namespace orv::cli {

// The documents of a command line, in order: a named file as it is (whatever its extension, like a
// file dropped on the list), a folder walked to all depths with the same skips as a dropped folder.
// Unlike the window, the files the walk leaves out for their names or path lengths (a folder or file
// name with "?", a line break or bytes that are not UTF-8, a path beyond the walk's limit) are each
// listed as skipped, with the reason; so is a named argument that is not valid UTF-8.
// extension, when not empty, keeps only files matching "*." + extension inside folders.
// A path that does not exist is kept as a document: the run reports it. A named pipe, device or
// socket is never opened: it is skipped with the reason. Needs no widgets.
struct SkippedDocument
{
    QString document;
    QString reason; // why it was not checked, one sentence
    QString relativePath; // as CollectedDocuments::relativePaths, for --shard
};
struct CollectedDocuments
{
    QStringList documents;
    // Beside each document, its path relative to the PATH it was found under (a document named on
    // the command line: its file name). The same wherever the folders are mounted.
    QStringList relativePaths;
    // Beside each document, the PATH (a folder) it was found under; "" for a document named itself.
    QStringList trees;
    QList<SkippedDocument> skipped; // in the order found
    // Documents reached a second time (a PATH and a link to it, the same file by two names): each is
    // left out, beside the document it is the same file as.
    QList<QPair<QString, QString>> duplicates;
    QStringList errors; // one line per folder that could not be searched, naming it and the cause
};
// undecodable maps each path given as an argument that is not valid UTF-8 (and so arrived with
// U+FFFD in place of its odd bytes) to its raw bytes.
CollectedDocuments CollectDocuments(const QStringList &paths, const QString &extension,
                                    const QHash<QString, QByteArray> &undecodable = {});

// A name for the user: the path as text, with each byte that is not valid UTF-8 and each control
// character written as \xNN, so that two different names never read the same.
QString DisplayName(const QByteArray &rawPath);

// Where each document's checked version goes: into outputFolder under its own name, or over the
// document itself when outputFolder is empty.
QString OutputPathFor(const QString &document, const QString &outputFolder);

} // namespace orv::cli
