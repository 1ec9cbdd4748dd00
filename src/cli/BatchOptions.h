// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Shard.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::cli {

// What one command line asks for.
struct BatchOptions
{
    QStringList paths;   // documents and folders, in the order given
    QString extension;   // --ext: walked folders keep only "*." + extension; "" keeps every file
    QString outputFolder; // --output
    bool inPlace = false; // --in-place
    bool overwrite = false; // --overwrite: files already in the output folder may be replaced
    QString language = QStringLiteral("en_US");
    QStringList wordLists; // --words, in the order given
    bool userWords = true; // false with --no-user-words
    QString reportPath;  // --report; "" writes no report, "-" writes to standard output
    bool resume = false; // --resume: go on from the report of an interrupted run
    QString filesFrom;   // --files-from: more paths, one a line ("-": standard input); "" for none
    bool nulSeparated = false; // -0: the --files-from list is separated by NUL characters
    bool dryRun = false;
    int jobs = 1;
    bool quiet = false;
    Shard shard;         // --shard K/N: only this share of the documents found
    QString cachePath;   // --cache; "" uses the default suggestion cache
    bool useCache = true; // false with --no-cache
    // Arguments that are not valid UTF-8, as they arrived in paths (odd bytes turned into U+FFFD),
    // mapped to their raw bytes; filled in from the process's own argument list.
    QHash<QString, QByteArray> undecodablePaths;
    bool trackChanges = false; // --track-changes
    QString author;      // --author; "" takes the "Author" setting
    bool checkUppercase = false; // --check-uppercase: words in capitals are looked up too
    bool ignoreLanguageMarks = false; // --ignore-language-marks: all text takes the one dictionary
    qint64 memoryLimit = 0; // --memory-limit in bytes; 0: half of the machine's memory
};

// A size such as "512M", "4G", "1.5G" or "1000000" (bytes; K, M, G and T count in 1024s), or
// nothing when it is not one.
std::optional<qint64> ParseSize(const QString &text);

// The outcome of reading a command line.
struct ParsedCommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, ListDictionaries, UsageError };

    Action action = Action::UsageError;
    BatchOptions options;
    QString error;     // for UsageError: what is wrong, one line
    QString helpText;  // the full help (also the base of the usage text)
};

// Reads the arguments (the program name first, as in QCoreApplication::arguments()).
// defaultJobs is what --jobs defaults to, and what --jobs 0 means (the cores this process may use).
ParsedCommandLine ParseCommandLine(const QStringList &arguments, int defaultJobs);

// The short text printed after a usage error.
QString ShortUsage();

} // namespace orv::cli
