// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::cli {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Standard output is never read back or truncated, so resume has no effect there and the CSV
// header goes out at once.
ReportFile::ReportFile(const QString &path, bool resume) : m_path(path), m_format(ReportFormatFor(path))
{
    if (path == QStringLiteral("-")) {
        m_format = ReportFormat::Csv;
        m_fd = STDOUT_FILENO;
        writeAll(ReportEncoding::opening(m_format));
        return;
    }
    const QByteArray name = QFile::encodeName(path);
    // Without resume the file is emptied on open. With resume it is opened as it is, so its rows
    // can be read back through this same descriptor before anything is cut.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | (resume ? 0 : O_TRUNC), 0666);
    if (m_fd < 0)
        throw core::Failure(QStringLiteral("Cannot write the report %1: %2").arg(path, systemError(errno)));
    m_ownsFd = true;

    qint64 keep = 0;
    if (resume) {
        QFile existing;
        // DontCloseHandle keeps m_fd open for the truncate and writes that follow. Reading starts
        // at offset 0 because the descriptor was just opened.
        if (!existing.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            const QString cause = existing.errorString();
            ::close(m_fd);
            throw core::Failure(QStringLiteral("Cannot read the report %1: %2").arg(path, cause));
        }
        const QByteArray bytes = existing.readAll();
        existing.close();
        try {
            const ReadReport report = ReadReportBytes(m_format, bytes);
            m_documentsDone = report.documents;
            m_anyRow = report.rows > 0;
            keep = report.keepBytes;
        } catch (const core::Failure &failure) {
            ::close(m_fd);
            throw ReportNotResumable(
                QStringLiteral("Cannot resume from the report %1: %2.").arg(path, failure.description()));
        }
    }
    // keep is the length of the complete rows found, and 0 without resume. Cutting there drops a
    // half-written row or a JSON closing bracket, and seeking there makes the next write follow
    // the last kept row.
    if (::ftruncate(m_fd, keep) != 0 || ::lseek(m_fd, keep, SEEK_SET) < 0) {
        const int error = errno;
        ::close(m_fd);
        throw core::Failure(QStringLiteral("Cannot write the report %1: %2").arg(path, systemError(error)));
    }
    try {
        // Only a file with nothing kept gets the opening (CSV header or "["); a resumed file with
        // kept bytes already starts with it.
        if (keep == 0)
            writeAll(ReportEncoding::opening(m_format));
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

ReportFile::~ReportFile()
{
    // close() writes the closing bytes and can throw, which a destructor must not let escape.
    try {
        close();
    } catch (...) {
        // The run has told of the failure already, or ends on another one.
    }
    if (m_ownsFd)
        ::close(m_fd);
}

void ReportFile::append(const QList<ReportRow> &rows)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed || rows.isEmpty())
        return;
    QByteArray bytes;
    for (const ReportRow &row : rows) {
        // m_anyRow, seeded from the resumed rows, puts separators only between rows. A JSON file
        // resumed with one row gets ",\n" before its first new row; a fresh one gets none.
        if (m_anyRow)
            bytes += ReportEncoding::rowSeparator(m_format);
        bytes += ReportEncoding::row(m_format, row);
        m_anyRow = true;
    }
    writeAll(bytes);
}

void ReportFile::close()
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_closed = true;
    writeAll(ReportEncoding::closing(m_format, m_anyRow));
}

void ReportFile::writeAll(const QByteArray &bytes)
{
    // One write call for a document's rows as a rule, so that a stop cuts no row short; a short
    // write goes on where it ended.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so it is reported as a full disk (ENOSPC).
        if (written <= 0)
            throw core::Failure(QStringLiteral("Cannot write the report %1: %2")
                              .arg(m_path, systemError(written < 0 ? errno : ENOSPC)));
        done += written;
    }
}

// A negative count is clamped to 0, which leaves no slot, so every finished() call is then
// ignored.
OrderedReport::OrderedReport(ReportFile *file, int count, std::function<void(const QString &)> onFailure)
    : m_file(file), m_onFailure(std::move(onFailure)), m_waiting(size_t(std::max(0, count)))
{
}

void OrderedReport::finished(int position, QList<ReportRow> rows)
{
    const std::lock_guard lock(m_mutex);
    // Positions outside 0..count-1, and calls after flushAndClose, are dropped.
    if (m_closed || position < 0 || size_t(position) >= m_waiting.size())
        return;
    m_waiting[size_t(position)] = std::move(rows);
    QList<ReportRow> ready;
    // For example, with three documents where 2 finishes first, nothing is written. When 0
    // finishes, only 0 is written because 1 is still missing. When 1 finishes, 1 and 2 go out
    // together in one append.
    while (m_next < m_waiting.size() && m_waiting[m_next]) {
        ready += *m_waiting[m_next];
        m_waiting[m_next].reset();
        ++m_next;
    }
    write(ready);
}

void OrderedReport::flushAndClose()
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    QList<ReportRow> ready;
    // Rows of documents after the first unfinished one are written in input order, skipping the
    // gaps; nothing can arrive afterwards because m_closed is set.
    for (size_t i = m_next; i < m_waiting.size(); ++i) {
        if (m_waiting[i]) {
            ready += *m_waiting[i];
            m_waiting[i].reset();
        }
    }
    write(ready);
    m_closed = true;
    // After a write failure the file is not closed here, so onFailure runs once; the ReportFile
    // destructor still closes it silently.
    if (m_file && m_failure.isEmpty()) {
        try {
            m_file->close();
        } catch (const core::Failure &failure) {
            m_failure = failure.description();
            if (m_onFailure)
                m_onFailure(m_failure);
        }
    }
}

QString OrderedReport::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void OrderedReport::write(const QList<ReportRow> &rows)
{
    // Once a write has failed, later rows are dropped, so the failure is reported only once.
    if (!m_file || !m_failure.isEmpty() || rows.isEmpty())
        return;
    try {
        m_file->append(rows);
    } catch (const core::Failure &failure) {
        m_failure = failure.description();
        if (m_onFailure)
            m_onFailure(m_failure);
    }
}

} // namespace orv::cli
