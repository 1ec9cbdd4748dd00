// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include "doclist/DocumentListModel.h"
#include "gui/correction/Form2CorrectionDialog.h"
#include "run/RunInterfaces.h"
#include "run/SpellCheckRun.h"

#include <functional>
#include <memory>

class QTemporaryDir;

namespace orv::gui {

// The main window's controls as the run sees them. The window fills this in; the run never needs
// the window's own type.
struct WindowControls
{
    doclist::DocumentListModel *listView1 = nullptr;     // the document list
    core::PointerOwner *pointer = nullptr;         // the window's mouse pointer
    std::function<bool()> option2Value;      // automatic correction
    std::function<bool()> option3Value;      // save into the folder in Text1
    std::function<bool()> option4Value;      // save over the originals
    std::function<QString()> text1;          // the output folder
    std::function<bool()> check1Value;       // mark corrections as tracked changes
    std::function<QString()> dictionaryCode; // the dictionary chosen in the window ("" or none: the setting's)
    std::function<void(int)> setProgressValue;
    std::function<void(const QString &)> setProgressText;
};

// The run as the main window's "Start Checking": the run's interfaces over the window's controls,
// the correction dialog Form2, and yielding through the window's event queue.
class WindowFrontEnd : public run::RunProgress, public run::RunOptions, public run::DocumentSource
{
public:
    explicit WindowFrontEnd(WindowControls controls);
    ~WindowFrontEnd() override;

    // PushButton2_Click of the main window.
    run::SpellCheckRun::Result PushButton2_Click();
    bool runActive() const { return m_run && m_run->isActive(); }
    // The window is closing: the run in progress stops at once (see SpellCheckRun::abandon).
    void abandonRun()
    {
        if (m_run)
            m_run->abandon();
    }

    // The prefix of the window's working folders, one per process, under the temporary folder.
    static QString workingFolderPrefix();

    // RunProgress
    void setProgressValue(double value) override;
    void setStatusText(const QString &text) override;
    void yieldToEvents() override;

    // RunOptions
    run::OutputChoice outputChoice() const override;
    QString outputFolder() const override;
    bool automaticCorrection() const override;
    bool trackChanges() const override;
    bool ignoreUppercase() const override;

    // DocumentSource
    int count() const override;
    QString entryText(int position) const override;

private:
    WindowControls m_controls;
    Form2CorrectionDialog m_dialog;
    // This process's own folder for working copies, made at the first run and removed at the end,
    // so that two copies of the program never share a working copy.
    std::unique_ptr<QTemporaryDir> m_workingFolder;
    std::unique_ptr<run::SpellCheckRun> m_run;
};

} // namespace orv::gui
