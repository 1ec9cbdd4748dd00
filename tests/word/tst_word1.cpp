// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Word1.h"
#include "support/TestHelpers.h"

#include "word/Speller.h"
#include "word/DocumentSource.h"
#include "engine/Document.h"

#include "support/DocxFixture.h"
#include "support/OdtFixture.h"
#include "support/ScriptedPrompts.h"
#include "core/ErrorReport.h"
#include "core/MousePointer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::word;
using orv::test::DocxFixture;
using orv::test::OdtFixture;

using orv::test::failureOf;

namespace {

// Tests ReadDocumentText, ReplaceInDocument, SaveDocumentAs and ReadDocumentStories on .docx and
// .odt files built by fixtures. A replace-all does not write the document. Its changes are held in
// memory for the file's path, later calls on that path see them, and SaveDocumentAs writes them to
// another file, which the tests read back through the engine. Held changes give way when the file
// on disk is replaced or the engine document source discards them. A default speller is installed
// once for the whole class, and every file lives in one temporary folder shared by all tests.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


// Every story's text, read straight from the engine: main, text boxes, header, footer.
struct Stories
{
    // Each stays empty when the document has no such story.
    QString main, header, footer;
    // The text of each text box, in the engine's order.
    QStringList boxes;
};

// Opens the file through the engine directly rather than through the functions under test, so it
// checks what the saved file holds, apart from any changes held for a path.
Stories readStories(const QString &path)
{
    const auto doc = engine::openDocument(path);
    Stories s;
    s.main = doc->mainStory().text();
    for (engine::Story *box : doc->textBoxes())
        s.boxes.append(box->text());
    // Only the current page's header and footer are read; a null story leaves its field empty.
    if (engine::Story *h = doc->currentPageHeader())
        s.header = h->text();
    if (engine::Story *f = doc->currentPageFooter())
        s.footer = f->text();
    return s;
}

} // namespace

class TestWord1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsTheMainStoryWithTheHourglass();
    void replacesInEveryStory_data();
    void replacesInEveryStory();
    void replacesInADocumentWithoutExtras();
    void aCorrectionOnlyInANoteReachesTheSave();
    void seesAFileChangedBetweenCalls();
    void saveAsReplacesTheTargetAndKeepsTheSource();
    void heldChangesFollowTheFile_data();
    void heldChangesFollowTheFile();
    void failuresNameTheDocument_data();
    void failuresNameTheDocument();

private:
    // Shared by every test and data row, so tests that reuse a file name rewrite the file before
    // using it.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestWord1::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Installed before the first test and removed in cleanupTestCase, so every test runs with this
    // speller as the default.
    Speller::setDefault(Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                           QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic")));
}

void TestWord1::cleanupTestCase()
{
    Speller::setDefault(nullptr);
}

void TestWord1::readsTheMainStoryWithTheHourglass()
{
    DocxFixture fixture;
    fixture.paragraphs = {QStringLiteral("Hello world."), QString(), QStringLiteral("Second line")};
    fixture.textBoxes = {QStringLiteral("boxed words")};
    fixture.header = QStringLiteral("header words");
    fixture.footer = QStringLiteral("footer words");
    const QString file = path(QStringLiteral("read.docx"));
    QVERIFY(fixture.write(file));
    const QByteArray before = fileBytes(file);

    // Set to the default first, so an hourglass seen afterwards can only have come from
    // ReadDocumentText.
    orv::core::MainPointer().setMousePointer(orv::core::PointerDefault);
    const QString text = ReadDocumentText(file);
    // The anchor paragraph of the text box is an empty paragraph of the main story.
    QCOMPARE(text, DocxFixture::storyText(fixture.paragraphs + QStringList{QString()}));
    // The hourglass is still showing after the call returns.
    QCOMPARE(orv::core::MainPointer().mousePointer(), int(orv::core::PointerHourglass));
    // Reading must not write the file.
    QCOMPARE(fileBytes(file), before);
}

void TestWord1::replacesInEveryStory_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("perStory"); // places changed in each of the five stories

    // One case, added below once for each format.
    struct Row
    {
        const char *name;
        QString find, replacement, before, after;
        int perStory;
    };
    const QString teh = QStringLiteral("teh");
    const QString the = QStringLiteral("the");
    // A row counts a match only where the find text stands alone as a word of prose. The rows with
    // 0 keep it joined to letters, accented or Greek ones included, to digits, to apostrophes
    // inside a name, or inside an address, path or file name. Hyphens, brackets, quotes, tabs and
    // no-break spaces still separate words, and the match's case carries over, as in Teh to The.
    const Row rows[] = {
        {"lower case", teh, the, QStringLiteral("see teh cat"), QStringLiteral("see the cat"), 1},
        {"capitalised match", teh, the, QStringLiteral("Teh cat"), QStringLiteral("The cat"), 1},
        {"capitals", teh, the, QStringLiteral("TEH CAT"), QStringLiteral("THE CAT"), 1},
        {"every occurrence", teh, the, QStringLiteral("teh, teh; teh."), QStringLiteral("the, the; the."), 3},
        {"absent", teh, the, QStringLiteral("nothing here"), QStringLiteral("nothing here"), 0},
        // Words on their own only, whatever the find settings say.
        {"inside a longer word", QStringLiteral("wich"), QStringLiteral("which"), QStringLiteral("a sandwich wich"),
         QStringLiteral("a sandwich which"), 1},
        {"next to digits", QStringLiteral("wich"), QStringLiteral("which"), QStringLiteral("2wich3"),
         QStringLiteral("2wich3"), 0},
        {"prose punctuation and hyphens", teh, the, QStringLiteral("teh. (teh) \u00abteh\u00bb teh-teh e.g. teh"),
         QStringLiteral("the. (the) \u00abthe\u00bb the-the e.g. the"), 6},
        {"quotes are no contraction", teh, the, QStringLiteral("'teh' \u2018teh\u2019 students' teh"),
         QStringLiteral("'the' \u2018the\u2019 students' the"), 3},
        {"no-break space and tab", teh, the, QStringLiteral("teh\u00a0teh\tteh"), QStringLiteral("the\u00a0the\tthe"), 3},
        {"contraction", QStringLiteral("isn"), QStringLiteral("is n"), QStringLiteral("isn't, couldn\u2019t isn"),
         QStringLiteral("isn't, couldn\u2019t is n"), 1},
        {"name with apostrophes", QStringLiteral("Brien"), QStringLiteral("Brie"), QStringLiteral("O'Brien's rock'n'roll"),
         QStringLiteral("O'Brien's rock'n'roll"), 0},
        {"accented letter after", QStringLiteral("caf"), QStringLiteral("cafe"), QStringLiteral("Caf\u00e9 caf\u00e9"),
         QStringLiteral("Caf\u00e9 caf\u00e9"), 0},
        {"accented letter inside", QStringLiteral("ngstr"), QStringLiteral("angstr"),
         QStringLiteral("\u00c5ngstr\u00f6m na\u00efve fa\u00e7ade"), QStringLiteral("\u00c5ngstr\u00f6m na\u00efve fa\u00e7ade"), 0},
        {"Greek letter after", teh, the, QStringLiteral("teh\u03bb"), QStringLiteral("teh\u03bb"), 0},
        {"web address", QStringLiteral("www"), QStringLiteral("waw"), QStringLiteral("see https://www.example.org/teh"),
         QStringLiteral("see https://www.example.org/teh"), 0},
        {"word in a web address", teh, the, QStringLiteral("see https://www.example.org/teh"),
         QStringLiteral("see https://www.example.org/teh"), 0},
        {"e-mail address", teh, the, QStringLiteral("mail teh@example.org"), QStringLiteral("mail teh@example.org"), 0},
        {"paths", QStringLiteral("srv"), QStringLiteral("surv"), QStringLiteral("/srv/share C:\\srv"),
         QStringLiteral("/srv/share C:\\srv"), 0},
        {"file name", QStringLiteral("xls"), QStringLiteral("x ls"), QStringLiteral("budget.xls"),
         QStringLiteral("budget.xls"), 0},
        {"letters and digits", QStringLiteral("Xbox"), QStringLiteral("X box"), QStringLiteral("Xbox360"),
         QStringLiteral("Xbox360"), 0},
        {"code with digits", teh, the, QStringLiteral("GR-2024-teh"), QStringLiteral("GR-2024-teh"), 0},
        {"digit in the token", QStringLiteral("b"), QStringLiteral("be"), QStringLiteral("item 3b"),
         QStringLiteral("item 3b"), 0},
    };
    // Rows are named like "docx: lower case", so each case runs once per format.
    for (const QString &format : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        for (const Row &row : rows) {
            QTest::addRow("%s: %s", qPrintable(format), row.name)
                << format << row.find << row.replacement << row.before << row.after << row.perStory;
        }
    }
}

void TestWord1::replacesInEveryStory()
{
    QFETCH(QString, format);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, perStory);
    // A second paragraph with no match checks that only the matching text changes.
    const QStringList paragraphs{before, QStringLiteral("plain")};
    const QString file = path(QStringLiteral("replace.") + format);
    if (format == QLatin1String("docx")) {
        DocxFixture fixture;
        fixture.paragraphs = paragraphs;
        // Two boxes plus header and footer: with the main story, five stories each hold the before
        // text once.
        fixture.textBoxes = {QStringLiteral("box: ") + before, QStringLiteral("other box: ") + before};
        fixture.header = QStringLiteral("head: ") + before;
        fixture.footer = QStringLiteral("foot: ") + before;
        QVERIFY(fixture.write(file));
    } else {
        // LibreOffice's two kinds of text box: a drawn shape and a frame.
        OdtFixture fixture;
        fixture.paragraphs = paragraphs;
        // Each odt fixture also gets two boxes, one of each kind, so both formats have five
        // stories.
        fixture.shapeBoxes = {QStringLiteral("box: ") + before};
        fixture.frameBoxes = {QStringLiteral("other box: ") + before};
        fixture.header = QStringLiteral("head: ") + before;
        fixture.footer = QStringLiteral("foot: ") + before;
        QVERIFY(fixture.write(file));
    }

    const QByteArray fileBefore = fileBytes(file);
    // Each of the five stories holds the before text once, so the total is five times the
    // per-story count; the every-occurrence row gives 5 times 3, that is 15.
    QCOMPARE(ReplaceInDocument(file, find, replacement), 5 * perStory);
    // The changes are held in memory for the file and written by the save elsewhere, once.
    QCOMPARE(fileBytes(file), fileBefore);
    // Saved under another name in the same folder.
    const QString saved = path(QStringLiteral("saved-") + QFileInfo(file).fileName());
    SaveDocumentAs(file, saved);
    const Stories s = readStories(saved);
    // The two empty paragraphs after the text stand for the anchors of the two text boxes, as in
    // the first test, and this holds for both formats.
    QCOMPARE(s.main, DocxFixture::storyText({after, QStringLiteral("plain"), QString(), QString()}));
    QCOMPARE(s.boxes, (QStringList{DocxFixture::storyText({QStringLiteral("box: ") + after}),
                                   DocxFixture::storyText({QStringLiteral("other box: ") + after})}));
    QCOMPARE(s.header, DocxFixture::storyText({QStringLiteral("head: ") + after}));
    QCOMPARE(s.footer, DocxFixture::storyText({QStringLiteral("foot: ") + after}));
    // The reader on the saved file gives the same text as the engine's main story, so it reads the
    // main story only.
    QCOMPARE(ReadDocumentText(saved), s.main);
}

void TestWord1::replacesInADocumentWithoutExtras()
{
    DocxFixture fixture;
    fixture.paragraphs = {QStringLiteral("teh only story")};
    const QString file = path(QStringLiteral("plain.docx"));
    QVERIFY(fixture.write(file));
    // The count is not checked; the test is that a document with no boxes, header or footer goes
    // through replace and save.
    ReplaceInDocument(file, QStringLiteral("teh"), QStringLiteral("the"));
    SaveDocumentAs(file, path(QStringLiteral("plain-saved.docx")));
    const Stories s = readStories(path(QStringLiteral("plain-saved.docx")));
    QCOMPARE(s.main, DocxFixture::storyText({QStringLiteral("the only story")}));
    QVERIFY(s.boxes.isEmpty());
    QVERIFY(s.header.isEmpty() && s.footer.isEmpty());
}

void TestWord1::aCorrectionOnlyInANoteReachesTheSave()
{
    DocxFixture fixture;
    fixture.paragraphs = {QStringLiteral("plain words")};
    fixture.footnotes = {QStringLiteral("teh note")};
    const QString file = path(QStringLiteral("note.docx"));
    QVERIFY(fixture.write(file));

    // The main story has no "teh", so the single match is the one in the footnote.
    QCOMPARE(ReplaceInDocument(file, QStringLiteral("teh"), QStringLiteral("the")), 1);
    // The next call opens the document again: it must get the corrected note, not the file's.
    QCOMPARE(ReplaceInDocument(file, QStringLiteral("plain"), QStringLiteral("simple")), 1);
    const QString saved = path(QStringLiteral("note-saved.docx"));
    SaveDocumentAs(file, saved);

    QStringList texts;
    // readStories does not read footnotes, so ReadDocumentStories is used to find the note.
    for (const StoryText &story : ReadDocumentStories(saved))
        texts << story.text;
    QVERIFY2(texts.join(u'|').contains(QStringLiteral("the note")), qPrintable(texts.join(u'|')));
    QVERIFY(!texts.join(u'|').contains(QStringLiteral("teh")));
    // The main story comes first and carries the second replacement.
    QVERIFY(texts.first().startsWith(QStringLiteral("simple words")));
}

void TestWord1::seesAFileChangedBetweenCalls()
{
    const QString file = path(QStringLiteral("changing.docx"));
    DocxFixture first;
    first.paragraphs = {QStringLiteral("first version")};
    QVERIFY(first.write(file));
    // Read twice before the change, so the read after it shows that new content is not answered
    // with what the earlier reads returned.
    QCOMPARE(ReadDocumentText(file), DocxFixture::storyText(first.paragraphs));
    QCOMPARE(ReadDocumentText(file), DocxFixture::storyText(first.paragraphs));
    // Same size, new content: written through a new file renamed over the old one, as editors save.
    DocxFixture second;
    second.paragraphs = {QStringLiteral("other version")};
    QVERIFY(second.write(file + QStringLiteral(".new")));
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(file);
    QVERIFY(QFile::rename(file + QStringLiteral(".new"), file));
    QCOMPARE(ReadDocumentText(file), DocxFixture::storyText(second.paragraphs));
}

void TestWord1::saveAsReplacesTheTargetAndKeepsTheSource()
{
    DocxFixture fixture;
    fixture.paragraphs = {QStringLiteral("teh words to keep")};
    const QString source = path(QStringLiteral("source.docx"));
    const QString target = path(QStringLiteral("target.docx"));
    QVERIFY(fixture.write(source));
    // The source now has changes held in memory, while its bytes are still the fixture's.
    ReplaceInDocument(source, QStringLiteral("teh"), QStringLiteral("the"));
    const QByteArray sourceBytes = fileBytes(source);
    QVERIFY(QFile(target).open(QIODevice::WriteOnly)); // an existing, unrelated file
    orv::test::ScriptedPrompts prompts;

    SaveDocumentAs(source, target);

    // The save under another name leaves the source file's bytes as they were.
    QCOMPARE(fileBytes(source), sourceBytes);
    QCOMPARE(readStories(target).main, DocxFixture::storyText({QStringLiteral("the words to keep")}));
    QVERIFY(prompts.records.isEmpty()); // replaced without a question
    // The changed document went to the target, as a save under another name does in a word
    // processor; the source is its file again, and a replace in the target does not reach it.
    ReplaceInDocument(target, QStringLiteral("words"), QStringLiteral("letters"));
    // The source reads as its file again: the held teh-to-the change went with the save to the
    // target.
    QCOMPARE(ReadDocumentText(source), DocxFixture::storyText({QStringLiteral("teh words to keep")}));
    QCOMPARE(ReadDocumentText(target), DocxFixture::storyText({QStringLiteral("the letters to keep")}));
}

void TestWord1::heldChangesFollowTheFile_data()
{
    QTest::addColumn<QString>("then");     // what happens after the replace-alls
    QTest::addColumn<QString>("expected"); // the text ReadDocumentText gives afterwards
    // With no later event, the read returns both held replacements.
    QTest::newRow("read again") << QStringLiteral("nothing") << QStringLiteral("the cat which sat");
    // The file on disk was replaced, so its new text is read and the held changes are not applied
    // to it.
    QTest::newRow("file replaced meanwhile") << QStringLiteral("replace file") << QStringLiteral("teh dog wich ran");
    // Discarded, so the read goes back to the unchanged file.
    QTest::newRow("discarded") << QStringLiteral("discard") << QStringLiteral("teh cat wich sat");
}

void TestWord1::heldChangesFollowTheFile()
{
    QFETCH(QString, then);
    QFETCH(QString, expected);
    DocxFixture fixture;
    fixture.paragraphs = {QStringLiteral("teh cat wich sat")};
    const QString file = path(QStringLiteral("held.docx"));
    QVERIFY(fixture.write(file));
    const QByteArray before = fileBytes(file);

    // Two replace-alls add up in memory; the file is not written.
    QCOMPARE(ReplaceInDocument(file, QStringLiteral("teh"), QStringLiteral("the")), 1);
    QCOMPARE(ReplaceInDocument(file, QStringLiteral("wich"), QStringLiteral("which")), 1);
    // Two replacements, and the file's bytes are still the fixture's.
    QCOMPARE(fileBytes(file), before);

    if (then == QLatin1String("replace file")) {
        // Another program saves the file (same size, new content): its text wins over the held one.
        DocxFixture other;
        other.paragraphs = {QStringLiteral("teh dog wich ran")};
        QVERIFY(other.write(file + QStringLiteral(".new")));
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(file + QStringLiteral(".new"), file));
    } else if (then == QLatin1String("discard")) {
        // Drops the changes held for this path, so the next read goes back to the file.
        EngineDocumentSource()->discard(file, nullptr);
    }
    QCOMPARE(ReadDocumentText(file), DocxFixture::storyText({expected}));

    // The save under another name writes what the reader saw.
    const QString saved = path(QStringLiteral("held-saved.docx"));
    SaveDocumentAs(file, saved);
    QCOMPARE(readStories(saved).main, DocxFixture::storyText({expected}));
    // Discarded at the end because every row uses held.docx, so nothing is still held for that
    // path when the next row writes it again.
    EngineDocumentSource()->discard(file, nullptr);
}

void TestWord1::failuresNameTheDocument_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("file");     // the document the operation gets
    QTest::addColumn<QString>("named");    // what the description must name
    QTest::newRow("read, missing file") << QStringLiteral("read") << QStringLiteral("missing.docx")
                                        << QStringLiteral("missing.docx");
    QTest::newRow("read, not a document") << QStringLiteral("read") << QStringLiteral("text.docx")
                                          << QStringLiteral("text.docx");
    QTest::newRow("replace, not a document") << QStringLiteral("replace") << QStringLiteral("text.docx")
                                             << QStringLiteral("text.docx");
    // The save's target lies in a folder that does not exist, so its description must name that
    // folder.
    QTest::newRow("save into a missing folder") << QStringLiteral("save") << QStringLiteral("good.docx")
                                                << QStringLiteral("no-such-folder");
}

void TestWord1::failuresNameTheDocument()
{
    QFETCH(QString, operation);
    QFETCH(QString, file);
    QFETCH(QString, named);
    {
        // A file with a .docx name but plain text content, written again by every row.
        QFile text(path(QStringLiteral("text.docx")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some text, not a package");
    }
    DocxFixture good;
    good.paragraphs = {QStringLiteral("teh good one")};
    QVERIFY(good.write(path(QStringLiteral("good.docx"))));
    // Kept to show that the failed operation left its input as it was; for the missing file, both
    // reads give an empty array.
    const QByteArray before = fileBytes(path(file));

    const QString target = path(QStringLiteral("no-such-folder/out.docx"));
    const QString description = failureOf([&] {
        if (operation == QLatin1String("read"))
            ReadDocumentText(path(file));
        else if (operation == QLatin1String("replace"))
            ReplaceInDocument(path(file), QStringLiteral("teh"), QStringLiteral("the"));
        else
            SaveDocumentAs(path(file), target);
    });
    // The description must name the file or folder involved, so the failure can be traced to its
    // document.
    QVERIFY2(description.contains(named), qPrintable(description));
    QCOMPARE(fileBytes(path(file)), before); // the document is as it was
    // The failed save leaves nothing at the target.
    QVERIFY(!QFile::exists(target));
}

QTEST_MAIN(TestWord1)
#include "tst_word1.moc"
