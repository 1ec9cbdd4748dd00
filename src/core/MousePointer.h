// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orv::core {

// Mouse pointer values of a window.
enum MousePointerValue : int {
    PointerDefault = 0,
    PointerHourglass = 11,
    PointerCustom = 99, // the window's custom icon: the hand cursor
};

// A window whose whole-window mouse pointer can be read and set (the busy state is the hourglass).
class PointerOwner
{
public:
    virtual ~PointerOwner() = default;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int value) = 0;
};

// The main window's pointer, for code that sets it without knowing the window (the document
// operations, the suggestion lookup). Without a main window it is a value nobody shows.
PointerOwner &MainPointer();
void SetMainPointerOwner(PointerOwner *owner);

} // namespace orv::core
