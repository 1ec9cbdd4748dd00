// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/DocumentListModel.h"
#include "core/ErrorReport.h"
#include "core/Settings.h"
#include "doclist/Samples.h"
#include "support/ScriptedPrompts.h"
#include "support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// The key passed to every scramble and unscramble call below, taken from doclist::SampleListKey.
const QString Key = QString::fromUtf16(doclist::SampleListKey);

// Creates the parent folders and an empty file, which is closed when file leaves scope.
void makeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList entries(const doclist::DocumentListModel &list)
{
    QStringList texts;
    for (int i = 1; i <= list.count(); ++i)
        texts.append(list.entryText(i));
    return texts;
}

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// The exact question every load of the samples must ask.
const QString Question = u"Would you like this software to open the folder where these sample files are stored "
                         u"(so that you can view them before working with them)?"_s;

} // namespace

// Tests of the reversible scrambling used to store the list of sample files, and of recording and
// loading that list through settings and scripted prompts.
class SamplesTest : public QObject
{
    Q_OBJECT

private slots:
    void scrambleKnownValues_data();
    void scrambleKnownValues();
    void roundTrip_data();
    void roundTrip();
    void tooLongTextOverflows();
    void loadTwiceAddsEachOnce();
    void alreadyListedAndDeletedSamples();
    void withoutSamplesFolder();
};

void SamplesTest::scrambleKnownValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrambled");
    // 'a' (97) + 't' (116) = 213.
    QTest::newRow("plain byte") << u"a"_s << u"\u00D5"_s;
    // 'ÿ' is C3 BF: 195 + 't' = 311 - 255 = 56 ('8'); 191 + 'e' (101) = 292 - 255 = 37 ('%').
    QTest::newRow("wraps past 255") << u"\u00FF"_s << u"8%"_s;
    // The key repeats after eight bytes: the ninth byte meets 't' again.
    QTest::newRow("key repeats") << u"AAAAAAAAA"_s
                                 << u"\u00B5\u00A6\u00A2\u00AD\u00A3\u00AA\u00B3\u00A5\u00B5"_s;
    // An empty text scrambles to an empty one.
    QTest::newRow("empty") << QString() << QString();
}

void SamplesTest::scrambleKnownValues()
{
    QFETCH(QString, text);
    QFETCH(QString, scrambled);
    QCOMPARE(doclist::ScrambleText(text, Key), scrambled);
    // Each pair is checked both ways, so the scramble must be reversible.
    QCOMPARE(doclist::UnscrambleText(scrambled, Key), text);
}

void SamplesTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII paths") << u"/opt/orvanite/Samples/a.docx|/opt/orvanite/Samples/b.docx"_s;
    QTest::newRow("Latin-1 and beyond") << u"/home/Zoë/Café Newsletter.docx|/home/用户/文档.docx"_s;
    // Continuation bytes 0x8C..0xAA scramble to control characters: they must survive the store too.
    QTest::newRow("control-character codes") << u"\u030C\u0329\u00AA\u0100\u0800\uFFFD😀"_s;
}

void SamplesTest::roundTrip()
{
    QFETCH(QString, text);
    TempSettings settings;
    const QString scrambled = doclist::ScrambleText(text, Key);
    // One output character per UTF-8 byte: the two-byte ë in Zoë gives two characters.
    QCOMPARE(scrambled.size(), text.toUtf8().size());
    for (const QChar c : scrambled)
        QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);

    // Written to and read back from the settings, so the characters must survive storage.
    core::SaveSetting(u"Snapshot"_s, scrambled);
    QCOMPARE(doclist::UnscrambleText(core::GetSetting(u"Snapshot"_s, QString()), Key), text);
}

void SamplesTest::tooLongTextOverflows()
{
    // Exactly ScrambleLimit characters of x, one byte each, are accepted and give as many
    // characters.
    QCOMPARE(doclist::ScrambleText(QString(doclist::ScrambleLimit, u'x'), Key).size(), doclist::ScrambleLimit);
    try {
        doclist::ScrambleText(QString(doclist::ScrambleLimit + 1, u'x'), Key);
        QFAIL("a text over the limit must raise Overflow");
    } catch (const core::Failure &failure) {
        // The failure must carry number 6.
        QCOMPARE(failure.number(), 6);
    }
}

void SamplesTest::loadTwiceAddsEachOnce()
{
    TempSettings settings;
    ScriptedPrompts prompts;
    QTemporaryDir program;
    const QString samples = program.filePath(u"Samples"_s);
    // Names with non-ASCII characters pass through the scrambled store.
    const QStringList files{samples + u"/Café Newsletter.docx"_s, samples + u"/Reise – Bericht.docx"_s,
                            samples + u"/plain.docx"_s};
    for (const QString &file : files)
        makeFile(file);

    doclist::RecordSampleList(program.path());
    QVERIFY(!core::GetSetting(u"Snapshot"_s, QString()).isEmpty());
    QVERIFY(!core::GetSetting(u"Snapshot"_s, QString()).contains(u"plain"_s)); // stored scrambled

    doclist::DocumentListModel list;
    // Answers are used in order, one per prompt: No for the first load, Yes for the second.
    prompts.messageAnswers = {core::MsgAnswer::No, core::MsgAnswer::Yes};
    doclist::LoadSampleFiles(list, program.path());
    QCOMPARE(toSet(entries(list)), toSet(files));
    // A second load adds nothing, since all three files are listed already.
    doclist::LoadSampleFiles(list, program.path());
    QCOMPARE(list.count(), 3);

    // The question comes at every press; Yes opens the samples folder.
    const QList<PromptRecord> messages = prompts.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).text, Question);
    QCOMPARE(messages.at(0).buttons, core::MsgButtons::YesNo);
    QCOMPARE(messages.at(0).icon, core::MsgIcon::None);
    QCOMPARE(messages.at(0).title, QString());
    QCOMPARE(prompts.records.last().kind, PromptRecord::OpenUrl);
    // Yes opened the samples folder, given as a local URL with its trailing separator.
    QCOMPARE(prompts.records.last().url, QUrl::fromLocalFile(samples + u'/'));

    // With no program to open folders, the user is told where the samples are.
    prompts.openUrlAnswer = false;
    prompts.messageAnswers = {core::MsgAnswer::Yes};
    doclist::LoadSampleFiles(list, program.path());
    // Instead of opening the folder, a message gives its path after two carriage returns.
    QCOMPARE(prompts.records.constLast().kind, PromptRecord::Message);
    QCOMPARE(prompts.records.constLast().text,
             u"No program to open the Samples folder was found on this computer. You find it here:\r\r"_s + samples + u'/');
}

void SamplesTest::alreadyListedAndDeletedSamples()
{
    TempSettings settings;
    ScriptedPrompts prompts;
    QTemporaryDir program;
    const QString kept = program.filePath(u"Samples/kept.docx"_s);
    const QString listed = program.filePath(u"Samples/listed.docx"_s);
    const QString deleted = program.filePath(u"Samples/deleted.docx"_s);
    for (const QString &file : {kept, listed, deleted})
        makeFile(file);
    doclist::RecordSampleList(program.path());
    // Removed after recording, so the recorded list names a file that no longer exists.
    QVERIFY(QFile::remove(deleted));

    // Recorded once: a sample added later is never loaded.
    makeFile(program.filePath(u"Samples/later.docx"_s));

    doclist::DocumentListModel list;
    // Already listed, so the load must not add it a second time.
    list.AddDocument(listed);
    doclist::LoadSampleFiles(list, program.path());
    QCOMPARE(toSet(entries(list)), (QSet<QString>{listed, kept}));
    QCOMPARE(list.count(), 2);
    // No message is shown for the deleted sample.
    QCOMPARE(prompts.messages().size(), 1); // only the question
}

void SamplesTest::withoutSamplesFolder()
{
    TempSettings settings;
    ScriptedPrompts prompts;
    QTemporaryDir program;

    // Before any recording the stored value reads as "False", which names no file.
    doclist::DocumentListModel list;
    doclist::LoadSampleFiles(list, program.path());
    QCOMPARE(list.count(), 0);

    doclist::RecordSampleList(program.path());
    // Recording with no Samples folder stores an empty string, so the default unset is not
    // returned.
    QCOMPARE(core::GetSetting(u"Snapshot"_s, u"unset"_s), QString());
    doclist::LoadSampleFiles(list, program.path());
    QCOMPARE(list.count(), 0);
    // The question is still asked at both loads, though neither added a file.
    QCOMPARE(prompts.messages().size(), 2);
    QCOMPARE(prompts.messages().at(1).text, Question);
}

QTEST_MAIN(SamplesTest)
#include "tst_samples.moc"
