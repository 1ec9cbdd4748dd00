#include "cli/BatchRun.h"

#include "cli/BatchConsole.h"
#include "cli/BatchWorker.h"
#include "cli/InputDocuments.h"
#include "cli/Interrupt.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/ProcessFolders.h"
#include "engine/MemoryBudget.h"
#include "engine/convert/Workspace.h"
#include "run/WorkingCopy.h"
#include "run/TrackChangesSettings.h"
#include "word/Speller.h"
#include "word/SuggestionCache.h"
#include "word/WordList.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace orv::cli {

namespace {

// The key under which two output paths count as the same file.
QString sameFileKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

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

} // namespace

bool BatchRun::writeReport()
{
    try {
        WriteReport(m_options.reportPath, m_rows);
        return true;
    } catch (...) {
        m_console.failure(m_options.reportPath, core::DescribeException(std::current_exception()));
        return false;
    }
}

BatchRun::BatchRun(BatchOptions options, BatchConsole &console) : m_options(std::move(options)), m_console(console)
{
}

int BatchRun::execute()
{
    m_rows.clear();
    m_failed.clear();

    // The dictionary first: without it nothing can be checked.
    std::shared_ptr<const word::Speller> speller;
    try {
        speller = word::Speller::forLanguage(m_options.language);
    } catch (...) {
        m_console.failure(QStringLiteral("--lang ") + m_options.language, core::DescribeException(std::current_exception()));
        return ExitUsage;
    }
    // Suggestions remembered by earlier runs. A cache that cannot be used is told once and the run
    // goes on without it; the cache is written back when the run ends.
    std::shared_ptr<word::SuggestionCache> cache;
    if (m_options.useCache) {
        const QString path =
            m_options.cachePath.isEmpty() ? word::SuggestionCache::defaultPath() : m_options.cachePath;
        cache = std::make_shared<word::SuggestionCache>(
            path, [this](const QString &message) { m_console.failure(QStringLiteral("warning"), message); });
    }
    word::Speller::setSuggestionCache(cache);
    struct Uninstall
    {
        ~Uninstall() { word::Speller::setSuggestionCache(nullptr); }
    } uninstall;

    // Then the word lists. A list named with --words that cannot be read stops the run before it
    // starts, like a missing dictionary; the user's own list is only reported, as the window does.
    // Lines that are not UTF-8 are left out and named; the rest of their list is used.
    bool listProblem = false;
    QStringList words;
    auto takeList = [&](const QString &path, bool own) {
        try {
            const word::WordList list = word::ReadWordList(path, own);
            const QString problems = word::DescribeProblems(list);
            if (!problems.isEmpty()) {
                m_console.failure(path, problems);
                listProblem = true;
            }
            words += list.words;
            return true;
        } catch (...) {
            m_console.failure(own ? path : QStringLiteral("--words ") + path, core::DescribeException(std::current_exception()));
            listProblem = true;
            return own;
        }
    };
    if (m_options.userWords)
        takeList(word::UserWordListPath(), true);
    for (const QString &path : std::as_const(m_options.wordLists)) {
        if (!takeList(path, false))
            return ExitUsage;
    }
    word::Speller::setDefault(word::Speller::withWords(speller, words));

    const CollectedDocuments collected =
        CollectDocuments(m_options.paths, m_options.extension, m_options.undecodablePaths);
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
            return ExitUsage;
        }
    }

    for (const QString &error : collected.errors)
        m_console.failure(QStringLiteral("cannot search folder"), error);
    // Every file left out for a reason the user should hear of: one line and one report row each.
    // With --shard, each share reports those that fall in it.
    int skippedInShare = 0;
    for (const SkippedDocument &skipped : collected.skipped) {
        if (!m_options.shard.contains(skipped.relativePath))
            continue;
        ++skippedInShare;
        m_console.failure(skipped.document, QStringLiteral("not checked: ") + skipped.reason);
        m_rows.append(ReportRow::skipped(skipped.document, skipped.reason));
    }
    bool anyFailure = !collected.errors.isEmpty() || skippedInShare > 0 || listProblem;
    if (collected.documents.isEmpty()) {
        if (!m_options.reportPath.isEmpty() && skippedInShare > 0)
            writeReport();
        m_console.failure(m_options.paths.join(u' '), QStringLiteral("No documents found."));
        return ExitSomeFailed;
    }

    // Two documents that would be saved to the same file: the first one wins, the later ones are not
    // checked, so that what ends up in that file does not depend on which worker is faster. Decided
    // over every document found, so that each share of a --shard run decides as one whole run would.
    const QString outputFolder = m_options.inPlace ? QString() : m_options.outputFolder;
    QStringList toCheck;
    QHash<QString, QString> firstForOutput;
    int inShare = 0;
    for (qsizetype i = 0; i < collected.documents.size(); ++i) {
        const QString &document = collected.documents.at(i);
        const bool mine = m_options.shard.contains(collected.relativePaths.at(i));
        inShare += mine ? 1 : 0;
        const QString output = OutputPathFor(document, outputFolder);
        const auto first = firstForOutput.constFind(sameFileKey(output));
        if (first != firstForOutput.constEnd()) {
            if (mine) {
                m_console.failure(document,
                                  QStringLiteral("Not checked: %1 would be saved to %2 as well.").arg(*first, output));
                m_failed.append(document);
                anyFailure = true;
            }
            continue;
        }
        firstForOutput.insert(sameFileKey(output), document);
        if (mine)
            toCheck.append(document);
    }
    if (!m_options.shard.isWhole())
        m_console.note(QStringLiteral("Share %1/%2: %3 of the %4 documents found.")
                           .arg(m_options.shard.index)
                           .arg(m_options.shard.count)
                           .arg(inShare)
                           .arg(collected.documents.size()));

    BatchQueue queue(toCheck);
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
        return ExitUsage;
    }
    const QString workingFolderPrefix = QStringLiteral("orvanite-batch");
    core::RemoveStaleProcessFolders(tempFolder, workingFolderPrefix);
    engine::convert::Workspace::removeStaleFolders();
    // One memory limit for every document checked at once, not one per document.
    engine::MemoryPool memory(m_options.memoryLimit > 0 ? m_options.memoryLimit
                                                             : engine::MemoryPool::halfOfTheMachine());
    std::vector<std::unique_ptr<QTemporaryDir>> workingFolders;
    std::vector<std::unique_ptr<BatchWorker>> workers;
    QStringList folderPaths;
    const QString author = m_options.trackChanges ? run::RevisionAuthor(m_options.author) : QString();
    for (int i = 0; i < workerCount; ++i) {
        auto folder = std::make_unique<QTemporaryDir>(core::ProcessFolderTemplate(tempFolder, workingFolderPrefix));
        if (!folder->isValid()) {
            m_console.failure(tempFolder,
                              QStringLiteral("Cannot make a working folder: %1").arg(folder->errorString()));
            return ExitUsage;
        }
        folderPaths << folder->path();
        workers.push_back(std::make_unique<BatchWorker>(
            queue, m_console, WorkerSettings{outputFolder, folder->path(), m_options.dryRun, m_options.trackChanges, author, &memory}));
        workingFolders.push_back(std::move(folder));
    }

    // A SIGTERM ends the program without running the folders' destructors.
    SetStopCleanup([folderPaths] {
        for (const QString &path : folderPaths)
            QDir(path).removeRecursively();
    });
    struct StopCleanupReset {
        ~StopCleanupReset() { SetStopCleanup({}); }
    } stopCleanupReset;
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
    HoldIfStopping(); // no report after a SIGTERM
    m_console.finish();

    int notStarted = 0;
    for (int i = 0; i < toCheck.size(); ++i)
        notStarted += queue.result(i).checked ? 0 : 1;
    if (InterruptRequested() && notStarted > 0)
        m_console.note(QStringLiteral("Interrupted: %1 of %2 documents were not checked.")
                           .arg(notStarted)
                           .arg(toCheck.size()));

    int saved = 0;
    for (int i = 0; i < toCheck.size(); ++i) {
        const DocumentResult &result = queue.result(i);
        m_rows += result.rows;
        if (result.ok) {
            ++saved;
        } else {
            m_failed.append(toCheck.at(i));
            anyFailure = true;
        }
    }

    if (!m_options.reportPath.isEmpty() && !writeReport())
        anyFailure = true;

    int corrections = 0;
    for (const ReportRow &row : std::as_const(m_rows))
        corrections += row.places;
    const QString skipped = skippedInShare == 0 ? QString() : QStringLiteral(", %1 skipped").arg(skippedInShare);
    m_console.note(QStringLiteral("%1 of %2 documents %3, %4 failed%5; %6 suspect words, %7 corrected%8.")
                       .arg(saved)
                       .arg(inShare + skippedInShare)
                       .arg(m_options.dryRun ? QStringLiteral("checked") : QStringLiteral("checked and saved"))
                       .arg(m_failed.size())
                       .arg(skipped)
                       .arg(m_rows.size() - skippedInShare)
                       .arg(corrections)
                       .arg(m_options.dryRun ? QStringLiteral(" in the working copies (dry run)") : QString()));
    return anyFailure ? ExitSomeFailed : ExitAllChecked;
}

} // namespace orv::cli
