#pragma once

#include "cli/BatchOptions.h"
#include "cli/SuspectWordReport.h"
#include "word/LanguageLookup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv::cli {

class BatchConsole;

// Exit statuses of the command-line tool.
enum ExitStatus : int {
    ExitAllChecked = 0,  // every document was checked and saved (or, in a dry run, checked)
    ExitSomeFailed = 1,  // at least one document (or the report) failed; the others were done
    ExitUsage = 2,       // bad command line, or nothing could be started (dictionary, output folder)
};

// A whole command-line run: collects the documents (with --shard, keeps its share of them), checks
// them with the window's run in automatic mode on options.jobs worker threads (each with its own run,
// speller instance and working folder), writes the report and tells the console what happened. The
// documents' outputs and the report's rows are the same whatever the number of workers. Reads and
// writes none of the window's settings.
class BatchRun
{
public:
    BatchRun(BatchOptions options, BatchConsole &console);

    // Runs to the end and returns the exit status. The caller installs the prompts (BatchPrompts).
    int execute();

    // After execute(): the report's rows in input order, and the documents that failed.
    const QList<ReportRow> &rows() const { return m_rows; }
    const QStringList &failedDocuments() const { return m_failed; }

private:
    // Writes m_rows to the report file; false (after a failure line) when it cannot be written.
    bool writeReport();

    BatchOptions m_options;
    BatchConsole &m_console;
    QList<ReportRow> m_rows;
    QStringList m_failed;
};

// The summary line of the words a run did not look up, per reason.
QString LeftOutSummary(const word::LeftOutWords &leftOut);

} // namespace orv::cli
