// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/CheckSpelling.h"
#include "word/DocumentSession.h"
#include "word/Speller.h"
#include "support/TestHelpers.h"

#include "core/ErrorReport.h"
#include "core/MousePointer.h"

#include <QTest>

using namespace orv;
using namespace orv::word;
using namespace Qt::StringLiterals;

using orv::test::failureOf;

namespace {

// A story that records each replace-all and replaces case-insensitively in its text, so a test sees
// which story changed and in what order. skipped: what it reports left alone, per reason.
class FakeStory : public engine::Story
{
public:
    // log is held by reference and must outlive the story. FakeDocument declares log before its
    // stories for this reason.
    FakeStory(QString name, QStringList &log, QString text) : m_name(std::move(name)), m_log(log), m_text(std::move(text)) {}
    QString text() const override { return m_text; }
    // Logs the name and changes the text before it throws when fails is set. A failing story
    // therefore counts as reached and is left half-changed, which the discard test relies on. The
    // count is taken case-insensitively, so "teh main, teh\r" yields 2.
    int replaceAll(const QString &find, const QString &replacement) override
    {
        m_log.append(m_name);
        const int count = int(m_text.count(find, Qt::CaseInsensitive));
        m_text.replace(find, replacement, Qt::CaseInsensitive);
        if (fails)
            throw core::Failure(u"the story could not be changed"_s);
        return count;
    }
    // The three skip counts are whatever the test stored in skipped. The session is expected to
    // add them up over all stories.
    int skippedInBoundControls() const override { return skipped.boundControls; }
    int skippedInInsertions() const override { return skipped.insertions; }
    int skippedInFields() const override { return skipped.fields; }

    bool fails = false;
    SkippedPlaces skipped;

private:
    QString m_name;
    QStringList &m_log;
    QString m_text;
};

class FakeDocument : public engine::Document
{
public:
    QStringList log; // the stories replaced in, in order
    // Members are constructed in declaration order, so log already exists when each story binds
    // its reference to it.
    FakeStory main{u"main"_s, log, u"teh main, teh\r"_s};
    FakeStory box{u"box"_s, log, u"box\r"_s};
    FakeStory note{u"note"_s, log, u"teh note\r"_s};
    FakeStory header{u"header"_s, log, u"teh header\r"_s};
    std::optional<engine::Revision> revision;
    engine::MarkFilter filter;
    QStringList savedTo;
    QList<Compression> compressions;

    QString formatName() const override { return u"fake"_s; }
    engine::Story &mainStory() override { return main; }
    std::vector<engine::Story *> textBoxes() override { return {&box}; }
    engine::Story *currentPageHeader() override { return &header; }
    engine::Story *currentPageFooter() override { return nullptr; }
    // The engine's order: the note comes before the header, unlike the first page's own order.
    std::vector<engine::PlacedStory> stories() override
    {
        using K = engine::StoryPlace::Kind;
        // Worked through: "teh" occurs twice in main, never in box, once in note and once in
        // header.
        return {{{K::MainText}, &main}, {{K::TextBox, {}, 1}, &box}, {{K::Footnote, {}, 1}, &note},
                {{K::Header, {}, 1}, &header}};
    }
    // Recorded so the test can see the revision and filter the session passed on, and that a later
    // call with none clears them.
    void setRevision(std::optional<engine::Revision> r) override { revision = std::move(r); }
    void setReplaceFilter(engine::MarkFilter f) override { filter = std::move(f); }
    bool isModified() const override { return false; }
    // A path containing "unwritable" throws a failure naming the path. Only successful saves are
    // recorded, along with their compression.
    void saveAs(const core::SaveTarget &target, Compression compression) override
    {
        if (target.path().contains(u"unwritable"_s))
            throw core::Failure(u"\"%1\" cannot be written: disk full"_s.arg(target.path()));
        savedTo.append(target.path());
        compressions.append(compression);
    }
};

// Every open returns the same document, so a test can inspect it after the session ends. held and
// discarded record what the session did with the path when it closed.
class FakeSource : public DocumentSource
{
public:
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
    QStringList held, discarded;

    // A path containing "broken" throws, so the test can check that a failed open names the file.
    std::shared_ptr<engine::Document> open(const QString &path) override
    {
        if (path.contains(u"broken"_s))
            throw core::Failure(u"\"%1\" is not a word-processor document"_s.arg(path));
        return document;
    }
    // Forwards to the document's saveAs, so the fake document's failures reach the session.
    void save(const QString &, const std::shared_ptr<engine::Document> &opened, const core::SaveTarget &target,
              engine::Document::Compression compression) override
    {
        opened->saveAs(target, compression);
    }
    void discard(const QString &path, const std::shared_ptr<engine::Document> &) override { discarded.append(path); }
    void hold(const QString &path, const std::shared_ptr<engine::Document> &) override { held.append(path); }
};

} // namespace

class TestDocumentSession : public QObject
{
    Q_OBJECT

private slots:
    void replaceEverywhereGoesThroughEveryStory();
    void aChangeInAnyStoryIsKept_data();
    void aChangeInAnyStoryIsKept();
    void aFailedReplaceIsDiscarded();
    void saveAsAndItsFailures();
    void checkSpellingCollectsSuggestions_data();
    void checkSpellingCollectsSuggestions();
};

// Expected totals: places 4, from main 2, box 0, note 1 and header 1. The skip counts are summed
// per reason across stories: bound controls 1+0, insertions 0+3, fields 2+0. Every story is
// visited in the stories() order.
void TestDocumentSession::replaceEverywhereGoesThroughEveryStory()
{
    const auto source = std::make_shared<FakeSource>();
    FakeDocument &document = *source->document;
    // The SkippedPlaces aggregate fields are boundControls, insertions and fields, in that order,
    // as the checks below read them.
    document.main.skipped = {1, 0, 2};
    document.header.skipped = {0, 3, 0};
    const engine::Revision revision{u"Editor"_s, QDateTime::currentDateTimeUtc()};
    // This filter accepts only fr-FR. The session must hand it to the document unchanged.
    const engine::MarkFilter onlyFrench = [](const QString &language) { return language == u"fr-FR"_s; };

    DocumentSession session(source, u"/docs/a.docx"_s);
    QCOMPARE(session.stories().size(), 4);
    QCOMPARE(session.stories().at(2).label, u"Footnote 1"_s);
    const DocumentSession::Replaced replaced = session.replaceEverywhere(u"teh"_s, u"the"_s, revision, onlyFrench);

    QCOMPARE(document.log, (QStringList{u"main"_s, u"box"_s, u"note"_s, u"header"_s}));
    QCOMPARE(replaced.places, 4);
    QCOMPARE(replaced.skipped.boundControls, 1);
    QCOMPARE(replaced.skipped.insertions, 3);
    QCOMPARE(replaced.skipped.fields, 2);
    QVERIFY(document.revision);
    QCOMPARE(document.revision->author, u"Editor"_s);
    QVERIFY(document.filter && document.filter(u"fr-FR"_s) && !document.filter(u"en-US"_s));
    QCOMPARE(session.mainText(), u"the main, the\r"_s);

    // The next replace-all without a revision or a filter clears both: the engine keeps documents.
    document.log.clear();
    session.replaceEverywhere(u"box"_s, u"bix"_s, std::nullopt);
    QVERIFY(!document.revision);
    QVERIFY(!document.filter);
    // An empty word changes nothing and reaches no story.
    document.log.clear();
    QCOMPARE(session.replaceEverywhere(QString(), u"x"_s, std::nullopt).places, 0);
    QVERIFY(document.log.isEmpty());
}

void TestDocumentSession::aChangeInAnyStoryIsKept_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("changes");
    QTest::newRow("in the main text") << u"main"_s << true;
    // A correction only in a note must reach the saved document like one in the main text.
    QTest::newRow("only in a note") << u"note"_s << true;
    QTest::newRow("nowhere") << u"absent"_s << false;
}

// The session lives in an inner scope so that its destruction after keep() runs before the checks.
// A changed document is expected to be held. An unchanged one is neither held nor discarded.
void TestDocumentSession::aChangeInAnyStoryIsKept()
{
    QFETCH(QString, word);
    QFETCH(bool, changes);
    const auto source = std::make_shared<FakeSource>();
    {
        DocumentSession session(source, u"/docs/a.docx"_s);
        QCOMPARE(session.replaceEverywhere(word, u"x"_s, std::nullopt).places > 0, changes);
        session.keep();
    }
    QCOMPARE(source->held, changes ? QStringList{u"/docs/a.docx"_s} : QStringList());
    QVERIFY(source->discarded.isEmpty());
}

// The note story throws partway through. The session is then destroyed without keep(), and the
// half-changed document must be discarded, not held.
void TestDocumentSession::aFailedReplaceIsDiscarded()
{
    const auto source = std::make_shared<FakeSource>();
    source->document->note.fails = true;
    {
        DocumentSession session(source, u"/docs/a.docx"_s);
        // failureOf runs the call and returns the failure's description, or an empty string if
        // none was thrown.
        const QString description = failureOf([&] { session.replaceEverywhere(u"teh"_s, u"the"_s, std::nullopt); });
        QCOMPARE(description, u"the story could not be changed"_s);
        // The stories after the failing one were not reached.
        QCOMPARE(source->document->log, (QStringList{u"main"_s, u"box"_s, u"note"_s}));
    }
    // Half-changed: the shared source forgets it rather than hand it to the next session.
    QCOMPARE(source->discarded, QStringList{u"/docs/a.docx"_s});
    QVERIFY(source->held.isEmpty());
}

// One good save, a save to a failing path, and a save with no path. Only the first is recorded.
// Because a save succeeded, ending the session discards nothing.
void TestDocumentSession::saveAsAndItsFailures()
{
    const auto source = std::make_shared<FakeSource>();
    {
        DocumentSession session(source, u"/docs/a.docx"_s);
        session.replaceEverywhere(u"teh"_s, u"the"_s, std::nullopt);
        session.saveAs(u"/out/a.docx"_s, engine::Document::Compression::Full);
        const QString unwritable = failureOf([&] {
            session.saveAs(u"/unwritable/a.docx"_s, engine::Document::Compression::Full);
        });
        QVERIFY2(unwritable.contains(u"/unwritable/a.docx"_s) && unwritable.contains(u"disk full"_s),
                 qPrintable(unwritable));
        // With no target path, the failure must name the session's own document path so the user
        // can see which file is meant.
        const QString unnamed = failureOf([&] { session.saveAs(QString(), engine::Document::Compression::Full); });
        QVERIFY2(unnamed.contains(u"/docs/a.docx"_s), qPrintable(unnamed));
    }
    QCOMPARE(source->document->savedTo, QStringList{u"/out/a.docx"_s});
    QCOMPARE(source->document->compressions, QList{engine::Document::Compression::Full});
    QVERIFY(source->discarded.isEmpty()); // saved: nothing to forget

    // The constructor opens the document, so a broken path throws before any session exists.
    const QString broken = failureOf([&] { DocumentSession(source, u"/docs/broken.docx"_s); });
    QVERIFY2(broken.contains(u"/docs/broken.docx"_s), qPrintable(broken));
}

void TestDocumentSession::checkSpellingCollectsSuggestions_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("suspect");
    QTest::newRow("misspelt") << u"teh"_s << true;
    QTest::newRow("correct") << u"the"_s << false;
}

// collected starts with "earlier" to show that CheckSpelling appends rather than replaces. The
// return value is the number of appended suggestions, which is zero for a correct word.
void TestDocumentSession::checkSpellingCollectsSuggestions()
{
    QFETCH(QString, word);
    QFETCH(bool, suspect);
    const auto speller = Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                            QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"));
    // The pointer is set to the default first, so the final check shows that CheckSpelling puts
    // the pointer back as it found it.
    core::MainPointer().setMousePointer(core::PointerDefault);
    QStringList collected{u"earlier"_s};
    const int n = CheckSpelling(*speller, word, collected);

    QCOMPARE(n > 0, suspect);
    QCOMPARE(collected.size(), n + 1);
    QCOMPARE(collected.mid(1), speller->suggestions(word)); // appended, in the speller's order
    if (suspect)
        QVERIFY(collected.contains(u"the"_s));
    QCOMPARE(core::MainPointer().mousePointer(), int(core::PointerDefault)); // put back
}

QTEST_GUILESS_MAIN(TestDocumentSession)
#include "tst_documentsession.moc"
