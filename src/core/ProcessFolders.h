// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Folders that belong to one running process, named after it, so that the folders of a process that
// was killed (and so could not remove them) can be told apart and removed by the next one.
namespace orv::core {

// The template for a new folder of this process under parent, for QTemporaryDir:
// "<parent>/<prefix>-<process id>-XXXXXX".
QString ProcessFolderTemplate(const QString &parent, const QString &prefix);

// Removes every folder under parent named "<prefix>-<process id>-..." that belongs to this user and
// whose process no longer runs, with all it holds; links are removed, never followed. Folders of
// running processes, of other users, and anything else are left alone. Returns how many folders were
// removed. Never throws.
int RemoveStaleProcessFolders(const QString &parent, const QString &prefix);

} // namespace orv::core
