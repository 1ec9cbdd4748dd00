// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "correction/AutomaticChoice.h"
#include "run/WordContext.h"
#include "word/LanguageLookup.h"

#include <QString>
#include <QStringList>

// The small interfaces through which the spell-check run talks to its front end. The main window
// implements them over its controls; a command-line front end implements them over its arguments
// and its report. The run itself (SpellCheckRun) knows nothing else about either.
namespace orv::run {

// The progress bar: a value from 0 to 100 and a status line.
class RunProgress
{
public:
    virtual ~RunProgress() = default;
    virtual void setProgressValue(double value) = 0;
    virtual void setStatusText(const QString &text) = 0;
    // Lets the front end process its pending events. The run calls it often (see Yielder), so it
    // must be cheap when nothing is pending; a front end without an event queue does nothing.
    virtual void yieldToEvents() = 0;
};

// Where the checked documents go.
enum class OutputChoice {
    None,            // neither option selected: the run refuses to start
    ChosenFolder,    // into the output folder, under each document's own name
    OriginalFolder,  // over the original file
};

// The run's options, read while it runs: the output choice once per document, the correction mode
// once per suspect word, so a change during a run takes effect at the next document or word.
class RunOptions
{
public:
    virtual ~RunOptions() = default;
    virtual OutputChoice outputChoice() const = 0;
    virtual QString outputFolder() const = 0;
    // True: the best-scoring suggestion is taken without asking. False: the correction dialog asks.
    virtual bool automaticCorrection() const = 0;
    // True: corrections are recorded as tracked changes by the run context's author, for the author
    // to accept or reject in the word processor. Read once per document.
    virtual bool trackChanges() const { return false; }
    // True: words whose letters are all capitals ("ODF", "NASA") are not looked up, as word
    // processors do by default. Read once per document.
    virtual bool ignoreUppercase() const { return true; }
    // Whether a file that already stands in the output folder under a document's name may be
    // replaced; when not, that document fails with the reason. Never a symbolic link.
    virtual bool replaceExistingOutputs() const { return true; }
    // True once the front end wants the run to stop: the document being checked is left at its
    // current word, with no output, and no other is started. Read for every word.
    virtual bool stopRequested() const { return false; }
};

// The documents to check, numbered from 1. An entry is read by its position when its turn comes;
// entryText throws orv::Failure when that position no longer exists.
class DocumentSource
{
public:
    virtual ~DocumentSource() = default;
    virtual int count() const = 0;
    virtual QString entryText(int position) const = 0;
    // The folder a walk found the entry in, or "" for an entry named by itself. A document saved over
    // that lies outside this folder (reached through a link leading out of it) is not replaced.
    virtual QString entryTree(int position) const
    {
        Q_UNUSED(position)
        return {};
    }
};

// The answer of the correction dialog, in the program-wide form: "" cancels the run, "§" ignores
// the word, any other text replaces it. forRestOfRun: the same word (same letters, same case) gets
// the same answer for the rest of the run without asking (Change All, Ignore All); a Change All
// runs its replace-all once per document, at the word's first occurrence there.
struct DialogAnswer
{
    QString correction;
    bool forRestOfRun = false;
};

// The text that means "leave this word as it is".
inline QString IgnoreMarker() { return QStringLiteral("\u00a7"); }

// Asks the user for the correction of one suspect word. suggestions are the ones to list, in the
// speller's order; context is the word's document and sentence.
class CorrectionDialog
{
public:
    virtual ~CorrectionDialog() = default;
    virtual DialogAnswer ask(const QString &word, const QStringList &suggestions, const WordInContext &context) = 0;
};

// What happened to one occurrence of a suspect word.
struct SuspectWordEvent
{
    enum class Outcome {
        Replaced,       // the correction changed at least one place of the working copy (see places)
        NotFound,       // the correction was applied but changed no place: an earlier one of this
                        // document had already replaced the word everywhere
        Unchanged,      // the correction is the word itself, character for character: nothing to do
        Ignored,        // the user (or an earlier Ignore All) left it
        KnownWord,      // dialog mode: the suggestions contain the word itself, so it counts as correct
        ReplaceFailed,  // the replacement could not be applied (reported)
        BoundSkipped,   // applied, except in content controls bound to data that cannot be resolved,
                        // which were left alone (reported)
        LeftAlone,      // not corrected, for the reason given (a correction a document cannot hold,
                        // a word with a soft hyphen, the rule for automatic choices: see left)
        Cancelled,      // the user cancelled the run here
    };

    QString document;        // the original document's path
    QString word;
    QString language;        // the dictionary the word was checked with ("en_US", "fr_FR")
    QStringList suggestions; // all of them, in the speller's order
    Outcome outcome = Outcome::Ignored;
    QString correction;      // the correction as chosen, for Replaced, NotFound, Unchanged, ReplaceFailed
                             // and BoundSkipped
    int places = 0;          // how many places the replace-all changed, in every story
    int boundSkipped = 0;    // for BoundSkipped: the occurrences left alone
    QString reason;          // for LeftAlone: why
    bool automatic = false;  // chosen by the fuzzy score rather than by the user
    // For LeftAlone by the rule for automatic choices: which part of it (reason holds its text).
    correction::AutomaticChoice::Left left = correction::AutomaticChoice::Left::None;
    bool remembered = false; // answered by an earlier Change All / Ignore All
};

// What happened to one document.
struct DocumentEvent
{
    enum class Outcome {
        Saved,      // the checked copy was written to outputPath
        Skipped,    // no output; reason says why
        SaveFailed, // the save failed (reported); the target is as it was
        Cancelled,  // the user cancelled while this document was checked; no output
        Checked,    // checked and corrected in its working copy, but not saved (saving was turned off)
    };

    int position = 0;
    QString document;
    QString outputPath;
    Outcome outcome = Outcome::Skipped;
    QString reason;
};

// Watches a run. Every member has an empty default, so an observer overrides what it needs.
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void documentStarted(int position, int count, const QString &document)
    {
        Q_UNUSED(position) Q_UNUSED(count) Q_UNUSED(document)
    }
    virtual void suspectWord(const SuspectWordEvent &event) { Q_UNUSED(event) }
    // The words of a document that were not looked up, per reason; told once the document is
    // checked, when there are any.
    virtual void wordsLeftOut(const QString &document, const word::LeftOutWords &leftOut)
    {
        Q_UNUSED(document) Q_UNUSED(leftOut)
    }
    virtual void documentFinished(const DocumentEvent &event) { Q_UNUSED(event) }
    // A statement of the run failed; the error report has been shown through orv::Prompts.
    virtual void statementFailed(int line, const QString &description) { Q_UNUSED(line) Q_UNUSED(description) }
};

} // namespace orv::run
