// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

namespace orv::engine::convert {

// Headless LibreOffice as a file-format converter. Each conversion starts `soffice` in a process
// group of its own, with a user profile private to this process (so it neither disturbs nor waits
// for a LibreOffice the user has open), and kills the whole group when it overruns the timeout or
// when this process dies, however it dies.
class LibreOffice
{
public:
    // The `soffice` found on PATH, or an empty string.
    static QString findProgram();

    // What to tell a user who has no LibreOffice.
    static QString installHint();

    // Below this much free space a failed conversion is put down to the disk: LibreOffice's own
    // files alone need more.
    static constexpr qint64 MinFreeSpace = 1024 * 1024;
    // " (no space left on device: N bytes free in "folder")" when folder's filesystem has less than
    // below bytes free, else empty: the cause to add to a failure that happened there.
    static QString spaceNote(const QString &folder, qint64 below = MinFreeSpace);

    explicit LibreOffice(QString program = findProgram(), std::chrono::milliseconds timeout = std::chrono::seconds(60));

    bool isAvailable() const { return !m_program.isEmpty(); }

    // Converts input to outputDir/<input's base name>.<extension> with the named export filter
    // and returns the new file's path. The input is only read. Throws orv::Failure with the cause
    // (not installed, timed out, failed, produced nothing, no space left in outputDir); the caller
    // adds the document's name.
    QString convert(const QString &input, const QString &outputDir, const QString &extension,
                    const QString &filter) const;

    // Kills the conversion under way, if any, with everything it started, and waits (two seconds at
    // most) until none of it runs any more; its convert() then fails. For a program that is
    // stopping at once.
    static void killRunning();

private:
    QString m_program;
    std::chrono::milliseconds m_timeout;
};

} // namespace orv::engine::convert
