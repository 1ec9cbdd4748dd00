// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace orv::cli {

// How orvanite-batch stops.
//
// Ctrl-C (SIGINT): the first one asks the workers to stop at the current step of the document each
// of them is checking (a document stopped half way gets no output), so that finished documents
// keep their output and the working folders are removed; a second one ends the program at once
// (the signal's default action).
//
// SIGTERM (timeout, systemd, a cluster scheduler): stops at once. The documents in progress are
// abandoned with no output and their originals untouched: a save under way ends first (see
// SaveGate) and no other starts, a LibreOffice conversion is killed, the stop cleanup writes the
// report of the finished documents and removes the working folders, and the program exits with
// status 75 (the run could not finish).
void InstallInterruptHandler();

// Whether an interrupt asked the batch to stop.
bool InterruptRequested();

// Whether a SIGTERM came: the documents being checked are abandoned.
bool StopRequested();

// After a SIGTERM, never returns (the program ends on another thread); otherwise returns at once.
// Called where the batch would go on to write a report or end normally.
void HoldIfStopping();

// What a SIGTERM does before the program exits (removing the run's working folders); an empty
// function for none. The cleanup runs on a thread of its own while the workers are still running.
void SetStopCleanup(std::function<void()> cleanup);

} // namespace orv::cli
