// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace orv::word {

class Speller;
class WordApplication;

// Appends the instance's spelling suggestions for strString to pColWords, in the speller's order,
// and returns how many there are (0 for a correctly spelt word). Sets the main window's pointer to
// the hourglass while it works and puts the earlier pointer back; a failure passes to the caller
// and leaves the pointer as the hourglass. dictionary, when given, is asked instead of the instance's
// own (text in another language).
int CheckSpelling(WordApplication &pWord, const QString &strString, QStringList &pColWords,
                  const Speller *dictionary = nullptr);

} // namespace orv::word
