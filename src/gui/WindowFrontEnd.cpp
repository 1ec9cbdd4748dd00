// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowFrontEnd.h"

#include "doclist/DocumentListModel.h"
#include "core/ErrorReport.h"
#include "run/ProofingSettings.h"
#include "run/RunContext.h"
#include "core/Prompts.h"
#include "run/WorkingCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtMath>

#include <cstdio>

namespace orv::gui {

WindowFrontEnd::WindowFrontEnd(WindowControls controls) : m_controls(std::move(controls))
{
}

WindowFrontEnd::~WindowFrontEnd() = default;

QString WindowFrontEnd::workingFolderPrefix()
{
    return QStringLiteral("orvanite");
}

// Each click builds a fresh RunContext, but the working folder and the SpellCheckRun are made only
// once, at the first click that gets past the active-run check, and are kept for every later run.
run::SpellCheckRun::Result WindowFrontEnd::PushButton2_Click()
{
    if (m_run && m_run->isActive())
        return run::SpellCheckRun::Result::AlreadyActive;
    if (!m_workingFolder) {
        // Without a folder of its own the run would share working copies with another copy of
        // the program: it does not start.
        try {
            // When this throws, the message is shown and m_run stays null, so the next click tries
            // to make the folder again.
            m_workingFolder = run::MakeWorkingFolder(workingFolderPrefix());
        } catch (...) {
            core::MsgBox(core::DescribeException(std::current_exception()));
            return run::SpellCheckRun::Result::NoWorkingFolder;
        }
        // This object serves as the run's progress, options and document source. Members are
        // destroyed in reverse order, so m_run goes before the folder whose path it was given.
        m_run = std::make_unique<run::SpellCheckRun>(run::SpellCheckRun::FrontEnd{
            *this, *this, *this, *m_controls.pointer, &m_dialog, nullptr, m_workingFolder->path()});
    }
    // Set up afresh for each run: the dictionary chosen now, the words added in the last run. A word
    // list that cannot be used is reported and the run goes on with what could be read.
    run::RunSetup setup = run::RunSetup::fromSettings();
    // An unset function or an empty code keeps the dictionary from the settings.
    if (m_controls.dictionaryCode && !m_controls.dictionaryCode().isEmpty())
        setup.dictionary = m_controls.dictionaryCode();
    const std::unique_ptr<run::RunContext> context =
        run::RunContext::build(setup, [](const QString &message) {
            std::fprintf(stderr, "orvanite: %s\n", message.toLocal8Bit().constData());
        });
    for (const run::SetUpProblem &problem : context->problems()) {
        // An UnusableLines message is shown as it is; every other kind gets the note that the run
        // continues without that item.
        if (problem.kind == run::SetUpProblem::Kind::UnusableLines)
            core::MsgBox(problem.message);
        else
            core::MsgBox(problem.message + QStringLiteral(" The run goes on without it."));
    }
    // Add to Dictionary in this run writes to the word list of this run's context.
    m_dialog.setWordListPath(context->userWordListPath());
    // The context is freed when this returns, so it lasts only for this one execution.
    return m_run->execute(*context);
}

void WindowFrontEnd::setProgressValue(double value)
{
    // The fraction is rounded to the nearest whole value; for example, 42.5 shows as 43.
    m_controls.setProgressValue(qRound(value));
}

void WindowFrontEnd::setStatusText(const QString &text)
{
    m_controls.setProgressText(text);
}

void WindowFrontEnd::yieldToEvents()
{
    QCoreApplication::processEvents();
}

run::OutputChoice WindowFrontEnd::outputChoice() const
{
    // Option3 is checked first, so it wins if both report true; with neither, the result is None.
    if (m_controls.option3Value())
        return run::OutputChoice::ChosenFolder;
    if (m_controls.option4Value())
        return run::OutputChoice::OriginalFolder;
    return run::OutputChoice::None;
}

QString WindowFrontEnd::outputFolder() const
{
    return m_controls.text1();
}

bool WindowFrontEnd::automaticCorrection() const
{
    return m_controls.option2Value();
}

bool WindowFrontEnd::trackChanges() const
{
    // An unset function counts as unchecked.
    return m_controls.check1Value && m_controls.check1Value();
}

bool WindowFrontEnd::ignoreUppercase() const
{
    return run::IgnoreUppercaseSetting();
}

int WindowFrontEnd::count() const
{
    return m_controls.listView1->count();
}

QString WindowFrontEnd::entryText(int position) const
{
    // Positions are 1-based. With 3 entries, position 4 or position 0 throws instead of reading
    // past the list.
    if (position < 1 || position > m_controls.listView1->count())
        throw core::Failure(QStringLiteral("The list has no entry %1 any more; it was removed during the run.")
                          .arg(position));
    return m_controls.listView1->entryText(position);
}

} // namespace orv::gui
