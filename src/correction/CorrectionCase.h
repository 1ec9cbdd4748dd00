// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::correction {

// The correction brought to the suspect word's lower form, before a replace-all gives each match
// the case of its own (capitals, a capital first letter, or the form as it is):
// - a suspect word in capitals (two letters or more) with a correction in capitals: the correction
//   in lower case (TEH -> THE becomes "the");
// - a suspect word and a correction that both start with a capital: the correction with a lower-case
//   first letter (Teh -> The becomes "the", so "teh" elsewhere becomes "the", not "The");
// - otherwise the correction as it is (london -> London stays a proper noun).
QString LowerFormOfCorrection(const QString &suspect, const QString &correction);

} // namespace orv::correction
