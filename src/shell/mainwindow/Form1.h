#pragma once

class QApplication;

namespace orv {

// Creates the main window, runs its start-up and the event loop; returns the exit code.
int RunMainWindow(QApplication &app);

} // namespace orv
