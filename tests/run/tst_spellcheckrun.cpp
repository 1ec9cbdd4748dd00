// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DocxFixture.h"
#include "support/OdtFixture.h"
#include "support/ScriptedPrompts.h"

#include "DocxFixture.h"
#include "gui/correction/Form2.h"
#include "gui/correction/Form2CorrectionDialog.h"
#include "run/DocumentOutput.h"
#include "run/SpellCheckRun.h"
#include "core/SaveLeftovers.h"
#include "core/SaveTarget.h"
#include "core/ErrorReport.h"
#include "core/MousePointer.h"
#include "support/TempSettings.h"
#include "word/LanguageDictionaries.h"
#include "word/WordList.h"
#include "word/Speller.h"
#include "run/RunContext.h"
#include "word/Word1.h"

#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::run;
using namespace Qt::StringLiterals;
using Outcome = SuspectWordEvent::Outcome;

namespace {

// The front end of a test: records what the run shows and lets a test act at a status text.
class TestFrontEnd : public RunProgress, public RunOptions, public DocumentSource, public core::PointerOwner,
                     public RunObserver
{
public:
    // RunProgress
    void setProgressValue(double value) override { values << value; }
    // Each status is recorded first and then handed to onStatus. Tests use this to act at a known
    // point of the run, such as a "Reading x... please wait." status.
    void setStatusText(const QString &text) override
    {
        statuses << text;
        if (onStatus)
            onStatus(text);
    }
    // Only counted: the run's calls to yield are seen, but no events are processed here.
    void yieldToEvents() override { ++yields; }
    // RunOptions
    OutputChoice outputChoice() const override { return choice; }
    QString outputFolder() const override { return folder; }
    bool automaticCorrection() const override { return automatic; }
    // The run asks whether to ignore capitals, and the field holds the opposite. checkUppercase
    // true therefore makes all-capital words such as "TEH" looked up.
    bool ignoreUppercase() const override { return !checkUppercase; }
    bool replaceExistingOutputs() const override { return replaceExisting; }
    bool trackChanges() const override { return tracked; }
    // DocumentSource
    int count() const override { return int(documents.size()); }
    // Positions are 1-based. Out of range it throws core::Failure, which is how an entry removed
    // during the run shows up.
    QString entryText(int position) const override
    {
        if (position < 1 || position > documents.size())
            throw core::Failure(u"The list has no entry %1."_s.arg(position));
        return documents.at(position - 1);
    }
    // value gives an empty string when trees is shorter, which stands for a document not found by
    // a walk.
    QString entryTree(int position) const override { return trees.value(position - 1); }
    // PointerOwner
    int mousePointer() const override { return pointer; }
    // Every change is kept in order, so a test can check that the hourglass was set and then
    // restored.
    void setMousePointer(int value) override
    {
        pointer = value;
        pointers << value;
    }
    // RunObserver
    void suspectWord(const SuspectWordEvent &event) override { words << event; }
    // The document name is dropped; only the counts of words left out are kept.
    void wordsLeftOut(const QString &, const word::LeftOutWords &words) override { leftOut << words; }
    void documentFinished(const DocumentEvent &event) override { finished << event; }
    // Each failure is kept as the number and text the run passed.
    void statementFailed(int line, const QString &description) override { failures << qMakePair(line, description); }

    // Defaults: save into a chosen folder, automatic mode, capitals ignored, outputs may be
    // replaced, no tracked changes.
    OutputChoice choice = OutputChoice::ChosenFolder;
    QString folder;
    bool automatic = true;
    bool checkUppercase = false;
    std::shared_ptr<const word::LanguageDictionaries> dictionaries; // none: the run's own
    bool replaceExisting = true;
    bool tracked = false;
    QStringList documents;
    QStringList trees; // beside each document, the folder a walk found it in
    std::function<void(const QString &)> onStatus;

    QList<double> values;
    QStringList statuses;
    int yields = 0;
    int pointer = core::PointerDefault;
    QList<int> pointers;
    QList<SuspectWordEvent> words;
    QList<word::LeftOutWords> leftOut;
    QList<DocumentEvent> finished;
    QList<QPair<int, QString>> failures;
};

// The body text of a saved document, paragraphs joined by "|".
// Each suspect word the run told of, with the reason it was left or its correction: "Brody left: a
// name", "sta sat".
QStringList outcomesOf(const QList<SuspectWordEvent> &events)
{
    // Worked: a replaced "sta" gives "sta sat". A word left alone gives the word followed by the
    // reason text for its code.
    QStringList seen;
    for (const SuspectWordEvent &event : events) {
        seen << event.word + u' '
                + (event.outcome == SuspectWordEvent::Outcome::LeftAlone
                       ? correction::AutomaticChoice::reasonText(event.left)
                       : event.correction);
    }
    return seen;
}

QString bodyOf(const QString &path)
{
    // ReadDocumentText ends each paragraph with "\r". The last one is dropped first so no trailing
    // "|" appears: "a\rb\r" becomes "a|b".
    QString text = word::ReadDocumentText(path);
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text.replace(u'\r', u'|');
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which a comparison with real contents fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dialog scripts: each acts on the real correction dialog as a user would.
std::function<int(QDialog &)> press(const char *button, const QString &typed = QString(), int pickRow = -1)
{
    // The row is picked before anything is typed, so typed text overrides what the click put in
    // the box. A null typed value leaves the box as it is.
    return [=](QDialog &dialog) {
        auto &form = static_cast<gui::Form2 &>(dialog);
        if (pickRow >= 0) {
            // setCurrentRow does not emit itemClicked, so the click the form reacts to is sent by
            // hand.
            form.lstLdMatches()->setCurrentRow(pickRow);
            emit form.lstLdMatches()->itemClicked(form.lstLdMatches()->item(pickRow));
        }
        if (!typed.isNull())
            form.Text1()->setText(typed);
        // The button is found by its object name. Its click runs the form's own handler, and the
        // dialog's result goes back to the run.
        dialog.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        return dialog.result();
    };
}

std::function<int(QDialog &)> closeBox()
{
    return [](QDialog &dialog) {
        dialog.show(); // the user closes the window they see
        dialog.close();
        return dialog.result();
    };
}

} // namespace

// Runs SpellCheckRun end to end over real .docx and .odt files in temporary folders, with
// TestFrontEnd as every front-end role and scripted prompts answering boxes and the correction
// dialog.
class TestSpellCheckRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void automaticModeCorrectsEveryDocument();
    void dialogAnswersAreApplied();
    void correctionADocumentCannotHoldIsNotApplied();
    void wordsInSomeonesInsertionAreLeftAloneAndSaidSo();
    void changeAllAndIgnoreAllHoldForTheRestOfTheRun();
    void cancelInSecondOfThreeDocuments();
    void closedDialogHandsBackTheWordUnlessCancelIsStale_data();
    void closedDialogHandsBackTheWordUnlessCancelIsStale();
    void refusals_data();
    void refusals();
    void secondStartDuringARunDoesNothing();
    void savingOverTheOriginals();
    void failedSaveKeepsTheOriginalAndTheRunGoesOn();
    void bareNameIsSavedOverItself();
    void documentWithoutExtensionIsChecked();
    void folderMovedDuringTheCheckIsSavedWhereItIs();
    void linksAtTheOutputAreNeverFollowed_data();
    void linksAtTheOutputAreNeverFollowed();
    void inPlaceStaysInsideTheTreeWalked_data();
    void inPlaceStaysInsideTheTreeWalked();
    void existingOutputIsReplacedOnlyWhenAllowed();
    void leftoversOfKilledSavesAreRemovedFromFoldersSavedInto();
    void documentChangedWhileCheckedIsLeftAlone_data();
    void documentChangedWhileCheckedIsLeftAlone();
    void unreadableDocumentIsReportedAndSkipped();
    void vanishedEntryIsReportedAndSkipped();
    void modeIsReadForEverySuspectWord();
    void onlyWordsOnTheirOwnAreLookedUp_data();
    void onlyWordsOnTheirOwnAreLookedUp();
    void aSoftHyphenJoinsItsWord_data();
    void aSoftHyphenJoinsItsWord();
    void eachTextInItsOwnLanguage_data();
    void eachTextInItsOwnLanguage();
    void frenchAndGermanWithTheirDictionaries_data();
    void frenchAndGermanWithTheirDictionaries();
    void wordsOfTheChosenLanguageInTextMarkedOtherwise();
    void wordsOfAnotherLanguageOfTheDocument();
    void abbreviationsWithTheirFullStop();
    void splitSuggestionsAreNeverOffered_data();
    void splitSuggestionsAreNeverOffered();
    void correctionTakesTheCaseOfEachPlace_data();
    void correctionTakesTheCaseOfEachPlace();
    void changeAllReplacesOncePerDocument();
    void reportsOnlyPlacesReallyChanged();
    void aWordRepeatedManyTimesIsReplacedOnce();
    void wordsOnTheUsersListAreNeverSuspect_data();
    void wordsOnTheUsersListAreNeverSuspect();
    void dialogShowsTheWordInItsSentence();
    void addToDictionaryWritesTheListAndIgnoresForTheRun();
    void automaticModeLeavesWhatItCannotTrust();
    void automaticModeLeavesNamesLigaturesAndBrokenWords();
    void wordWithoutSuggestionsIsAskedAbout();
    void everyStoryIsChecked_data();
    void everyStoryIsChecked();
    void unwritableOutputFolderIsRefusedBeforeAnyDocument_data();
    void unwritableOutputFolderIsRefusedBeforeAnyDocument();
    void documentOpenInAnotherProgramIsNotSavedOver_data();
    void documentOpenInAnotherProgramIsNotSavedOver();
    void secondDocumentForTheSameOutputIsRefused();

private:
    QString makeDocument(const QString &name, const QStringList &paragraphs);
    // Makes a dictionary of words (TRY letters with a hyphen and an apostrophe) the run's default
    // until the end of the test.
    // A dictionary of words only, named name (its language, for text marked with one).
    void useDictionary(const QByteArrayList &words, const QString &name = QStringLiteral("own"));
    // The files left in the working folder.
    QStringList workingCopies() const { return QDir(m_temp).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // Runs once with whatever speller is the default at the call, so a dictionary set by
    // useDictionary earlier in the test takes effect.
    SpellCheckRun::Result runWith(TestFrontEnd &frontEnd, CorrectionDialog *dialog = nullptr);
    // Writes docx as the input name and checks it alone, in automatic mode: whether the run got
    // through it (Done).
    bool runOn(const test::DocxFixture &docx, const QString &name, TestFrontEnd &frontEnd);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set after each runWith, from the finished run.
    QString m_leftAlone; // the last run's summary of the words left alone
    // Folder the test documents are made in.
    QString m_inputs;
    // The default chosen output folder.
    QString m_outputs;
    // Exported as TEMP by init.
    QString m_temp;
};

// The test dictionary becomes the default speller that runWith hands to each run.
void TestSpellCheckRun::initTestCase()
{
    word::Speller::setDefault(word::Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                                       QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic")));
}

void TestSpellCheckRun::init()
{
    // Every test gets fresh in, out and temp folders under its own temporary folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    root.mkpath(u"in"_s);
    root.mkpath(u"out"_s);
    root.mkpath(u"temp"_s);
    m_inputs = root.filePath(u"in"_s);
    m_outputs = root.filePath(u"out"_s);
    m_temp = root.filePath(u"temp"_s);
    // TEMP points at the test's temp folder, where the run is expected to place its working
    // copies. workingCopies lists them from there.
    qputenv("TEMP", m_temp.toLocal8Bit());
    // The cancel flag is static on the form and outlives a run, so it is cleared before each test.
    gui::Form2::setCancel(false);
}

void TestSpellCheckRun::cleanup()
{
    // TEMP is removed so no later code writes into a folder that is about to be deleted.
    qunsetenv("TEMP");
    initTestCase(); // the test dictionary again, after a test that used its own
}

void TestSpellCheckRun::useDictionary(const QByteArrayList &words, const QString &name)
{
    const QString aff = m_dir->filePath(name + u".aff"_s);
    const QString dic = m_dir->filePath(name + u".dic"_s);
    QFile affFile(aff);
    QVERIFY(affFile.open(QIODevice::WriteOnly));
    // The TRY line lists the letters tried for suggestions, and WORDCHARS lets the apostrophe
    // belong to a word.
    affFile.write("SET UTF-8\nTRY esianrtolcdugmfphbyvkwzESIANRTOLCDUGMFPHBYVKWZ-'\nWORDCHARS '\n");
    affFile.close();
    QFile dicFile(dic);
    QVERIFY(dicFile.open(QIODevice::WriteOnly));
    // The first line of a .dic is the word count: {"we", "it"} gives "2\nwe\nit\n".
    dicFile.write(QByteArray::number(words.size()) + '\n' + words.join('\n') + '\n');
    dicFile.close();
    // The speller stays the default until cleanup restores the test dictionary.
    word::Speller::setDefault(word::Speller::fromFiles(aff, dic));
}

QString TestSpellCheckRun::makeDocument(const QString &name, const QStringList &paragraphs)
{
    // name may include a subfolder of in/, which must exist already.
    const QString path = m_inputs + u'/' + name;
    test::writeDocx(path, paragraphs);
    return path;
}

bool TestSpellCheckRun::runOn(const test::DocxFixture &docx, const QString &name, TestFrontEnd &frontEnd)
{
    const QString document = m_inputs + u'/' + name;
    if (!docx.write(document))
        return false;
    test::ScriptedPrompts prompts;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {document};
    // A failed write, or any result other than Done such as a refusal, counts as not got through.
    return runWith(frontEnd) == SpellCheckRun::Result::Done;
}

SpellCheckRun::Result TestSpellCheckRun::runWith(TestFrontEnd &frontEnd, CorrectionDialog *dialog)
{
    // The front end fills five roles at once. A null dialog leaves only automatic mode to settle
    // the words.
    SpellCheckRun run({frontEnd, frontEnd, frontEnd, frontEnd, dialog, &frontEnd});
    // A null frontEnd.dictionaries is passed on as it is, and the run then picks dictionaries for
    // marked text itself.
    const auto context =
        RunContext::withSpeller(word::Speller::defaultSpeller(), RunContext::defaultAuthor(), frontEnd.dictionaries);
    const SpellCheckRun::Result result = run.execute(*context);
    // Kept after the run is gone, for tests that check the summary of words left alone.
    m_leftAlone = run.leftAlone().text();
    return result;
}

void TestSpellCheckRun::automaticModeCorrectsEveryDocument()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    // Worked: the 8 corrections are "hav" and both "frend" in the first document, "tke", "speling"
    // and "helo" in the second, and "wich" and "frm" in the third.
    frontEnd.folder = m_outputs + u'/'; // a trailing separator gives a single one before the name
    frontEnd.documents = {makeDocument(u"first.docx"_s, {u"I hav a frend, my frend."_s}),
                          makeDocument(u"second.docx"_s, {u"We tke the speling test"_s, u"helo"_s}),
                          makeDocument(u"third.docx"_s, {u"wich way, frm here"_s})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/first.docx"_s), u"I have a friend, my friend."_s);
    QCOMPARE(bodyOf(m_outputs + u"/second.docx"_s), u"We take the spelling test|hello"_s);
    // frm: "from" and "form" score the same; the first offered wins.
    QCOMPARE(bodyOf(m_outputs + u"/third.docx"_s), u"which way, from here"_s);
    // The originals are never touched; the working copies are gone once each document is saved.
    QCOMPARE(bodyOf(frontEnd.documents.at(0)), u"I hav a frend, my frend."_s);
    // No working copy may remain in the temp folder.
    QCOMPARE(workingCopies(), QStringList());

    // One value per finished document, k/3 of 100, then 0 when the run resets the bar.
    QCOMPARE(frontEnd.values, (QList<double>{1.0 / 3 * 100, 2.0 / 3 * 100, 100.0, 0.0}));
    QVERIFY(frontEnd.statuses.contains(u"Processing: second.docx"_s));
    QVERIFY(frontEnd.statuses.contains(u"Reading second.docx... please wait."_s));
    QVERIFY(frontEnd.statuses.contains(u"Checking spelling... speling"_s));
    QVERIFY(frontEnd.statuses.contains(u"Fuzzy compare... helo to hello"_s));
    // The status keeps the summary: places changed ("frend" twice), words left as they were.
    const QString summary = u"Done. 3 documents saved; 8 corrections, 0 words left alone."_s;
    QCOMPARE(frontEnd.statuses.constLast(), summary);
    // The hourglass is set once for the whole run and put back once at the end.
    QCOMPARE(frontEnd.pointers, (QList<int>{core::PointerHourglass, core::PointerDefault}));
    QVERIFY(frontEnd.yields > 0);

    // Every occurrence is looked up again; the first "frend" replaced both, so the second found
    // nothing left to change.
    QStringList frendOutcomes;
    // No dialog was given, so every word must be marked automatic.
    for (const SuspectWordEvent &event : frontEnd.words) {
        QVERIFY(event.automatic);
        if (event.word == u"frend"_s)
            frendOutcomes << u"%1:%2"_s.arg(int(event.outcome)).arg(event.places);
        else
            QCOMPARE(event.outcome, Outcome::Replaced);
    }
    // Outcomes are compared as numbers, so a mismatch prints both the outcome and the count.
    QCOMPARE(frendOutcomes, (QStringList{u"%1:2"_s.arg(int(Outcome::Replaced)), u"%1:0"_s.arg(int(Outcome::NotFound))}));
    QCOMPARE(frontEnd.finished.size(), 3);
    for (const DocumentEvent &event : frontEnd.finished)
        QCOMPARE(event.outcome, DocumentEvent::Outcome::Saved);
    QVERIFY(frontEnd.failures.isEmpty());
    // The summary is the only box; no error was shown.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().constFirst().text, summary);
}

void TestSpellCheckRun::dialogAnswersAreApplied()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    // Five suspect words, each answered by the next script in the order the dialog opens.
    frontEnd.documents = {makeDocument(u"answers.docx"_s, {u"wich helo frm hav tke."_s})};

    QStringList shownWords;
    QList<QStringList> shownLists;
    // Wraps a script so the word in the box and the offered list are recorded before the script
    // acts.
    auto recording = [&](std::function<int(QDialog &)> script) {
        return [&, script](QDialog &dialog) {
            auto &form = static_cast<gui::Form2 &>(dialog);
            shownWords << form.Text1()->text();
            QStringList items;
            for (int i = 0; i < form.lstLdMatches()->count(); ++i)
                items << form.lstLdMatches()->item(i)->text();
            shownLists << items;
            return script(dialog);
        };
    };
    prompts.dialogScripts.push_back(recording(press("PushButton3", {}, 0)));          // wich: pick "which", Change
    prompts.dialogScripts.push_back(recording(press("PushButton3", u"halo"_s)));      // helo: typed "halo"
    prompts.dialogScripts.push_back(recording(press("PushButton2", {}, 1)));          // frm: Fix with "form"
    prompts.dialogScripts.push_back(recording(press("PushButton1")));                 // hav: Ignore
    prompts.dialogScripts.push_back(recording(press("PushButton3")));                 // tke: Change, unchanged

    // The temporary dialog lives until the end of the full expression, so it lasts for the whole
    // run.
    QCOMPARE(runWith(frontEnd, std::make_unique<gui::Form2CorrectionDialog>().get()), SpellCheckRun::Result::Done);

    QCOMPARE(shownWords, (QStringList{u"wich"_s, u"helo"_s, u"frm"_s, u"hav"_s, u"tke"_s}));
    // Worked: for "wich" the list is "which" then "with", so row 0 picked "which".
    QCOMPARE(shownLists.constFirst(), (QStringList{u"which"_s, u"with"_s}));
    QCOMPARE(shownLists.at(3), (QStringList{u"have"_s, u"has"_s, u"had"_s}));
    // "hav" was ignored and "tke" changed to itself, so both keep their typo.
    QCOMPARE(bodyOf(m_outputs + u"/answers.docx"_s), u"which halo form hav tke."_s);
    QCOMPARE(frontEnd.words.at(3).outcome, Outcome::Ignored);
    // Change with the word as it is changes nothing.
    QCOMPARE(frontEnd.words.at(4).outcome, Outcome::Unchanged);
    QCOMPARE(frontEnd.words.at(4).correction, u"tke"_s);
    // This status is shown while suggestions for "hav" are listed, "has" among them.
    QVERIFY(frontEnd.statuses.contains(u"Retrieving possible mistakes... has"_s));
}

void TestSpellCheckRun::correctionADocumentCannotHoldIsNotApplied()
{
    // A control character pasted into the box would make the part unreadable XML: that correction
    // is refused, the document keeps the word and gets the other corrections.
    test::ScriptedPrompts prompts;
    // One document with two suspect words, each answered in the dialog.
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.documents = {makeDocument(u"pasted.docx"_s, {u"wich helo."_s})};
    // A U+0001 character is typed into the word in the box.
    prompts.dialogScripts.push_back(press("PushButton3", u"wh\u0001ich"_s));
    prompts.dialogScripts.push_back(press("PushButton3", u"halo"_s));

    QCOMPARE(runWith(frontEnd, std::make_unique<gui::Form2CorrectionDialog>().get()), SpellCheckRun::Result::Done);
    QCOMPARE(frontEnd.words.size(), 2);
    QCOMPARE(frontEnd.words.at(0).outcome, Outcome::LeftAlone);
    // The word is left, with a reason saying the document cannot hold the correction.
    QVERIFY(frontEnd.words.at(0).reason.contains(u"cannot hold"_s));
    QCOMPARE(frontEnd.words.at(1).outcome, Outcome::Replaced);
    QCOMPARE(frontEnd.finished.constFirst().outcome, DocumentEvent::Outcome::Saved);
    // The refused word keeps its typo, while "helo" still became "halo".
    QCOMPARE(bodyOf(m_outputs + u"/pasted.docx"_s), u"wich halo."_s);
}

void TestSpellCheckRun::wordsInSomeonesInsertionAreLeftAloneAndSaidSo()
{
    // Corrections as tracked changes: a word inside someone's tracked insertion stays (a deletion
    // would have to be nested in it), and the report says why rather than "replaced earlier".
    const QByteArray body =
        "<w:p><w:ins w:id=\"7\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t xml:space=\"preserve\">"
        "I hav </w:t></w:r></w:ins><w:r><w:t>a frend, my frend.</w:t></w:r></w:p>";
    // The body needs raw XML for the tracked insertion, since writeDocx only makes plain runs.
    const QString document = m_inputs + u"/inserted.docx"_s;
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The three parts are packed with test::StoredZip into the file's bytes, in the same package
    // layout writeDocx uses.
    file.write(test::StoredZip(
        {{u"[Content_Types].xml"_s,
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
         {u"_rels/.rels"_s,
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
         {u"word/document.xml"_s,
          "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
          "<w:body>" + body + "</w:body></w:document>"}}));
    file.close();
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    // With tracked set, corrections are made as tracked changes.
    frontEnd.tracked = true;
    frontEnd.documents = {document};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    QStringList words;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words))
        words << event.word;
    // "hav" sits inside the insertion, and both "frend" lie outside it.
    QCOMPARE(words, (QStringList{u"hav"_s, u"frend"_s, u"frend"_s}));
    QCOMPARE(frontEnd.words.at(0).outcome, Outcome::LeftAlone);
    QCOMPARE(frontEnd.words.at(0).reason, u"inside a tracked insertion"_s);
    QCOMPARE(frontEnd.words.at(1).outcome, Outcome::Replaced);
    // The first "frend" changes both places, so the second finds none left.
    QCOMPARE(frontEnd.words.at(1).places, 2);
    QCOMPARE(frontEnd.words.at(2).outcome, Outcome::NotFound);
    QCOMPARE(bodyOf(m_outputs + u"/inserted.docx"_s), u"I hav a friend, my friend."_s);
}

void TestSpellCheckRun::changeAllAndIgnoreAllHoldForTheRestOfTheRun()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    // The first document holds each typo twice and the second once each.
    frontEnd.documents = {makeDocument(u"one.docx"_s, {u"frend hav frend hav"_s}),
                          makeDocument(u"two.docx"_s, {u"hav frend"_s})};
    prompts.dialogScripts.push_back(press("PushButton5", {}, 0)); // frend: Change All to "friend"
    prompts.dialogScripts.push_back(press("PushButton6"));        // hav: Ignore All

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    int dialogs = 0;
    for (const test::PromptRecord &record : prompts.records)
        dialogs += record.kind == test::PromptRecord::Dialog;
    // Only the first "frend" and the first "hav" open the dialog. Every later occurrence uses the
    // remembered answer, in the next document too.
    QCOMPARE(dialogs, 2);
    QCOMPARE(bodyOf(m_outputs + u"/one.docx"_s), u"friend hav friend hav"_s);
    QCOMPARE(bodyOf(m_outputs + u"/two.docx"_s), u"hav friend"_s);
    int remembered = 0;
    for (const SuspectWordEvent &event : frontEnd.words)
        remembered += event.remembered;
    QCOMPARE(remembered, 4); // frend, hav in the first document; hav, frend in the second
}

void TestSpellCheckRun::cancelInSecondOfThreeDocuments()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.documents = {makeDocument(u"a.docx"_s, {u"wich one"_s}), makeDocument(u"b.docx"_s, {u"wich two"_s}),
                          makeDocument(u"c.docx"_s, {u"wich three"_s})};
    // Snapshot of b.docx before the run, to prove the cancelled document is left untouched.
    const QByteArray originalB = bytesOf(frontEnd.documents.at(1));
    // In a.docx "wich" gets "which" and Change. At b.docx's "wich" the script presses PushButton4,
    // which cancels the run.
    prompts.dialogScripts.push_back(press("PushButton3", {}, 0));
    prompts.dialogScripts.push_back(press("PushButton4"));

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/a.docx"_s), u"which one"_s);
    // Neither the cancelled document nor the one never reached gets an output.
    QVERIFY(!QFile::exists(m_outputs + u"/b.docx"_s));
    QVERIFY(!QFile::exists(m_outputs + u"/c.docx"_s));
    QCOMPARE(bytesOf(frontEnd.documents.at(1)), originalB);
    // Only a.docx and b.docx have a finished event; c.docx never starts.
    QCOMPARE(frontEnd.finished.size(), 2);
    QCOMPARE(frontEnd.finished.at(1).outcome, DocumentEvent::Outcome::Cancelled);
    // The document being checked and the one never started count as cancelled.
    QCOMPARE(prompts.messages().constLast().text, u"Done. 1 document saved, 2 cancelled; 1 correction, 0 words left alone."_s);
    // The progress bar is reset to 0 after a cancel, as after a full run.
    QCOMPARE(frontEnd.values.constLast(), 0.0);
    QCOMPARE(frontEnd.pointer, int(core::PointerDefault));
    // No working copy is left.
    QCOMPARE(workingCopies(), QStringList()); // the cancelled document's copy too
}

void TestSpellCheckRun::closedDialogHandsBackTheWordUnlessCancelIsStale_data()
{
    QTest::addColumn<bool>("cancelFromEarlierRun");
    QTest::newRow("no earlier cancel") << false;
    QTest::newRow("cancel pressed in an earlier run") << true;
}

void TestSpellCheckRun::closedDialogHandsBackTheWordUnlessCancelIsStale()
{
    QFETCH(bool, cancelFromEarlierRun);
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.documents = {makeDocument(u"closed.docx"_s, {u"wich way"_s})};
    // Sets the static flag as a Cancel pressed in an earlier run would leave it.
    gui::Form2::setCancel(cancelFromEarlierRun);
    // The only script closes the box without pressing a button.
    prompts.dialogScripts.push_back(closeBox());

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    // With the stale flag, the closed box counts as Cancel: there is no output and the word's
    // outcome is Cancelled.
    if (cancelFromEarlierRun) {
        QVERIFY(!QFile::exists(m_outputs + u"/closed.docx"_s));
        QCOMPARE(frontEnd.words.constFirst().outcome, Outcome::Cancelled);
    } else {
        // The word comes back as its own correction, which changes nothing; the document is saved.
        QCOMPARE(bodyOf(m_outputs + u"/closed.docx"_s), u"wich way"_s);
        // The word comes back unchanged as its own correction.
        QCOMPARE(frontEnd.words.constFirst().correction, u"wich"_s);
        QCOMPARE(frontEnd.words.constFirst().outcome, Outcome::Unchanged);
    }
}

void TestSpellCheckRun::refusals_data()
{
    // In folder, OUT becomes the output folder and DOC the document's path before the run.
    QTest::addColumn<bool>("withDocument");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty list") << false << int(OutputChoice::ChosenFolder) << u"OUT"_s
                                << int(SpellCheckRun::Result::NoFiles) << u"No files added."_s;
    QTest::newRow("missing folder") << true << int(OutputChoice::ChosenFolder) << u"OUT/missing"_s
                                    << int(SpellCheckRun::Result::FolderMissing)
                                    << u"Folder does not exist. Please select another folder."_s;
    // A path to an existing file is refused in the same way as a missing folder.
    QTest::newRow("folder is a file") << true << int(OutputChoice::ChosenFolder) << u"DOC"_s
                                      << int(SpellCheckRun::Result::FolderMissing)
                                      << u"Folder does not exist. Please select another folder."_s;
    QTest::newRow("no output option") << true << int(OutputChoice::None) << u"OUT"_s
                                      << int(SpellCheckRun::Result::NoOutputChoice)
                                      << u"Please choose where to save the checked documents."_s;
}

void TestSpellCheckRun::refusals()
{
    QFETCH(bool, withDocument);
    QFETCH(int, choice);
    QFETCH(QString, folder);
    QFETCH(int, result);
    QFETCH(QString, message);

    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    const QString document = makeDocument(u"doc.docx"_s, {u"wich"_s});
    if (withDocument)
        frontEnd.documents << document;
    frontEnd.choice = OutputChoice(choice);
    // replace changes folder in place and returns it, so OUT is swapped first and then DOC.
    frontEnd.folder = folder.replace(u"OUT"_s, m_outputs).replace(u"DOC"_s, document);

    QCOMPARE(int(runWith(frontEnd)), result);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().constFirst().text, message);
    // Refusal boxes carry no title.
    QCOMPARE(prompts.messages().constFirst().title, QString());
    // No pointer change, no progress and nothing in the temp folder: each refusal comes before any
    // document is touched.
    QVERIFY(frontEnd.pointers.isEmpty());
    QVERIFY(frontEnd.values.isEmpty());
    QVERIFY(QDir(m_temp).isEmpty());
}

void TestSpellCheckRun::secondStartDuringARunDoesNothing()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {makeDocument(u"a.docx"_s, {u"hav"_s}), makeDocument(u"b.docx"_s, {u"hav"_s})};
    // Built directly rather than through runWith, so the status callback can call execute on this
    // same run.
    SpellCheckRun run({frontEnd, frontEnd, frontEnd, frontEnd, nullptr, &frontEnd});
    const auto context = RunContext::withSpeller(word::Speller::defaultSpeller());
    QList<SpellCheckRun::Result> inner;
    // "Processing: " is shown once per document, so execute is re-entered twice while the outer
    // call is active.
    frontEnd.onStatus = [&](const QString &text) {
        if (text.startsWith(u"Processing: "_s)) {
            QVERIFY(run.isActive());
            inner << run.execute(*context);
        }
    };

    QCOMPARE(run.execute(*context), SpellCheckRun::Result::Done);
    // Each inner call returns AlreadyActive at once, and the outer run still finishes both
    // documents.
    QCOMPARE(inner, (QList<SpellCheckRun::Result>{SpellCheckRun::Result::AlreadyActive,
                                                  SpellCheckRun::Result::AlreadyActive}));
    QVERIFY(!run.isActive());
    QCOMPARE(prompts.messages().size(), 1); // only the one "Done."
    QCOMPARE(frontEnd.finished.size(), 2);
}

void TestSpellCheckRun::savingOverTheOriginals()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = OutputChoice::OriginalFolder;
    frontEnd.folder = u"not a folder at all"_s; // not checked for this option
    // The first name has a space and is long; the second has a dot before its extension. The
    // working-copy naming rule checked below meets both.
    frontEnd.documents = {makeDocument(u"Quarterly report.docx"_s, {u"I hav a car"_s}),
                          makeDocument(u"a.b.docx"_s, {u"wich one"_s})};
    QList<QStringList> copiesWhileReading;
    // Captures the temp folder at each Reading status, while that document's copy exists. Worked:
    // "Quarterly report.docx" gives "Quarterl.docx", while "a.b.docx", shorter than 8 before its
    // extension, keeps its whole name.
    frontEnd.onStatus = [&](const QString &text) {
        if (text.startsWith(u"Reading "_s))
            copiesWhileReading << workingCopies();
    };

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(frontEnd.documents.at(0)), u"I have a car"_s);
    QCOMPARE(bodyOf(frontEnd.documents.at(1)), u"which one"_s);
    // In place, the output path is the document's own path.
    QCOMPARE(frontEnd.finished.at(0).outputPath, frontEnd.documents.at(0));
    // Working copies: the first 8 characters of the name, then its extension; each is gone before
    // the next document starts.
    QCOMPARE(copiesWhileReading, (QList<QStringList>{{u"Quarterl.docx"_s}, {u"a.b.docx"_s}}));
    QCOMPARE(workingCopies(), QStringList());
    // The chosen output folder received nothing.
    QCOMPARE(QDir(m_outputs).count(), 2u); // "." and ".." only
}

void TestSpellCheckRun::failedSaveKeepsTheOriginalAndTheRunGoesOn()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = OutputChoice::OriginalFolder;
    // A folder outside in/, so nothing else of the test lands in it.
    const QString folder = m_dir->path() + u"/doomed"_s;
    QVERIFY(QDir().mkpath(folder));
    const QString doomed = folder + u"/doomed.docx"_s;
    const QString aside = folder + u"/aside.docx"_s;
    test::writeDocx(doomed, {u"I hav a car"_s});
    // The original bytes, compared later with the file moved aside.
    const QByteArray original = bytesOf(doomed);
    frontEnd.documents = {doomed, makeDocument(u"fine.docx"_s, {u"I hav a car"_s})};
    // While the first document is checked it is moved aside and a folder takes its name, so saving
    // over it cannot succeed (this works for the superuser too).
    frontEnd.onStatus = [&](const QString &text) {
        // Acts at the first document's Reading status, after its working copy is made.
        if (text == u"Reading doomed.docx... please wait."_s) {
            QVERIFY(QDir().rename(doomed, aside));
            QVERIFY(QDir().mkdir(doomed));
        }
    };

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // The moved-aside file keeps its bytes, and the thing at the document's name is still a
    // folder.
    QCOMPARE(bytesOf(aside), original);
    QVERIFY(QFileInfo(doomed).isDir());
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::SaveFailed);
    QCOMPARE(frontEnd.failures.size(), 1);
    // This is the number the run reports with a failed save. A document changed during the check
    // gets the same one.
    QCOMPARE(frontEnd.failures.constFirst().first, 244);
    QVERIFY2(frontEnd.failures.constFirst().second.contains(u"doomed.docx"_s),
             qPrintable(frontEnd.failures.constFirst().second));
    const auto messages = prompts.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).title, u"Application Error"_s);
    // The box names the document and the cause; where it happened is in the details.
    QVERIFY2(messages.at(0).text.startsWith(doomed + u": cannot save: a folder has this name"_s),
             qPrintable(messages.at(0).text));
    // The box text carries no location; that is only in the details.
    QVERIFY(!messages.at(0).text.contains(u"line"_s));
    QVERIFY(messages.at(0).details.contains(u"in Trallivex2021/08/31.Form1.PushButton2_Click at line 244"_s));
    // The run went on with the next document.
    QCOMPARE(bodyOf(frontEnd.documents.at(1)), u"I have a car"_s);
    // Corrections are counted for the document whose save failed too: one "hav" in each document
    // gives 2.
    QCOMPARE(messages.at(1).text, u"Done. 1 document saved, 1 failed; 2 corrections, 0 words left alone."_s);
    // No working copy is left.
    QCOMPARE(workingCopies(), QStringList()); // the copy whose save failed too
}

void TestSpellCheckRun::bareNameIsSavedOverItself()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = OutputChoice::OriginalFolder;
    // The process id makes the name unlikely to exist anywhere else, so the check at the root
    // cannot be fooled by an unrelated file.
    const QString name = u"bare-%1.docx"_s.arg(::getpid());
    makeDocument(name, {u"I hav a car"_s});
    // Saved so the current folder can be restored after the run.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_inputs));
    // A bare name with no folder, resolved against the current folder.
    frontEnd.documents = {name};

    const SpellCheckRun::Result result = runWith(frontEnd);
    // Restored before any check, so a failing check cannot leave the folder changed for later
    // tests.
    QDir::setCurrent(before);

    QCOMPARE(result, SpellCheckRun::Result::Done);
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Saved);
    // The output path is the bare name as listed, not made absolute.
    QCOMPARE(frontEnd.finished.at(0).outputPath, name);
    QCOMPARE(bodyOf(m_inputs + u'/' + name), u"I have a car"_s);
    QVERIFY(!QFileInfo::exists(u"/"_s + name));
}

void TestSpellCheckRun::documentWithoutExtensionIsChecked()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = OutputChoice::OriginalFolder;
    // "memo" has no extension and must still be read and saved over.
    frontEnd.documents = {makeDocument(u"memo"_s, {u"I hav a car"_s})};
    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    // Compared whole, so any failure that occurs is printed.
    QCOMPARE(frontEnd.failures, (QList<QPair<int, QString>>{}));
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Saved);
    QCOMPARE(bodyOf(frontEnd.documents.at(0)), u"I have a car"_s);
}

void TestSpellCheckRun::folderMovedDuringTheCheckIsSavedWhereItIs()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = OutputChoice::OriginalFolder;
    const QString folder = m_dir->path() + u"/first"_s;
    const QString moved = m_dir->path() + u"/moved"_s;
    QVERIFY(QDir().mkpath(folder));
    test::writeDocx(folder + u"/letter.docx"_s, {u"I hav a car"_s});
    frontEnd.documents = {folder + u"/letter.docx"_s};
    // The folder moves away while the document is checked and a new folder takes its name: the
    // document is saved where it now is, and nothing is written into the newcomer.
    frontEnd.onStatus = [&](const QString &text) {
        if (text == u"Reading letter.docx... please wait."_s) {
            // The document moves away with its folder, and an empty folder takes the old path.
            QVERIFY(QDir().rename(folder, moved));
            QVERIFY(QDir().mkpath(folder));
        }
    };

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Saved);
    QCOMPARE(bodyOf(moved + u"/letter.docx"_s), u"I have a car"_s);
    // The new folder must stay empty, hidden files included.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestSpellCheckRun::linksAtTheOutputAreNeverFollowed_data()
{
    QTest::addColumn<OutputChoice>("choice");
    QTest::addColumn<QString>("link");   // planted at the output name, "before" or "during" the check
    QTest::addColumn<bool>("toTheInput"); // the link leads to the document itself, else to a victim
    QTest::newRow("output folder, link before the check") << OutputChoice::ChosenFolder << u"before"_s << false;
    QTest::newRow("output folder, link planted during the check") << OutputChoice::ChosenFolder << u"during"_s << false;
    QTest::newRow("output folder, link to the document itself") << OutputChoice::ChosenFolder << u"before"_s << true;
    QTest::newRow("in place, document swapped for a link") << OutputChoice::OriginalFolder << u"during"_s << false;
}

void TestSpellCheckRun::linksAtTheOutputAreNeverFollowed()
{
    QFETCH(OutputChoice, choice);
    QFETCH(QString, link);
    QFETCH(bool, toTheInput);
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = choice;
    frontEnd.folder = m_outputs;
    const QString document = makeDocument(u"report.docx"_s, {u"I hav a car"_s});
    const QString victim = m_dir->path() + u"/victim.docx"_s;
    test::writeDocx(victim, {u"Someone else's wich"_s});
    const QByteArray victimBytes = bytesOf(victim);
    const QByteArray documentBytes = bytesOf(document);
    // With a chosen folder, the link sits at the output name. In place, it takes the document's
    // own name.
    const QString outputName = choice == OutputChoice::ChosenFolder ? m_outputs + u"/report.docx"_s : document;
    const auto plant = [&] {
        // In place, the document is first moved aside so the link can take its name.
        if (choice == OutputChoice::OriginalFolder)
            QVERIFY(QFile::rename(document, m_inputs + u"/aside.docx"_s));
        // toTheInput makes the link lead to the document itself instead of the other file.
        QVERIFY(QFile::link(toTheInput ? document : victim, outputName));
    };
    // "before" plants the link now. "during" plants it when the Reading status for report.docx is
    // shown.
    if (link == u"before"_s)
        plant();
    else
        frontEnd.onStatus = [&](const QString &text) {
            if (text == u"Reading report.docx... please wait."_s)
                plant();
        };
    frontEnd.documents = {document};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // Every row ends in a failed save, never in a write through the link.
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::SaveFailed);
    QCOMPARE(frontEnd.failures.size(), 1);
    // The failure text must be linkText for the output name.
    QCOMPARE(frontEnd.failures.at(0).second, core::SaveTarget::linkText(outputName));
    QCOMPARE(bytesOf(victim), victimBytes);
    // The link stays a link, and the other file keeps its bytes.
    QVERIFY(QFileInfo(outputName).isSymLink());
    if (choice == OutputChoice::ChosenFolder)
        QCOMPARE(bytesOf(document), documentBytes);
    else
        QCOMPARE(bytesOf(m_inputs + u"/aside.docx"_s), documentBytes);
}

void TestSpellCheckRun::inPlaceStaysInsideTheTreeWalked_data()
{
    QTest::addColumn<QString>("entry");   // the document as the list names it, below the tree
    QTest::addColumn<bool>("walked");     // found by a walk of the tree, else named itself
    QTest::addColumn<bool>("replaced");
    // Worked: tree/out.docx leads outside. Found by a walk it is skipped; named itself it is
    // replaced.
    QTest::newRow("walked link leading out of the tree") << u"tree/out.docx"_s << true << false;
    QTest::newRow("walked link inside the tree") << u"tree/in.docx"_s << true << true;
    QTest::newRow("walked through a linked folder leading out") << u"tree/outside/theirs.docx"_s << true << false;
    QTest::newRow("link leading out, named itself") << u"tree/out.docx"_s << false << true;
}

void TestSpellCheckRun::inPlaceStaysInsideTheTreeWalked()
{
    QFETCH(QString, entry);
    QFETCH(bool, walked);
    QFETCH(bool, replaced);
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = OutputChoice::OriginalFolder;
    // tree/ holds a document, a link to it, a link to a document outside, and a link to a folder
    // outside; the outside is someone else's.
    const QString root = m_dir->path();
    // root is the test's own temporary folder, so the outside folder belongs to this test.
    QVERIFY(QDir().mkpath(root + u"/tree"_s) && QDir().mkpath(root + u"/outside"_s));
    test::writeDocx(root + u"/tree/own.docx"_s, {u"I hav a car"_s});
    test::writeDocx(root + u"/outside/theirs.docx"_s, {u"I hav a car"_s});
    // A relative target, resolved against tree/, so in.docx leads to own.docx inside the tree.
    QVERIFY(QFile::link(u"own.docx"_s, root + u"/tree/in.docx"_s));
    QVERIFY(QFile::link(root + u"/outside/theirs.docx"_s, root + u"/tree/out.docx"_s));
    QVERIFY(QFile::link(root + u"/outside"_s, root + u"/tree/outside"_s));
    const QString document = root + u'/' + entry;
    // The file reached after following links. It is where the bytes are read and where a change
    // would land.
    const QString file = QFileInfo(document).canonicalFilePath();
    const QByteArray before = bytesOf(file);
    frontEnd.documents = {document};
    // Setting trees marks the document as found by a walk of tree/. Left empty, the document
    // counts as named itself.
    if (walked)
        frontEnd.trees = {root + u"/tree"_s};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    if (replaced) {
        QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Saved);
        QCOMPARE(bodyOf(file), u"I have a car"_s);
        QVERIFY(QFileInfo(document).isSymLink()); // the link stays a link
    } else {
        QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Skipped);
        // The failure text must be outsideTreeText for the entry as listed and the tree.
        QCOMPARE(frontEnd.failures.at(0).second, DocumentOutput::outsideTreeText(document, root + u"/tree"_s));
        // A skipped document leaves the outside file's bytes untouched.
        QCOMPARE(bytesOf(file), before);
    }
}

void TestSpellCheckRun::existingOutputIsReplacedOnlyWhenAllowed()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {makeDocument(u"report.docx"_s, {u"I hav a car"_s})};
    const QString existing = m_outputs + u"/report.docx"_s;
    QFile file(existing);
    // An existing file at the output name, with bytes no save would produce.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("an older file") > 0);
    file.close();

    frontEnd.replaceExisting = false;
    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::SaveFailed);
    // The refusal text must be existsText for that path.
    QCOMPARE(frontEnd.failures.at(0).second, core::SaveTarget::existsText(existing));
    QCOMPARE(bytesOf(existing), QByteArray("an older file"));

    frontEnd.replaceExisting = true;
    // Cleared so that at(0) is the second run's event.
    frontEnd.finished.clear();
    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Saved);
    QCOMPARE(bodyOf(existing), u"I have a car"_s);
}

void TestSpellCheckRun::leftoversOfKilledSavesAreRemovedFromFoldersSavedInto()
{
    test::ScriptedPrompts prompts;
    // A process that has ended, and the names its saves would have left in both kinds of folder.
    const pid_t ended = ::fork();
    // The child leaves at once with _exit, so it runs no test code. After waitpid reaps it, its id
    // belongs to a process that has ended.
    if (ended == 0)
        ::_exit(0);
    // fork gives -1 on failure.
    QVERIFY(ended > 0);
    ::waitpid(ended, nullptr, 0);
    // Builds the temporary name a save of this process would use, puts the ended process's id
    // between the dashes, and creates that empty file.
    const auto leftoverOf = [&](const QString &folder, const QByteArray &name) {
        QByteArray temporary = core::SaveLeftovers::temporaryName(name);
        temporary.replace('-' + QByteArray::number(::getpid()) + '-', '-' + QByteArray::number(ended) + '-');
        const QString path = folder + u'/' + QFile::decodeName(temporary);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    };
    const QString inOutput = leftoverOf(m_outputs, "report.docx");
    const QString besideDocument = leftoverOf(m_inputs, "letter.docx");
    // A name without that form, which must survive both runs.
    const QString notOurs = m_outputs + u"/.report.docx.tmp"_s;
    QFile(notOurs).open(QIODevice::WriteOnly);

    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {makeDocument(u"report.docx"_s, {u"I hav a car"_s})};
    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    // Saving into out/ removed the leftover there.
    QVERIFY(!QFileInfo::exists(inOutput));
    QVERIFY(QFileInfo::exists(besideDocument)); // nothing was saved there
    QVERIFY(QFileInfo::exists(notOurs));

    // The second run saves in place into in/, which removes the leftover beside the document.
    frontEnd.choice = OutputChoice::OriginalFolder;
    frontEnd.documents = {makeDocument(u"letter.docx"_s, {u"I hav a car"_s})};
    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    QVERIFY(!QFileInfo::exists(besideDocument));
}

void TestSpellCheckRun::documentChangedWhileCheckedIsLeftAlone_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<OutputChoice>("choice");
    // 4 changes times 2 output choices give 8 rows, named like "deleted, original folder".
    for (const OutputChoice choice : {OutputChoice::OriginalFolder, OutputChoice::ChosenFolder}) {
        const char *where = choice == OutputChoice::OriginalFolder ? "original folder" : "own folder chosen";
        for (const char *change : {"saved again", "replaced", "deleted", "only touched"})
            QTest::addRow("%s, %s", change, where) << QString::fromLatin1(change) << choice;
    }
}

void TestSpellCheckRun::documentChangedWhileCheckedIsLeftAlone()
{
    QFETCH(QString, change);
    QFETCH(OutputChoice, choice);
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = choice;
    frontEnd.folder = m_inputs; // for the chosen folder: the documents' own folder
    const QString busy = makeDocument(u"busy.docx"_s, {u"I hav a car"_s});
    frontEnd.documents = {busy, makeDocument(u"calm.docx"_s, {u"I hav a car"_s})};
    const QString theirs = m_dir->path() + u"/theirs.docx"_s;
    // A different document. "saved again" writes its bytes over busy.docx, and "replaced" moves
    // the file itself over it.
    test::writeDocx(theirs, {u"Their own newer text, with a typo: frend"_s});
    const QByteArray theirBytes = bytesOf(theirs);

    // While busy.docx is being checked, someone else changes it.
    frontEnd.onStatus = [&](const QString &text) {
        // Acts only at busy.docx's Reading status, after its working copy exists.
        if (text != u"Reading busy.docx... please wait."_s)
            return;
        const QByteArray path = QFile::encodeName(busy);
        if (change == u"saved again") {
            QFile file(busy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(theirBytes), theirBytes.size());
        } else if (change == u"replaced") {
            // rename puts a new file at the same name.
            QCOMPARE(::rename(QFile::encodeName(theirs).constData(), path.constData()), 0);
        } else if (change == u"deleted") {
            QCOMPARE(::unlink(path.constData()), 0);
        } else {
            // The two timespecs are the access and modification times, both set an hour back. The
            // contents stay as they were.
            const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, path.constData(), anHourAgo, 0), 0);
        }
    };
    // Read before the run, so it is busy.docx as it was made.
    const QByteArray untouched = bytesOf(busy);

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // In no case may the run save: a deleted file stays absent, and the others keep the bytes they
    // had after the change.
    if (change == u"deleted")
        QVERIFY(!QFile::exists(busy)); // it does not come back
    else if (change == u"only touched")
        QCOMPARE(bytesOf(busy), untouched);
    else
        QCOMPARE(bytesOf(busy), theirBytes);
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::SaveFailed);
    QCOMPARE(frontEnd.failures.size(), 1);
    // The same number as for a save that failed.
    QCOMPARE(frontEnd.failures.constFirst().first, 244);
    QCOMPARE(frontEnd.failures.constFirst().second, SpellCheckRun::changedWhileCheckedText(busy));
    // The run went on: the next document was saved over as usual.
    QCOMPARE(frontEnd.finished.at(1).outcome, DocumentEvent::Outcome::Saved);
    QCOMPARE(bodyOf(frontEnd.documents.at(1)), u"I have a car"_s);
}

void TestSpellCheckRun::unreadableDocumentIsReportedAndSkipped()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    const QString broken = m_inputs + u"/broken.docx"_s;
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Bytes that are not a zip package.
        file.write("this is not a document");
    }
    frontEnd.documents = {broken, makeDocument(u"good.docx"_s, {u"hav"_s})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QVERIFY(!QFile::exists(m_outputs + u"/broken.docx"_s));
    QCOMPARE(frontEnd.finished.at(0).outcome, DocumentEvent::Outcome::Skipped);
    QCOMPARE(frontEnd.failures.size(), 1);
    // A different number from the save failures, for a document that could not be read.
    QCOMPARE(frontEnd.failures.constFirst().first, 154);
    // The user's document is named, never its working copy.
    QVERIFY2(frontEnd.failures.constFirst().second.startsWith(frontEnd.documents.at(0) + u": "_s),
             qPrintable(frontEnd.failures.constFirst().second));
    // The temp path may appear neither in the failure nor in the box's text or details.
    QVERIFY(!frontEnd.failures.constFirst().second.contains(m_temp));
    QVERIFY(!prompts.messages().constFirst().text.contains(m_temp));
    QVERIFY(!prompts.messages().constFirst().details.contains(m_temp));
    QCOMPARE(bodyOf(m_outputs + u"/good.docx"_s), u"have"_s);
    // No working copy is left.
    QCOMPARE(workingCopies(), QStringList()); // the skipped document's copy too
}

void TestSpellCheckRun::vanishedEntryIsReportedAndSkipped()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {makeDocument(u"a.docx"_s, {u"hav"_s}), makeDocument(u"b.docx"_s, {u"hav"_s})};
    // The user empties the list while the first document is checked.
    frontEnd.onStatus = [&](const QString &text) {
        // Clearing the list makes entryText throw for position 2 when the run reaches it.
        if (text == u"Reading a.docx... please wait."_s)
            frontEnd.documents.clear();
    };

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QVERIFY(QFile::exists(m_outputs + u"/a.docx"_s));
    // The vanished entry still gets a finished event, as Skipped.
    QCOMPARE(frontEnd.finished.size(), 2);
    QCOMPARE(frontEnd.finished.at(1).outcome, DocumentEvent::Outcome::Skipped);
    QCOMPARE(frontEnd.failures.size(), 1);
    QCOMPARE(frontEnd.failures.constFirst().first, 116);
    // The vanished entry counts as failed in the summary.
    QCOMPARE(prompts.messages().constLast().text, u"Done. 1 document saved, 1 failed; 1 correction, 0 words left alone."_s);
}

void TestSpellCheckRun::modeIsReadForEverySuspectWord()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = true;
    frontEnd.documents = {makeDocument(u"mixed.docx"_s, {u"hav wich"_s})};
    // Switching to the dialog while the first word is scored: the next suspect word gets the dialog.
    frontEnd.onStatus = [&](const QString &text) {
        // Turned off while "hav" is scored, so "hav" is still corrected automatically.
        if (text.startsWith(u"Fuzzy compare... hav"_s))
            frontEnd.automatic = false;
    };
    // Only "wich" reaches the dialog, and Ignore keeps it.
    prompts.dialogScripts.push_back(press("PushButton1"));

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/mixed.docx"_s), u"have wich"_s);
    QCOMPARE(frontEnd.words.size(), 2);
    // The mode is read per word: "hav" was settled automatically and "wich" by the dialog.
    QVERIFY(frontEnd.words.at(0).automatic);
    QVERIFY(!frontEnd.words.at(1).automatic);
    QCOMPARE(frontEnd.words.at(1).outcome, Outcome::Ignored);
}

void TestSpellCheckRun::onlyWordsOnTheirOwnAreLookedUp_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lookedUp");
    QTest::addColumn<bool>("checkUppercase");

    // A row: the name, the text, the words expected to be looked up in order, and whether capitals
    // are checked (false unless given).
    struct Row
    {
        const char *name;
        QString text;
        QStringList lookedUp;
        bool checkUppercase = false;
    };
    // Worked: in "capitals", ODF, SMIL, NASA's and ÅSA are not looked up, leaving "and" and
    // "OpenDocument". With capitals checked, ODF, SMIL and ÅSA are looked up too.
    const Row rows[] = {
        {"contractions and names", u"isn't couldn\u2019t O'Brien's rock'n'roll"_s, {}},
        {"accented words", u"caf\u00e9 na\u00efve fa\u00e7ade \u00c5ngstr\u00f6m Caf\u00e9 Newsletter"_s,
         {u"caf\u00e9"_s, u"na\u00efve"_s, u"fa\u00e7ade"_s, u"\u00c5ngstr\u00f6m"_s, u"Caf\u00e9"_s, u"Newsletter"_s}},
        {"other scripts", u"\u00fcbrraschend Stra\u00dfe, \u043c\u0438\u0440 e\u0301cole"_s,
         {u"\u00fcbrraschend"_s, u"Stra\u00dfe"_s, u"\u043c\u0438\u0440"_s, u"e\u0301cole"_s}},
        {"capitals", u"ODF and SMIL, NASA's \u00c5SA OpenDocument"_s, {u"and"_s, u"OpenDocument"_s}},
        {"capitals checked", u"ODF and SMIL, NASA's \u00c5SA"_s, {u"ODF"_s, u"and"_s, u"SMIL"_s, u"\u00c5SA"_s}, true},
        {"addresses, paths and file names",
         u"see https://www.example.org/teh or mail teh@example.org at /srv/share, C:\\teh or budget.xls"_s,
         {u"see"_s, u"or"_s, u"mail"_s, u"at"_s, u"or"_s}},
        {"codes with digits", u"Xbox360 GR-2024-teh item 3b"_s, {u"item"_s}},
        {"prose", u"Teh first, then 'teh' (TEH) well-known etc. e.g. end"_s,
         {u"Teh"_s, u"first"_s, u"then"_s, u"teh"_s, u"well"_s, u"known"_s, u"etc"_s, u"end"_s}},
    };
    // Each row is added once for docx and once for odt, 16 rows in all.
    for (const QString &format : {u"docx"_s, u"odt"_s}) {
        for (const Row &row : rows)
            QTest::addRow("%s: %s", qPrintable(format), row.name) << format << row.text << row.lookedUp
                                                                 << row.checkUppercase;
    }
}

void TestSpellCheckRun::onlyWordsOnTheirOwnAreLookedUp()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QStringList, lookedUp);
    QFETCH(bool, checkUppercase);
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.checkUppercase = checkUppercase;
    const QString document = m_inputs + u"/memo."_s + format;
    if (format == u"docx"_s) {
        test::writeDocx(document, {text});
    } else {
        test::OdtFixture fixture;
        fixture.paragraphs = {text};
        QVERIFY(fixture.write(document));
    }
    frontEnd.documents = {document};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    const QString checking = u"Checking spelling... "_s;
    QStringList looked;
    // Lookups are read from the "Checking spelling... " statuses, one per word in order: "Checking
    // spelling... teh" gives "teh".
    for (const QString &status : std::as_const(frontEnd.statuses)) {
        if (status.startsWith(checking))
            looked << status.mid(checking.size());
    }
    QCOMPARE(looked, lookedUp);
    // Whatever was not looked up is exactly as it was.
    QCOMPARE(frontEnd.finished.constFirst().outcome, DocumentEvent::Outcome::Saved);
    // No suspect word lies outside the looked-up ones.
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words))
        QVERIFY2(lookedUp.contains(event.word), qPrintable(event.word));
}

void TestSpellCheckRun::aSoftHyphenJoinsItsWord_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("docx") << u"docx"_s;
    QTest::newRow("odt") << u"odt"_s;
}

void TestSpellCheckRun::aSoftHyphenJoinsItsWord()
{
    // "re<soft hyphen>cieve" is one word, looked up as "recieve"; a correction could not say where its
    // hyphen goes, so it is left as it is. Neither piece is a word of its own: the correction of
    // "cieve" elsewhere does not reach into it ("re<soft hyphen>achieve").
    QFETCH(QString, format);
    // Neither "recieve" nor "cieve" is listed, while "receive" and "achieve" are.
    useDictionary({"we", "it", "and", "receive", "relieve", "sieve", "sleeve", "achieve"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    // A soft-hyphenated "recieve", a plain "recieve", a lone "cieve" and a soft-hyphenated
    // "achieve".
    const QString text = u"we re\u00adcieve it, we recieve it, cieve and achie\u00adve"_s;
    const QString document = m_inputs + u"/hyphen."_s + format;
    if (format == u"docx"_s) {
        test::writeDocx(document, {text});
    } else {
        test::OdtFixture fixture;
        fixture.paragraphs = {text};
        QVERIFY(fixture.write(document));
    }
    frontEnd.documents = {document};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);
    QStringList words;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words))
        words << event.word;
    // Only three words are suspect: both forms of "recieve" and the lone "cieve". The
    // soft-hyphenated "achieve" joins into a known word.
    QCOMPARE(words, (QStringList{u"recieve"_s, u"recieve"_s, u"cieve"_s}));
    QCOMPARE(frontEnd.words.at(0).outcome, Outcome::LeftAlone);
    QVERIFY(frontEnd.words.at(0).reason.contains(u"soft hyphen"_s));
    QCOMPARE(frontEnd.words.at(1).outcome, Outcome::Replaced);
    QCOMPARE(frontEnd.words.at(1).places, 1);
    const SuspectWordEvent &piece = frontEnd.words.at(2);
    // The lone "cieve" may be replaced or left, so the expected body takes whichever came out.
    const QString pieceNow = piece.outcome == Outcome::Replaced ? piece.correction : piece.word;
    QCOMPARE(bodyOf(m_outputs + u"/hyphen."_s + format),
             u"we re\u00adcieve it, we receive it, %1 and achie\u00adve"_s.arg(pieceNow));
}

void TestSpellCheckRun::eachTextInItsOwnLanguage_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("docx") << u"docx"_s;
    QTest::newRow("odt") << u"odt"_s;
}

void TestSpellCheckRun::eachTextInItsOwnLanguage()
{
    QFETCH(QString, format);
    // Only an English dictionary: the French paragraph has none, the code run is not to be checked,
    // and "ODF" and "SMIL" are in capitals. Only the English typos change, and "teh" only where it
    // is English.
    useDictionary({"the", "tea", "ten", "report", "was", "good", "and"}, u"en_TEST"_s);
    // The four paragraphs: English, French-styled, a Code-styled run, and plain text with
    // all-capital words.
    const QString english = u"Teh report was good."_s;
    const QString french = u"Les enfants sont all\u00e9s \u00e0 la biblioth\u00e8que avec teh rapport."_s;
    const QString code = u"sed awk teh"_s;
    const QString capitals = u"ODF and SMIL teh."_s;
    const QString document = m_inputs + u"/mixed."_s + format;
    if (format == u"docx"_s) {
        test::DocxFixture docx;
        // Styles: English by default, a French paragraph style, and a Code character style marked
        // noProof.
        docx.styles = uR"(<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-US"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:styleId="French"><w:rPr><w:lang w:val="fr-FR"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Code"><w:rPr><w:noProof/></w:rPr></w:style>)"_s;
        docx.rawBody = u"<w:p><w:r><w:t>%1</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"French\"/></w:pPr><w:r><w:t>%2</w:t>"
                       "</w:r></w:p><w:p><w:r><w:rPr><w:rStyle w:val=\"Code\"/></w:rPr><w:t>%3</w:t></w:r></w:p>"
                       "<w:p><w:r><w:t>%4</w:t></w:r></w:p>"_s.arg(english, french, code, capitals);
        QVERIFY(docx.write(document));
    } else {
        test::OdtFixture odt;
        // The same set-up in ODF, where Code gets the language "zxx".
        odt.styles = uR"(<style:default-style style:family="paragraph"><style:text-properties fo:language="en" fo:country="US"/></style:default-style>
<style:style style:name="French" style:family="paragraph"><style:text-properties fo:language="fr" fo:country="FR"/></style:style>
<style:style style:name="Code" style:family="text"><style:text-properties fo:language="zxx" fo:country="none"/></style:style>)"_s;
        odt.rawBody = u"<text:p>%1</text:p><text:p text:style-name=\"French\">%2</text:p><text:p><text:span "
                      "text:style-name=\"Code\">%3</text:span></text:p><text:p>%4</text:p>"_s.arg(english, french, code,
                                                                                                capitals);
        QVERIFY(odt.write(document));
    }
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {document};
    const auto chosen = word::Speller::defaultSpeller();
    // Only the chosen dictionary is installed, so the fr-FR paragraph has none.
    frontEnd.dictionaries = std::make_shared<const word::LanguageDictionaries>(
        chosen, QList<word::InstalledDictionary>{{chosen->language(), chosen->affPath(), chosen->dicPath()}});

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/mixed."_s + format),
             QStringList({u"The report was good."_s, french, code, u"ODF and SMIL the."_s}).join(u'|'));
    QStringList looked;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        looked << event.word;
        // Both suspect words were checked with the chosen dictionary.
        QCOMPARE(event.language, chosen->language());
    }
    QCOMPARE(looked, (QStringList{u"Teh"_s, u"teh"_s}));
    QCOMPARE(frontEnd.leftOut.size(), 1);
    const word::LeftOutWords &leftOut = frontEnd.leftOut.constFirst();
    // Worked: capitals 2 are ODF and SMIL; doNotCheck 3 are "sed", "awk" and "teh"; and the French
    // paragraph has 10 words, counting its "teh".
    QCOMPARE(leftOut.capitals, 2);
    QCOMPARE(leftOut.doNotCheck, 3);
    QCOMPARE(leftOut.noDictionary, (QMap<QString, int>{{u"fr-FR"_s, 10}}));
    QVERIFY(frontEnd.statuses.contains(u"no dictionary for fr-FR: 10 words not checked"_s));
}

void TestSpellCheckRun::frenchAndGermanWithTheirDictionaries_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("typos");
    const QString french = u"Les enfents sont all\u00e9s \u00e0 la biblioth\u00e8que avec le rapprot de l'\u00e9cole."_s;
    const QString german = u"Das Ergebnis war \u00fcbrraschend, sie hat es geschriben."_s;
    for (const QString &format : {u"docx"_s, u"odt"_s}) {
        QTest::addRow("%s: French", qPrintable(format)) << format << u"fr-FR"_s << french
                                                        << QStringList{u"enfents"_s, u"rapprot"_s};
        QTest::addRow("%s: German", qPrintable(format)) << format << u"de-DE"_s << german
                                                        << QStringList{u"\u00fcbrraschend"_s, u"geschriben"_s};
    }
}

void TestSpellCheckRun::frenchAndGermanWithTheirDictionaries()
{
    QFETCH(QString, format);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QStringList, typos);
    // The language "fr-FR" becomes the file code "fr_FR".
    const QString code = QString(language).replace(u'-', u'_');
    if (!QFileInfo::exists(u"/usr/share/hunspell/"_s + code + u".dic"_s))
        QSKIP("The French and German dictionaries (hunspell-fr, hunspell-de-de) are needed");
    // The document says its language in its defaults; the chosen dictionary is the English one.
    const QString document = m_inputs + u"/lang."_s + format;
    // ODF gives language and country apart, so "fr-FR" is split into "fr" and "FR".
    const QStringList parts = language.split(u'-');
    if (format == u"docx"_s) {
        test::DocxFixture docx;
        docx.styles = u"<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"%1\"/></w:rPr></w:rPrDefault></w:docDefaults>"_s
                          .arg(language);
        docx.paragraphs = {text};
        QVERIFY(docx.write(document));
    } else {
        test::OdtFixture odt;
        odt.styles = u"<style:default-style style:family=\"paragraph\"><style:text-properties fo:language=\"%1\" "
                     "fo:country=\"%2\"/></style:default-style>"_s.arg(parts.at(0), parts.at(1));
        odt.paragraphs = {text};
        QVERIFY(odt.write(document));
    }
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.documents = {document};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // Each typo became a word the language's dictionary knows; every other word is as it was.
    const auto dictionary = word::Speller::forLanguage(code);
    const QString after = bodyOf(m_outputs + u"/lang."_s + format);
    QStringList pattern;
    // Turns the text into an anchored pattern in which each typo becomes a (\w+) capture. Worked:
    // the piece "rapprot" becomes a capture, and every other piece must match itself exactly.
    for (const QString &piece : text.split(u' ')) {
        QString escaped = QRegularExpression::escape(piece);
        for (const QString &typo : typos)
            escaped.replace(QRegularExpression::escape(typo), u"(\\w+)"_s);
        pattern << escaped;
    }
    const QRegularExpression shape(QRegularExpression::anchoredPattern(pattern.join(u' ')),
                                   QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = shape.match(after);
    QVERIFY2(match.hasMatch(), qPrintable(after));
    // Exactly one capture per typo.
    QCOMPARE(match.lastCapturedIndex(), typos.size());
    for (int i = 1; i <= typos.size(); ++i) {
        QVERIFY2(!typos.contains(match.captured(i)), qPrintable(after));
        // Each capture must differ from its typo and be known to the language's dictionary.
        QVERIFY2(dictionary->isCorrect(match.captured(i)), qPrintable(match.captured(i)));
    }
    QStringList reported;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        reported << event.word;
        // Events carry the language as a file code, with an underscore.
        QCOMPARE(event.language, code);
    }
    QCOMPARE(reported, typos);
}

void TestSpellCheckRun::wordsOfTheChosenLanguageInTextMarkedOtherwise()
{
    if (!QFileInfo::exists(u"/usr/share/hunspell/fr_FR.dic"_s))
        QSKIP("The French dictionary (hunspell-fr) is needed");
    // English text in a document whose defaults say French, as a French template leaves it: the
    // French dictionary rejects every English word, the chosen English one knows them.
    useDictionary({"the", "writer", "of", "these", "books", "was", "here"});
    // English text under a French default, and a French typo after it.
    test::DocxFixture docx;
    docx.styles = u"<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"fr-FR\"/></w:rPr></w:rPrDefault></w:docDefaults>"_s;
    docx.paragraphs = {u"The writer of these books was here."_s, u"Les enfents sont partis."_s};
    TestFrontEnd frontEnd;

    QVERIFY(runOn(docx, u"template.docx"_s, frontEnd));

    // The English words stay; the French typo is corrected in French.
    QCOMPARE(bodyOf(m_outputs + u"/template.docx"_s), u"The writer of these books was here.|Les enfants sont partis."_s);
    QStringList left;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        // Every suspect word was looked up in French.
        QCOMPARE(event.language, u"fr_FR"_s);
        if (event.outcome == Outcome::LeftAlone) {
            QCOMPARE(event.left, correction::AutomaticChoice::Left::KnownInChosenLanguage);
            left << event.word;
        }
    }
    QCOMPARE(left, (QStringList{u"The"_s, u"writer"_s, u"of"_s, u"these"_s, u"books"_s, u"was"_s, u"here"_s}));
    // The run's summary of words left alone ends with this count.
    QVERIFY2(m_leftAlone.endsWith(u"7 correct in the chosen dictionary"_s), qPrintable(m_leftAlone));
}

void TestSpellCheckRun::wordsOfAnotherLanguageOfTheDocument()
{
    if (!QFileInfo::exists(u"/usr/share/hunspell/de_DE.dic"_s))
        QSKIP("The German dictionary (hunspell-de-de) is needed");
    // A German paper with a sentence whose German words kept the English mark around them: "von"
    // is one edit from "on", and German, which the document is marked with too, knows it.
    useDictionary({"the", "paper", "on", "was", "written"});
    // A German-styled paragraph, then an English paragraph with "von", a name and a typo.
    test::DocxFixture docx;
    docx.styles = uR"(<w:style w:type="paragraph" w:styleId="German"><w:rPr><w:lang w:val="de-DE"/></w:rPr></w:style>)"_s;
    docx.rawBody = u"<w:p><w:pPr><w:pStyle w:val=\"German\"/></w:pPr><w:r><w:t>Der Hund ist hier.</w:t></w:r></w:p>"
                   "<w:p><w:r><w:t>The paper von Freud was writen on.</w:t></w:r></w:p>"_s;
    TestFrontEnd frontEnd;

    QVERIFY(runOn(docx, u"paper.docx"_s, frontEnd));

    QCOMPARE(bodyOf(m_outputs + u"/paper.docx"_s), u"Der Hund ist hier.|The paper von Freud was written on."_s);
    // Worked: "von" is left as a word of another of the document's languages, the capitalised name
    // is left as a name, and "writen" is corrected.
    QCOMPARE(outcomesOf(frontEnd.words), (QStringList{u"von left: correct in another language of the document"_s,
                                u"Freud left: a name"_s, u"writen written"_s}));
    QVERIFY2(m_leftAlone.endsWith(u"1 correct in another language"_s), qPrintable(m_leftAlone));
}

void TestSpellCheckRun::abbreviationsWithTheirFullStop()
{
    // The dictionary lists the abbreviations with their stop, as German and English ones do.
    useDictionary({"we", "met", "and", "etc.", "usw."});
    // One "etc." and one "usw." with their stops, and one "etc" without.
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    const QString text = u"We met, etc. and usw. We met etc and"_s;
    frontEnd.documents = {makeDocument(u"abbreviations.docx"_s, {text})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // Only the one without its stop is suspect, and adding the stop is no correction: it would
    // double the stops already there.
    QCOMPARE(frontEnd.words.size(), 1);
    // The only suspect word is the "etc" without its stop.
    QCOMPARE(frontEnd.words.constFirst().word, u"etc"_s);
    QVERIFY(frontEnd.words.constFirst().suggestions.isEmpty());
    // "etc" has no suggestion, and automatic mode leaves such a word, so the body is unchanged.
    QCOMPARE(bodyOf(m_outputs + u"/abbreviations.docx"_s), text);
}

void TestSpellCheckRun::splitSuggestionsAreNeverOffered_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("automatic") << true;
    QTest::newRow("dialog") << false;
}

void TestSpellCheckRun::splitSuggestionsAreNeverOffered()
{
    QFETCH(bool, automatic);
    // Hunspell finds both halves of "Teh", "untill", "aftre" and "colour" here and offers them as
    // splits, first for "colour": "co lour", "co-lour", "lour".
    useDictionary({"the", "t", "eh", "after", "aft", "re", "afire", "alter", "until", "l", "co", "lour"});
    // The same four words are run once automatically and once through the dialog.
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = automatic;
    frontEnd.documents = {makeDocument(u"splits.docx"_s, {u"Teh untill aftre colour."_s})};
    QList<QStringList> shown;
    // pick records the list the dialog offers, then presses Change with the given row.
    const auto pick = [&](int row) {
        return [&, row](QDialog &dialog) {
            auto &form = static_cast<gui::Form2 &>(dialog);
            QStringList items;
            for (int i = 0; i < form.lstLdMatches()->count(); ++i)
                items << form.lstLdMatches()->item(i)->text();
            shown << items;
            return press("PushButton3", {}, row)(dialog);
        };
    };
    prompts.dialogScripts = {pick(1), pick(0), pick(0), pick(0)}; // "The" after "Eh"; the first of the others

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    // "untill" and "colour" keep a single suggestion once the splits are gone, which is still one
    // to offer; before, the fuzzy choice took "aft-re" and "co lour". Automatic mode takes "eh" for
    // "Teh" (the closest in this small dictionary) and gives it the capital, and leaves "colour",
    // whose one suggestion only drops its first two letters.
    QCOMPARE(bodyOf(m_outputs + u"/splits.docx"_s),
             automatic ? u"Eh until after colour."_s : u"The until after lour."_s);
    // One event per word, in text order, in both modes.
    QCOMPARE(frontEnd.words.size(), 4);
    QCOMPARE(frontEnd.words.at(0).word, u"Teh"_s);
    QCOMPARE(frontEnd.words.at(1).word, u"untill"_s);
    QCOMPARE(frontEnd.words.at(2).word, u"aftre"_s);
    QCOMPARE(frontEnd.words.at(3).word, u"colour"_s);
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        QCOMPARE(event.automatic, automatic);
        QVERIFY2(!event.suggestions.contains(u"T eh"_s) && !event.suggestions.contains(u"aft-re"_s)
                     && !event.suggestions.contains(u"aft re"_s),
                 qPrintable(event.suggestions.join(u'|')));
    }
    // Worked: for "Teh" the list is "Eh" then "The", so pick(1) gives "The" in dialog mode.
    QCOMPARE(frontEnd.words.at(0).suggestions, (QStringList{u"Eh"_s, u"The"_s}));
    QCOMPARE(frontEnd.words.at(1).suggestions, (QStringList{u"until"_s}));
    QCOMPARE(frontEnd.words.at(2).suggestions, (QStringList{u"after"_s, u"afire"_s}));
    QCOMPARE(frontEnd.words.at(3).suggestions, (QStringList{u"lour"_s}));
    if (!automatic) {
        QCOMPARE(shown.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(shown.at(i), frontEnd.words.at(i).suggestions);
    }
}

void TestSpellCheckRun::correctionTakesTheCaseOfEachPlace_data()
{
    // Each row has text with three case forms, the correction typed at the first, the expected
    // body, the outcome and the places changed. Worked: typed "tea" gives "Tea", "tea" and "TEA".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("places");

    QTest::newRow("capital first letter") << u"Teh first, then teh, TEH."_s << u"The"_s
                                          << u"The first, then the, THE."_s << int(Outcome::Replaced) << 3;
    QTest::newRow("capitals") << u"TEH first, then teh, Teh."_s << u"THE"_s << u"THE first, then the, The."_s
                              << int(Outcome::Replaced) << 3;
    QTest::newRow("lower-case correction") << u"Teh first, then teh, TEH."_s << u"tea"_s
                                           << u"Tea first, then tea, TEA."_s << int(Outcome::Replaced) << 3;
    QTest::newRow("proper noun stays") << u"teh first, then Teh, TEH."_s << u"London"_s
                                       << u"London first, then London, LONDON."_s << int(Outcome::Replaced) << 3;
    QTest::newRow("unchanged word changes nothing") << u"Teh first, then teh, TEH."_s << u"Teh"_s
                                                    << u"Teh first, then teh, TEH."_s << int(Outcome::Unchanged) << 0;
}

void TestSpellCheckRun::correctionTakesTheCaseOfEachPlace()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, outcome);
    QFETCH(int, places);
    // "teh" is absent and "the", "tea" and "ten" are present.
    useDictionary({"the", "tea", "ten", "first", "then"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.checkUppercase = true; // "TEH" is asked about too
    frontEnd.documents = {makeDocument(u"case.docx"_s, {text})};
    // Change with the typed text at the first suspect word; the other two forms are asked about
    // separately and left.
    prompts.dialogScripts = {press("PushButton3", typed), press("PushButton1"), press("PushButton1")};

    // The first script types the correction and presses Change. The other two press Ignore.
    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/case.docx"_s), expected);
    QCOMPARE(frontEnd.words.size(), 3);
    QCOMPARE(int(frontEnd.words.constFirst().outcome), outcome);
    // The correction is reported as it was typed, not in the case of any one place.
    QCOMPARE(frontEnd.words.constFirst().correction, typed);
    QCOMPARE(frontEnd.words.constFirst().places, places);
}

void TestSpellCheckRun::changeAllReplacesOncePerDocument()
{
    // "doesn't" is listed, so only "doesn" and "Doesn" are suspect.
    useDictionary({"he", "she", "know", "care", "does", "doesn't", "dose"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.documents = {makeDocument(u"one.docx"_s, {u"he doesn know; she doesn't care; doesn"_s, u"Doesn"_s}),
                          makeDocument(u"two.docx"_s, {u"doesn doesn"_s})};
    // Change All with "doesn't" typed for "doesn". "Doesn" is another word: its place is changed by
    // the same replace-all (letter case ignored, the capital kept), and it is still asked about.
    prompts.dialogScripts = {press("PushButton5", u"doesn't"_s), press("PushButton1")};

    // Change All is pressed for the first "doesn", and Ignore for "Doesn".
    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    // The contraction already in the text is untouched, and no correction is applied twice.
    QCOMPARE(bodyOf(m_outputs + u"/one.docx"_s), u"he doesn't know; she doesn't care; doesn't|Doesn't"_s);
    // two.docx gets the remembered change-all.
    QCOMPARE(bodyOf(m_outputs + u"/two.docx"_s), u"doesn't doesn't"_s);

    QStringList seen;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        seen << u"%1 %2 %3 %4"_s.arg(event.word)
                    .arg(int(event.outcome))
                    .arg(event.places)
                    .arg(event.remembered ? u"remembered"_s : u"asked"_s);
    }
    // Formats one expected event: word, outcome number, places, and whether it was asked or
    // remembered.
    const auto row = [](const char *word, Outcome outcome, int places, const char *how) {
        return u"%1 %2 %3 %4"_s.arg(QLatin1String(word)).arg(int(outcome)).arg(places).arg(QLatin1String(how));
    };
    // Worked: in one.docx the asked change-all changes 3 places, two "doesn" and one "Doesn". The
    // next "doesn" finds none. "Doesn" is still asked and ignored. In two.docx the remembered
    // change-all changes 2 places and the next finds none.
    QCOMPARE(seen, (QStringList{row("doesn", Outcome::Replaced, 3, "asked"),
                                row("doesn", Outcome::NotFound, 0, "remembered"),
                                row("Doesn", Outcome::Ignored, 0, "asked"),
                                row("doesn", Outcome::Replaced, 2, "remembered"),
                                row("doesn", Outcome::NotFound, 0, "remembered")}));
}

void TestSpellCheckRun::reportsOnlyPlacesReallyChanged()
{
    useDictionary({"the", "tea", "ten", "cat", "and", "dog", "end"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.checkUppercase = true; // "TEH" is looked up too
    // Three places: "teh" twice and "TEH".
    frontEnd.documents = {makeDocument(u"places.docx"_s, {u"teh cat and teh dog"_s, u"TEH END"_s})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/places.docx"_s), u"the cat and the dog|THE END"_s);
    // The first "teh" changed all three places; the one after it found nothing left to change.
    // "TEH" alone would be left as a name (capitals after the first letter).
    QCOMPARE(frontEnd.words.size(), 3);
    // The first "teh" replaced all three places in every case.
    QCOMPARE(frontEnd.words.at(0).outcome, Outcome::Replaced);
    QCOMPARE(frontEnd.words.at(0).places, 3);
    QCOMPARE(frontEnd.words.at(1).outcome, Outcome::NotFound);
    QCOMPARE(frontEnd.words.at(1).places, 0);
    // Even with nothing found, the correction is reported.
    QCOMPARE(frontEnd.words.at(1).correction, u"the"_s);
    QCOMPARE(frontEnd.words.at(2).word, u"TEH"_s);
    QCOMPARE(frontEnd.words.at(2).outcome, Outcome::LeftAlone);
    QCOMPARE(frontEnd.words.at(2).left, correction::AutomaticChoice::Left::Name);
    QCOMPARE(frontEnd.words.at(2).places, 0);
}

void TestSpellCheckRun::aWordRepeatedManyTimesIsReplacedOnce()
{
    useDictionary({"the", "tea", "ten", "cat", "sat"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.checkUppercase = true; // "TEH" is looked up too
    // 600 places of one typo in three case forms; the first replace-all changes them all.
    QStringList paragraphs;
    // Worked: 200 paragraphs of three forms each give 600 places.
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        paragraphs << u"Teh cat sat, teh cat, TEH CAT"_s;
        expected << u"The cat sat, the cat, THE CAT"_s;
    }
    frontEnd.documents = {makeDocument(u"repeated.docx"_s, paragraphs)};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/repeated.docx"_s), expected.join(u'|'));
    QCOMPARE(frontEnd.words.size(), 600);
    QCOMPARE(frontEnd.words.at(0).outcome, Outcome::Replaced);
    QCOMPARE(frontEnd.words.at(0).places, 600);
    // "TEH" is left as a name where it stands; the replace-all of "Teh" had changed it already.
    int nothingLeft = 0;
    // Counting from the second event, 399 is the 200 "Teh" and 200 "teh" less the first, which did
    // the replacing. Each of the 200 "TEH" is left as a name.
    int names = 0;
    for (qsizetype i = 1; i < frontEnd.words.size(); ++i) {
        const SuspectWordEvent &event = frontEnd.words.at(i);
        nothingLeft += (event.outcome == Outcome::NotFound && event.places == 0
                        && event.correction.compare(u"the"_s, Qt::CaseInsensitive) == 0) ? 1 : 0;
        names += (event.word == u"TEH"_s && event.outcome == Outcome::LeftAlone) ? 1 : 0;
    }
    QCOMPARE(nothingLeft, 399);
    QCOMPARE(names, 200);
    QCOMPARE(frontEnd.finished.constFirst().outcome, DocumentEvent::Outcome::Saved);
    // The document was saved and no working copy is left.
    QCOMPARE(workingCopies(), QStringList());
}

void TestSpellCheckRun::wordsOnTheUsersListAreNeverSuspect_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("automatic") << true;
    QTest::newRow("dialog") << false;
}

void TestSpellCheckRun::wordsOnTheUsersListAreNeverSuspect()
{
    QFETCH(bool, automatic);
    test::ScriptedPrompts prompts;
    // A fresh speller from the test files, not the default, so the list can be added on top of it.
    const auto base = word::Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                               QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"));
    // Names close to dictionary words: without the list each would be corrected, or asked about.
    const QStringList own{u"Frend"_s, u"Wich"_s, u"helo"_s};
    // Each name must be wrong and have at least two suggestions in the bare dictionary, so the
    // list alone keeps it unchanged.
    for (const QString &word : own)
        QVERIFY(!base->isCorrect(word) && base->suggestions(word).size() >= 2);
    word::Speller::setDefault(word::Speller::withWords(base, own));

    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = automatic;
    // "HELO" and "Helo" are other letter cases of "helo". The test expects neither to be suspect.
    const QString text = u"Frend and Wich say HELO, Helo and helo, then hav a test."_s;
    frontEnd.documents = {makeDocument(u"names.docx"_s, {text})};
    if (!automatic)
        prompts.dialogScripts.push_back(press("PushButton3", u"have"_s)); // hav: typed "have"

    // Automatic mode gets no dialog at all.
    QCOMPARE(runWith(frontEnd, automatic ? nullptr : std::make_unique<gui::Form2CorrectionDialog>().get()),
             SpellCheckRun::Result::Done);

    QCOMPARE(frontEnd.words.size(), 1);
    QCOMPARE(frontEnd.words.constFirst().word, u"hav"_s);
    QCOMPARE(bodyOf(m_outputs + u"/names.docx"_s), u"Frend and Wich say HELO, Helo and helo, then have a test."_s);
    // In dialog mode the one script was used up by "hav".
    QVERIFY(prompts.dialogScripts.empty());
}

void TestSpellCheckRun::dialogShowsTheWordInItsSentence()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    // A sentence with markup-like text: it must show as written, not as markup.
    frontEnd.documents = {makeDocument(u"Report.docx"_s, {u"First line. The <a>dog</a> & hav box is big. Last one."_s})};

    // The script fills these while the box is up, then presses Ignore.
    QString documentText, documentTip, sentenceHtml, sentenceTip, statusWhileUp;
    prompts.dialogScripts.push_back([&](QDialog &dialog) {
        auto &form = static_cast<gui::Form2 &>(dialog);
        documentText = form.documentLabel()->text();
        documentTip = form.documentLabel()->toolTip();
        sentenceHtml = form.sentenceLabel()->text();
        sentenceTip = form.sentenceLabel()->toolTip();
        statusWhileUp = frontEnd.statuses.constLast();
        return press("PushButton1")(dialog);
    });

    QCOMPARE(runWith(frontEnd, std::make_unique<gui::Form2CorrectionDialog>().get()), SpellCheckRun::Result::Done);
    QVERIFY(prompts.dialogScripts.empty());
    QCOMPARE(documentText, u"Report.docx"_s);
    QCOMPARE(documentTip, frontEnd.documents.constFirst());
    // While the box is up, the status names the document and the word.
    QCOMPARE(statusWhileUp, u"Checking Report.docx: hav"_s);
    // The tooltip holds the word's sentence alone as plain text, without the sentences around it.
    QCOMPARE(sentenceTip, u"The <a>dog</a> & hav box is big."_s);
    // In the label the markup-like text is escaped, the word is bold, and "pre" white space keeps
    // the spacing.
    QCOMPARE(sentenceHtml,
             u"<span style=\"white-space:pre\">The &lt;a&gt;dog&lt;/a&gt; &amp; <b>hav</b> box is big.</span>"_s);
}

void TestSpellCheckRun::addToDictionaryWritesTheListAndIgnoresForTheRun()
{
    // Temporary settings, so the user's word list is written to a test location.
    const test::TempSettings settings;
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.documents = {makeDocument(u"one.docx"_s, {u"Ask Frend about hav test."_s}),
                          makeDocument(u"two.docx"_s, {u"Frend can help."_s})};
    prompts.dialogScripts.push_back(press("PushButton7"));            // Frend: Add to Dictionary
    prompts.dialogScripts.push_back(press("PushButton3", u"have"_s)); // hav: typed "have"

    QCOMPARE(runWith(frontEnd, std::make_unique<gui::Form2CorrectionDialog>().get()), SpellCheckRun::Result::Done);

    // The second script went to "hav", so the "Frend" in two.docx never opened the dialog.
    QVERIFY(prompts.dialogScripts.empty()); // the second Frend was not asked about
    // The list holds the added word on a line of its own.
    QCOMPARE(bytesOf(word::UserWordListPath()), QByteArray("Frend\n"));
    QStringList frend;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        if (event.word == u"Frend"_s)
            frend << u"%1:%2"_s.arg(int(event.outcome)).arg(event.remembered);
    }
    // The first "Frend" is asked and ignored (0); the second is ignored from memory (1).
    QCOMPARE(frend, (QStringList{u"%1:0"_s.arg(int(Outcome::Ignored)), u"%1:1"_s.arg(int(Outcome::Ignored))}));
    QCOMPARE(bodyOf(m_outputs + u"/one.docx"_s), u"Ask Frend about have test."_s);
    QCOMPARE(bodyOf(m_outputs + u"/two.docx"_s), u"Frend can help."_s);
}


void TestSpellCheckRun::automaticModeLeavesWhatItCannotTrust()
{
    // "teh" has "tech" and "teth" close by, "Goverment" has "government", and "Snig" has "sing".
    useDictionary({"we", "met", "today", "the", "government", "went", "cat", "sat", "in", "pillow", "open",
                   "document", "tech", "teth", "end", "and", "to", "sing"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    // The text holds names (Zillow, OpenDocumnt), a quoted "Teh", an unknown "qzxv", and typos
    // that do have a trusted choice.
    frontEnd.documents = {makeDocument(u"rule.docx"_s, {u"We met Zillow today. Goverment went. \u201cTeh cat\u201d sat in OpenDocumnt."_s,
                                                       u"Teh end and qzxv to dofument. Snig."_s})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // A capitalised word starting a sentence is corrected as its lower-case form and keeps its
    // capital; names and words without a trusted choice stay ("tech" and "teth" score alike for
    // "teh", and neither is the speller's first).
    QCOMPARE(bodyOf(m_outputs + u"/rule.docx"_s),
             u"We met Zillow today. Government went. \u201cTeh cat\u201d sat in OpenDocumnt.|Teh end and qzxv to document. Sing."_s);
    // Events in text order, each rendered as its reason or as its outcome and correction.
    QStringList seen;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        QVERIFY(event.automatic);
        seen << event.word + u' '
                + (event.outcome == Outcome::LeftAlone ? correction::AutomaticChoice::reasonText(event.left)
                                                       : u"%1 %2"_s.arg(int(event.outcome)).arg(event.correction));
    }
    const QString replaced = QString::number(int(Outcome::Replaced));
    QCOMPARE(seen, (QStringList{u"Zillow left: a name"_s, u"Goverment %1 government"_s.arg(replaced),
                                u"Teh left: two suggestions tie"_s, u"OpenDocumnt left: a name"_s,
                                u"Teh left: two suggestions tie"_s, u"qzxv left: no suggestions"_s,
                                u"dofument %1 document"_s.arg(replaced), u"Snig %1 sing"_s.arg(replaced)}));
    // Worked: 5 left alone are Zillow and OpenDocumnt as names, both "Teh" as ties, and "qzxv"
    // with no suggestions.
    QCOMPARE(m_leftAlone, u"5 left alone: 2 names, 2 ties, 1 no suggestions"_s);
}

void TestSpellCheckRun::automaticModeLeavesNamesLigaturesAndBrokenWords()
{
    // Text as a list of references or a copied typeset page holds it: a name opening an entry
    // (and written inside a sentence elsewhere), a ligature, a word broken at a line's end.
    useDictionary({"broody", "wrote", "the", "first", "study", "see", "et", "al", "concentrations", "were", "high",
                   "cat", "sat"});
    // A numbered reference with a name, a "fi" ligature, a word broken across a line, and the typo
    // "sta".
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    const QString first = u"8. Brody wrote the \ufb01rst study."_s;
    const QString second = u"See Brody et al. The concentra- tions were high. The cat sta."_s;
    frontEnd.documents = {makeDocument(u"typeset.docx"_s, {first, second})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    // Only "sta." becomes "sat."; the ligature and the broken "concentra- tions" stay as they are.
    QCOMPARE(bodyOf(m_outputs + u"/typeset.docx"_s), first + u'|' + QString(second).replace(u"sta."_s, u"sat."_s));
    QCOMPARE(outcomesOf(frontEnd.words), (QStringList{u"Brody left: a name"_s, u"Brody left: a name"_s, u"sta sat"_s}));
}

void TestSpellCheckRun::wordWithoutSuggestionsIsAskedAbout()
{
    useDictionary({"one", "word", "here"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = false;
    frontEnd.documents = {makeDocument(u"none.docx"_s, {u"one qzxv here"_s})};
    QStringList listed;
    bool pickable = true;
    QString inBox;
    prompts.dialogScripts = {[&](QDialog &dialog) {
        auto &form = static_cast<gui::Form2 &>(dialog);
        // Every listed item is read and checked for being enabled.
        for (int i = 0; i < form.lstLdMatches()->count(); ++i) {
            listed << form.lstLdMatches()->item(i)->text();
            pickable = pickable && (form.lstLdMatches()->item(i)->flags() & Qt::ItemIsEnabled);
        }
        inBox = form.Text1()->text();
        // Clicking the place holder does not put it in the box.
        form.lstLdMatches()->setCurrentRow(0);
        // A double-click on the placeholder must not fill the box either.
        emit form.lstLdMatches()->itemClicked(form.lstLdMatches()->item(0));
        emit form.lstLdMatches()->itemDoubleClicked(form.lstLdMatches()->item(0));
        // A note is appended when the box changed, which makes the comparison of inBox fail.
        if (form.Text1()->text() != u"qzxv"_s)
            inBox += u" (changed by the place holder)"_s;
        // Then "word" is typed and Change is pressed.
        return press("PushButton3", u"word"_s)(dialog);
    }};

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    QCOMPARE(listed, QStringList{u"(no suggestions)"_s});
    QVERIFY(!pickable);
    QCOMPARE(inBox, u"qzxv"_s);
    QCOMPARE(bodyOf(m_outputs + u"/none.docx"_s), u"one word here"_s);
    QCOMPARE(frontEnd.words.size(), 1);
    QVERIFY(frontEnd.words.constFirst().suggestions.isEmpty());
    // A typed word replaces the suspect one even though it had no suggestions.
    QCOMPARE(frontEnd.words.constFirst().outcome, Outcome::Replaced);
}

void TestSpellCheckRun::everyStoryIsChecked_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("automatic") << true;
    QTest::newRow("dialog") << false;
}

void TestSpellCheckRun::everyStoryIsChecked()
{
    QFETCH(bool, automatic);
    // One correct word and one misspelling per story.
    useDictionary({"main", "text", "box", "word", "note", "spelling", "header", "format", "footer", "table"});
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    frontEnd.automatic = automatic;
    // Each misspelling stands in one story only.
    test::DocxFixture fixture;
    // The main text has no typo, so only the other stories open the dialog.
    fixture.paragraphs = {u"main text"_s};
    fixture.textBoxes = {u"box wrod"_s};
    fixture.footnotes = {u"note speling"_s};
    fixture.header = u"header fromat"_s;
    fixture.footer = u"footer tabel"_s;
    const QString path = m_inputs + u"/stories.docx"_s;
    QVERIFY(fixture.write(path));
    frontEnd.documents = {path};
    QStringList places;
    // Records the document label, which names the story, then takes the first suggestion.
    const auto change = [&](QDialog &dialog) {
        places << static_cast<gui::Form2 &>(dialog).documentLabel()->text();
        return press("PushButton3", {}, 0)(dialog);
    };
    // Four scripts, one per misspelled story. In automatic mode they stay unused.
    prompts.dialogScripts = {change, change, change, change};

    gui::Form2CorrectionDialog dialog;
    QCOMPARE(runWith(frontEnd, &dialog), SpellCheckRun::Result::Done);

    QStringList words;
    for (const SuspectWordEvent &event : std::as_const(frontEnd.words)) {
        QCOMPARE(event.outcome, Outcome::Replaced);
        words << event.word + u'>' + event.correction;
    }
    QCOMPARE(words, (QStringList{u"wrod>word"_s, u"speling>spelling"_s, u"fromat>format"_s, u"tabel>table"_s}));
    // Each label is the file name, an em dash, then the story's label.
    if (!automatic) {
        QCOMPARE(places, (QStringList{u"stories.docx \u2014 Text box 1"_s, u"stories.docx \u2014 Footnote 1"_s,
                                      u"stories.docx \u2014 Header of section 1"_s,
                                      u"stories.docx \u2014 Footer of section 1"_s}));
    }
    QStringList saved;
    // The saved stories are read back, the main text with an empty label.
    for (const word::StoryText &story : word::ReadDocumentStories(m_outputs + u"/stories.docx"_s))
        saved << story.label + u'=' + story.text;
    QCOMPARE(saved, (QStringList{u"=main text\r\r\r"_s, u"Text box 1=box word\r"_s, u"Footnote 1=note spelling\r"_s,
                                 u"Header of section 1=header format\r"_s, u"Footer of section 1=footer table\r"_s}));
}

void TestSpellCheckRun::unwritableOutputFolderIsRefusedBeforeAnyDocument_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only folder") << QString() << true;
    QTest::newRow("a folder of the kernel's") << u"/proc"_s << false; // takes no file, not even root's
}

void TestSpellCheckRun::unwritableOutputFolderIsRefusedBeforeAnyDocument()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    if (readOnly) {
        // root is not held back by permission bits, so this row could not fail.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        folder = m_outputs;
        // The owner may read and enter the folder but not write to it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = folder;
    frontEnd.documents = {makeDocument(u"a.docx"_s, {u"hav"_s}), makeDocument(u"b.docx"_s, {u"hav"_s})};

    const SpellCheckRun::Result result = runWith(frontEnd);
    if (readOnly)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(result, SpellCheckRun::Result::FolderNotWritable);
    const auto messages = prompts.messages();
    QCOMPARE(messages.size(), 1);
    // The message starts with the folder and a cause in brackets.
    QVERIFY2(messages.at(0).text.startsWith(u"The checked documents cannot be saved into the folder %1 ("_s.arg(folder)),
             qPrintable(messages.at(0).text));
    QVERIFY(messages.at(0).text.endsWith(u"Please select another folder."_s));
    QVERIFY(frontEnd.finished.isEmpty());
    QCOMPARE(workingCopies(), QStringList());
    // Refused before the hourglass is set or any document is started.
    QCOMPARE(frontEnd.pointers, QList<int>()); // not even the hourglass
}

void TestSpellCheckRun::documentOpenInAnotherProgramIsNotSavedOver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<OutputChoice>("choice");
    QTest::addColumn<bool>("whileChecked"); // the lock appears while the document is checked

    // Lock names as other programs make them beside an open document. In the last row the lock
    // appears only during the check.
    QTest::newRow("LibreOffice") << u"Report.docx"_s << u".~lock.Report.docx#"_s << OutputChoice::OriginalFolder << false;
    QTest::newRow("Word, short name") << u"memo.docx"_s << u"~$memo.docx"_s << OutputChoice::OriginalFolder << false;
    // For the "~$" form the rows expect the leading letters dropped: "memo.docx" keeps all of
    // them, "Minutes.docx" loses one and "Quarterly.docx" loses two.
    QTest::newRow("Word, seven letters") << u"Minutes.docx"_s << u"~$inutes.docx"_s << OutputChoice::OriginalFolder << false;
    QTest::newRow("Word, long name") << u"Quarterly.docx"_s << u"~$arterly.docx"_s << OutputChoice::OriginalFolder << false;
    QTest::newRow("output open") << u"Report.docx"_s << u".~lock.Report.docx#"_s << OutputChoice::ChosenFolder << false;
    QTest::newRow("opened meanwhile") << u"Report.docx"_s << u".~lock.Report.docx#"_s << OutputChoice::OriginalFolder << true;
}

void TestSpellCheckRun::documentOpenInAnotherProgramIsNotSavedOver()
{
    QFETCH(QString, name);
    QFETCH(QString, lock);
    QFETCH(OutputChoice, choice);
    QFETCH(bool, whileChecked);
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.choice = choice;
    frontEnd.folder = m_outputs;
    const QString open = makeDocument(name, {u"I hav a car"_s});
    // With a chosen folder the output already exists as a copy of the document, and the lock sits
    // beside that copy.
    const QString target = choice == OutputChoice::ChosenFolder ? m_outputs + u'/' + name : open;
    if (choice == OutputChoice::ChosenFolder)
        QVERIFY(QFile::copy(open, target));
    const QByteArray before = bytesOf(target);
    // The lock goes in the target's folder.
    const QString lockFile = QFileInfo(target).dir().filePath(lock);
    const auto makeLock = [&] {
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone,host,/home/someone;\n");
    };
    if (whileChecked) {
        frontEnd.onStatus = [&](const QString &text) {
            if (text.startsWith(u"Reading "_s + name))
                makeLock();
        };
    } else {
        makeLock();
    }
    frontEnd.documents = {open, makeDocument(u"other.docx"_s, {u"I hav a car"_s})};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bytesOf(target), before);
    // A lock present before the check skips the document. One that appears during the check fails
    // its save.
    QCOMPARE(frontEnd.finished.at(0).outcome,
             whileChecked ? DocumentEvent::Outcome::SaveFailed : DocumentEvent::Outcome::Skipped);
    const auto messages = prompts.messages();
    QCOMPARE(messages.size(), 2);
    // The box names the target and the lock file.
    QVERIFY2(messages.at(0).text.contains(target + u" is open in another program"_s), qPrintable(messages.at(0).text));
    QVERIFY(messages.at(0).text.contains(lock));
    // The other document is saved as usual.
    const QString other = choice == OutputChoice::ChosenFolder ? m_outputs + u"/other.docx"_s : frontEnd.documents.at(1);
    QCOMPARE(bodyOf(other), u"I have a car"_s);
    // Worked: with the lock made during the check, the first document's "hav" was corrected too,
    // giving "2 corrections". Otherwise only the other document's one counts.
    QCOMPARE(messages.at(1).text, u"Done. 1 document saved, 1 failed; %1 correction%2, 0 words left alone."_s
                                      .arg(whileChecked ? 2 : 1)
                                      .arg(whileChecked ? u"s"_s : QString()));
    QCOMPARE(workingCopies(), QStringList());
}

void TestSpellCheckRun::secondDocumentForTheSameOutputIsRefused()
{
    test::ScriptedPrompts prompts;
    TestFrontEnd frontEnd;
    frontEnd.folder = m_outputs;
    const QString first = makeDocument(u"letter.docx"_s, {u"I hav a car"_s});
    QVERIFY(QDir(m_inputs).mkdir(u"old"_s));
    // The same file name in a subfolder, so both documents map to out/letter.docx.
    const QString second = makeDocument(u"old/letter.docx"_s, {u"wich one"_s});
    frontEnd.documents = {first, second};

    QCOMPARE(runWith(frontEnd), SpellCheckRun::Result::Done);

    QCOMPARE(bodyOf(m_outputs + u"/letter.docx"_s), u"I have a car"_s);
    QCOMPARE(frontEnd.finished.at(1).outcome, DocumentEvent::Outcome::Skipped);
    const auto messages = prompts.messages();
    QCOMPARE(messages.size(), 2);
    // The message names the second document, the first, and the output they share.
    QCOMPARE(messages.at(0).text, u"%1: Not checked: %2 would be saved to %3 as well."_s.arg(second, first, m_outputs + u"/letter.docx"_s));
    QCOMPARE(messages.at(1).text, u"Done. 1 document saved, 1 failed; 1 correction, 0 words left alone."_s);
    QCOMPARE(workingCopies(), QStringList());
}

// QTEST_MAIN gives a QApplication, which the correction dialog needs.
QTEST_MAIN(TestSpellCheckRun)
#include "tst_spellcheckrun.moc"
