// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileList.h"

#include "core/ErrorReport.h"

#include <QFile>

#include <cstdio>

namespace orv::cli {

// Splitting on the separator leaves an empty last entry when the list ends with one; the empty
// check below drops it, just as it drops blank lines.
FileList ParseFileList(const QByteArray &bytes, bool nulSeparated)
{
    FileList list;
    const QList<QByteArray> entries = bytes.split(nulSeparated ? '\0' : '\n');
    for (QByteArray entry : entries) {
        if (!nulSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (entry.isEmpty())
            continue;
        const QString path = QFile::decodeName(entry);
        // A path whose bytes do not come back unchanged after decoding and re-encoding is still
        // listed. It is also kept with its raw bytes, so callers can show and skip it by what is
        // really on disk.
        if (QFile::encodeName(path) != entry)
            list.undecodable.insert(path, entry);
        list.paths.append(path);
    }
    return list;
}

FileList ReadFileList(const QString &path, bool nulSeparated)
{
    QFile file;
    const bool standardInput = path == QStringLiteral("-");
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw core::Failure(QStringLiteral("Cannot read %1: %2")
                          .arg(standardInput ? QStringLiteral("standard input") : path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can return partial bytes when reading fails, so the device's error is checked before
    // the list is trusted.
    if (file.error() != QFileDevice::NoError)
        throw core::Failure(QStringLiteral("Cannot read %1: %2")
                          .arg(standardInput ? QStringLiteral("standard input") : path, file.errorString()));
    return ParseFileList(bytes, nulSeparated);
}

} // namespace orv::cli
