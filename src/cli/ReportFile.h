// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/SuspectWordReport.h"
#include "core/ErrorReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace orv::cli {

// An existing report that --resume cannot go on with (another program's file, other columns): trying
// again would not help.
class ReportNotResumable : public core::Failure
{
public:
    using core::Failure::Failure;
};

// The report file of a run, written as the run goes: every append goes to the system at once, so
// that what was written survives the program being stopped or killed. Safe to use from several
// threads.
class ReportFile
{
public:
    // Opens path for writing in the format its name selects; "-" is standard output (CSV). With
    // resume, the rows already in the file are kept (a row cut short and a JSON array's closing
    // bracket are cut off) and documentsDone() lists their documents; otherwise the file is
    // emptied. Throws core::Failure naming the file and the cause (ReportNotResumable when the
    // existing file is not a report this run can go on with).
    ReportFile(const QString &path, bool resume);
    ~ReportFile();
    ReportFile(const ReportFile &) = delete;
    ReportFile &operator=(const ReportFile &) = delete;

    // The documents the existing report had rows for (with resume).
    const QStringList &documentsDone() const { return m_documentsDone; }
    const QString &path() const { return m_path; }

    // Writes the rows. Throws core::Failure on a write error; after close(), does nothing.
    void append(const QList<ReportRow> &rows);
    // Ends the file (a JSON array gets its closing bracket); later appends do nothing. Throws
    // core::Failure on a write error. The destructor closes too, silently.
    void close();

private:
    void writeAll(const QByteArray &bytes);

    QString m_path;
    ReportFormat m_format;
    int m_fd = -1;
    bool m_ownsFd = false;
    bool m_anyRow = false;
    bool m_closed = false;
    QStringList m_documentsDone;
    std::mutex m_mutex;
};

// Hands each document's rows to the report in input order as far as finished: a document's rows
// are written as soon as it and every document before it are finished. Safe to use from every
// worker at once.
class OrderedReport
{
public:
    // count documents, numbered from 0; file may be null (no report). onFailure is called once,
    // with the cause, when the report cannot be written.
    OrderedReport(ReportFile *file, int count, std::function<void(const QString &)> onFailure);

    void finished(int position, QList<ReportRow> rows);
    // For a stop: writes the rows of every finished document not written yet (those after a
    // document still being checked too, in input order), then closes the file.
    void flushAndClose();
    // The cause of the first write failure, "" when none.
    QString failure() const;

private:
    void write(const QList<ReportRow> &rows);

    ReportFile *m_file;
    std::function<void(const QString &)> m_onFailure;
    std::vector<std::optional<QList<ReportRow>>> m_waiting;
    size_t m_next = 0; // the first document not written yet
    QString m_failure;
    bool m_closed = false;
    mutable std::mutex m_mutex;
};

} // namespace orv::cli
