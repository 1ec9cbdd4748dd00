// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPair>
#include <QSet>

#include <mutex>

namespace orv::core {

class OpenFolder;

// The new file of a save stands beside its target until it is renamed over it. Its name tells whose
// it is: a dot (hidden), the start of the target's name, then ".orvanite-HOST-PID-RANDOM.tmp", with
// HOST a short hash of this machine's name and PID the saving process. A file of that pattern whose
// process is gone (killed in the middle of a save) is a leftover.
namespace SaveLeftovers {

// A fresh name for the new file of a save of name (raw bytes), at most NAME_MAX bytes long.
QByteArray temporaryName(const QByteArray &name);

// Whether name is a new file of this program's saves made on this machine, and if so by which
// process.
bool isTemporaryName(const QByteArray &name, qint64 *pid = nullptr);

// Removes the leftovers in the folder: regular files of the pattern, owned by this user, made on
// this machine by a process that no longer runs. Anything else (another user's file, a link, a file
// of a save still under way) is left alone. Returns the number removed; never throws.
int removeFrom(const OpenFolder &folder);

} // namespace SaveLeftovers

// Removes the leftovers of each folder once (see SaveLeftovers::removeFrom), however many runs and
// threads save into it: a run over many documents lists its output folder once, not per document.
// Safe to use from several threads at once.
class LeftoverSweep
{
public:
    void sweep(const OpenFolder &folder);

private:
    std::mutex m_mutex;
    QSet<QPair<quint64, quint64>> m_swept; // device and inode of each folder swept
};

} // namespace orv::core
