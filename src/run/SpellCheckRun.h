// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include "core/SaveLeftovers.h"
#include "run/RunInterfaces.h"
#include "word/LanguageLookup.h"
#include "run/RunSummary.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace orv::run {

class RunContext;

// The batch spell-check run: "Start Checking" of the main window, and the whole of a command-line
// run. For each document in turn it makes a working copy in the temporary folder, reads its text,
// cuts it into words of ASCII letters, looks every occurrence that is a word on its own up, has each
// suspect word corrected (by the fuzzy score or by the correction dialog) with a replace-all on the
// copy, saves the copy under the output path and removes it. A document that was saved, replaced or
// deleted by someone else while it was checked is never saved over: its identity (device, inode,
// size, modification time) is taken when it is read and compared just before the save. Every
// numbered statement is guarded by the error report under
// "Form1.PushButton2_Click"; a failure is reported and the run goes on.
//
// The run talks to its front end only through the interfaces it is given. One object serves all
// runs of a front end: it holds the RunActive flag that keeps a second run from starting while
// one is in progress.
class SpellCheckRun
{
public:
    struct FrontEnd
    {
        RunProgress &progress;
        RunOptions &options;
        DocumentSource &documents;
        core::PointerOwner &pointer;
        CorrectionDialog *dialog = nullptr; // none: every suspect word is corrected automatically
        RunObserver *observer = nullptr;
        // Where the working copies go; empty means TempFolder(). Runs that go at the same time each
        // need their own, so that two documents never share a working copy.
        QString workingFolder = {};
        // False: every document is checked and corrected in its working copy, but nothing is saved
        // (each finishes as DocumentEvent::Outcome::Checked).
        bool saveDocuments = true;
        // Which folders have been cleared of leftovers of killed saves; runs that follow one another
        // share one, so that a folder is listed once. None: this run keeps its own.
        std::shared_ptr<core::LeftoverSweep> leftovers = {};
    };

    enum class Result {
        AlreadyActive,  // a run was in progress: nothing was done
        NoFiles,        // "No files added."
        NoOutputChoice, // neither output option selected: nothing was started
        FolderMissing,  // "Folder does not exist. Please select another folder."
        FolderNotWritable, // the output folder takes no new file: one message, nothing was started
        Done,           // the run went through the list, or was cancelled ("Done.")
        NoWorkingFolder, // the front end could not make its working folder: nothing was started
        Abandoned,      // abandon() was called: the run stopped where it was, without a word
    };

    explicit SpellCheckRun(FrontEnd frontEnd);
    ~SpellCheckRun();
    SpellCheckRun(const SpellCheckRun &) = delete;
    SpellCheckRun &operator=(const SpellCheckRun &) = delete;

    // Runs over the whole list with the context's dictionaries and author, and returns when the run
    // has ended; the window stays live meanwhile.
    Result execute(const RunContext &context);

    bool isActive() const { return m_runActive; }

    // The suspect words the last run's automatic choices left alone, by reason, for its summary.
    const correction::LeftAloneTally &leftAlone() const { return m_leftAlone; }
    // Stops the run in progress at once, for a front end that is closing: the run returns from its
    // next yield to the front end's events. The document being checked is abandoned (its working copy
    // removed, nothing saved), no other is started, and no message is shown. A save under way is not
    // cut: saves do not yield.
    void abandon();

    // The error report's location text of the run.
    static QString location();

    // What the last run did (of the one in progress: so far).
    const RunSummary &summary() const { return m_summary; }

    // Texts the run shows.
    static QString noFilesText();
    static QString folderMissingText();
    static QString noOutputChoiceText();
    // Why a document was not saved over: it is no longer the file the run read.
    static QString changedWhileCheckedText(const QString &document);
    // What the run says once per document about text in a language it has no dictionary for.
    static QString noDictionaryText(const QString &language, int words);

private:
    class Scan;

    FrontEnd m_frontEnd;
    bool m_runActive = false;
    correction::LeftAloneTally m_leftAlone;
    bool m_abandoned = false;
    RunSummary m_summary;
};

} // namespace orv::run
