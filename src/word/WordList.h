// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace orv::word {

// A list of words the user counts as correct: a plain UTF-8 file, one word per line. Blank lines
// are passed over; spaces around a word are not part of it.
struct WordList
{
    QString path;
    QStringList words;
    // Lines that could not be used, one message each ("line 3 is not UTF-8"); at most a few are
    // kept, the rest only counted in skippedLines.
    QStringList problems;
    int skippedLines = 0;
};

// The user's own word list: Orvanite.words in the folder of the settings file
// (~/.config/Quenmark/Orvanite.words).
QString UserWordListPath();

// The largest word list read: a million long words fit well within it.
inline constexpr qint64 MaxWordListBytes = 16 << 20;

// Reads a word list. A line that is not UTF-8, or holds a NUL or another character a document cannot
// hold, is left out and named in problems; the other lines are used. Throws orv::Failure naming the
// file and the cause when it cannot be read at all: it is not a regular file (a folder, a FIFO, a
// device), it is larger than MaxWordListBytes, or reading fails. A missing file throws too, unless
// missingIsEmpty (the user's own list before its first word).
WordList ReadWordList(const QString &path, bool missingIsEmpty = false);

// Adds word to the list at path as a new last line, unless a line already holds it. The file is
// replaced atomically with its old bytes kept as they were (even lines that are not UTF-8) and the
// word appended; its folder is made when missing. Throws orv::Failure naming the file and the
// cause; the file is then as it was.
void AddToWordList(const QString &path, const QString &word);

// The one-line description of a list's unusable lines, or "" when there are none.
QString DescribeProblems(const WordList &list);

} // namespace orv::word
