// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace orv::core {

// A whole number from 1 to 100 from a generator seeded from the clock.
int DrawOneToHundred();

// The program's home page: its own user guide, shipped as help/index.html in the program folder.
QString HomePagePath(const QString &programFolder);

// Opens the user guide (F1 in every window); when nothing can open it, a message gives its path.
void OpenUserGuide(const QString &programFolder);

// About one start in a hundred (when the draw gives 7) the home page opens in the browser.
// Returns whether it was opened.
bool OpenHomePageByChance(const QString &programFolder, const std::function<int()> &draw = DrawOneToHundred);

} // namespace orv::core
