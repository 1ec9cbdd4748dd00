// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace orv::gui {

// Reads the active Button role of the application palette, so the colour follows whatever palette
// the platform or theme installed.
QColor ButtonFaceColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

SurfaceColors ButtonFaceColors()
{
    // The palette is copied once so the background and both text colours come from the same
    // scheme; disabled text comes from the Disabled group.
    const QPalette system = QApplication::palette();
    return {system.color(QPalette::Active, QPalette::Button), system.color(QPalette::Active, QPalette::ButtonText),
            system.color(QPalette::Disabled, QPalette::ButtonText)};
}

SurfaceColors WhiteSurfaceColors()
{
    // Fixed colours that ignore the palette, so this surface looks the same under light and dark
    // themes.
    return {QColor(Qt::white), QColor(Qt::black), QColor(0x6d, 0x6d, 0x6d)};
}

namespace {
// A forced background always comes with the text colours that go with it: left to the desktop
// theme, a dark theme's light text would be drawn on a light background.
void paintBackground(QWidget &widget, const SurfaceColors &colors)
{
    // Starting from the widget's own palette keeps every role not set here.
    QPalette palette = widget.palette();
    // The background goes into every colour group so it stays the same when the window loses focus
    // or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, colors.background);
    palette.setColor(QPalette::Active, QPalette::WindowText, colors.text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colors.text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors.disabledText);
    widget.setPalette(palette);
    // Without auto-fill, Qt does not paint the Window role behind a child widget, and the new
    // background would not show.
    widget.setAutoFillBackground(true);
}

bool takesButtonFace(const QWidget *widget)
{
    // Radio buttons, check boxes, group boxes and labels take the form's background; other
    // controls, such as edit fields, keep theirs.
    return qobject_cast<const QRadioButton *>(widget) || qobject_cast<const QCheckBox *>(widget)
        || qobject_cast<const QGroupBox *>(widget) || qobject_cast<const QLabel *>(widget);
}
} // namespace

void SetSurfaceColors(QWidget &window, const SurfaceColors &colors)
{
    paintBackground(window, colors);
}

void SetIndicatorColors(QWidget &window, const SurfaceColors &colors)
{
    // findChildren searches recursively, so buttons inside nested frames are included; only radio
    // buttons and check boxes are changed.
    const QList<QAbstractButton *> buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!qobject_cast<QRadioButton *>(button) && !qobject_cast<QCheckBox *>(button))
            continue;
        QPalette palette = button->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // All three fill roles are set in every group so the inside of the indicator shows the
            // background whichever role the style paints it with.
            palette.setColor(group, QPalette::Base, colors.background);
            palette.setColor(group, QPalette::Window, colors.background);
            palette.setColor(group, QPalette::Button, colors.background);
        }
        palette.setColor(QPalette::Active, QPalette::Text, colors.text);
        palette.setColor(QPalette::Inactive, QPalette::Text, colors.text);
        palette.setColor(QPalette::Disabled, QPalette::Text, colors.disabledText);
        button->setPalette(palette);
    }
}

void SetFormColors(QWidget &window)
{
    const SurfaceColors face = ButtonFaceColors();
    paintBackground(window, face);
    // The search is recursive, so labels and buttons inside group boxes are reached too.
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (takesButtonFace(control))
            paintBackground(*control, face);
    }
}

} // namespace orv::gui
