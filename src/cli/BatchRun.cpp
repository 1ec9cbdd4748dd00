// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchRun.h"

#include "cli/BatchConsole.h"
#include "cli/BatchWorker.h"
#include "cli/InputDocuments.h"
#include "cli/Interrupt.h"
#include "cli/FileList.h"
#include "cli/ReportFile.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/FileIdentity.h"
#include "core/ProcessFolders.h"
#include "core/SaveLeftovers.h"
#include "engine/MemoryBudget.h"
#include "engine/convert/Workspace.h"
#include "run/OutputTargets.h"
#include "run/RunContext.h"
#include "run/WorkingCopy.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace orv::cli {

namespace {

// The first document whose folder is the folder at path (the same folder, however it is named), or
// "" when there is none or the folder does not exist.
QString documentInFolder(const QStringList &documents, const QString &path)
{
    struct stat folder {};
    if (::stat(QFile::encodeName(path).constData(), &folder) != 0)
        return QString();
    QSet<QString> seen;
    for (const QString &document : documents) {
        QString own = core::GetFolderPart(document);
        if (own.isEmpty())
            own = QStringLiteral(".");
        if (seen.contains(own))
            continue;
        seen.insert(own);
        struct stat info {};
        if (::stat(QFile::encodeName(own).constData(), &info) == 0 && info.st_dev == folder.st_dev
            && info.st_ino == folder.st_ino)
            return document;
    }
    return QString();
}

// Why the report may not be written at reportPath, or "": it would replace one of the documents
// (however it is named: a link, "..", a hard link) or the corrected version of one in the output
// folder.
QString reportClash(const QString &reportPath, const QStringList &documents, const QString &outputFolder)
{
    const std::optional<core::FileIdentity> report = core::FileIdentity::of(reportPath);
    const QFileInfo reportInfo(reportPath);
    const std::optional<core::FileIdentity> reportFolder = core::FileIdentity::of(reportInfo.absolutePath());
    const std::optional<core::FileIdentity> output =
        outputFolder.isEmpty() ? std::nullopt : core::FileIdentity::of(outputFolder);
    const bool inOutput = output && reportFolder && output->sameFile(*reportFolder);
    for (const QString &document : documents) {
        const std::optional<core::FileIdentity> identity = core::FileIdentity::of(document);
        if (report && identity && report->sameFile(*identity))
            return QStringLiteral("it is the document %1, which the report would replace.").arg(document);
        if (inOutput && core::GetFileName(document) == reportInfo.fileName())
            return QStringLiteral("it is where the corrected version of %1 goes.").arg(document);
    }
    return QString();
}

} // namespace

BatchRun::BatchRun(BatchOptions options, BatchConsole &console) : m_options(std::move(options)), m_console(console)
{
}

int BatchRun::execute()
{
    m_rows.clear();
    m_failed.clear();

    // The run's set-up: the dictionary first, without which nothing can be checked; then the word
    // lists. A list named with --words that cannot be read stops the run before it starts, like a
    // missing dictionary; the user's own list is only reported, as the window does. Lines that are
    // not UTF-8 are left out and named; the rest of their list is used. Suggestions remembered by
    // earlier runs: a cache that cannot be used is told once and the run goes on without it; the
    // cache is written back when the run ends. The other languages' dictionaries are loaded once,
    // when a document first needs them, and shared by the workers.
    run::RunSetup setup;
    setup.dictionary = m_options.language;
    setup.dictionaryFallback = false;
    setup.userWords = m_options.userWords;
    setup.wordLists = m_options.wordLists;
    setup.suggestionCache = m_options.useCache;
    setup.cachePath = m_options.cachePath;
    setup.author = m_options.author;
    setup.ignoreLanguageMarks = m_options.ignoreLanguageMarks;
    const std::unique_ptr<run::RunContext> context = run::RunContext::build(
        setup, [this](const QString &message) { m_console.failure(QStringLiteral("warning"), message); });
    if (!context->speller()) {
        m_console.failure(QStringLiteral("--lang ") + m_options.language, context->dictionaryFailure());
        return ExitUsage;
    }
    bool listProblem = false;
    for (const run::SetUpProblem &problem : context->problems()) {
        const bool given = problem.kind == run::SetUpProblem::Kind::GivenListUnreadable;
        m_console.failure(given ? QStringLiteral("--words ") + problem.path : problem.path, problem.message);
        listProblem = true;
    }
    if (context->stopsTheRun())
        return ExitUsage;

    // The paths: those on the command line, then those of --files-from.
    QStringList paths = m_options.paths;
    if (!m_options.filesFrom.isEmpty()) {
        try {
            const FileList list = ReadFileList(m_options.filesFrom, m_options.nulSeparated);
            paths += list.paths;
            m_options.undecodablePaths.insert(list.undecodable);
        } catch (...) {
            m_console.failure(QStringLiteral("--files-from ") + m_options.filesFrom,
                              core::DescribeException(std::current_exception()));
            return ExitCannotFinish;
        }
    }
    const CollectedDocuments collected = CollectDocuments(paths, m_options.extension, m_options.undecodablePaths);
    if (!m_options.inPlace) {
        // Writing into a document's own folder would replace the original: that takes --in-place.
        const QString ownFolderOf = documentInFolder(collected.documents, m_options.outputFolder);
        if (!ownFolderOf.isEmpty()) {
            m_console.failure(QStringLiteral("--output ") + m_options.outputFolder,
                              QStringLiteral("it is the folder of %1, so the originals would be overwritten; give "
                                             "another folder, or --in-place to replace the documents.")
                                  .arg(ownFolderOf));
            return ExitUsage;
        }
        if (!QDir().mkpath(m_options.outputFolder)) {
            m_console.failure(m_options.outputFolder, QStringLiteral("The output folder cannot be made."));
            return ExitCannotFinish;
        }
        if (!m_options.dryRun && ::access(QFile::encodeName(m_options.outputFolder).constData(), W_OK | X_OK) != 0) {
            m_console.failure(m_options.outputFolder, QStringLiteral("The output folder is not writable."));
            return ExitCannotFinish;
        }
    }

    if (!m_options.reportPath.isEmpty()) {
        const QString clash = reportClash(m_options.reportPath, collected.documents,
                                          m_options.inPlace ? QString() : m_options.outputFolder);
        if (!clash.isEmpty()) {
            m_console.failure(QStringLiteral("--report ") + m_options.reportPath, clash);
            return ExitUsage;
        }
    }
    // The report, written as the run goes; with --resume, what an earlier run wrote is kept, and the
    // documents it lists are done.
    std::unique_ptr<ReportFile> report;
    if (!m_options.reportPath.isEmpty()) {
        try {
            report = std::make_unique<ReportFile>(m_options.reportPath, m_options.resume);
        } catch (const ReportNotResumable &failure) {
            m_console.failure(QStringLiteral("--resume"), failure.description());
            return ExitUsage;
        } catch (...) {
            m_console.failure(m_options.reportPath, core::DescribeException(std::current_exception()));
            return ExitCannotFinish;
        }
    }
    const QSet<QString> done =
        report ? QSet<QString>(report->documentsDone().cbegin(), report->documentsDone().cend()) : QSet<QString>();
    if (m_options.resume)
        m_console.note(QStringLiteral("Resuming: %1 documents are in the report already.").arg(done.size()));
    bool reportFailed = false;
    auto appendNow = [&](const QList<ReportRow> &rows) {
        if (!report || reportFailed)
            return;
        try {
            report->append(rows);
        } catch (...) {
            m_console.failure(m_options.reportPath, core::DescribeException(std::current_exception()));
            reportFailed = true;
        }
    };
    // A SIGTERM ends the program without returning here: it closes the report first.
    SetStopCleanup([file = report.get()] {
        if (file)
            file->close();
    });
    struct StopCleanupReset {
        ~StopCleanupReset() { SetStopCleanup({}); }
    } stopCleanupReset;

    for (const QString &error : collected.errors)
        m_console.failure(QStringLiteral("cannot search folder"), error);
    for (const auto &[again, first] : collected.duplicates)
        m_console.note(QStringLiteral("%1: the same file as %2, which is checked once.").arg(again, first));
    // Every file left out for a reason the user should hear of: one line and one report row each.
    // With --shard, each share reports those that fall in it.
    int skippedInShare = 0;
    QList<ReportRow> decided; // the rows of documents not checked, known before the run starts
    for (const SkippedDocument &skipped : collected.skipped) {
        if (!m_options.shard.contains(skipped.relativePath))
            continue;
        ++skippedInShare;
        m_console.failure(skipped.document, QStringLiteral("not checked: ") + skipped.reason);
        if (!done.contains(skipped.document))
            decided.append(ReportRow::skipped(skipped.document, skipped.reason));
    }
    bool anyFailure = !collected.errors.isEmpty() || skippedInShare > 0 || listProblem;
    if (collected.documents.isEmpty()) {
        appendNow(decided);
        m_rows += decided;
        m_console.failure(paths.join(u' '), QStringLiteral("No documents found."));
        return reportFailed ? ExitCannotFinish : ExitSomeFailed;
    }

    // Two documents that would be saved to the same file: the first one wins, the later ones are not
    // checked, so that what ends up in that file does not depend on which worker is faster. Decided
    // over every document found, so that each share of a --shard run decides as one whole run would.
    const QString outputFolder = m_options.inPlace ? QString() : m_options.outputFolder;
    QStringList toCheck;
    QStringList treesToCheck;
    run::OutputClaims claims;
    int inShare = 0;
    int doneBefore = 0;
    for (qsizetype i = 0; i < collected.documents.size(); ++i) {
        const QString &document = collected.documents.at(i);
        const bool mine = m_options.shard.contains(collected.relativePaths.at(i));
        inShare += mine ? 1 : 0;
        const QString output = OutputPathFor(document, outputFolder);
        const QString first = claims.claim(output, document);
        if (!first.isEmpty()) {
            if (mine) {
                const QString cause = run::OutputClaims::sameOutputText(first, output);
                m_console.failure(document, cause);
                m_failed.append(document);
                anyFailure = true;
                if (!done.contains(document))
                    decided.append(ReportRow::skipped(document, cause));
            }
            continue;
        }
        if (!mine)
            continue;
        if (done.contains(document)) {
            ++doneBefore;
        } else {
            toCheck.append(document);
            treesToCheck.append(collected.trees.at(i));
        }
    }
    if (!m_options.shard.isWhole())
        m_console.note(QStringLiteral("Share %1/%2: %3 of the %4 documents found.")
                           .arg(m_options.shard.index)
                           .arg(m_options.shard.count)
                           .arg(inShare)
                           .arg(collected.documents.size()));
    appendNow(decided);
    m_rows += decided;
    if (reportFailed)
        return ExitCannotFinish;

    BatchQueue queue(toCheck, treesToCheck);
    const int workerCount = std::max(1, std::min(m_options.jobs, int(toCheck.size())));

    // Each worker keeps its working copies in a private folder of its own, removed at the end. The
    // folders are made where the window keeps its working copies: $TEMP when it is set, otherwise
    // the user's private temporary folder. Folders a killed run left behind there (copies of users'
    // documents) are removed first.
    QString tempFolder;
    try {
        tempFolder = run::TempFolder();
    } catch (...) {
        m_console.failure(QStringLiteral("TEMP"), core::DescribeException(std::current_exception()));
        return ExitCannotFinish;
    }
    const QString workingFolderPrefix = QStringLiteral("orvanite-batch");
    core::RemoveStaleProcessFolders(tempFolder, workingFolderPrefix);
    engine::convert::Workspace::removeStaleFolders();
    // One memory limit for every document checked at once, not one per document.
    engine::MemoryPool memory(m_options.memoryLimit > 0 ? m_options.memoryLimit
                                                             : engine::MemoryPool::halfOfTheMachine());
    std::vector<std::unique_ptr<QTemporaryDir>> workingFolders;
    std::vector<std::unique_ptr<BatchWorker>> workers;
    const auto leftovers = std::make_shared<core::LeftoverSweep>();
    QStringList folderPaths;
    for (int i = 0; i < workerCount; ++i) {
        auto folder = std::make_unique<QTemporaryDir>(core::ProcessFolderTemplate(tempFolder, workingFolderPrefix));
        if (!folder->isValid()) {
            m_console.failure(tempFolder,
                              QStringLiteral("Cannot make a working folder: %1").arg(folder->errorString()));
            return ExitCannotFinish;
        }
        folderPaths << folder->path();
        workers.push_back(std::make_unique<BatchWorker>(
            queue, m_console, WorkerSettings{*context, outputFolder, folder->path(), m_options.dryRun, m_options.overwrite,
                                          m_options.trackChanges, m_options.checkUppercase, leftovers, &memory}));
        workingFolders.push_back(std::move(folder));
    }

    // Each document's rows go to the report as soon as it and those before it are finished. A report
    // that cannot be written stops the run after the documents being checked.
    OrderedReport ordered(report.get(), int(toCheck.size()), [this, &queue](const QString &cause) {
        m_console.failure(m_options.reportPath, cause);
        queue.stop();
    });
    queue.setFinishedListener([&ordered](int position, const DocumentResult &result) {
        ordered.finished(position, result.rows);
    });
    // A SIGTERM ends the program without running the folders' destructors; the report gets the rows
    // of every finished document and is closed.
    SetStopCleanup([folderPaths, &ordered] {
        ordered.flushAndClose();
        for (const QString &path : folderPaths)
            QDir(path).removeRecursively();
    });
    m_console.start(int(toCheck.size()));
    if (workerCount == 1) {
        workers.front()->work();
    } else {
        std::vector<std::thread> threads;
        for (auto &worker : workers)
            threads.emplace_back([&worker] { worker->work(); });
        for (std::thread &thread : threads)
            thread.join();
    }
    HoldIfStopping(); // a SIGTERM's cleanup writes the report
    ordered.flushAndClose();
    SetStopCleanup({}); // before ordered goes
    m_console.finish();

    int notStarted = 0;
    for (int i = 0; i < toCheck.size(); ++i)
        notStarted += queue.result(i).checked || !queue.result(i).failures.isEmpty() ? 0 : 1;
    if ((InterruptRequested() || !ordered.failure().isEmpty()) && notStarted > 0)
        m_console.note(QStringLiteral("Stopped: %1 of %2 documents were not checked%3.")
                           .arg(notStarted)
                           .arg(toCheck.size())
                           .arg(m_options.reportPath.isEmpty() || !ordered.failure().isEmpty()
                                    ? QString()
                                    : QStringLiteral("; --resume goes on with them")));

    int saved = 0;
    word::LeftOutWords leftOut;
    for (int i = 0; i < toCheck.size(); ++i) {
        const DocumentResult &result = queue.result(i);
        m_rows += result.rows;
        leftOut.capitals += result.leftOut.capitals;
        leftOut.doNotCheck += result.leftOut.doNotCheck;
        for (auto it = result.leftOut.noDictionary.cbegin(); it != result.leftOut.noDictionary.cend(); ++it)
            leftOut.noDictionary[it.key()] += it.value();
        if (result.ok) {
            ++saved;
        } else if (result.checked || !result.failures.isEmpty()) {
            m_failed.append(toCheck.at(i));
            anyFailure = true;
        }
    }

    int corrections = 0;
    int suspectWords = 0;
    correction::LeftAloneTally leftAlone;
    for (const ReportRow &row : std::as_const(m_rows)) {
        corrections += row.places;
        suspectWords += row.word.isEmpty() ? 0 : 1;
        leftAlone.add(row.left);
    }
    const QString skipped = skippedInShare == 0 ? QString() : QStringLiteral(", %1 skipped").arg(skippedInShare);
    const QString already = doneBefore == 0 ? QString() : QStringLiteral(" (%1 more done before)").arg(doneBefore);
    m_console.note(QStringLiteral("%1 of %2 documents %3%4, %5 failed%6; %7 suspect words, %8 corrected%9.")
                       .arg(saved)
                       .arg(inShare + skippedInShare - doneBefore)
                       .arg(m_options.dryRun ? QStringLiteral("checked") : QStringLiteral("checked and saved"), already)
                       .arg(m_failed.size())
                       .arg(skipped)
                       .arg(suspectWords)
                       .arg(corrections)
                       .arg(m_options.dryRun ? QStringLiteral(" in the working copies (dry run)") : QString()));
    if (leftAlone.total() > 0)
        m_console.note(leftAlone.text() + u'.');
    if (!leftOut.isEmpty())
        m_console.note(LeftOutSummary(leftOut));
    if (!ordered.failure().isEmpty() || notStarted > 0)
        return ExitCannotFinish;
    return anyFailure ? ExitSomeFailed : ExitAllChecked;
}

QString LeftOutSummary(const word::LeftOutWords &leftOut)
{
    QStringList parts;
    if (leftOut.capitals > 0)
        parts << QStringLiteral("%1 in capitals").arg(leftOut.capitals);
    if (leftOut.doNotCheck > 0)
        parts << QStringLiteral("%1 marked \"do not check\"").arg(leftOut.doNotCheck);
    for (auto it = leftOut.noDictionary.cbegin(); it != leftOut.noDictionary.cend(); ++it)
        parts << QStringLiteral("%1 with no dictionary for %2").arg(it.value()).arg(it.key());
    return QStringLiteral("Words not checked: ") + parts.join(QStringLiteral(", ")) + u'.';
}

} // namespace orv::cli
