// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace orv::gui {

// The program's icon, shown by every window. Throws Failure when it is missing from the program.
QIcon ApplicationIcon();

// The skin of the main window: when <programFolder>/x/o.cjs exists, the button-face colours are
// set and the file's text is applied as the window's style sheet. Without the file nothing
// changes. An unreadable skin file throws Failure naming the file.
void ApplySkin(QWidget &window, const QString &programFolder);

} // namespace orv::gui
