// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A hard stop (SIGTERM in the command-line tool) must not cut a save between writing its temporary
// file and renaming it over the target: that would leave a stray file beside the document. Every
// atomic save holds a pass while it runs; the stop closes the gate, waits for the saves under way
// to end, and from then on no save starts (a thread asking for a pass waits until the process
// ends).
namespace orv::core {

class SaveGate
{
public:
    // Held for the length of one save. A thread that already holds a pass gets another at once.
    class Pass
    {
    public:
        Pass();
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
    };

    // Closes the gate and returns once no save is under way. Never opened again.
    static void closeAndWait();
};

} // namespace orv::core
