/*
 * Creates the Qt GUI application and returns RunMainWindow's result as the exit status.
 */
#include "shell/mainwindow/Form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return orv::RunMainWindow(app);
}
