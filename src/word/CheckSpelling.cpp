// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/CheckSpelling.h"

#include "core/MousePointer.h"
#include "word/Speller.h"

namespace orv::word {

int CheckSpelling(const Speller &speller, const QString &strString, QStringList &pColWords)
{
    // Saved before the hourglass is set, so the same pointer comes back afterwards.
    const int previousPointer = core::MainPointer().mousePointer();
    core::MainPointer().setMousePointer(core::PointerHourglass);

    const QStringList suggestions = speller.suggestions(strString);
    // Appends and keeps earlier entries, so the return counts only these suggestions, not
    // pColWords.size().
    pColWords.append(suggestions);

    core::MainPointer().setMousePointer(previousPointer);
    return int(suggestions.size());
}

} // namespace orv::word
