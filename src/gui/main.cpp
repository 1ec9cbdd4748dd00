#include "gui/QtPrompts.h"
#include "gui/mainwindow/Form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    orv::QtPrompts prompts;
    orv::Prompts::install(&prompts);
    const int code = orv::RunMainWindow(app);
    orv::Prompts::install(nullptr);
    return code;
}
