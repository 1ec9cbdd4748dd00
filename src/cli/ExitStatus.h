// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orv::cli {

// Exit statuses of the command-line tool, for a job scheduler to act on.
enum ExitStatus : int {
    ExitAllChecked = 0,  // every document was checked and saved (or, in a dry run, checked)
    ExitSomeFailed = 1,  // some documents failed or were skipped; all others were done, and each one
                         // has its row in the report: trying again changes nothing
    ExitUsage = 2,       // bad command line, or nothing could be started (no dictionary, bad word list,
                         // a report --resume cannot go on with)
    ExitCannotFinish = 75, // the run itself could not finish (interrupted; the output folder, the
                           // working folder or the report not writable): try again (EX_TEMPFAIL)
};

} // namespace orv::cli
