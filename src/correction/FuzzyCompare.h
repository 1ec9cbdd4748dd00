// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The fuzzy score that picks a suggestion for a suspect word in the automatic correction mode.
// No state is kept between calls; nothing here touches a window, a file or a setting.
namespace orv::correction {

// An ordered list of single characters, element k holding character k + 1 of a word.
using CharList = std::vector<QChar>;

int MinOf(int a, int b);
int MaxOf(int a, int b);

// 2 x LCS / (m + n), rounded to two decimals; 0 when the lists share no character in order.
// Characters compare exactly, code unit by code unit, so "A" and "a" differ.
float LcsScore(const CharList &first, const CharList &second);

// The score of a suggestion against the suspect word, symmetric in its arguments.
// An empty string scores 0 against anything.
float ScoreSimilarity(const QString &word, const QString &suggestion);

// Exact rounding of the ratio 2c / (m + n) to hundredths, half away from zero: 1/8 gives 13.
int RoundedHundredths(int lcs, int totalLength);

// The choice rule: the suggestions are scored in their order and the first one whose score is
// strictly greater than every earlier one (starting from 0) is chosen, so the earliest of equal
// scores wins and a score of 0 is never chosen. Returns its index, or -1 when none scores above 0.
// beforeEach, when given, runs before each suggestion is scored (the run shows its status there).
int BestSuggestionIndex(const QString &word, const QStringList &suggestions,
                        const std::function<void(int index)> &beforeEach = {});

} // namespace orv::correction
