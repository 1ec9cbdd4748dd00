// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/SpellCheckRun.h"

#include "correction/AutomaticChoice.h"
#include "correction/CorrectionCase.h"
#include "run/CorrectionMemory.h"
#include "run/DocumentOutput.h"
#include "run/OutputTargets.h"
#include "run/RunContext.h"
#include "run/WorkingCopy.h"
#include "run/Yielder.h"
#include "core/ErrorReport.h"
#include "core/MousePointer.h"
#include "core/PathHelpers.h"
#include "core/SaveLeftovers.h"
#include "core/SaveTarget.h"
#include "core/Prompts.h"
#include "core/XmlText.h"
#include "engine/FindReplace.h"
#include "word/CheckSpelling.h"
#include "word/LanguageLookup.h"
#include "word/Word1.h"
#include "word/Speller.h"
#include "word/WordRules.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

namespace orv::run {

using core::Failure;
using core::LeftoverSweep;
using core::OpenFolder;
using core::SaveTarget;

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

// The folders a run saves into: the chosen output folder, opened once (again only when the choice
// changes), and every folder saved into cleared of the new files of saves that a killed process of
// this program left there (once per folder for all runs that share the sweep).
class OutputFolders
{
public:
    explicit OutputFolders(std::shared_ptr<LeftoverSweep> sweep) : m_sweep(std::move(sweep)) {}

    std::shared_ptr<const OpenFolder> open(const QString &path)
    {
        if (!m_chosen || m_chosen->path() != path) {
            m_chosen = std::make_shared<const OpenFolder>(path);
            sweep(*m_chosen);
        }
        return m_chosen;
    }

    void sweep(const OpenFolder &folder)
    {
        if (m_sweep)
            m_sweep->sweep(folder);
    }

private:
    std::shared_ptr<LeftoverSweep> m_sweep;
    std::shared_ptr<const OpenFolder> m_chosen;
};

// Why a replace-all recording tracked changes left places alone, for the report.
QString leftAloneText(const word::SkippedPlaces &skipped)
{
    QStringList places;
    if (skipped.insertions > 0)
        places << QStringLiteral("inside a tracked insertion");
    if (skipped.fields > 0)
        places << QStringLiteral("in a field or in text bound to data, where no tracked change can be recorded");
    return places.join(QStringLiteral("; "));
}

void leftAloneForRevisions(SuspectWordEvent &event, const word::SkippedPlaces &skipped)
{
    event.outcome = SuspectWordEvent::Outcome::LeftAlone;
    event.reason = leftAloneText(skipped);
}

} // namespace

// The scan of one working copy and the state that lives for one run.
class SpellCheckRun::Scan
{
public:
    Scan(SpellCheckRun::FrontEnd &frontEnd, const RunContext &context, core::ErrorTrap &trap, Yielder &yielder,
         correction::LeftAloneTally &leftAlone, const bool &abandoned, RunSummary &summary)
        : m_frontEnd(frontEnd), m_context(context), m_trap(trap), m_yielder(yielder), m_leftAlone(leftAlone),
          m_abandoned(abandoned), m_summary(summary), m_dictionaries(context.dictionaries())
    {
        // Every tracked change of a run carries the time it started, to the second.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_runStart = now.addMSecs(-now.time().msec());
    }

    // CorrectionsFailed: checked to the end, but a correction could not be written to the working
    // copy (a full temporary folder, say), so the copy does not hold what the run reported.
    // Stopped: the front end asked the run to stop (see RunOptions::stopRequested).
    // Abandoned: the front end is closing; the scan stopped at its first yield after that.
    enum class Outcome { Checked, Cancelled, Stopped, Unreadable, CorrectionsFailed, Abandoned };

    Outcome checkDocument(const QString &documentPath, const QString &tempCopyPath);

private:
    // Checks the words of one story: Checked when it went through to its end, else Cancelled or
    // Stopped.
    Outcome checkStory(const QString &strText, word::LanguageLookup *languages);
    // Returns false when the user cancelled the run at this word, which takes the characters
    // [wordStart, wordStart + lengthInText) of the story's text (longer than the word when soft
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
    // Automatic mode: corrects the word when the rule for automatic choices allows it, else tells
    // why it was left.
    void chooseAutomatically(SuspectWordEvent &event, const QString &strWord, qsizetype wordStart,
                             const QStringList &colWords);
    void replace(SuspectWordEvent &event, int line, const QString &strWord, const QString &replacement);
    // Tells the words this document left out, once.
    void tellLeftOut();
    // Whether the document writes word, capitalised, inside a sentence somewhere (see
    // correction::CapitalisedWords); its words are gathered at the first question.
    bool writtenCapitalisedInSentence(const QString &word);
    // Whether the dictionary of a language the document's text is marked with, other than the
    // word's own, knows word; the dictionaries are loaded at the first question.
    bool knownInAnotherDocumentLanguage(const QString &word);
    // The dictionary of the word being checked: its language's, else the run's own.
    const word::Speller *spellerOfWord() const
    {
        return m_speller ? m_speller.get() : m_context.speller().get();
    }

    SpellCheckRun::FrontEnd &m_frontEnd;
    const RunContext &m_context;
    core::ErrorTrap &m_trap;
    Yielder &m_yielder;
    correction::LeftAloneTally &m_leftAlone;
    const bool &m_abandoned; // set by SpellCheckRun::abandon() while the front end's events run
    RunSummary &m_summary;

    QString m_documentPath;
    QString m_fileName;
    QString m_tempCopyPath;
    QString m_text;       // the text of the story being checked, for the sentence around a word
    QString m_storyLabel; // where that story is: "" for the main text, "Footnote 3", ...
    QDateTime m_runStart;
    std::optional<engine::Revision> m_revision; // set while this document's corrections are tracked
    bool m_correctionFailed = false;
    // The best suggestion of the fuzzy choice, kept for the whole run.
    QString m_strBest;
    // Change All / Ignore All for the run, and the replace-alls done in this document.
    CorrectionMemory m_memory;
    std::shared_ptr<const word::LanguageDictionaries> m_dictionaries; // none: the run's own dictionary only
    std::shared_ptr<const word::Speller> m_speller; // the dictionary of the word being checked
    QString m_language;                               // and its name
    word::LeftOutWords m_leftOut;                     // of the document being checked
    const QList<word::StoryText> *m_stories = nullptr; // and its stories, while it is checked
    std::optional<correction::CapitalisedWords> m_capitalised;
    QSet<QString> m_documentLanguages; // the tags the document's text is marked with
    std::optional<std::vector<std::shared_ptr<const word::Speller>>> m_documentSpellers;
};

SpellCheckRun::Scan::Outcome SpellCheckRun::Scan::checkDocument(const QString &documentPath,
                                                                const QString &tempCopyPath)
{
    m_documentPath = documentPath;
    m_tempCopyPath = tempCopyPath;
    m_correctionFailed = false;
    m_memory.startDocument();
    m_revision.reset();
    if (m_frontEnd.options.trackChanges())
        m_revision = engine::Revision{m_context.author(), m_runStart};

    QString fileName;
    m_trap.run(146, [&] { fileName = documentPath.split(core::PathSeparator).constLast(); });
    m_trap.run(150, [&] { status(QStringLiteral("Reading ") + fileName + QStringLiteral("... please wait.")); });
    m_trap.run(152, [&] { m_yielder.now(); });
    if (m_abandoned)
        return Outcome::Abandoned;

    // A document whose text cannot be read is reported here and skipped: no text, no output.
    QList<word::StoryText> stories;
    if (!m_trap.run(154, [&] { stories = word::ReadDocumentStories(tempCopyPath); }))
        return Outcome::Unreadable;
    m_fileName = fileName;
    m_leftOut = {};
    m_stories = &stories;
    m_capitalised.reset();
    m_documentLanguages.clear();
    m_documentSpellers.reset();
    for (const word::StoryText &story : std::as_const(stories)) {
        for (const engine::MarkedSpan &span : story.marks)
            m_documentLanguages.insert(span.mark.language);
    }
    const auto forget = qScopeGuard([this] {
        m_stories = nullptr;
        m_capitalised.reset();
        m_documentSpellers.reset();
    });

    // Every story in turn: the main text, text boxes, notes, then headers and footers. Each one's
    // language marks say which dictionary checks each of its words.
    for (word::StoryText &story : stories) {
        m_storyLabel = story.label;
        std::optional<word::LanguageLookup> languages;
        if (m_dictionaries)
            languages.emplace(std::move(story.marks), *m_dictionaries);
        if (const Outcome stopped = checkStory(story.text, languages ? &*languages : nullptr);
            stopped != Outcome::Checked)
            return stopped;
    }
    tellLeftOut();
    return m_correctionFailed ? Outcome::CorrectionsFailed : Outcome::Checked;
}

SpellCheckRun::Scan::Outcome SpellCheckRun::Scan::checkStory(const QString &strText,
                                                             word::LanguageLookup *languages)
{
    m_text = strText;
    // Only a run of letters (any script) that is a word on its own is looked up; the pieces of
    // contractions, addresses, paths and codes are passed over without a word. Words in capitals
    // are acronyms and names unless the user asked for them.
    const engine::StandaloneWords words(strText);
    const word::LetterRuns letters(strText);
    bool ignoreUppercase = true;
    m_trap.run(156, [&] { ignoreUppercase = m_frontEnd.options.ignoreUppercase(); });
    QString strWord;
    qsizetype wordStart = 0;
    const qsizetype length = strText.size();
    for (qsizetype j = 0; j < length;) {
        m_yielder.request(); // [160]
        if (m_abandoned)
            return Outcome::Abandoned;
        qsizetype width = 1;
        if (letters.continuesRun(j, !strWord.isEmpty(), width)) { // [162]
            if (strWord.isEmpty())
                wordStart = j;
            strWord += QStringView(strText).mid(j, width); // [164]
            j += width;
            continue;
        }
        j += width;
        // A soft hyphen between letters is part of the word, which is looked up without it.
        qsizetype nextWidth = 1;
        if (engine::isSoftHyphen(strText.at(j - 1).unicode()) && width == 1 && !strWord.isEmpty() && j < length
            && letters.continuesRun(j, true, nextWidth))
            continue;
        if (strWord.isEmpty()) // [166]
            continue;
        if (m_frontEnd.options.stopRequested())
            return Outcome::Stopped;
        const qsizetype wordEnd = j - width;
        if (words.isOnItsOwn(wordStart, wordEnd - wordStart)) {
            const word::LanguageLookup::Verdict verdict = languages ? languages->at(wordStart, strWord)
                                                                    : word::LanguageLookup::Verdict{};
            if (verdict.doNotCheck) {
                ++m_leftOut.doNotCheck;
            } else if (ignoreUppercase && word::IsAllCapitals(strWord)) {
                ++m_leftOut.capitals;
            } else if (languages && !verdict.speller) {
                ++m_leftOut.noDictionary[verdict.language];
            } else {
                m_speller = verdict.speller;
                if (!checkWord(strWord, wordStart, wordEnd - wordStart))
                    return m_abandoned ? Outcome::Abandoned : Outcome::Cancelled;
            }
        }
        strWord.clear(); // [238]
    }
    // [240] Letters at the very end, with nothing after them, are not looked up.
    return Outcome::Checked;
}

bool SpellCheckRun::Scan::writtenCapitalisedInSentence(const QString &word)
{
    if (!m_capitalised) {
        m_capitalised.emplace();
        if (m_stories) {
            for (const word::StoryText &story : *m_stories)
                m_capitalised->add(story.text);
        }
    }
    return m_capitalised->contains(word);
}

bool SpellCheckRun::Scan::knownInAnotherDocumentLanguage(const QString &word)
{
    if (!m_dictionaries)
        return false;
    if (!m_documentSpellers) {
        m_documentSpellers.emplace();
        for (const QString &tag : std::as_const(m_documentLanguages)) {
            std::shared_ptr<const word::Speller> speller = m_dictionaries->forLanguage(tag);
            if (speller && std::find(m_documentSpellers->cbegin(), m_documentSpellers->cend(), speller)
                               == m_documentSpellers->cend())
                m_documentSpellers->push_back(std::move(speller));
        }
    }
    const word::Speller *own = spellerOfWord();
    return std::any_of(m_documentSpellers->cbegin(), m_documentSpellers->cend(),
                       [&](const auto &speller) { return speller.get() != own && speller->isCorrect(word); });
}

void SpellCheckRun::Scan::tellLeftOut()
{
    if (m_leftOut.isEmpty())
        return;
    for (auto it = m_leftOut.noDictionary.cbegin(); it != m_leftOut.noDictionary.cend(); ++it)
        m_trap.run(240, [&] { status(SpellCheckRun::noDictionaryText(it.key(), it.value())); });
    if (m_frontEnd.observer)
        m_frontEnd.observer->wordsLeftOut(m_documentPath, m_leftOut);
}

bool SpellCheckRun::Scan::checkWord(const QString &strWord, qsizetype wordStart, qsizetype lengthInText)
{
    m_trap.run(168, [&] { status(QStringLiteral("Checking spelling... ") + strWord); });
    m_trap.run(170, [&] { m_yielder.request(); });
    if (m_abandoned)
        return false;

    // Every word the dictionary rejects is suspect, however many suggestions it has (none, too).
    QStringList colWords; // [172]
    const bool suspect = m_trap.test(174, [&] {
        const word::Speller *speller = spellerOfWord();
        if (!speller)
            throw core::Failure(QStringLiteral("The run has no dictionary."));
        m_language = speller->language();
        if (speller->isCorrect(strWord))
            return false;
        // An abbreviation the dictionary lists with its full stop ("bzw.", "etc.") is right when
        // the stop follows it in the text.
        const qsizetype end = wordStart + lengthInText;
        if (end < m_text.size() && m_text.at(end) == u'.' && speller->isCorrect(strWord + u'.'))
            return false;
        // Half of a word broken at a line's end ("concentra- tions" in text copied from a typeset
        // page) is right when the two halves make a word.
        const QStringList whole = word::WordsAcrossHyphen(m_text, wordStart, lengthInText);
        if (std::any_of(whole.cbegin(), whole.cend(), [speller](const QString &w) { return speller->isCorrect(w); }))
            return false;
        word::CheckSpelling(*speller, strWord, colWords);
        return true;
    });
    if (!suspect)
        return true;

    SuspectWordEvent event;
    event.word = strWord;
    event.language = m_language;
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
    if (const std::optional<QString> remembered = m_memory.answerForRun(m_language, strWord)) {
        event.remembered = true;
        if (*remembered == IgnoreMarker()) {
            event.outcome = SuspectWordEvent::Outcome::Ignored;
            notify(event);
        } else if (const auto first = m_memory.changeAllHere(m_language, strWord)) {
            // The replace-all at the first occurrence in this document changed this one too.
            event.correction = *remembered;
            event.outcome =
                *first == SuspectWordEvent::Outcome::Replaced ? SuspectWordEvent::Outcome::NotFound : *first;
            notify(event);
        } else {
            replace(event, 234, strWord, *remembered);
            m_memory.changedAllHere(m_language, strWord, event.outcome);
        }
        return true;
    }

    // The mode is read for every suspect word; without a dialog every word is corrected automatically.
    bool automatic = true;
    m_trap.run(180, [&] { automatic = m_frontEnd.options.automaticCorrection() || !m_frontEnd.dialog; });

    if (automatic) {
        event.automatic = true;
        chooseAutomatically(event, strWord, wordStart, colWords);
        if (m_abandoned)
            return false;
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
    context.story = m_storyLabel;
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
        m_memory.rememberForRun(m_language, strWord, answer.correction);
    if (answer.correction == IgnoreMarker()) { // [232]
        event.outcome = SuspectWordEvent::Outcome::Ignored;
        notify(event);
        return true;
    }
    replace(event, 234, strWord, answer.correction);
    if (answer.forRestOfRun)
        m_memory.changedAllHere(m_language, strWord, event.outcome);
    return true;
}

void SpellCheckRun::Scan::chooseAutomatically(SuspectWordEvent &event, const QString &strWord,
                                              qsizetype wordStart, const QStringList &colWords)
{
    using correction::AutomaticChoice;
    const auto leave = [&](AutomaticChoice::Left left) {
        event.outcome = SuspectWordEvent::Outcome::LeftAlone;
        event.left = left;
        event.reason = AutomaticChoice::reasonText(left);
        m_leftAlone.add(left);
        notify(event);
    };
    const bool sentenceStart = correction::StartsSentence(m_text, wordStart);
    if (correction::LooksLikeName(strWord, sentenceStart)
        || (sentenceStart && strWord.front().isUpper() && writtenCapitalisedInSentence(strWord))) {
        leave(AutomaticChoice::Left::Name);
        return;
    }
    // A word of the run's own language in text marked with another is most likely a wrong mark
    // (English text written from a French template): it is not made into a word of that language.
    if (m_dictionaries && m_speller) {
        const std::shared_ptr<const word::Speller> &chosen = m_dictionaries->chosen();
        bool known = false;
        m_trap.run(182, [&] { known = chosen && chosen != m_speller && chosen->isCorrect(strWord); });
        if (known) {
            leave(AutomaticChoice::Left::KnownInChosenLanguage);
            return;
        }
    }
    // A word that another language of the document knows is most likely a word of that language
    // whose mark says otherwise ("von" in an English sentence of a German paper).
    bool foreign = false;
    m_trap.run(182, [&] { foreign = knownInAnotherDocumentLanguage(strWord); });
    if (foreign) {
        leave(AutomaticChoice::Left::KnownInDocumentLanguage);
        return;
    }
    // A capitalised word at a sentence start is corrected as its lower-case form would be; the
    // replace-all gives the correction the word's capital.
    QString lookedUp = strWord;
    QStringList candidates = colWords;
    if (strWord.front().isUpper()) {
        lookedUp = strWord.toLower();
        candidates.clear();
        m_trap.run(174, [&] { word::CheckSpelling(*spellerOfWord(), lookedUp, candidates); });
    }
    AutomaticChoice::Decision decision;
    m_trap.run(184, [&] {
        decision = AutomaticChoice::decide(lookedUp, candidates, [&](int k) {
            m_trap.run(186, [&] {
                status(QStringLiteral("Fuzzy compare... ") + lookedUp + QStringLiteral(" to ") + candidates.at(k));
            });
            m_trap.run(188, [&] { m_yielder.request(); });
        });
    });
    // An earlier word's choice is never used for this one.
    if (decision.index < 0) {
        leave(decision.left == AutomaticChoice::Left::None ? AutomaticChoice::Left::NoCloseSuggestion
                                                           : decision.left);
        return;
    }
    m_trap.run(194, [&] { m_strBest = candidates.at(decision.index); });
    replace(event, 200, strWord, m_strBest);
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
    if (const auto first = m_memory.replacedHere(m_language, strWord, lowerForm)) {
        event.places = 0;
        event.outcome = SuspectWordEvent::Outcome::NotFound;
        // A word the first replace-all could only leave alone is left alone here too.
        if (first->placesChanged == 0 && first->skipped.insertions + first->skipped.fields > 0)
            leftAloneForRevisions(event, first->skipped);
        notify(event);
        return;
    }
    int places = 0;
    word::SkippedPlaces skipped;
    engine::MarkFilter sameLanguage;
    if (m_dictionaries) {
        const word::Speller *speller = spellerOfWord();
        sameLanguage = [dictionaries = m_dictionaries, speller](const QString &language) {
            return word::LanguageLookup::sameLanguage(language, speller, *dictionaries);
        };
    }
    const bool applied = m_trap.run(line, [&] {
        places = word::ReplaceInDocument(m_tempCopyPath, strWord, lowerForm, m_revision, &skipped, sameLanguage);
    });
    event.places = places;
    if (applied)
        m_memory.replaced(m_language, strWord, lowerForm, {places, skipped});
    event.boundSkipped = skipped.boundControls;
    if (!applied)
        event.outcome = SuspectWordEvent::Outcome::ReplaceFailed;
    else if (skipped.boundControls > 0)
        event.outcome = SuspectWordEvent::Outcome::BoundSkipped;
    else
        event.outcome = places > 0 ? SuspectWordEvent::Outcome::Replaced : SuspectWordEvent::Outcome::NotFound;
    if (applied && skipped.insertions + skipped.fields > 0) {
        if (places == 0 && skipped.boundControls == 0)
            leftAloneForRevisions(event, skipped);
        else
            event.reason = leftAloneText(skipped);
    }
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
    return SaveTarget::changedText(document);
}

QString SpellCheckRun::noDictionaryText(const QString &language, int words)
{
    return QStringLiteral("no dictionary for %1: %2 words not checked").arg(language).arg(words);
}

QString SpellCheckRun::noOutputChoiceText()
{
    return QStringLiteral("Please choose where to save the checked documents.");
}

SpellCheckRun::Result SpellCheckRun::execute(const RunContext &context)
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
    // Without a dictionary every word fails; the run still goes through the list and says so.
    trap.run(110, [&] {
        if (!context.speller())
            throw core::Failure(context.dictionaryFailure().isEmpty() ? QStringLiteral("No dictionary could be loaded.")
                                                                      : context.dictionaryFailure());
    });

    // A dry run writes nothing and removes nothing.
    OutputFolders outputFolders(!m_frontEnd.saveDocuments ? nullptr
                                    : m_frontEnd.leftovers ? m_frontEnd.leftovers
                                                           : std::make_shared<LeftoverSweep>());
    Yielder yielder(progress);
    m_leftAlone = {};
    // The dictionaries of the marked languages are loaded when a document first needs them.
    Scan scan(m_frontEnd, context, trap, yielder, m_leftAlone, m_abandoned, m_summary);
    OutputClaims claims;

    // A failure to count the list leaves nothing to walk.
    int n = 0;
    trap.run(114, [&] { n = m_frontEnd.documents.count(); });
    for (int i = 1; i <= n; ++i) {
        DocumentEvent done;
        done.position = i;
        // The copy and the output start empty for each document, so a failure below never reuses
        // the previous document's.
        WorkingCopyFile copy;
        // Once a document's outcome is final its working copy is of no use: it goes.
        auto finish = [&](DocumentEvent::Outcome outcome, const QString &reason = QString()) {
            copy.remove();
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
            copy.setPath(WorkingCopyPath(folder, path));
        });
        trap.run(126, [&] { copy.setPath(core::FixBackslashes(copy.path())); });
        const QString &tempCopyPath = copy.path();
        trap.setDocument(path, tempCopyPath);
        trap.run(128, [&] { core::DeleteFileQuietly(tempCopyPath); });

        // Where the document goes is worked out once, from its absolute path, before it is read.
        OutputChoice documentChoice = OutputChoice::None;
        trap.run(130, [&] { documentChoice = options.outputChoice(); });
        std::optional<DocumentOutput> output;
        bool outputKnown = false;
        if (documentChoice == OutputChoice::ChosenFolder) {
            outputKnown = trap.run(132, [&] {
                output = DocumentOutput::intoFolder(path, outputFolders.open(options.outputFolder()),
                                                    options.replaceExistingOutputs());
            });
        } else if (documentChoice == OutputChoice::OriginalFolder) { // [134]
            outputKnown = trap.run(136, [&] {
                output = DocumentOutput::overDocument(path, m_frontEnd.documents.entryTree(i));
                outputFolders.sweep(*output->folder());
            });
        }
        if (output)
            done.outputPath = output->path();
        if (!outputKnown && m_frontEnd.saveDocuments) {
            finish(DocumentEvent::Outcome::Skipped, QStringLiteral("Where to save it could not be worked out."));
            continue;
        }

        // Nothing is checked that could not be saved: another document of this run is meant for the
        // same file (the first one keeps it), or the target is open in a word processor.
        if (m_frontEnd.saveDocuments && output) {
            QString refusal;
            trap.run(139, [&] {
                const QString first = claims.claim(output->path(), path);
                if (!first.isEmpty())
                    refusal = OutputClaims::sameOutputText(first, output->path());
                else if (const QString lock = LockFileBeside(output->path()); !lock.isEmpty())
                    refusal = OpenElsewhereText(output->path(), lock);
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
        const bool copied = trap.run(140, [&] {
            if (tempCopyPath.isEmpty())
                throw Failure(QStringLiteral("No working copy name for %1.").arg(path));
            if (output)
                output->copyTo(tempCopyPath);
            else
                CopyToWorkingCopy(path, tempCopyPath);
        });
        if (copied)
            copy.setMade();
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
        if (outcome == Scan::Outcome::Stopped) {
            finish(DocumentEvent::Outcome::Cancelled,
                   QStringLiteral("Interrupted before it was checked to the end; nothing was written."));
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
        // The save checks, after every write and just before its rename, that a document saved over
        // is still the file that was read.
        const bool saved = trap.run(244, [&] {
            if (!output)
                throw Failure(QStringLiteral("No output path for %1: choose where to save the checked documents.")
                                  .arg(path));
            output->saveFrom(tempCopyPath);
        });
        finish(saved ? DocumentEvent::Outcome::Saved : DocumentEvent::Outcome::SaveFailed);
    }

    trap.setDocument(QString());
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
