// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtPrompts.h"
#include "gui/mainwindow/Form1.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// --help and --version are answered before any window or display is needed; the other arguments
// are documents and folders for the list.
bool answeredOnTheCommandLine(int argc, char *argv[])
{
    // Runs before QApplication exists, so these two answers need no display. Each argument is
    // checked for help first, then for version, and the first match ends the scan. For example,
    // "a.doc -v --help" prints only the version. Any other argument is passed over here and
    // reaches the list later.
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::printf("Usage: orvanite [PATH]...\n"
                        "Checks and corrects the spelling of word-processor documents in a window.\n"
                        "Each PATH (a document or a folder) joins the list of documents to check.\n"
                        "\n"
                        "  -h, --help     Shows this help and exits.\n"
                        "  -v, --version  Shows the version and exits.\n"
                        "\n"
                        "orvanite-batch checks documents from the command line, without a window.\n");
            return true;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            std::printf("orvanite %s\n", ORVANITE_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Exit code 0 after printing, and no application or window is ever created.
    if (answeredOnTheCommandLine(argc, argv))
        return 0;
    QApplication app(argc, argv);
    orv::gui::QtPrompts prompts;
    // Installed before the window exists, so every prompt the core asks during start-up already
    // goes through Qt.
    orv::core::Prompts::install(&prompts);
    const int code = orv::gui::RunMainWindow(app);
    // Uninstalled before the local prompts object goes out of scope at the end of main.
    orv::core::Prompts::install(nullptr);
    return code;
}
