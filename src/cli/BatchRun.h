// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/BatchOptions.h"
#include "cli/ExitStatus.h"
#include "cli/SuspectWordReport.h"
#include "word/LanguageLookup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv::cli {

class BatchConsole;

// A whole command-line run: collects the documents (with --shard, keeps its share of them; with
// --resume, leaves out those the report has), checks them with the window's run in automatic mode on
// options.jobs worker threads (each with its own run, speller instance and working folder), writes
// the report as the documents finish and tells the console what happened. The documents' outputs and
// the report's rows are the same whatever the number of workers. Reads and writes none of the
// window's settings.
class BatchRun
{
public:
    BatchRun(BatchOptions options, BatchConsole &console);

    // Runs to the end and returns the exit status. The caller installs the prompts (BatchPrompts).
    int execute();

    // After execute(): this run's report rows, and the documents that failed.
    const QList<ReportRow> &rows() const { return m_rows; }
    const QStringList &failedDocuments() const { return m_failed; }

private:
    BatchOptions m_options;
    BatchConsole &m_console;
    QList<ReportRow> m_rows;
    QStringList m_failed;
};

// The summary line of the words a run did not look up, per reason.
QString LeftOutSummary(const word::LeftOutWords &leftOut);

} // namespace orv::cli
