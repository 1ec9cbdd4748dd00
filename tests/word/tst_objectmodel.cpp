// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/CheckSpelling.h"
#include "support/TestHelpers.h"
#include "word/WordApplication.h"

#include "core/ErrorReport.h"
#include "core/MousePointer.h"

#include <QTest>

using namespace orv;
using namespace orv::word;

using orv::test::failureOf;

namespace {

// A story that records each replace-all; it replaces case-insensitively in its text so tests can
// see which story changed.
class FakeStory : public engine::Story
{
public:
    // Records each call as "find>replacement", so a test sees both which story was searched and
    // with what strings. This fake has no failure and no skip counts.
    explicit FakeStory(QString text) : m_text(std::move(text)) {}
    QString text() const override { return m_text; }
    int replaceAll(const QString &find, const QString &replacement) override
    {
        calls.append(find + QLatin1Char('>') + replacement);
        const int count = int(m_text.count(find, Qt::CaseInsensitive));
        m_text.replace(find, replacement, Qt::CaseInsensitive);
        return count;
    }
    QStringList calls;

private:
    QString m_text;
};

// All five stories contain "teh". The two flags let a test remove the header and footer or the
// text boxes.
class FakeDocument : public engine::Document
{
public:
    FakeStory main{QStringLiteral("teh main\r")};
    FakeStory box1{QStringLiteral("teh box one\r")};
    FakeStory box2{QStringLiteral("teh box two\r")};
    FakeStory header{QStringLiteral("teh header\r")};
    FakeStory footer{QStringLiteral("teh footer\r")};
    bool hasHeaderAndFooter = true;
    bool hasBoxes = true;
    QStringList savedTo;
    QList<Compression> compressions;

    QString formatName() const override { return QStringLiteral("fake"); }
    engine::Story &mainStory() override { return main; }
    // box1 and box2 come back in that order. Shapes().Item(1) is expected to reach box1.
    std::vector<engine::Story *> textBoxes() override
    {
        if (!hasBoxes)
            return {};
        return {&box1, &box2};
    }
    engine::Story *currentPageHeader() override { return hasHeaderAndFooter ? &header : nullptr; }
    engine::Story *currentPageFooter() override { return hasHeaderAndFooter ? &footer : nullptr; }
    bool isModified() const override { return false; }
    void saveAs(const orv::core::SaveTarget &target, Compression compression) override
    {
        const QString &path = target.path();
        if (path.contains(QLatin1String("unwritable")))
            throw orv::core::Failure(QStringLiteral("\"%1\" cannot be written: disk full").arg(path));
        savedTo.append(path);
        compressions.append(compression);
    }
};

// Every open records the path and returns the same next document, so all documents in one test
// share it. save records the path only after saveAs returns, so a failed save leaves savedPaths
// empty. failuresNameTheDocument relies on this.
class FakeSource : public DocumentSource
{
public:
    std::shared_ptr<FakeDocument> next = std::make_shared<FakeDocument>();
    QStringList opened, savedPaths, discarded;

    std::shared_ptr<engine::Document> open(const QString &path) override
    {
        if (path.contains(QLatin1String("broken")))
            throw orv::core::Failure(QStringLiteral("\"%1\" is not a word-processor document").arg(path));
        opened.append(path);
        return next;
    }
    void save(const QString &, const std::shared_ptr<engine::Document> &document, const orv::core::SaveTarget &target,
              engine::Document::Compression compression) override
    {
        document->saveAs(target, compression);
        savedPaths.append(target.path());
    }
    void discard(const QString &path, const std::shared_ptr<engine::Document> &) override { discarded.append(path); }
};

// Each call loads a fresh speller from the en_TEST files, so spellers from separate calls share no
// cache.
std::shared_ptr<const Speller> testSpeller()
{
    return Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                              QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"));
}


// The baseline of settings that replace-all accepts. The failure tests switch on one extra option
// on top of it.
void setFindSettings(WordFind &find)
{
    find.Text = QStringLiteral("teh");
    find.Replacement.Text = QStringLiteral("the");
    find.Forward = true;
    find.Wrap = wdFindContinue;
    find.MatchWholeWord = false;
}

} // namespace

// Drives the object-model facade over fake documents: selecting stories through shapes and seek
// views, find options, one-based collections, document lifetime, saving, quitting, and the
// CheckSpelling helper.
class TestObjectModel : public QObject
{
    Q_OBJECT

private slots:
    void replaceAllReachesTheSelectedStory_data();
    void replaceAllReachesTheSelectedStory();
    void missingHeaderAndFooterAreSkipped();
    void unsupportedFindsFailAndChangeNothing_data();
    void unsupportedFindsFailAndChangeNothing();
    void headerViewNeedsThePrintView();
    void collectionsCountFromOne();
    void commandsNeedAnOpenDocument();
    void saveAsWritesAndRenamesTheDocument();
    void failuresNameTheDocument();
    void unsavedChangesAreDiscarded_data();
    void unsavedChangesAreDiscarded();
    void quitEndsTheInstance();
    void checkSpellingCollectsSuggestions_data();
    void checkSpellingCollectsSuggestions();
    void checkSpellingFailureKeepsTheHourglass();
};

// route is a comma-separated list of steps. "boxN" selects shape N and its whole story. header,
// footer and main set the seek view. An empty route keeps the selection that opening gives, which
// is the main text.
void TestObjectModel::replaceAllReachesTheSelectedStory_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("story"); // the one story that must have been searched
    QTest::newRow("selection after opening") << QString() << QStringLiteral("main");
    QTest::newRow("second text box") << QStringLiteral("box2") << QStringLiteral("box2");
    QTest::newRow("first text box") << QStringLiteral("box1") << QStringLiteral("box1");
    QTest::newRow("header view") << QStringLiteral("header") << QStringLiteral("header");
    QTest::newRow("footer view") << QStringLiteral("footer") << QStringLiteral("footer");
    QTest::newRow("back to the main document") << QStringLiteral("header,main") << QStringLiteral("main");
}

// Exactly one story may be searched; every other story must show no calls. For example, the route
// "header,main" seeks the header and then returns, so only main sees teh>the.
void TestObjectModel::replaceAllReachesTheSelectedStory()
{
    QFETCH(QString, route);
    QFETCH(QString, story);
    auto source = std::make_shared<FakeSource>();
    FakeDocument &doc = *source->next;
    const auto word = WordApplication::create(testSpeller(), source);
    word->Documents().Open(QStringLiteral("/tmp/a.docx"));
    for (const QString &step : route.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("box"))) {
            // mid(3) takes the number after "box". Shape numbers start at 1.
            word->ActiveDocument().Shapes().Item(step.mid(3).toInt()).Select();
            word->Selection().WholeStory();
        } else {
            const int seek = step == QLatin1String("header") ? wdSeekCurrentPageHeader
                : step == QLatin1String("footer")            ? wdSeekCurrentPageFooter
                                                             : wdSeekMainDocument;
            word->ActiveWindow().ActivePane().View().setSeekView(seek);
        }
    }
    setFindSettings(word->Selection().Find());
    QVERIFY(word->Selection().Find().Execute(wdReplaceAll));

    const QMap<QString, FakeStory *> stories = {{QStringLiteral("main"), &doc.main},
                                                {QStringLiteral("box1"), &doc.box1},
                                                {QStringLiteral("box2"), &doc.box2},
                                                {QStringLiteral("header"), &doc.header},
                                                {QStringLiteral("footer"), &doc.footer}};
    // QMap iterates in key order, and the failing key is printed, so a failure names the story
    // that got a wrong call list.
    for (auto it = stories.cbegin(); it != stories.cend(); ++it) {
        const QStringList expected = it.key() == story ? QStringList{QStringLiteral("teh>the")} : QStringList{};
        QVERIFY2(it.value()->calls == expected, qPrintable(it.key()));
    }
}

// With no header, footer or boxes, the seek view still reports the requested view. Replace-all
// returns false there, and it does not fall back to the main text.
void TestObjectModel::missingHeaderAndFooterAreSkipped()
{
    auto source = std::make_shared<FakeSource>();
    source->next->hasHeaderAndFooter = false;
    source->next->hasBoxes = false;
    const auto word = WordApplication::create(testSpeller(), source);
    word->Documents().Open(QStringLiteral("/tmp/plain.docx"));
    QCOMPARE(word->ActiveDocument().Shapes().Count(), 0);
    WordView &view = word->ActiveWindow().ActivePane().View();
    for (int seek : {int(wdSeekCurrentPageHeader), int(wdSeekCurrentPageFooter)}) {
        view.setSeekView(seek);
        QCOMPARE(view.SeekView(), seek);
        setFindSettings(word->Selection().Find());
        QVERIFY(!word->Selection().Find().Execute(wdReplaceAll));
    }
    QVERIFY(source->next->main.calls.isEmpty());
}

// Each row turns on one option that replace-all refuses. The last two rows keep the baseline
// options but ask for no replacement or a single one, and the failure must then name "Replace".
void TestObjectModel::unsupportedFindsFailAndChangeNothing_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("replace");
    QTest::newRow("MatchCase") << QStringLiteral("MatchCase") << int(wdReplaceAll);
    QTest::newRow("MatchWildcards") << QStringLiteral("MatchWildcards") << int(wdReplaceAll);
    QTest::newRow("MatchSoundsLike") << QStringLiteral("MatchSoundsLike") << int(wdReplaceAll);
    QTest::newRow("MatchAllWordForms") << QStringLiteral("MatchAllWordForms") << int(wdReplaceAll);
    QTest::newRow("Format") << QStringLiteral("Format") << int(wdReplaceAll);
    QTest::newRow("find without replacing") << QStringLiteral("Replace") << int(wdReplaceNone);
    QTest::newRow("replace one") << QStringLiteral("Replace") << 1;
}

// The failure must name both the offending option and the document's path, and no story may be
// searched.
void TestObjectModel::unsupportedFindsFailAndChangeNothing()
{
    QFETCH(QString, setting);
    QFETCH(int, replace);
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    word->Documents().Open(QStringLiteral("/tmp/settings.docx"));
    WordFind &find = word->Selection().Find();
    setFindSettings(find);
    find.MatchCase = setting == QLatin1String("MatchCase");
    find.MatchWildcards = setting == QLatin1String("MatchWildcards");
    find.MatchSoundsLike = setting == QLatin1String("MatchSoundsLike");
    find.MatchAllWordForms = setting == QLatin1String("MatchAllWordForms");
    find.Format = setting == QLatin1String("Format");
    const QString description = failureOf([&] { find.Execute(replace); });
    QVERIFY2(description.contains(setting), qPrintable(description));
    QVERIFY2(description.contains(QLatin1String("/tmp/settings.docx")), qPrintable(description));
    QVERIFY(source->next->main.calls.isEmpty());
}

// Documents open in the print view. The normal view refuses the header seek. Leaving the print
// view while in the header drops back to the main text, so the next replace-all reaches main once
// and the header never.
void TestObjectModel::headerViewNeedsThePrintView()
{
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    word->Documents().Open(QStringLiteral("/tmp/view.docx"));
    WordView &view = word->ActiveWindow().ActivePane().View();
    QCOMPARE(view.Type(), int(wdPrintView));
    view.setType(wdNormalView);
    QVERIFY(!failureOf([&] { view.setSeekView(wdSeekCurrentPageHeader); }).isEmpty());
    view.setType(wdPrintView);
    view.setSeekView(wdSeekCurrentPageHeader);
    // Leaving the print view leaves the header too.
    view.setType(wdNormalView);
    QCOMPARE(view.SeekView(), int(wdSeekMainDocument));
    setFindSettings(word->Selection().Find());
    word->Selection().Find().Execute(wdReplaceAll);
    QCOMPARE(source->next->main.calls.size(), 1);
    QVERIFY(source->next->header.calls.isEmpty());
}

// Shapes holds the two text boxes. Spelling suggestions are numbered from 1 too, and item 1 is the
// speller's first suggestion. Index 0 and one past Count must fail.
void TestObjectModel::collectionsCountFromOne()
{
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    WordDocument &doc = word->Documents().Open(QStringLiteral("/tmp/shapes.docx"));
    QCOMPARE(doc.Shapes().Count(), 2);
    QCOMPARE(doc.Shapes().Item(1).Type(), int(msoTextBox));
    QVERIFY(!failureOf([&] { doc.Shapes().Item(0); }).isEmpty());
    QVERIFY(!failureOf([&] { doc.Shapes().Item(3); }).isEmpty());

    const SpellingSuggestions list = word->GetSpellingSuggestions(QStringLiteral("teh"));
    QVERIFY(list.Count() >= 1);
    QCOMPARE(list.Item(1).Name(), testSpeller()->suggestions(QStringLiteral("teh")).first());
    QVERIFY(!failureOf([&] { list.Item(0); }).isEmpty());
    QVERIFY(!failureOf([&] { list.Item(list.Count() + 1); }).isEmpty());
}

// With no document open, ActiveDocument, Selection and GetSpellingSuggestions all fail. Add
// creates an empty scratch document whose text is a single "\r" and makes it active. After Close,
// the reference still exists, but using it fails with a message about being closed.
void TestObjectModel::commandsNeedAnOpenDocument()
{
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    QCOMPARE(word->Documents().Count(), 0);
    QVERIFY(failureOf([&] { word->ActiveDocument(); }).contains(QLatin1String("no document is open")));
    QVERIFY(!failureOf([&] { word->Selection(); }).isEmpty());
    QVERIFY(!failureOf([&] { word->GetSpellingSuggestions(QStringLiteral("teh")); }).isEmpty());

    WordDocument &scratch = word->Documents().Add();
    QCOMPARE(word->Documents().Count(), 1);
    QCOMPARE(&word->ActiveDocument(), &scratch);
    QCOMPARE(scratch.Range().Text(), QStringLiteral("\r"));
    QVERIFY(word->GetSpellingSuggestions(QStringLiteral("teh")).Count() > 0);
    // A new document has no format to be saved in.
    QVERIFY(failureOf([&] { scratch.SaveAs(QStringLiteral("/tmp/new.docx")); }).contains(QLatin1String("/tmp/new.docx")));
    scratch.Close(wdDoNotSaveChanges);
    QCOMPARE(word->Documents().Count(), 0);
    QVERIFY(failureOf([&] { scratch.Range(); }).contains(QLatin1String("closed")));
}

// Without an explicit compression SaveAs uses Full. FullName follows the last successful save, so
// it ends at /tmp/work.docx.
void TestObjectModel::saveAsWritesAndRenamesTheDocument()
{
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    WordDocument &doc = word->Documents().Open(QStringLiteral("/tmp/in.docx"));
    doc.SaveAs(QStringLiteral("/tmp/out.docx"));
    doc.SaveAs(QStringLiteral("/tmp/work.docx"), engine::Document::Compression::Fast);
    QCOMPARE(source->next->savedTo, (QStringList{QStringLiteral("/tmp/out.docx"), QStringLiteral("/tmp/work.docx")}));
    QCOMPARE(source->next->compressions,
             (QList<engine::Document::Compression>{engine::Document::Compression::Full, engine::Document::Compression::Fast}));
    QCOMPARE(source->savedPaths, source->next->savedTo);
    QCOMPARE(doc.FullName(), QStringLiteral("/tmp/work.docx"));
}

// A failed open adds no document. A failed save keeps the old FullName and reaches no recorded
// save.
void TestObjectModel::failuresNameTheDocument()
{
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    QVERIFY(failureOf([&] { word->Documents().Open(QStringLiteral("/tmp/broken.docx")); })
                .contains(QLatin1String("/tmp/broken.docx")));
    QCOMPARE(word->Documents().Count(), 0);
    WordDocument &doc = word->Documents().Open(QStringLiteral("/tmp/fine.docx"));
    const QString description = failureOf([&] { doc.SaveAs(QStringLiteral("/tmp/unwritable/out.docx")); });
    QVERIFY2(description.contains(QLatin1String("/tmp/unwritable/out.docx")), qPrintable(description));
    QCOMPARE(doc.FullName(), QStringLiteral("/tmp/fine.docx")); // still the file it came from
    QVERIFY(source->savedPaths.isEmpty());
}

// The changes are discarded only when a replace-all changed the document and it was not saved,
// whether the ending is Close, Quit or dropping the instance.
void TestObjectModel::unsavedChangesAreDiscarded_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("end"); // close, quit or release (the instance dropped without Quit)
    QTest::addColumn<bool>("discarded");
    QTest::newRow("changed, closed") << true << false << QStringLiteral("close") << true;
    QTest::newRow("changed, quit") << true << false << QStringLiteral("quit") << true;
    QTest::newRow("changed, released after a failure") << true << false << QStringLiteral("release") << true;
    QTest::newRow("changed and saved") << true << true << QStringLiteral("quit") << false;
    QTest::newRow("nothing replaced") << false << false << QStringLiteral("close") << false;
}

void TestObjectModel::unsavedChangesAreDiscarded()
{
    QFETCH(bool, replace);
    QFETCH(bool, save);
    QFETCH(QString, end);
    QFETCH(bool, discarded);
    auto source = std::make_shared<FakeSource>();
    // The instance is not const, so the "release" ending can reset it without calling Quit.
    auto word = WordApplication::create(testSpeller(), source);
    WordDocument &doc = word->Documents().Open(QStringLiteral("/tmp/d.docx"));
    if (replace) {
        setFindSettings(word->Selection().Find());
        QVERIFY(word->Selection().Find().Execute(wdReplaceAll));
    }
    if (save)
        doc.SaveAs(QStringLiteral("/tmp/d.docx"));
    if (end == QLatin1String("close"))
        doc.Close();
    else if (end == QLatin1String("quit"))
        word->Quit();
    else
        word.reset();
    QCOMPARE(source->discarded, discarded ? QStringList{QStringLiteral("/tmp/d.docx")} : QStringList{});
}

// Quit with wdDoNotSaveChanges closes both documents, saving nothing. Afterwards Documents() fails
// with a message about quitting, and a second Quit fails as well.
void TestObjectModel::quitEndsTheInstance()
{
    auto source = std::make_shared<FakeSource>();
    const auto word = WordApplication::create(testSpeller(), source);
    word->setVisible(false);
    QVERIFY(!word->Visible());
    word->Documents().Open(QStringLiteral("/tmp/a.docx"));
    word->Documents().Add();
    QCOMPARE(word->Documents().Count(), 2);
    word->Quit(wdDoNotSaveChanges);
    QVERIFY(word->hasQuit());
    QVERIFY(source->next->savedTo.isEmpty());
    QVERIFY(failureOf([&] { word->Documents(); }).contains(QLatin1String("quit")));
    QVERIFY(!failureOf([&] { word->Quit(); }).isEmpty());
}

void TestObjectModel::checkSpellingCollectsSuggestions_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("correct word") << QStringLiteral("the");
    QTest::newRow("misspelt word") << QStringLiteral("recieve");
    QTest::newRow("capitalised misspelling") << QStringLiteral("Teh");
    QTest::newRow("no suggestion at all") << QStringLiteral("qzxqzxqzx");
}

// The suggestions are fetched once before counting so they are cached. CheckSpelling must then add
// exactly those, after "earlier", and leave the custom pointer alone. It opens and closes its own
// scratch document, with no further suggest() calls.
void TestObjectModel::checkSpellingCollectsSuggestions()
{
    QFETCH(QString, word);
    auto source = std::make_shared<FakeSource>();
    const auto speller = testSpeller();
    const auto app = WordApplication::create(speller, source);
    const QStringList expected = speller->suggestions(word); // may be a cached answer
    orv::core::MainPointer().setMousePointer(orv::core::PointerCustom);
    const int callsBefore = speller->suggestCalls();

    QStringList collection{QStringLiteral("earlier")};
    const int n = CheckSpelling(*app, word, collection);

    QCOMPARE(n, int(expected.size()));
    QCOMPARE(collection, QStringList{QStringLiteral("earlier")} + expected);
    QCOMPARE(orv::core::MainPointer().mousePointer(), int(orv::core::PointerCustom));
    QCOMPARE(app->Documents().Count(), 0); // the scratch document is closed
    QCOMPARE(speller->suggestCalls(), callsBefore); // the n + 1 lookups came from the cache

    // A fresh misspelling costs exactly one suggest() however many suggestions it has.
    const QString fresh = word + QStringLiteral("xq");
    // The word with "xq" appended was never looked up, so the cache cannot answer it. The one
    // extra suggest() call must serve all of its suggestions.
    QStringList freshCollection;
    const int m = CheckSpelling(*app, fresh, freshCollection);
    QCOMPARE(speller->suggestCalls(), callsBefore + 1);
    QCOMPARE(m, int(freshCollection.size()));
}

// On an instance that has quit, CheckSpelling fails. The pointer is expected to stay on the
// hourglass it set, not go back to the default, and nothing may be appended.
void TestObjectModel::checkSpellingFailureKeepsTheHourglass()
{
    auto source = std::make_shared<FakeSource>();
    const auto app = WordApplication::create(testSpeller(), source);
    app->Quit(wdDoNotSaveChanges);
    orv::core::MainPointer().setMousePointer(orv::core::PointerDefault);
    QStringList collection;
    QVERIFY(!failureOf([&] { CheckSpelling(*app, QStringLiteral("teh"), collection); }).isEmpty());
    QCOMPARE(orv::core::MainPointer().mousePointer(), int(orv::core::PointerHourglass));
    QVERIFY(collection.isEmpty());
}

QTEST_GUILESS_MAIN(TestObjectModel)
#include "tst_objectmodel.moc"
