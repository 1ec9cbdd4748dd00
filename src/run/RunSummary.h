// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunInterfaces.h"

#include <QString>

namespace orv::run {

// What a run did, counted as it goes: documents by how they ended, and places corrected and
// suspect words left as they were.
struct RunSummary
{
    int saved = 0;
    int checked = 0;    // checked but not saved (saving turned off)
    int failed = 0;     // skipped or not saved, each reported
    int cancelled = 0;  // the document being checked when the run was cancelled, and those after it
    int corrections = 0; // places changed
    int leftAlone = 0;   // suspect words ignored, left by the rule for automatic choices, or whose correction failed

    void count(const DocumentEvent &event);
    void count(const SuspectWordEvent &event);
    // "Done. 5 documents saved, 1 failed; 50 corrections, 3 words left alone."
    QString doneText() const;
};

} // namespace orv::run
