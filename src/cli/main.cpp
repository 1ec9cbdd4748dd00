// orvanite-batch: the spell-check run from the command line, without a window.
#include "cli/BatchConsole.h"
#include "cli/BatchOptions.h"
#include "cli/BatchPrompts.h"
#include "cli/BatchRun.h"
#include "cli/Interrupt.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanite-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANITE_VERSION));

    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    orv::cli::ParsedCommandLine parsed = orv::cli::ParseCommandLine(QCoreApplication::arguments(), cores);
    // The arguments as text lose the bytes of a name that is not UTF-8; keep those names' raw bytes.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString text = QString::fromLocal8Bit(raw);
        if (text.toLocal8Bit() != raw)
            parsed.options.undecodablePaths.insert(text, raw);
    }
    using Action = orv::cli::ParsedCommandLine::Action;
    switch (parsed.action) {
    case Action::ShowHelp:
        std::fputs(parsed.helpText.toLocal8Bit().constData(), stdout);
        return orv::cli::ExitAllChecked;
    case Action::ShowVersion:
        std::printf("orvanite-batch %s\n", ORVANITE_VERSION);
        return orv::cli::ExitAllChecked;
    case Action::UsageError:
        std::fprintf(stderr, "orvanite-batch: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     orv::cli::ShortUsage().toLocal8Bit().constData());
        return orv::cli::ExitUsage;
    case Action::Run:
        break;
    }

    orv::cli::BatchConsole console(stderr, orv::cli::BatchConsole::styleFor(stderr, parsed.options.quiet));
    orv::cli::BatchPrompts prompts(console);
    orv::core::Prompts::install(&prompts);
    orv::cli::InstallInterruptHandler();
    const int status = orv::cli::BatchRun(parsed.options, console).execute();
    orv::cli::HoldIfStopping();
    orv::core::Prompts::install(nullptr);
    return status;
}
