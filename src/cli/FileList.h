// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace orv::cli {

// The paths of a --files-from list: one a line (a line's CR before its LF is dropped, empty lines are
// skipped), or separated by NUL characters (then every byte but NUL belongs to a path).
struct FileList
{
    QStringList paths;
    // Each path that is not valid in the locale's encoding (its odd bytes became U+FFFD), mapped to
    // its raw bytes, as for arguments.
    QHash<QString, QByteArray> undecodable;
};

// Splits the bytes of a list.
FileList ParseFileList(const QByteArray &bytes, bool nulSeparated);

// Reads the list from path, or standard input for "-". Throws core::Failure naming the file and the
// cause when it cannot be read.
FileList ReadFileList(const QString &path, bool nulSeparated);

} // namespace orv::cli
