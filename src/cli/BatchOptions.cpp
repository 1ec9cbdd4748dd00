#include "cli/BatchOptions.h"

#include "core/XmlText.h"

#include <QCommandLineParser>

namespace orv::cli {

QString ShortUsage()
{
    return QStringLiteral("Usage: orvanite-batch [options] (--output DIR | --in-place) PATH...\n"
                          "Try 'orvanite-batch --help' for more information.\n");
}

std::optional<qint64> ParseSize(const QString &text)
{
    QString number = text.trimmed().toUpper();
    if (number.endsWith(u'B') && number.size() > 1 && !number.at(number.size() - 2).isDigit())
        number.chop(1); // "4GB" as "4G"
    static const QString units = QStringLiteral("KMGT");
    double factor = 1;
    if (!number.isEmpty() && units.contains(number.back())) {
        factor = double(qint64(1) << (10 * (units.indexOf(number.back()) + 1)));
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || value < 0 || value * factor > 9e18)
        return std::nullopt;
    return qint64(value * factor);
}

ParsedCommandLine ParseCommandLine(const QStringList &arguments, int defaultJobs)
{
    ParsedCommandLine result;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Spell-checks word-processor documents and corrects each suspect word with the best-scoring "
                       "suggestion, the way the window's automatic mode does.\n"
                       "Each PATH is a document or a folder; a folder is searched to all depths (names beginning "
                       "with \"~\", office lock files and unreadable files are left out).\n"
                       "Dictionaries are looked up as LANG.aff/LANG.dic in $DICPATH (\":\"-separated), then in "
                       "/usr/share/hunspell and /usr/share/myspell/dicts.\n"
                       "Files left out for their names (folders with \"?\" or line breaks, bytes that are not UTF-8) or paths, and "
                       "files that are not regular files, are reported as skipped.\n"
                       "Exit status: 0 every document checked (and saved), 1 a document failed or was skipped (or a word list had lines that could not be used), "
                       "2 usage error."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Writes the corrected documents into DIR (made when missing), "
                                                   "each under its own name. DIR may not hold any of the documents."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption inPlace(QStringLiteral("in-place"),
                                     QStringLiteral("Replaces each document by its corrected version (atomically)."));
    const QCommandLineOption ext(QStringLiteral("ext"),
                                 QStringLiteral("Takes only files named *.EXT from the folders (for example docx). "
                                                "Documents named on the command line are always checked."),
                                 QStringLiteral("EXT"));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("The Hunspell dictionary to check against (default en_US)."),
                                  QStringLiteral("LANG"), QStringLiteral("en_US"));
    const QCommandLineOption words(QStringLiteral("words"),
                                   QStringLiteral("Also counts the words in FILE (UTF-8, one word per line, a regular file of at most 16 MB) as correct, "
                                                  "for this run. May be given more than once."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption noUserWords(QStringLiteral("no-user-words"),
                                         QStringLiteral("Leaves out the user's own word list (%1).")
                                             .arg(QStringLiteral("~/.config/Quenmark/Orvanite.words")));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Writes one row per suspect word to FILE: JSON when FILE ends in "
                                                   ".json, CSV otherwise."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Checks every document but writes none (only the report)."));
    const QCommandLineOption jobs({QStringLiteral("j"), QStringLiteral("jobs")},
                                  QStringLiteral("Checks N documents at once (default: the number of cores, %1).")
                                      .arg(defaultJobs),
                                  QStringLiteral("N"), QString::number(defaultJobs));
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
    const QCommandLineOption memoryLimit(
        QStringLiteral("memory-limit"),
        QStringLiteral("The memory the documents checked at once may take together, such as 4G or 512M (default: half of "
                       "the machine's memory). A document that would need more than is left waits and is checked "
                       "alone; one that needs more than SIZE on its own, or than the 1 GiB any document may take, "
                       "fails."),
        QStringLiteral("SIZE"));
    parser.addOptions({help, version, output, inPlace, ext, lang, words, noUserWords, report, dryRun, jobs, quiet, shard, cache, noCache,
                       trackChanges, author, memoryLimit});
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("Documents and folders to check."),
                                 QStringLiteral("PATH..."));
    result.helpText = parser.helpText();

    auto usageError = [&](const QString &error) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.error = error;
        return result;
    };

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        result.action = ParsedCommandLine::Action::ShowHelp;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ParsedCommandLine::Action::ShowVersion;
        return result;
    }

    BatchOptions &options = result.options;
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty())
        return usageError(QStringLiteral("No document or folder given."));

    options.inPlace = parser.isSet(inPlace);
    options.outputFolder = parser.value(output);
    if (parser.isSet(output) && options.outputFolder.isEmpty())
        return usageError(QStringLiteral("--output needs a folder."));
    if (parser.isSet(output) == options.inPlace)
        return usageError(QStringLiteral("Give exactly one of --output DIR and --in-place."));

    options.extension = parser.value(ext);
    while (options.extension.startsWith(u'.'))
        options.extension.remove(0, 1);
    if (parser.isSet(ext) && options.extension.isEmpty())
        return usageError(QStringLiteral("--ext needs an extension, for example --ext docx."));

    options.language = parser.value(lang);
    if (options.language.isEmpty() || options.language.contains(u'/'))
        return usageError(QStringLiteral("--lang needs a dictionary name such as en_US."));

    options.wordLists = parser.values(words);
    if (options.wordLists.contains(QString()))
        return usageError(QStringLiteral("--words needs a file name."));
    options.userWords = !parser.isSet(noUserWords);

    options.reportPath = parser.value(report);
    if (parser.isSet(report) && options.reportPath.isEmpty())
        return usageError(QStringLiteral("--report needs a file name."));

    bool jobsOk = false;
    options.jobs = parser.value(jobs).toInt(&jobsOk);
    if (!jobsOk || options.jobs < 1)
        return usageError(QStringLiteral("--jobs needs a whole number of 1 or more, not \"%1\".").arg(parser.value(jobs)));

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
    if (parser.isSet(cache) && !options.useCache)
        return usageError(QStringLiteral("Give at most one of --cache FILE and --no-cache."));
    options.trackChanges = parser.isSet(trackChanges);
    options.author = parser.value(author).trimmed();
    if (parser.isSet(author) && options.author.isEmpty())
        return usageError(QStringLiteral("--author needs a name."));
    if (const qsizetype bad = core::firstNonXmlChar(options.author); bad >= 0)
        return usageError(QStringLiteral("--author holds the character %1, which a document cannot hold.")
                              .arg(core::describeCodeAt(options.author, bad)));
    if (parser.isSet(author) && !options.trackChanges)
        return usageError(QStringLiteral("--author goes with --track-changes."));

    if (parser.isSet(memoryLimit)) {
        const std::optional<qint64> size = ParseSize(parser.value(memoryLimit));
        if (!size || *size < (qint64(1) << 20))
            return usageError(QStringLiteral("--memory-limit needs a size of at least 1M, such as 4G or 512M, not \"%1\".")
                                  .arg(parser.value(memoryLimit)));
        options.memoryLimit = *size;
    }

    options.dryRun = parser.isSet(dryRun);
    options.quiet = parser.isSet(quiet);
    result.action = ParsedCommandLine::Action::Run;
    return result;
}

} // namespace orv::cli
