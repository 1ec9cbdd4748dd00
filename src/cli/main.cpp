// SPDX-License-Identifier: GPL-3.0-or-later
// orvanite-batch: the spell-check run from the command line, without a window.
#include "cli/AvailableCores.h"
#include "cli/BatchConsole.h"
#include "cli/BatchOptions.h"
#include "cli/BatchPrompts.h"
#include "cli/BatchRun.h"
#include "cli/Interrupt.h"
#include "word/Dictionaries.h"

#include <QCoreApplication>

#include <QFileInfo>

#include <cstdio>

// Parses the command line, answers help, version, the dictionary list and usage errors at once,
// and otherwise runs the batch; the value returned here is the process's exit status.
int main(int argc, char *argv[])
{
    // QCoreApplication::arguments() below reads from this application object, so it has to exist
    // first.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanite-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANITE_VERSION));

    orv::cli::ParsedCommandLine parsed =
        orv::cli::ParseCommandLine(QCoreApplication::arguments(), orv::cli::AvailableCores());
    // The arguments as text lose the bytes of a name that is not UTF-8; keep those names' raw bytes.
    for (int i = 1; i < argc; ++i) {
        // Starts at 1 to skip the program name. A name whose bytes do not survive decoding and
        // re-encoding is kept as raw bytes under its decoded text. For example, a byte that is
        // invalid in a UTF-8 locale decodes to a replacement character, which encodes back to
        // different bytes.
        const QByteArray raw(argv[i]);
        const QString text = QString::fromLocal8Bit(raw);
        if (text.toLocal8Bit() != raw)
            parsed.options.undecodablePaths.insert(text, raw);
    }
    using Action = orv::cli::ParsedCommandLine::Action;
    switch (parsed.action) {
    case Action::ShowHelp:
        // Help and version print to standard output and return the ExitAllChecked status.
        std::fputs(parsed.helpText.toLocal8Bit().constData(), stdout);
        return orv::cli::ExitAllChecked;
    case Action::ShowVersion:
        std::printf("orvanite-batch %s\n", ORVANITE_VERSION);
        return orv::cli::ExitAllChecked;
    case Action::ListDictionaries:
        // One a line: code, language, folder, separated by tabs (for scripts and completion).
        for (const orv::word::InstalledDictionary &dictionary : orv::word::FindInstalledDictionaries()) {
            // A display name that ends in " - " plus the code loses that ending, so the code is
            // not printed twice. For example, "German - de_DE" becomes "German" next to the code
            // de_DE.
            QString name = orv::word::DictionaryDisplayName(dictionary.code);
            const QString suffix = QStringLiteral(" - ") + dictionary.code;
            if (name.endsWith(suffix))
                name.chop(suffix.size());
            // The folder column is the absolute folder that holds the dictionary's .dic file.
            const QString line = dictionary.code + u'\t' + name + u'\t' + QFileInfo(dictionary.dicPath).absolutePath();
            std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
        }
        return orv::cli::ExitAllChecked;
    case Action::UsageError:
        // The error and the short usage go to standard error, and the status is ExitUsage.
        std::fprintf(stderr, "orvanite-batch: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     orv::cli::ShortUsage().toLocal8Bit().constData());
        return orv::cli::ExitUsage;
    case Action::Run:
        break;
    }

    orv::cli::BatchConsole console(
        stderr, orv::cli::BatchConsole::styleFor(stderr, qEnvironmentVariable("TERM"), parsed.options.quiet));
    orv::cli::BatchPrompts prompts(console);
    // Prompts are installed before the run so that questions asked during it reach the console.
    // They are removed before returning, so the installed pointer does not outlive the local
    // prompts object.
    orv::core::Prompts::install(&prompts);
    orv::cli::InstallInterruptHandler();
    const int status = orv::cli::BatchRun(parsed.options, console).execute();
    orv::cli::HoldIfStopping();
    orv::core::Prompts::install(nullptr);
    return status;
}
