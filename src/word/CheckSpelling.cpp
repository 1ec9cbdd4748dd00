// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/CheckSpelling.h"

#include "core/MousePointer.h"
#include "word/Speller.h"
#include "word/WordApplication.h"

namespace orv::word {

int CheckSpelling(WordApplication &pWord, const QString &strString, QStringList &pColWords, const Speller *dictionary)
{
    const int previousPointer = core::MainPointer().mousePointer();
    core::MainPointer().setMousePointer(core::PointerHourglass);

    // Spelling commands need an open document: a scratch one serves.
    WordDocument &scratch = pWord.Documents().Add();
    int n = 0;
    if (dictionary && dictionary != &pWord.speller()) {
        const QStringList suggestions = dictionary->suggestions(strString);
        n = int(suggestions.size());
        pColWords.append(suggestions);
    } else {
        n = pWord.GetSpellingSuggestions(strString).Count();
        for (int k = 1; k <= n; ++k) {
            // Asked anew for each item; the speller's cache makes the repeats cheap.
            pColWords.append(pWord.GetSpellingSuggestions(strString).Item(k).Name());
        }
    }
    scratch.Close(wdDoNotSaveChanges);

    core::MainPointer().setMousePointer(previousPointer);
    return n;
}

} // namespace orv::word
