// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <mutex>

namespace orv::cli {

// The terminal side of a batch run, on stderr: progress (a bar with an estimate of the time left when
// stderr is a terminal, one plain line per finished document otherwise, nothing with quiet) and one
// line per failure. Safe to call from every worker at once.
class BatchConsole
{
public:
    enum class Style { Bar, Lines, Quiet };

    // Bar on a terminal whose TERM is set and not "dumb" (the bar needs its escape codes), Lines
    // otherwise, Quiet when quiet is set.
    static Style styleFor(std::FILE *stream, const QString &term, bool quiet);

    BatchConsole(std::FILE *stream, Style style);
    ~BatchConsole();
    BatchConsole(const BatchConsole &) = delete;
    BatchConsole &operator=(const BatchConsole &) = delete;

    // The run is about to check total documents.
    void start(int total);
    // One document is finished; done says what happened to it ("saved to ...", "checked").
    void documentFinished(const QString &document, const QString &done);
    // A failure line: "orvanite-batch: <subject>: <cause>". Shown also when quiet.
    void failure(const QString &subject, const QString &cause);
    // A plain message line, shown unless quiet.
    void note(const QString &text);
    // Ends the bar (if any) with a line break; later lines go below it and it is not drawn again.
    void finish();

    int finished() const;

private:
    void writeLine(const QString &line);
    void drawBar();
    void clearBar();
    bool barRunning() const;

    std::FILE *m_stream;
    Style m_style;
    mutable std::mutex m_mutex;
    int m_total = 0;
    int m_finished = 0;
    bool m_barShown = false;
    bool m_ended = false; // finish() was called
    QElapsedTimer m_clock;
};

} // namespace orv::cli
