// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QString>

class QWidget;

namespace orv::gui {

// The program's icon, shown by every window. Throws Failure when it is missing from the program.
QIcon ApplicationIcon();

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

// The skin of the main window: when <programFolder>/x/o.cjs exists, the button-face colours are
// set and the file's text is applied as the window's style sheet. Without the file nothing
// changes. An unreadable skin file throws Failure naming the file.
void ApplySkin(QWidget &window, const QString &programFolder);

// A Windows cursor file (.cur): the first image, with its hotspot. Reads PNG images and
// uncompressed 1, 4, 8, 24 and 32 bits-per-pixel bitmaps with their transparency mask. Throws
// Failure naming the file and the cause when the file cannot be read or is not a cursor.
QCursor LoadCursorFile(const QString &path);
QCursor CursorFromData(const QByteArray &data, const QString &nameForErrors);

// The hover rules of the window pointer: a push button shows the hand, the window surface and the
// frames take it back; while the hourglass shows, neither touches the pointer.
void PointerOverButton(core::PointerOwner &window);
void PointerOverSurface(core::PointerOwner &window);

// Applies those rules to a window's widgets through an event filter. Buttons get the hand when the
// mouse enters or moves over them; a reset surface takes it back when the mouse moves over the
// surface itself (not over one of its child controls, which have no reset of their own).
class HandPointerFeedback : public QObject
{
    Q_OBJECT

public:
    explicit HandPointerFeedback(core::PointerOwner &window, QObject *parent = nullptr);

    void addButton(QWidget *button);
    void addResetSurface(QWidget *surface);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::PointerOwner &m_window;
    QList<QObject *> m_buttons;
    QList<QObject *> m_surfaces;
};

} // namespace orv::gui
