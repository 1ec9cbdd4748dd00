// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchConsole.h"

#include <unistd.h>

namespace orv::cli {

namespace {

// Columns of '#' and '-' between the brackets; the filled share is BarWidth * finished / total in
// whole columns.
constexpr int BarWidth = 30;

// Formats a duration as M:SS, or H:MM:SS once it reaches an hour: 65 gives "1:05", and 3725 gives
// hours 1, minutes padded to "02" and seconds "05", so "1:02:05".
QString clockText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg((seconds / 60) % 60, hours > 0 ? 2 : 1, 10, QChar(u'0'))
                                          .arg(seconds % 60, 2, 10, QChar(u'0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

} // namespace

// Quiet wins over any terminal check; the bar also needs the stream itself to be a terminal, so
// output redirected to a file gets Lines even under a capable TERM.
BatchConsole::Style BatchConsole::styleFor(std::FILE *stream, const QString &term, bool quiet)
{
    if (quiet)
        return Style::Quiet;
    const bool escapeCodes = !term.isEmpty() && term != QStringLiteral("dumb");
    return escapeCodes && ::isatty(::fileno(stream)) ? Style::Bar : Style::Lines;
}

BatchConsole::BatchConsole(std::FILE *stream, Style style) : m_stream(stream), m_style(style)
{
}

BatchConsole::~BatchConsole() = default;

// Resets the counters and restarts the clock, so the time-left estimate is measured from here.
void BatchConsole::start(int total)
{
    const std::lock_guard lock(m_mutex);
    m_total = total;
    m_finished = 0;
    m_ended = false;
    m_clock.start();
    if (m_style == Style::Bar)
        drawBar();
}

// In Quiet style, and in Bar style after finish(), the document is only counted and nothing is
// written.
void BatchConsole::documentFinished(const QString &document, const QString &done)
{
    const std::lock_guard lock(m_mutex);
    ++m_finished;
    if (barRunning())
        drawBar();
    else if (m_style == Style::Lines)
        writeLine(QStringLiteral("[%1/%2] %3: %4").arg(m_finished).arg(m_total).arg(document, done));
}

void BatchConsole::failure(const QString &subject, const QString &cause)
{
    const std::lock_guard lock(m_mutex);
    // Wipes the bar first, so the failure line does not run on after the bar's text on the same
    // terminal line.
    clearBar();
    writeLine(QStringLiteral("orvanite-batch: ") + subject + QStringLiteral(": ") + cause);
    if (barRunning())
        drawBar();
}

void BatchConsole::note(const QString &text)
{
    const std::lock_guard lock(m_mutex);
    if (m_style == Style::Quiet)
        return;
    clearBar();
    writeLine(text);
    if (barRunning())
        drawBar();
}

void BatchConsole::finish()
{
    const std::lock_guard lock(m_mutex);
    m_ended = true; // what comes now (the summary) goes below the bar, which stays as it is
    if (m_barShown) {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
        m_barShown = false;
    }
}

int BatchConsole::finished() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

void BatchConsole::writeLine(const QString &line)
{
    // One line, even when a cause carries line breaks of its own.
    QString flat = line;
    // "\r\n" is replaced before the lone characters, so a Windows line break becomes one space
    // rather than two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray bytes = flat.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
}

void BatchConsole::drawBar()
{
    // With total 0 the bar shows full; otherwise integer division, so 7 of 20 fills 30 * 7 / 20 =
    // 10 columns.
    const int filled = m_total > 0 ? BarWidth * m_finished / m_total : BarWidth;
    QString text = QStringLiteral("\r[") + QString(filled, u'#') + QString(BarWidth - filled, u'-')
        + QStringLiteral("] %1/%2 documents").arg(m_finished).arg(m_total);
    // No estimate before the first document (nothing to average) or once all are done.
    if (m_finished > 0 && m_finished < m_total) {
        const qint64 elapsedMs = m_clock.elapsed();
        // Average time per finished document times those left, rounded up to whole seconds: 12000
        // ms for 4 of 10 gives 12000 * 6 / 4 = 18000 ms, and (18000 + 999) / 1000 = 18 s.
        const qint64 leftSeconds = (elapsedMs * (m_total - m_finished) / m_finished + 999) / 1000;
        text += QStringLiteral(", about ") + clockText(leftSeconds) + QStringLiteral(" left");
    }
    text += QStringLiteral("\x1b[K"); // clear what a longer earlier bar left
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
    m_barShown = true;
}

bool BatchConsole::barRunning() const
{
    // Bar style with a started run that finish() has not ended; drawing and redrawing depend on
    // it.
    return m_style == Style::Bar && m_total > 0 && !m_ended;
}

void BatchConsole::clearBar()
{
    // Does not flush: each caller writes a line right after, and writeLine flushes.
    if (!m_barShown)
        return;
    std::fputs("\r\x1b[K", m_stream);
    m_barShown = false;
}

} // namespace orv::cli
