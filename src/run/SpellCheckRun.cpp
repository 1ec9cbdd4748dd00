#include "run/SpellCheckRun.h"

#include "correction/CorrectionCase.h"
#include "correction/FuzzyCompare.h"
#include "run/OutputTargets.h"
#include "run/WorkingCopy.h"
#include "run/Yielder.h"
#include "core/ErrorReport.h"
#include "core/MousePointer.h"
#include "core/PathHelpers.h"
#include "core/Prompts.h"
#include "core/XmlText.h"
#include "engine/FindReplace.h"
#include "word/CheckSpelling.h"
#include "word/Word1.h"
#include "word/WordApplication.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace orv::run {

namespace {

// The error trap of the run: every numbered statement goes through it. A failure is told to the
// observer and reported in the error report, and the run goes on with the next statement.
core::ErrorTrap makeRunTrap(RunObserver *observer)
{
    core::ErrorTrap::FailureObserver tell;
    if (observer)
        tell = [observer](int line, const QString &description) { observer->statementFailed(line, description); };
    return core::ErrorTrap(SpellCheckRun::location(), std::move(tell));
}

// Whether saving to outputPath replaces the document the run read: always when saving over the
// originals, and for a chosen folder when it is the document's own folder (however it is named).
bool replacesTheDocument(const QString &outputPath, OutputChoice choice, const QString &document)
{
    if (choice == OutputChoice::OriginalFolder)
        return true;
    if (core::GetFileName(outputPath) != core::GetFileName(document))
        return false;
    const auto folderOf = [](const QString &path) {
        const QString folder = core::GetFolderPart(path);
        return FileIdentity::of(folder.isEmpty() ? QStringLiteral(".") : folder);
    };
    const std::optional<FileIdentity> target = folderOf(outputPath);
    const std::optional<FileIdentity> own = folderOf(document);
    return target && own && target->device == own->device && target->inode == own->inode;
}

bool isAsciiLetter(QChar ch)
{
    const char16_t code = ch.unicode();
    return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
}

} // namespace

// The scan of one working copy and the state that lives for one run.
class SpellCheckRun::Scan
{
public:
    Scan(SpellCheckRun::FrontEnd &frontEnd, core::ErrorTrap &trap, Yielder &yielder, word::WordApplication *objWord,
         const bool &abandoned, RunSummary &summary)
        : m_frontEnd(frontEnd), m_trap(trap), m_yielder(yielder), m_objWord(objWord), m_abandoned(abandoned),
          m_summary(summary)
    {
        // Every tracked change of a run carries the time it started, to the second.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_runStart = now.addMSecs(-now.time().msec());
    }

    // CorrectionsFailed: checked to the end, but a correction could not be written to the working
    // copy (a full temporary folder, say), so the copy does not hold what the run reported.
    // Abandoned: the front end is closing; the scan stopped at its first yield after that.
    enum class Outcome { Checked, Cancelled, Unreadable, CorrectionsFailed, Abandoned };

    Outcome checkDocument(const QString &documentPath, const QString &tempCopyPath);

private:
    // Returns false when the user cancelled the run at this word, which takes the characters
    // [wordStart, wordStart + lengthInText) of the document's text (longer than the word when soft
    // hyphens were left out of it), or the run was abandoned meanwhile.
    bool checkWord(const QString &strWord, qsizetype wordStart, qsizetype lengthInText);
    void status(const QString &text)
    {
        m_frontEnd.progress.setStatusText(text);
    }
    void notify(SuspectWordEvent event)
    {
        m_summary.count(event);
        if (m_frontEnd.observer) {
            event.document = m_documentPath;
            m_frontEnd.observer->suspectWord(event);
        }
    }
    void replace(SuspectWordEvent &event, int line, const QString &strWord, const QString &replacement);

    SpellCheckRun::FrontEnd &m_frontEnd;
    core::ErrorTrap &m_trap;
    Yielder &m_yielder;
    word::WordApplication *m_objWord;
    const bool &m_abandoned; // set by SpellCheckRun::abandon() while the front end's events run
    RunSummary &m_summary;

    QString m_documentPath;
    QString m_fileName;
    QString m_tempCopyPath;
    QString m_text; // the document's text as read, for the sentence around a word
    QDateTime m_runStart;
    std::optional<engine::Revision> m_revision; // set while this document's corrections are tracked
    bool m_correctionFailed = false;
    // The best suggestion of the fuzzy choice, kept for the whole run.
    QString m_strBest;
    // Change All and Ignore All answers, for the rest of this run: the word (exactly as it stands in
    // the text) and its replacement, or the ignore marker.
    QHash<QString, QString> m_answerForRestOfRun;
    // The words whose Change All has run its replace-all in this document, with its outcome: their
    // later occurrences here were handled by it.
    QHash<QString, SuspectWordEvent::Outcome> m_changeAllHere;
    // The replace-alls that went through in this document (the word case-folded, then the
    // correction's lower form): the same one again would find nothing left to change.
    QSet<QString> m_replacedHere;
};

SpellCheckRun::Scan::Outcome SpellCheckRun::Scan::checkDocument(const QString &documentPath,
                                                                const QString &tempCopyPath)
{
    m_documentPath = documentPath;
    m_tempCopyPath = tempCopyPath;
    m_correctionFailed = false;
    m_replacedHere.clear();
    m_changeAllHere.clear();
    m_revision.reset();
    if (m_frontEnd.options.trackChanges())
        m_revision = engine::Revision{m_frontEnd.options.revisionAuthor(), m_runStart};

    QString fileName;
    m_trap.run(146, [&] { fileName = documentPath.split(core::PathSeparator).constLast(); });
    m_trap.run(150, [&] { status(QStringLiteral("Reading ") + fileName + QStringLiteral("... please wait.")); });
    m_trap.run(152, [&] { m_yielder.now(); });
    if (m_abandoned)
        return Outcome::Abandoned;

    // A document whose text cannot be read is reported here and skipped: no text, no output.
    QString strText;
    if (!m_trap.run(154, [&] { strText = word::ReadDocumentText(tempCopyPath); }))
        return Outcome::Unreadable;
    m_fileName = fileName;
    m_text = strText;

    // Only a run of letters that is a word on its own is looked up; the pieces of contractions,
    // addresses, paths and codes are passed over without a word.
    const engine::StandaloneWords words(strText);
    QString strWord;
    qsizetype wordStart = 0;
    const qsizetype length = strText.size();
    for (qsizetype j = 0; j < length; ++j) {
        m_yielder.request(); // [160]
        if (m_abandoned)
            return Outcome::Abandoned;
        const QChar ch = strText.at(j);
        if (isAsciiLetter(ch)) { // [162]
            if (strWord.isEmpty())
                wordStart = j;
            strWord += ch; // [164]
            continue;
        }
        // A soft hyphen between letters is part of the word, which is looked up without it.
        if (engine::isSoftHyphen(ch.unicode()) && !strWord.isEmpty() && j + 1 < length && isAsciiLetter(strText.at(j + 1)))
            continue;
        if (strWord.isEmpty()) // [166]
            continue;
        if (words.isOnItsOwn(wordStart, j - wordStart) && !checkWord(strWord, wordStart, j - wordStart))
            return m_abandoned ? Outcome::Abandoned : Outcome::Cancelled;
        strWord.clear(); // [238]
    }
    // [240] Letters at the very end, with nothing after them, are not looked up.
    return m_correctionFailed ? Outcome::CorrectionsFailed : Outcome::Checked;
}

bool SpellCheckRun::Scan::checkWord(const QString &strWord, qsizetype wordStart, qsizetype lengthInText)
{
    m_trap.run(168, [&] { status(QStringLiteral("Checking spelling... ") + strWord); });
    m_trap.run(170, [&] { m_yielder.request(); });
    if (m_abandoned)
        return false;

    QStringList colWords; // [172]
    const bool suspect = m_trap.test(174, [&] {
        if (!m_objWord)
            throw core::Failure(QStringLiteral("The run has no speller instance."));
        return word::CheckSpelling(*m_objWord, strWord, colWords) > 0;
    }) && colWords.size() >= 2; // [176], [178]: one suggestion alone leaves the word as it is
    if (!suspect)
        return true;

    SuspectWordEvent event;
    event.word = strWord;
    event.suggestions = colWords;

    // A replace-all would not find the word across its soft hyphens, and a correction could not tell
    // where in it they belong: it is reported and left as it is.
    if (lengthInText != strWord.size()) {
        event.outcome = SuspectWordEvent::Outcome::LeftAlone;
        event.reason = QStringLiteral("the word holds a soft hyphen, which a correction would lose");
        notify(event);
        return true;
    }

    // An answer given with Change All or Ignore All holds for the rest of the run.
    const auto remembered = m_answerForRestOfRun.constFind(strWord);
    if (remembered != m_answerForRestOfRun.constEnd()) {
        event.remembered = true;
        if (*remembered == IgnoreMarker()) {
            event.outcome = SuspectWordEvent::Outcome::Ignored;
            notify(event);
        } else if (const auto first = m_changeAllHere.constFind(strWord); first != m_changeAllHere.constEnd()) {
            // The replace-all at the first occurrence in this document changed this one too.
            event.correction = *remembered;
            event.outcome =
                *first == SuspectWordEvent::Outcome::Replaced ? SuspectWordEvent::Outcome::NotFound : *first;
            notify(event);
        } else {
            replace(event, 234, strWord, *remembered);
            m_changeAllHere.insert(strWord, event.outcome);
        }
        return true;
    }

    // The mode is read for every suspect word; without a dialog every word is corrected automatically.
    bool automatic = true;
    m_trap.run(180, [&] { automatic = m_frontEnd.options.automaticCorrection() || !m_frontEnd.dialog; });

    if (automatic) {
        event.automatic = true;
        int chosen = -1;
        m_trap.run(184, [&] {
            chosen = correction::BestSuggestionIndex(strWord, colWords, [&](int k) {
                m_trap.run(186, [&] {
                    status(QStringLiteral("Fuzzy compare... ") + strWord + QStringLiteral(" to ") + colWords.at(k));
                });
                m_trap.run(188, [&] { m_yielder.request(); });
            });
        });
        if (m_abandoned)
            return false;
        // This program's rule: when no suggestion scores above 0 the word stays as it is; an earlier
        // word's choice is never used for it.
        if (chosen < 0) {
            event.outcome = SuspectWordEvent::Outcome::NoCandidate;
            notify(event);
            return true;
        }
        m_trap.run(194, [&] { m_strBest = colWords.at(chosen); });
        replace(event, 200, strWord, m_strBest);
        return true;
    }

    // Dialog mode. Suggestions are listed up to the word itself: a word the speller offers back in
    // the same case counts as correct.
    bool found = false; // [204]
    QStringList listed; // [206]
    for (const QString &suggestion : std::as_const(colWords)) {
        m_trap.run(210, [&] { status(QStringLiteral("Retrieving possible mistakes... ") + suggestion); });
        m_trap.run(212, [&] { m_yielder.request(); });
        if (suggestion == strWord) { // [214]
            found = true;            // [216]
            break;
        }
        listed << suggestion; // [218]
    }
    if (m_abandoned)
        return false;
    if (found) { // [222]
        event.outcome = SuspectWordEvent::Outcome::KnownWord;
        notify(event);
        return true;
    }

    // While the dialog is up the status line names the document and the word.
    m_trap.run(224, [&] { status(QStringLiteral("Checking %1: %2").arg(m_fileName, strWord)); });
    WordInContext context = ContextAround(m_text, wordStart, strWord.size());
    context.document = m_documentPath;
    DialogAnswer answer{strWord, false};
    m_trap.run(226, [&] { answer = m_frontEnd.dialog->ask(strWord, listed, context); });
    if (m_abandoned)
        return false;
    if (answer.correction.isEmpty()) { // [228]
        event.outcome = SuspectWordEvent::Outcome::Cancelled;
        notify(event);
        return false; // [230]
    }
    if (answer.forRestOfRun)
        m_answerForRestOfRun.insert(strWord, answer.correction);
    if (answer.correction == IgnoreMarker()) { // [232]
        event.outcome = SuspectWordEvent::Outcome::Ignored;
        notify(event);
        return true;
    }
    replace(event, 234, strWord, answer.correction);
    if (answer.forRestOfRun)
        m_changeAllHere.insert(strWord, event.outcome);
    return true;
}

void SpellCheckRun::Scan::replace(SuspectWordEvent &event, int line, const QString &strWord,
                                  const QString &replacement)
{
    event.correction = replacement;
    if (replacement == strWord) {
        event.outcome = SuspectWordEvent::Outcome::Unchanged;
        notify(event);
        return;
    }
    // A control character typed or pasted into the dialog (or offered by a dictionary) would make the
    // part unreadable XML: such a correction is not applied, and the rest of the document is.
    if (core::firstNonXmlChar(replacement) >= 0) {
        event.outcome = SuspectWordEvent::Outcome::LeftAlone;
        event.reason = QStringLiteral("the correction holds a character a document cannot hold, so it was not applied");
        notify(event);
        return;
    }
    // The correction in the suspect word's lower form; the replace-all gives each match its case.
    const QString lowerForm = correction::LowerFormOfCorrection(strWord, replacement);
    // Matching ignores letter case, so "Teh" and "teh" with the same correction are one replace-all.
    // The first one changed every place; running it again would search the whole document and
    // change none.
    const QString done = engine::foldCase(strWord) + QChar(0) + lowerForm;
    if (m_replacedHere.contains(done)) {
        event.places = 0;
        event.outcome = SuspectWordEvent::Outcome::NotFound;
        notify(event);
        return;
    }
    int places = 0;
    int skipped = 0;
    const bool applied = m_trap.run(line, [&] {
        places = word::ReplaceInDocument(m_tempCopyPath, strWord, lowerForm, m_revision, &skipped);
    });
    event.places = places;
    if (applied)
        m_replacedHere.insert(done);
    event.boundSkipped = skipped;
    if (!applied)
        event.outcome = SuspectWordEvent::Outcome::ReplaceFailed;
    else if (skipped > 0)
        event.outcome = SuspectWordEvent::Outcome::BoundSkipped;
    else
        event.outcome = places > 0 ? SuspectWordEvent::Outcome::Replaced : SuspectWordEvent::Outcome::NotFound;
    m_correctionFailed = m_correctionFailed || !applied;
    notify(event);
}

SpellCheckRun::SpellCheckRun(FrontEnd frontEnd) : m_frontEnd(frontEnd)
{
}

SpellCheckRun::~SpellCheckRun() = default;

void SpellCheckRun::abandon()
{
    if (m_runActive)
        m_abandoned = true;
}

QString SpellCheckRun::location()
{
    return QStringLiteral("in Trallivex2021/08/31.Form1.PushButton2_Click ");
}

QString SpellCheckRun::noFilesText()
{
    return QStringLiteral("No files added.");
}

QString SpellCheckRun::folderMissingText()
{
    return QStringLiteral("Folder does not exist. Please select another folder.");
}

QString SpellCheckRun::changedWhileCheckedText(const QString &document)
{
    return QStringLiteral("%1 changed while being checked (it was saved, replaced or deleted meanwhile); it was "
                          "left as it is and the corrections were not saved.")
        .arg(document);
}

QString SpellCheckRun::noOutputChoiceText()
{
    return QStringLiteral("Please choose where to save the checked documents.");
}

SpellCheckRun::Result SpellCheckRun::execute()
{
    if (m_runActive) // [100]
        return Result::AlreadyActive;
    m_runActive = true; // [102]
    m_abandoned = false;
    // [264] RunActive is cleared however the run ends.
    struct ClearActive
    {
        bool &flag;
        bool &abandoned;
        ~ClearActive() { flag = abandoned = false; }
    } clearActive{m_runActive, m_abandoned};

    m_summary = RunSummary();
    core::ErrorTrap trap = makeRunTrap(m_frontEnd.observer);
    RunProgress &progress = m_frontEnd.progress;
    RunOptions &options = m_frontEnd.options;
    RunObserver *observer = m_frontEnd.observer;

    if (trap.test(104, [&] { return m_frontEnd.documents.count() == 0; })) {
        core::MsgBox(noFilesText()); // [262]
        return Result::NoFiles;
    }
    // This program's rule: with neither output option selected there is nowhere to save, so the
    // run does not start.
    OutputChoice choice = OutputChoice::None;
    trap.run(106, [&] { choice = options.outputChoice(); });
    if (choice == OutputChoice::None) {
        core::MsgBox(noOutputChoiceText());
        return Result::NoOutputChoice;
    }
    const bool folderOk = trap.test(106, [&] {
        return choice == OutputChoice::OriginalFolder || core::IsFolder(options.outputFolder()).value_or(false);
    });
    if (!folderOk) {
        core::MsgBox(folderMissingText()); // [260]
        return Result::FolderMissing;
    }
    // A folder that takes no files would fail every document: one message, before any is touched.
    if (choice == OutputChoice::ChosenFolder && m_frontEnd.saveDocuments) {
        const QString folder = options.outputFolder();
        const QString cause = CannotWriteInto(folder);
        if (!cause.isEmpty()) {
            core::MsgBox(FolderNotWritableText(folder, cause));
            return Result::FolderNotWritable;
        }
    }

    trap.run(108, [&] { m_frontEnd.pointer.setMousePointer(core::PointerHourglass); });
    std::unique_ptr<word::WordApplication> objWord;
    trap.run(110, [&] { objWord = word::WordApplication::create(); });
    trap.run(112, [&] {
        if (!objWord)
            throw core::Failure(QStringLiteral("The speller instance was not created."));
        objWord->setVisible(false);
    });

    Yielder yielder(progress);
    Scan scan(m_frontEnd, trap, yielder, objWord.get(), m_abandoned, m_summary);
    OutputClaims claims;

    // A failure to count the list leaves nothing to walk.
    int n = 0;
    trap.run(114, [&] { n = m_frontEnd.documents.count(); });
    for (int i = 1; i <= n; ++i) {
        DocumentEvent done;
        done.position = i;
        // Both paths start empty for each document, so a failure below never reuses the previous
        // document's copy or output.
        QString tempCopyPath;
        QString outputPath;
        bool copyMade = false;
        // Once a document's outcome is final its working copy is of no use: it goes, and so does the
        // parsed document the engine kept for it, so copies of the user's documents never pile up.
        auto finish = [&](DocumentEvent::Outcome outcome, const QString &reason = QString()) {
            if (copyMade) {
                core::DeleteFileQuietly(tempCopyPath);
                word::EngineDocumentSource()->discard(tempCopyPath, nullptr);
            }
            done.outcome = outcome;
            done.reason = reason;
            m_summary.count(done);
            if (observer)
                observer->documentFinished(done);
        };

        trap.setDocument(QString());
        QString path;
        const bool entryRead = trap.run(116, [&] { path = m_frontEnd.documents.entryText(i); });
        done.document = path;
        trap.run(118, [&] { progress.setProgressValue(double(i) / double(n) * 100.0); });
        trap.run(120, [&] { progress.setStatusText(QStringLiteral("Processing: ") + core::GetFileName(path)); });
        trap.run(122, [&] { yielder.now(); });
        if (m_abandoned)
            break;
        // This program's rule: an entry that vanished from the list during the run was reported
        // above and is skipped.
        if (!entryRead) {
            finish(DocumentEvent::Outcome::Skipped, QStringLiteral("The list entry %1 no longer exists.").arg(i));
            continue;
        }
        if (observer)
            observer->documentStarted(i, n, path);
        // From here on a failure is the document's: told with its name, in plain words.
        trap.setDocument(path);

        trap.run(124, [&] {
            const QString folder =
                m_frontEnd.workingFolder.isEmpty() ? TempFolder() : m_frontEnd.workingFolder;
            tempCopyPath = WorkingCopyPath(folder, path);
        });
        trap.run(126, [&] { tempCopyPath = core::FixBackslashes(tempCopyPath); });
        trap.setDocument(path, tempCopyPath);
        trap.run(128, [&] { core::DeleteFileQuietly(tempCopyPath); });

        OutputChoice documentChoice = OutputChoice::None;
        trap.run(130, [&] { documentChoice = options.outputChoice(); });
        if (documentChoice == OutputChoice::ChosenFolder) {
            trap.run(132, [&] { outputPath = options.outputFolder() + core::PathSeparatorText() + core::GetFileName(path); });
        } else if (documentChoice == OutputChoice::OriginalFolder) { // [134]
            trap.run(136, [&] { outputPath = core::GetFolderPart(path) + core::PathSeparatorText() + core::GetFileName(path); });
        }
        trap.run(138, [&] { outputPath = core::FixBackslashes(outputPath); });
        done.outputPath = outputPath;

        // Nothing is checked that could not be saved: another document of this run is meant for the
        // same file (the first one keeps it), or the target is open in a word processor.
        if (m_frontEnd.saveDocuments && !outputPath.isEmpty()) {
            QString refusal;
            trap.run(140, [&] {
                const QString first = claims.claim(outputPath, path);
                if (!first.isEmpty())
                    refusal = OutputClaims::sameOutputText(first, outputPath);
                else if (const QString lock = LockFileBeside(outputPath); !lock.isEmpty())
                    refusal = OpenElsewhereText(outputPath, lock);
                if (!refusal.isEmpty())
                    throw core::Failure(refusal);
            });
            if (!refusal.isEmpty()) {
                finish(DocumentEvent::Outcome::Skipped, refusal);
                continue;
            }
        }

        // A copy that failed is reported and the document skipped, even when an older file of that
        // name is still there.
        std::optional<FileIdentity> asRead;
        const bool copied = trap.run(140, [&] {
            if (tempCopyPath.isEmpty())
                throw core::Failure(QStringLiteral("No working copy name for %1.").arg(path));
            asRead = CopyToWorkingCopy(path, tempCopyPath);
        });
        copyMade = copied;
        if (!copied || !core::FileExists(tempCopyPath)) { // [142]
            finish(DocumentEvent::Outcome::Skipped, QStringLiteral("The working copy could not be made."));
            continue;
        }

        const Scan::Outcome outcome = scan.checkDocument(path, tempCopyPath); // [144]-[240]
        if (outcome == Scan::Outcome::Cancelled) { // [242]
            finish(DocumentEvent::Outcome::Cancelled);
            m_summary.cancelled += n - i; // those not started
            break;
        }
        if (outcome == Scan::Outcome::Abandoned) {
            finish(DocumentEvent::Outcome::Cancelled, QStringLiteral("The window was closed during the run."));
            break;
        }
        if (outcome == Scan::Outcome::Unreadable) {
            finish(DocumentEvent::Outcome::Skipped, QStringLiteral("The document's text could not be read."));
            continue;
        }
        // Half of the corrections is not what the run reported: such a document gets no output.
        if (outcome == Scan::Outcome::CorrectionsFailed) {
            finish(DocumentEvent::Outcome::SaveFailed,
                   QStringLiteral("A correction could not be made in the working copy, so the document was not "
                                  "saved."));
            continue;
        }
        if (!m_frontEnd.saveDocuments) {
            finish(DocumentEvent::Outcome::Checked);
            continue;
        }
        // The save is synchronous and atomic: closing the window cannot leave a half-written file.
        const bool saved = trap.run(244, [&] {
            if (outputPath.isEmpty())
                throw core::Failure(QStringLiteral("No output path for %1: choose where to save the checked documents.")
                                  .arg(path));
            if (replacesTheDocument(outputPath, documentChoice, path) && FileIdentity::of(path) != asRead)
                throw core::Failure(changedWhileCheckedText(path));
            // Opened there while it was being checked: saving now would lose what is done there.
            if (const QString lock = LockFileBeside(outputPath); !lock.isEmpty())
                throw core::Failure(OpenElsewhereText(outputPath, lock));
            word::SaveDocumentAs(tempCopyPath, outputPath);
        });
        finish(saved ? DocumentEvent::Outcome::Saved : DocumentEvent::Outcome::SaveFailed);
    }

    trap.setDocument(QString());
    trap.run(248, [&] {
        if (objWord)
            objWord->Quit(word::wdDoNotSaveChanges);
    });
    trap.run(250, [&] { objWord.reset(); });
    if (m_abandoned) {
        // The front end is going away: nothing more is shown.
        m_frontEnd.pointer.setMousePointer(core::PointerDefault);
        return Result::Abandoned;
    }
    trap.run(252, [&] { m_frontEnd.pointer.setMousePointer(core::PointerDefault); });
    trap.run(254, [&] { progress.setProgressValue(0); });
    // The status keeps what the run did until the next one starts.
    const QString summary = m_summary.doneText();
    trap.run(256, [&] { progress.setStatusText(summary); });
    core::MsgBox(summary); // [258]
    return Result::Done;
}

} // namespace orv::run
