// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchOptions.h"

#include "core/XmlText.h"
#include "word/Dictionaries.h"

#include <QCommandLineParser>

namespace orv::cli {

// Two lines, each ending in a line break.
QString ShortUsage()
{
    return QStringLiteral("Usage: orvanite-batch [options] (--output DIR | --in-place) PATH...\n"
                          "Try 'orvanite-batch --help' for more information.\n");
}

std::optional<qint64> ParseSize(const QString &text)
{
    // Trimmed and upper-cased, so " 512m " reads like "512M".
    QString number = text.trimmed().toUpper();
    if (number.endsWith(u'B') && number.size() > 1 && !number.at(number.size() - 2).isDigit())
        number.chop(1); // "4GB" as "4G"
    static const QString units = QStringLiteral("KMGT");
    double factor = 1;
    if (!number.isEmpty() && units.contains(number.back())) {
        // The unit's position picks the power of 1024: K (index 0) gives 1 << 10 = 1024, G (index
        // 2) gives 1 << 30, so "1.5G" is 1.5 * 1073741824 = 1610612736 bytes.
        factor = double(qint64(1) << (10 * (units.indexOf(number.back()) + 1)));
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Refuses text that is no number (also "" and a bare "K", empty after the unit is chopped),
    // negative sizes, and products above 9e18, which keeps the cast below the qint64 maximum.
    if (!ok || value < 0 || value * factor > 9e18)
        return std::nullopt;
    // The cast drops any fraction of a byte: "1.5K" gives 1536, "0.3" gives 0.
    return qint64(value * factor);
}

// Checks run in a fixed order and the first that fails returns a UsageError; help text is filled
// in whatever the outcome.
ParsedCommandLine ParseCommandLine(const QStringList &arguments, int defaultJobs)
{
    ParsedCommandLine result;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Spell-checks word-processor documents and corrects each suspect word with the best-scoring "
                       "suggestion, the way the window's automatic mode does.\n"
                       "Each PATH is a document or a folder; a folder is searched to all depths (names beginning "
                       "with \"~\", office lock files, named pipes and unreadable files are left out and reported "
                       "as skipped); the same file reached twice is checked once.\n"
                       "Dictionaries are looked up as LANG.aff/LANG.dic in $DICPATH (\":\"-separated), then in "
                       "/usr/share/hunspell and /usr/share/myspell/dicts.\n"
                       "Files left out for their names (folders with \"?\" or line breaks, bytes that are not UTF-8) or paths, and "
                       "files that are not regular files, are reported as skipped.\n"
                       "Exit status: 0 every document checked (and saved); 1 some documents failed or were skipped (or a word list had lines that could not be used) "
                       "and all others were done (each with its row in the report): nothing to retry; 2 usage error or no dictionary; "
                       "75 the run could not finish (interrupted or the output folder or the report not writable): try it again with --resume."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Writes the corrected documents into DIR (made when missing), "
                                                   "each under its own name. DIR may not hold any of the documents. "
                                                   "A file already in DIR under a document's name is not replaced "
                                                   "(that document fails) unless --overwrite is given; a symbolic "
                                                   "link there is never replaced."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption inPlace(QStringLiteral("in-place"),
                                     QStringLiteral("Replaces each document by its corrected version (atomically), "
                                                    "unless it changed while it was checked. A document found in a "
                                                    "folder through a symbolic link that leads out of that folder is "
                                                    "not replaced; name it to replace it."));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QStringLiteral("With --output: replaces files already in DIR under the "
                                                      "documents' names."));
    const QCommandLineOption ext(QStringLiteral("ext"),
                                 QStringLiteral("Takes only files named *.EXT from the folders (for example docx). "
                                                "Documents named on the command line are always checked."),
                                 QStringLiteral("EXT"));
    // Computed once: it is both the shown default in the --lang help and the value
    // parser.value(lang) returns when --lang is not given.
    const QString defaultLanguage = word::LocaleDictionaryCode();
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("The Hunspell dictionary for text that names no language (default: "
                                                 "the one of your locale when installed, else en_US; here %1). Text "
                                                 "marked with a language is checked with that language's dictionary.")
                                      .arg(defaultLanguage),
                                  QStringLiteral("LANG"), defaultLanguage);
    const QCommandLineOption words(QStringLiteral("words"),
                                   QStringLiteral("Also counts the words in FILE (UTF-8, one word per line, a regular file of at most 16 MB) as correct, "
                                                  "for this run. May be given more than once."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption noUserWords(QStringLiteral("no-user-words"),
                                         QStringLiteral("Leaves out the user's own word list (%1).")
                                             .arg(QStringLiteral("~/.config/Quenmark/Orvanite.words")));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Writes one row per suspect word, and one per document that failed or "
                                                   "was skipped, to FILE as the run goes: a JSON array when FILE ends in "
                                                   ".json, JSON Lines for .jsonl, CSV otherwise; - for standard output. FILE may not be one of the documents or one of "
                                                   "the files written into --output's DIR."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption resume(QStringLiteral("resume"),
                                    QStringLiteral("Goes on with an interrupted run of the same command: the documents "
                                                   "the --report FILE has rows for are not checked again, and the new "
                                                   "rows are appended to it."));
    const QCommandLineOption filesFrom(QStringLiteral("files-from"),
                                       QStringLiteral("Also checks the documents and folders listed in FILE, one a line "
                                                      "(- reads standard input)."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption nul({QStringLiteral("0"), QStringLiteral("null")},
                                 QStringLiteral("The --files-from list is separated by NUL characters (find -print0)."));
    const QCommandLineOption listDictionaries(QStringLiteral("list-dictionaries"),
                                              QStringLiteral("Lists the dictionaries found (code, language, folder; "
                                                             "separated by tabs) and exits."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Checks every document but writes none (only the report)."));
    // The default is the text "0", which the --jobs handling below turns into defaultJobs.
    const QCommandLineOption jobs({QStringLiteral("j"), QStringLiteral("jobs")},
                                  QStringLiteral("Checks N documents at once; 0 (the default) takes the number of "
                                                 "cores this process may use, after its CPU affinity and its "
                                                 "container's CPU limit: here %1.")
                                      .arg(defaultJobs),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Shows no progress; failures are still shown."));
    const QCommandLineOption shard(QStringLiteral("shard"),
                                   QStringLiteral("Checks only share K of N (K from 0): the documents found are split "
                                                  "by a hash of their path below the PATH they were found under, so "
                                                  "N machines given the same PATHs check each document once."),
                                   QStringLiteral("K/N"));
    const QCommandLineOption cache(QStringLiteral("cache"),
                                   QStringLiteral("Remembers Hunspell's suggestions across runs in FILE (an SQLite "
                                                  "file several runs may share; default "
                                                  "$XDG_CACHE_HOME/Quenmark/Orvanite/suggestions.sqlite)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption noCache(QStringLiteral("no-cache"),
                                     QStringLiteral("Asks Hunspell for every suggestion and remembers none."));
    const QCommandLineOption trackChanges(QStringLiteral("track-changes"),
                                          QStringLiteral("Marks every correction as a tracked change (a deletion and "
                                                         "an insertion) to accept or reject in the word processor."));
    const QCommandLineOption author(QStringLiteral("author"),
                                    QStringLiteral("The author of the tracked changes (default: the \"Author\" "
                                                   "setting, else Orvanite)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption checkUppercase(QStringLiteral("check-uppercase"),
                                            QStringLiteral("Also checks words in capitals (ODF, NASA), which are "
                                                           "left alone otherwise."));
    const QCommandLineOption ignoreLanguageMarks(QStringLiteral("ignore-language-marks"),
                                                 QStringLiteral("Checks all text with the --lang dictionary, whatever "
                                                                "language it is marked with."));
    const QCommandLineOption memoryLimit(
        QStringLiteral("memory-limit"),
        QStringLiteral("The memory the documents checked at once may take together, such as 4G or 512M (default: half of "
                       "the machine's memory). A document that would need more than is left waits and is checked "
                       "alone; one that needs more than SIZE on its own, or than the 1 GiB any document may take, "
                       "fails."),
        QStringLiteral("SIZE"));
    // The order here is the order the options appear in the help text.
    parser.addOptions({help, version, listDictionaries, output, inPlace, overwrite, ext, lang, words, noUserWords, report, resume,
                       filesFrom, nul, dryRun, jobs, quiet, shard, cache, noCache, trackChanges, author,
                       checkUppercase, ignoreLanguageMarks, memoryLimit});
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("Documents and folders to check."),
                                 QStringLiteral("PATH..."));
    // Taken before parsing, so a UsageError result carries the full help as well.
    result.helpText = parser.helpText();

    // Captures result by reference and returns a copy of it with the error set, so each failing
    // check ends in a single return.
    auto usageError = [&](const QString &error) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.error = error;
        return result;
    };

    // Unknown options and options missing their value end here, with the parser's own message.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help, version and the dictionary list are checked before any path or option rule, so
    // "--help" alone works; their results leave the options at their defaults.
    if (parser.isSet(help)) {
        result.action = ParsedCommandLine::Action::ShowHelp;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ParsedCommandLine::Action::ShowVersion;
        return result;
    }

    if (parser.isSet(listDictionaries)) {
        result.action = ParsedCommandLine::Action::ListDictionaries;
        return result;
    }

    BatchOptions &options = result.options;
    options.paths = parser.positionalArguments();
    options.filesFrom = parser.value(filesFrom);
    // An option given with an empty value, such as --files-from "", is set but empty; the same
    // test recurs for --output, --report and --cache.
    if (parser.isSet(filesFrom) && options.filesFrom.isEmpty())
        return usageError(QStringLiteral("--files-from needs a file name, or - for standard input."));
    options.nulSeparated = parser.isSet(nul);
    if (options.nulSeparated && !parser.isSet(filesFrom))
        return usageError(QStringLiteral("-0 goes with --files-from."));
    // A --files-from list is enough on its own, even before it is known whether it names anything.
    if (options.paths.isEmpty() && !parser.isSet(filesFrom))
        return usageError(QStringLiteral("No document or folder given."));

    options.inPlace = parser.isSet(inPlace);
    options.outputFolder = parser.value(output);
    if (parser.isSet(output) && options.outputFolder.isEmpty())
        return usageError(QStringLiteral("--output needs a folder."));
    // Equal only when both are given or neither is, which covers the two wrong cases at once.
    if (parser.isSet(output) == options.inPlace)
        return usageError(QStringLiteral("Give exactly one of --output DIR and --in-place."));
    options.overwrite = parser.isSet(overwrite);
    if (options.overwrite && options.inPlace)
        return usageError(QStringLiteral("--overwrite goes with --output."));

    options.extension = parser.value(ext);
    // Leading dots go, so ".docx" and "..docx" both become "docx"; "." alone becomes empty and is
    // refused below.
    while (options.extension.startsWith(u'.'))
        options.extension.remove(0, 1);
    if (parser.isSet(ext) && options.extension.isEmpty())
        return usageError(QStringLiteral("--ext needs an extension, for example --ext docx."));

    options.language = parser.value(lang);
    // The value is never empty unless given empty, since the option has a default; a '/' is
    // refused as not being a plain dictionary name.
    if (options.language.isEmpty() || options.language.contains(u'/'))
        return usageError(QStringLiteral("--lang needs a dictionary name such as en_US."));

    options.wordLists = parser.values(words);
    // One empty --words value refuses the whole command line, even if the other lists are fine.
    if (options.wordLists.contains(QString()))
        return usageError(QStringLiteral("--words needs a file name."));
    options.userWords = !parser.isSet(noUserWords);

    options.reportPath = parser.value(report);
    if (parser.isSet(report) && options.reportPath.isEmpty())
        return usageError(QStringLiteral("--report needs a file name."));
    options.resume = parser.isSet(resume);
    // --resume reads back the rows of the earlier run, so it needs a report file that exists as a
    // file: standard output is refused next.
    if (options.resume && options.reportPath.isEmpty())
        return usageError(QStringLiteral("--resume goes with --report FILE: the report of the run to go on with."));
    if (options.resume && options.reportPath == QStringLiteral("-"))
        return usageError(QStringLiteral("--resume needs a report file, not standard output."));

    bool jobsOk = false;
    // toInt fails on "", "2.5" and "four", which all give the message with the text as typed.
    options.jobs = parser.value(jobs).toInt(&jobsOk);
    if (!jobsOk || options.jobs < 0)
        return usageError(QStringLiteral("--jobs needs a whole number of 0 (automatic) or more, not \"%1\".")
                              .arg(parser.value(jobs)));
    // 0 means automatic; std::max keeps at least one worker even if defaultJobs came in as 0 or
    // less.
    if (options.jobs == 0)
        options.jobs = std::max(1, defaultJobs);

    // Without --shard the Shard keeps its default-constructed value.
    if (parser.isSet(shard)) {
        const std::optional<Shard> share = Shard::parse(parser.value(shard));
        if (!share)
            return usageError(QStringLiteral("--shard needs K/N with K from 0 to N-1, for example 0/4, not \"%1\".")
                                  .arg(parser.value(shard)));
        options.shard = *share;
    }

    options.cachePath = parser.value(cache);
    if (parser.isSet(cache) && options.cachePath.isEmpty())
        return usageError(QStringLiteral("--cache needs a file name."));
    options.useCache = !parser.isSet(noCache);
    // --no-cache leaves useCache false, so --cache FILE beside it would name a file that is never
    // used.
    if (parser.isSet(cache) && !options.useCache)
        return usageError(QStringLiteral("Give at most one of --cache FILE and --no-cache."));
    options.trackChanges = parser.isSet(trackChanges);
    // Trimmed first, so a name made only of spaces counts as empty and is refused.
    options.author = parser.value(author).trimmed();
    if (parser.isSet(author) && options.author.isEmpty())
        return usageError(QStringLiteral("--author needs a name."));
    // Runs before the --track-changes check, so an unusable character is named even when --author
    // is misplaced.
    if (const qsizetype bad = core::firstNonXmlChar(options.author); bad >= 0)
        return usageError(QStringLiteral("--author holds the character %1, which a document cannot hold.")
                              .arg(core::describeCodeAt(options.author, bad)));
    if (parser.isSet(author) && !options.trackChanges)
        return usageError(QStringLiteral("--author goes with --track-changes."));

    options.checkUppercase = parser.isSet(checkUppercase);
    options.ignoreLanguageMarks = parser.isSet(ignoreLanguageMarks);
    if (parser.isSet(memoryLimit)) {
        const std::optional<qint64> size = ParseSize(parser.value(memoryLimit));
        // At least 1 << 20 = 1048576 bytes: "1M" passes, "1023K" and "0" fail, as does anything
        // ParseSize refuses.
        if (!size || *size < (qint64(1) << 20))
            return usageError(QStringLiteral("--memory-limit needs a size of at least 1M, such as 4G or 512M, not \"%1\".")
                                  .arg(parser.value(memoryLimit)));
        options.memoryLimit = *size;
    }

    options.dryRun = parser.isSet(dryRun);
    options.quiet = parser.isSet(quiet);
    // Run is set only here, after every check has passed; every earlier return leaves another
    // action.
    result.action = ParsedCommandLine::Action::Run;
    return result;
}

} // namespace orv::cli
