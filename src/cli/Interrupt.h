#pragma once

namespace orv::batch {

// Ctrl-C (SIGINT) or SIGTERM during a batch: the first one asks the workers to stop after the
// document each of them is checking, so that finished documents keep their output and the working
// folders are removed; a second one ends the program at once (the signal's default action).
void InstallInterruptHandler();

// Whether an interrupt asked the batch to stop.
bool InterruptRequested();

} // namespace orv::batch
