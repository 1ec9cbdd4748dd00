#include "gui/QtPrompts.h"
#include "gui/mainwindow/Form1.h"
#include "word/Speller.h"
#include "word/SuggestionCache.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    orv::gui::QtPrompts prompts;
    orv::core::Prompts::install(&prompts);
    // Suggestions remembered across runs; a cache that cannot be used is told once and left aside.
    orv::word::Speller::setSuggestionCache(std::make_shared<orv::word::SuggestionCache>(
        orv::word::SuggestionCache::defaultPath(), [](const QString &message) {
            std::fprintf(stderr, "orvanite: %s\n", message.toLocal8Bit().constData());
        }));
    const int code = orv::gui::RunMainWindow(app);
    orv::word::Speller::setSuggestionCache(nullptr); // written back now, before the process ends
    orv::core::Prompts::install(nullptr);
    return code;
}
