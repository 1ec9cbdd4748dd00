// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CorrectionMemory.h"
#include "run/WorkingCopy.h"

#include "support/DocxFixture.h"
#include "word/Word1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::run;
using namespace Qt::StringLiterals;

// Tests the per-run and per-document memory of answers, and the removal of working copies tied to
// a parsed document.
class TestCorrectionMemory : public QObject
{
    Q_OBJECT

private slots:
    void answersHoldForTheRunPerLanguage();
    void replaceAllsHoldForOneDocument_data();
    void replaceAllsHoldForOneDocument();
    void workingCopyGoesWithItsParsedDocument();
};

// Run answers are keyed by language and exact word. changedAllHere records a change-all for the
// current document only.
void TestCorrectionMemory::answersHoldForTheRunPerLanguage()
{
    CorrectionMemory memory;
    // An ignore is stored as IgnoreMarker and must read back as that same string.
    memory.rememberForRun(u"fr_FR"_s, u"le"_s, IgnoreMarker());
    memory.rememberForRun(u"en_US"_s, u"teh"_s, u"the"_s);
    memory.changedAllHere(u"en_US"_s, u"teh"_s, SuspectWordEvent::Outcome::Replaced);

    QCOMPARE(memory.answerForRun(u"fr_FR"_s, u"le"_s), std::optional<QString>(IgnoreMarker()));
    // Another language, another letter case: not the same word.
    QVERIFY(!memory.answerForRun(u"en_US"_s, u"le"_s));
    // Only "teh" was stored, so the capitalised form finds nothing.
    QVERIFY(!memory.answerForRun(u"en_US"_s, u"Teh"_s));
    // The change-all for "teh" was recorded under en_US, so French finds none.
    QVERIFY(!memory.changeAllHere(u"fr_FR"_s, u"teh"_s));

    // A new document forgets what was done in the last one, not the run's answers.
    memory.startDocument();
    // After startDocument the change-all is gone, while the run answer for the same word survives.
    QVERIFY(!memory.changeAllHere(u"en_US"_s, u"teh"_s));
    QCOMPARE(memory.answerForRun(u"en_US"_s, u"teh"_s), std::optional<QString>(u"the"_s));
}

void TestCorrectionMemory::replaceAllsHoldForOneDocument_data()
{
    // The stored replacement is always en_US "Teh" to "the". A lookup matches with any letter case
    // of the word, but needs the same language and the same lower-case correction.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("lowerForm");
    QTest::addColumn<bool>("done");
    QTest::newRow("the same") << u"en_US"_s << u"teh"_s << u"the"_s << true;
    QTest::newRow("another letter case of the word") << u"en_US"_s << u"TEH"_s << u"the"_s << true;
    QTest::newRow("another correction") << u"en_US"_s << u"teh"_s << u"tea"_s << false;
    QTest::newRow("another language") << u"en_GB"_s << u"teh"_s << u"the"_s << false;
}

void TestCorrectionMemory::replaceAllsHoldForOneDocument()
{
    QFETCH(QString, language);
    QFETCH(QString, word);
    QFETCH(QString, lowerForm);
    QFETCH(bool, done);
    CorrectionMemory memory;
    word::SkippedPlaces skipped;
    skipped.insertions = 2;
    // Recorded as 3 places changed with 2 insertions skipped. A matching lookup must hand both
    // counts back.
    memory.replaced(u"en_US"_s, u"Teh"_s, u"the"_s, {3, skipped});

    const auto first = memory.replacedHere(language, word, lowerForm);
    QCOMPARE(first.has_value(), done);
    if (done) {
        QCOMPARE(first->placesChanged, 3);
        QCOMPARE(first->skipped.insertions, 2);
    }
    memory.startDocument();
    // startDocument clears the replacements in every row, so even the matching row finds nothing
    // afterwards.
    QVERIFY(!memory.replacedHere(language, word, lowerForm));
}

void TestCorrectionMemory::workingCopyGoesWithItsParsedDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"copy.docx"_s);
    // The same fixture is written twice at one path, so the second read can be compared with the
    // first content.
    test::DocxFixture fixture;
    fixture.paragraphs = {u"teh words"_s};
    QVERIFY(fixture.write(path));
    {
        // This object only gets a path. setMade is never called, so its destruction must leave the
        // file in place.
        WorkingCopyFile notMade;
        notMade.setPath(path);
    }
    QVERIFY(QFile::exists(path)); // not made by the object: not its to remove

    {
        WorkingCopyFile copy;
        copy.setPath(path);
        // setMade makes the file the object's own, so leaving the scope removes it. The replace in
        // between parses the file and holds it, which the later check relies on.
        copy.setMade();
        QCOMPARE(word::ReplaceInDocument(path, u"teh"_s, u"the"_s), 1); // held in memory for the copy
    }
    QVERIFY(!QFile::exists(path));
    // A new file at that name is read afresh, not taken for the held one.
    QVERIFY(fixture.write(path));
    // If the held, replaced document were reused, the text would read "the words". The fresh file
    // still says "teh words".
    QCOMPARE(word::ReadDocumentText(path), test::DocxFixture::storyText(fixture.paragraphs));
}

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestCorrectionMemory)
#include "tst_correctionmemory.moc"
