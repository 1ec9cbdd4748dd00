#include "cli/BatchRun.h"

#include "cli/BatchConsole.h"
#include "cli/BatchWorker.h"
#include "cli/InputDocuments.h"
#include "cli/Interrupt.h"
#include "core/ErrorReport.h"
#include "word/Speller.h"
#include "word/SuggestionCache.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

namespace orv::batch {

namespace {

// The key under which two output paths count as the same file.
QString sameFileKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

BatchRun::BatchRun(BatchOptions options, BatchConsole &console) : m_options(std::move(options)), m_console(console)
{
}

int BatchRun::execute()
{
    m_rows.clear();
    m_failed.clear();

    // The dictionary first: without it nothing can be checked.
    try {
        word::Speller::setDefault(word::Speller::forLanguage(m_options.language));
    } catch (...) {
        m_console.failure(QStringLiteral("--lang ") + m_options.language, DescribeException(std::current_exception()));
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

    if (!m_options.inPlace && !QDir().mkpath(m_options.outputFolder)) {
        m_console.failure(m_options.outputFolder, QStringLiteral("The output folder cannot be made."));
        return ExitUsage;
    }

    const CollectedDocuments collected = CollectDocuments(m_options.paths, m_options.extension);
    for (const QString &error : collected.errors)
        m_console.failure(QStringLiteral("cannot search folder"), error);
    bool anyFailure = !collected.errors.isEmpty();
    if (collected.documents.isEmpty()) {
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

    // Each worker keeps its working copies in a private folder of its own, removed at the end.
    std::vector<std::unique_ptr<QTemporaryDir>> workingFolders;
    std::vector<std::unique_ptr<BatchWorker>> workers;
    for (int i = 0; i < workerCount; ++i) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvanite-batch-XXXXXX"));
        if (!folder->isValid()) {
            m_console.failure(QDir::tempPath(),
                              QStringLiteral("Cannot make a working folder: %1").arg(folder->errorString()));
            return ExitUsage;
        }
        workers.push_back(std::make_unique<BatchWorker>(
            queue, m_console, WorkerSettings{outputFolder, folder->path(), m_options.dryRun}));
        workingFolders.push_back(std::move(folder));
    }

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

    if (!m_options.reportPath.isEmpty()) {
        try {
            WriteReport(m_options.reportPath, m_rows);
        } catch (...) {
            m_console.failure(m_options.reportPath, DescribeException(std::current_exception()));
            anyFailure = true;
        }
    }

    int corrections = 0;
    for (const ReportRow &row : std::as_const(m_rows))
        corrections += row.places;
    m_console.note(QStringLiteral("%1 of %2 documents %3, %4 failed; %5 suspect words, %6 corrected%7.")
                       .arg(saved)
                       .arg(inShare)
                       .arg(m_options.dryRun ? QStringLiteral("checked") : QStringLiteral("checked and saved"))
                       .arg(m_failed.size())
                       .arg(m_rows.size())
                       .arg(corrections)
                       .arg(m_options.dryRun ? QStringLiteral(" in the working copies (dry run)") : QString()));
    return anyFailure ? ExitSomeFailed : ExitAllChecked;
}

} // namespace orv::batch
