// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchWorker.h"

#include "cli/BatchConsole.h"
#include "cli/BatchPrompts.h"
#include "cli/Interrupt.h"
#include "run/SpellCheckRun.h"
#include "run/WorkingCopy.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "run/RunContext.h"
#include "word/DocumentSource.h"

#include <QFile>

#include <optional>

namespace orv::cli {

BatchQueue::BatchQueue(QStringList documents, QStringList trees)
    : m_documents(std::move(documents)), m_trees(std::move(trees)), m_results(size_t(m_documents.size()))
{
}

int BatchQueue::take()
{
    if (InterruptRequested() || m_stopped.load())
        return -1;
    const int position = m_next.fetch_add(1);
    return position < m_documents.size() ? position : -1;
}

void BatchQueue::finish(int position)
{
    // After a SIGTERM or a Ctrl-C, a document that did not get saved was abandoned or stopped half
    // way: its failure is the stop's (a conversion killed, a save refused, the check cut short), so
    // it is left for a later run (--resume) rather than reported.
    if ((StopRequested() || InterruptRequested()) && !result(position).ok)
        return;
    if (m_finishedListener)
        m_finishedListener(position, result(position));
}

BatchWorker::BatchWorker(BatchQueue &queue, BatchConsole &console, WorkerSettings settings)
    : m_queue(queue), m_console(console), m_settings(std::move(settings))
{
}

run::OutputChoice BatchWorker::outputChoice() const
{
    return m_settings.outputFolder.isEmpty() ? run::OutputChoice::OriginalFolder : run::OutputChoice::ChosenFolder;
}

bool BatchWorker::stopRequested() const
{
    return InterruptRequested();
}

QString BatchWorker::entryText(int position) const
{
    if (position != 1)
        throw core::Failure(QStringLiteral("The batch has no entry %1 here.").arg(position));
    return m_document;
}

QString BatchWorker::entryTree(int position) const
{
    Q_UNUSED(position)
    return m_tree;
}

void BatchWorker::work()
{
    // Error reports made on this thread belong to the document being checked.
    const BatchPrompts::ThreadSink sink([this](const QString &description) {
        if (m_result)
            m_result->failures.append(description);
    });
    std::optional<engine::MemoryPoolScope> memory;
    if (m_settings.memory)
        memory.emplace(*m_settings.memory);
    for (int position = m_queue.take(); position >= 0; position = m_queue.take())
        checkOne(position);
}

void BatchWorker::runOnce()
{
    *m_result = DocumentResult();
    run::SpellCheckRun spellCheckRun(run::SpellCheckRun::FrontEnd{
        *this, *this, *this, *this, nullptr, this, m_settings.workingFolder, !m_settings.dryRun,
        m_settings.leftovers});
    const run::SpellCheckRun::Result result = spellCheckRun.execute(m_settings.context);
    if (!m_result->checked) {
        // The run refused to start: the only cause left is an output folder that vanished.
        m_result->failures.append(result == run::SpellCheckRun::Result::FolderMissing
                                      ? QStringLiteral("The output folder %1 does not exist.").arg(m_settings.outputFolder)
                                      : QStringLiteral("The document was not checked."));
    }
    m_result->ok = m_result->ok && m_result->failures.isEmpty();
    // Its parsed document goes, and with it the memory it took.
    forgetWorkingCopy(m_document);
}

void BatchWorker::checkOne(int position)
{
    m_document = m_queue.documents().at(position);
    m_tree = m_queue.tree(position);
    m_result = &m_queue.result(position);

    engine::MemoryPool *const memory = m_settings.memory;
    if (memory) {
        memory->begin();
        engine::MemoryPool::resetRefusedOnThisThread();
    }
    runOnce();
    // The memory the other documents held was missing: nothing was written, so the document is
    // checked again once it can have all of it.
    if (memory && !m_result->ok && engine::MemoryPool::refusedOnThisThread()) {
        memory->runAlone();
        runOnce();
    }
    if (memory)
        memory->end();

    const bool ok = m_result->ok;
    QString cause;
    if (!ok) {
        // The engine names the working copy; the user knows the document.
        const QString copy = core::FixBackslashes(run::WorkingCopyPath(m_settings.workingFolder, m_document));
        cause = m_result->failures.value(0, m_result->done);
        cause.replace(copy, m_document);
        if (cause.startsWith(m_document + QStringLiteral(": ")))
            cause.remove(0, m_document.size() + 2);
        if (m_result->failures.size() > 1)
            cause += QStringLiteral(" (and %1 more)").arg(m_result->failures.size() - 1);
        // Its word rows would tell of corrections that were never saved: one row with the cause.
        m_result->rows = {ReportRow::failed(m_document, cause)};
    }
    m_result = nullptr;
    // The report first: a document the progress shows as done is in the report.
    m_queue.finish(position);
    if (ok) {
        m_console.documentFinished(m_document, m_queue.result(position).done);
    } else {
        m_console.failure(m_document, cause);
        m_console.documentFinished(m_document, QStringLiteral("failed"));
    }
}

void BatchWorker::forgetWorkingCopy(const QString &document) const
{
    // The working copy is of no use once the document is done: remove it, and let the engine drop the
    // parsed document it kept for it, so that a long batch holds no more than one per worker.
    const QString copy = core::FixBackslashes(run::WorkingCopyPath(m_settings.workingFolder, document));
    QFile::remove(copy);
    word::EngineDocumentSource()->discard(copy, nullptr);
}

void BatchWorker::suspectWord(const run::SuspectWordEvent &event)
{
    if (m_result)
        m_result->rows.append(ReportRow::fromEvent(event));
}

void BatchWorker::wordsLeftOut(const QString &document, const word::LeftOutWords &leftOut)
{
    if (m_result)
        m_result->leftOut = leftOut;
    // Said once per document, so that nobody takes unchecked text for checked text.
    for (auto it = leftOut.noDictionary.cbegin(); it != leftOut.noDictionary.cend(); ++it)
        m_console.note(document + QStringLiteral(": ") + run::SpellCheckRun::noDictionaryText(it.key(), it.value()));
}

void BatchWorker::documentFinished(const run::DocumentEvent &event)
{
    if (!m_result)
        return;
    m_result->checked = true;
    using Outcome = run::DocumentEvent::Outcome;
    switch (event.outcome) {
    case Outcome::Saved:
        m_result->ok = true;
        m_result->done = QStringLiteral("saved to ") + event.outputPath;
        break;
    case Outcome::Checked:
        m_result->ok = true;
        m_result->done = QStringLiteral("checked (dry run, nothing written)");
        break;
    case Outcome::Skipped:
    case Outcome::SaveFailed:
    case Outcome::Cancelled:
        m_result->ok = false;
        m_result->done = event.reason.isEmpty() ? QStringLiteral("not saved") : event.reason;
        break;
    }
}

} // namespace orv::cli
