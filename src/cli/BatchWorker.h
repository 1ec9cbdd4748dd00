// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/SuspectWordReport.h"
#include "run/RunInterfaces.h"
#include "core/MousePointer.h"
#include "core/SaveLeftovers.h"
#include "run/RunContext.h"
#include "engine/MemoryBudget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orv::cli {

class BatchConsole;

// What happened to one document of a batch.
struct DocumentResult
{
    bool checked = false;    // it went through the run (no result means it was never started)
    bool ok = false;         // saved (or checked in a dry run) without any failure
    QString done;            // what happened, for the progress line
    QStringList failures;    // the descriptions of everything that went wrong, in order
    QList<ReportRow> rows;   // its suspect words in text order; a failed document: its one "failed" row
    word::LeftOutWords leftOut; // the words not looked up, per reason
};

// The documents of a batch and where their results go. Workers take the next document with take();
// each result slot is written by the one worker that took its document.
class BatchQueue
{
public:
    // trees: beside each document, the folder it was found in ("" for one named by itself).
    explicit BatchQueue(QStringList documents, QStringList trees = {});

    // The position (from 0) of the next document, or -1 when none is left or the batch is stopping.
    int take();
    // No more documents are handed out (the documents being checked are finished).
    void stop() { m_stopped.store(true); }
    // Called by the worker when the document at position is done with, its result complete. The
    // listener runs on that worker's thread.
    void finish(int position);
    void setFinishedListener(std::function<void(int position, const DocumentResult &result)> listener)
    {
        m_finishedListener = std::move(listener);
    }
    const QStringList &documents() const { return m_documents; }
    QString tree(int position) const { return m_trees.value(position); }
    DocumentResult &result(int position) { return m_results[size_t(position)]; }
    const DocumentResult &result(int position) const { return m_results[size_t(position)]; }

private:
    QStringList m_documents;
    QStringList m_trees;
    std::vector<DocumentResult> m_results;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_stopped{false};
    std::function<void(int, const DocumentResult &)> m_finishedListener;
};

struct WorkerSettings
{
    // The run's set-up (dictionaries, author of tracked changes), shared by every worker.
    const run::RunContext &context;
    QString outputFolder;  // "" saves over each original
    QString workingFolder; // this worker's own folder for working copies
    bool dryRun = false;
    bool overwrite = false; // files already in the output folder may be replaced
    bool trackChanges = false;
    bool checkUppercase = false;
    std::shared_ptr<core::LeftoverSweep> leftovers; // shared by all workers: each folder is cleared once
    // The memory all workers' documents share; none: each document is held to its own limit only.
    engine::MemoryPool *memory = nullptr;
};

// One worker: checks documents from the queue one after another with its own SpellCheckRun (the
// run context's dictionaries are shared by all), in automatic mode, on the thread that calls work(). It is the run's
// front end: options from the command line, no events to yield to, and an observer that gathers
// each document's outcome and suspect words.
class BatchWorker : public run::RunProgress, public run::RunOptions, public run::DocumentSource, public core::PointerOwner,
                    public run::RunObserver
{
public:
    BatchWorker(BatchQueue &queue, BatchConsole &console, WorkerSettings settings);

    // Checks documents until the queue is empty.
    void work();

    // RunProgress: nothing to show, nothing to yield to.
    void setProgressValue(double) override {}
    void setStatusText(const QString &) override {}
    void yieldToEvents() override {}
    // RunOptions
    run::OutputChoice outputChoice() const override;
    QString outputFolder() const override { return m_settings.outputFolder; }
    bool automaticCorrection() const override { return true; }
    bool trackChanges() const override { return m_settings.trackChanges; }
    bool ignoreUppercase() const override { return !m_settings.checkUppercase; }
    bool replaceExistingOutputs() const override { return m_settings.overwrite; }
    bool stopRequested() const override;
    // DocumentSource: the one document being checked.
    int count() const override { return 1; }
    QString entryText(int position) const override;
    QString entryTree(int position) const override;
    // PointerOwner: this worker's own, shown nowhere.
    int mousePointer() const override { return m_pointer; }
    void setMousePointer(int value) override { m_pointer = value; }
    // RunObserver
    void suspectWord(const run::SuspectWordEvent &event) override;
    void wordsLeftOut(const QString &document, const word::LeftOutWords &leftOut) override;
    void documentFinished(const run::DocumentEvent &event) override;

private:
    void checkOne(int position);
    // One pass of the run over the document, into a fresh result.
    void runOnce();
    void forgetWorkingCopy(const QString &document) const;

    BatchQueue &m_queue;
    BatchConsole &m_console;
    WorkerSettings m_settings;
    int m_pointer = core::PointerDefault;
    QString m_document;
    QString m_tree;
    DocumentResult *m_result = nullptr;
};

} // namespace orv::cli
