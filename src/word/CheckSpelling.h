// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace orv::word {

class Speller;

// Appends speller's suggestions for strString to pColWords, in the speller's order, and returns how
// many there are (0 for a correctly spelt word). Sets the main window's pointer to the hourglass
// while it works and puts the earlier pointer back; a failure passes to the caller and leaves the
// pointer as the hourglass. speller is the dictionary of the word's language.
int CheckSpelling(const Speller &speller, const QString &strString, QStringList &pColWords);

} // namespace orv::word
