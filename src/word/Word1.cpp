// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Word1.h"

#include "core/MousePointer.h"
#include "core/Prompts.h"
#include "word/WordApplication.h"

#include <algorithm>

namespace orv::word {

namespace {

void hourglass()
{
    core::MainPointer().setMousePointer(core::PointerHourglass);
}

// The fixed find settings of every replace-all, in the order they are set.
void applyFindSettings(WordFind &find, const QString &strFind, const QString &strReplace)
{
    find.Text = strFind;
    find.Replacement.Text = strReplace;
    find.Forward = true;
    find.Wrap = wdFindContinue;
    find.Format = false;
    find.MatchCase = false;
    find.MatchWholeWord = false; // recorded only: matching is always by words on their own
    find.MatchWildcards = false;
    find.MatchSoundsLike = false;
    find.MatchAllWordForms = false;
}

} // namespace

QString ReadDocumentText(const QString &strPath)
{
    hourglass();
    const std::unique_ptr<WordApplication> word = WordApplication::create();
    hourglass();
    WordDocument &document = word->Documents().Open(strPath);
    hourglass();
    const WordRange range = document.Range();
    hourglass();
    const QString text = range.Text();
    hourglass();
    document.Close();
    hourglass();
    word->Quit();
    hourglass();
    return text;
}

QList<StoryText> ReadDocumentStories(const QString &strPath)
{
    hourglass();
    const std::unique_ptr<WordApplication> word = WordApplication::create();
    WordDocument &document = word->Documents().Open(strPath);
    QList<StoryText> stories;
    if (engine::Document *opened = document.engineDocument()) {
        for (const engine::PlacedStory &placed : opened->stories())
            stories.append({placed.place.label(), placed.story->text(), placed.story->markedSpans()});
    } else {
        stories.append({QString(), document.Range().Text(), {}});
    }
    document.Close();
    word->Quit();
    return stories;
}

std::vector<engine::MarkedSpan> ReadDocumentMarks(const QString &strPath)
{
    const std::unique_ptr<WordApplication> word = WordApplication::create();
    WordDocument &document = word->Documents().Open(strPath);
    std::vector<engine::MarkedSpan> spans;
    if (engine::Document *engineDocument = document.engineDocument())
        spans = engineDocument->mainStory().markedSpans();
    document.Close();
    word->Quit();
    return spans;
}

int ReplaceInDocument(const QString &strPath, const QString &strFind, const QString &strReplace,
                      const std::optional<engine::Revision> &revision, SkippedPlaces *skipped,
                      const engine::MarkFilter &where)
{
    int places = 0;
    const std::unique_ptr<WordApplication> word = WordApplication::create();
    word->Documents().Open(strPath);
    // Set on every call: the engine keeps parsed documents between calls.
    if (engine::Document *document = word->ActiveDocument().engineDocument()) {
        document->setRevision(revision);
        document->setReplaceFilter(where);
    }

    // The main story: the selection lies at its start after opening.
    applyFindSettings(word->Selection().Find(), strFind, strReplace);
    word->Selection().Find().Execute(wdReplaceAll);
    places += word->Selection().Find().ReplacedCount();

    // The text boxes among the floating shapes.
    const int shapeCount = word->ActiveDocument().Shapes().Count();
    for (int i = 1; i <= shapeCount; ++i) {
        if (word->ActiveDocument().Shapes().Item(i).Type() != msoTextBox)
            continue;
        word->ActiveDocument().Shapes().Item(i).Select();
        word->Selection().WholeStory();
        word->Selection().Find().ClearFormatting();
        word->Selection().Find().Replacement.ClearFormatting();
        applyFindSettings(word->Selection().Find(), strFind, strReplace);
        word->Selection().Find().Execute(wdReplaceAll);
        places += word->Selection().Find().ReplacedCount();
    }

    // The header and the footer of the current page, reached through the print view.
    WordView &view = word->ActiveWindow().ActivePane().View();
    const int previousViewType = view.Type();
    view.setType(wdPrintView);
    view.setSeekView(wdSeekCurrentPageHeader);
    applyFindSettings(word->Selection().Find(), strFind, strReplace);
    word->Selection().Find().Execute(wdReplaceAll);
    places += word->Selection().Find().ReplacedCount();
    view.setSeekView(wdSeekCurrentPageFooter);
    applyFindSettings(word->Selection().Find(), strFind, strReplace);
    word->Selection().Find().Execute(wdReplaceAll);
    places += word->Selection().Find().ReplacedCount();
    view.setType(previousViewType);

    // The stories the object model does not reach: footnotes, endnotes, the other headers and footers.
    SkippedPlaces elsewhere;
    if (engine::Document *document = word->ActiveDocument().engineDocument()) {
        std::vector<engine::Story *> reached{&document->mainStory(), document->currentPageHeader(),
                                             document->currentPageFooter()};
        for (engine::Story *box : document->textBoxes())
            reached.push_back(box);
        for (const engine::PlacedStory &placed : document->stories()) {
            if (std::find(reached.begin(), reached.end(), placed.story) != reached.end())
                continue;
            places += placed.story->replaceAll(strFind, strReplace);
            elsewhere.boundControls += placed.story->skippedInBoundControls();
            elsewhere.insertions += placed.story->skippedInInsertions();
            elsewhere.fields += placed.story->skippedInFields();
        }
    }

    // The changes stay in memory as the working copy's document; SaveDocumentAs writes them, once.
    word->ActiveDocument().HoldChanges();
    if (skipped) {
        *skipped = SkippedPlaces{word->boundControlsSkipped() + elsewhere.boundControls,
                                 word->insertionsSkipped() + elsewhere.insertions,
                                 word->fieldsSkipped() + elsewhere.fields};
    }
    word->Quit();
    return places;
}

void SaveDocumentAs(const QString &strPath, const core::SaveTarget &target)
{
    const std::unique_ptr<WordApplication> word = WordApplication::create();
    word->Documents().Open(strPath);
    word->Application().setDisplayAlerts(false);
    word->ActiveDocument().SaveAs(target, engine::Document::Compression::Full);
    word->Quit();
}

bool CanCreateWordInstance()
{
    const std::unique_ptr<WordApplication> word = WordApplication::create();
    try {
        word->Quit();
    } catch (...) {
        // a failing Quit does not matter to the probe
    }
    return true;
}

QString WordInstanceErrorText()
{
    const QString gap = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Error 842001. A normal instance of Word could not be created.") + gap
        + QStringLiteral("1. Please make sure Word is installed on this computer.") + gap
        + QStringLiteral("2. Please open Word normally and make sure a blank document opens immediately without any "
                         "interrupting window (such as an Word file recovery window).")
        + gap
        + QStringLiteral("3. Please make sure that when you double-click on a DOC or DOCX file that Word opens "
                         "normally without any interrupting messages.")
        + gap
        + QStringLiteral("4. All versions of Word are supported by this software except for the rare Word Starter "
                         "and Student editions.");
}

void TestWordInstance(void (*endProgram)())
{
    bool created = false;
    try {
        created = CanCreateWordInstance();
    } catch (...) {
        created = false; // the probe skips failing steps without a message
    }
    if (!created) {
        core::MsgBox(WordInstanceErrorText());
        endProgram();
    }
}

} // namespace orv::word
