// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QWidget;

namespace orv::gui {

// The system's button-face colour: windows given it follow the user's colour scheme.
QColor ButtonFaceColor();

// A background the program sets itself, with the text colours drawn on it.
struct SurfaceColors
{
    QColor background;
    QColor text;
    QColor disabledText;
};

// The button face with the system's button text, so both follow the user's colour scheme.
SurfaceColors ButtonFaceColors();
// The main window's designed white, with black text whatever the desktop theme.
SurfaceColors WhiteSurfaceColors();

// Gives the widget (and through it every child that does not paint its own) the background and its
// text colours.
void SetSurfaceColors(QWidget &window, const SurfaceColors &colors);

// Draws the indicators of the window's option buttons and check boxes in the surface's colours: its
// background inside the circle or box and its text colour for the mark. Left to a dark desktop
// theme they are dark on the designed white, and a checked one looks almost like an unchecked one.
void SetIndicatorColors(QWidget &window, const SurfaceColors &colors);

// Gives the window and its option buttons, check boxes, frames and labels the button-face
// background and the text colours that go with it. Other controls keep their colours.
void SetFormColors(QWidget &window);

} // namespace orv::gui
