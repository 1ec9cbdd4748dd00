// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Speller.h"
#include "word/Word1.h"
#include "engine/Document.h"

#include "core/ErrorReport.h"
#include "support/DocxFixture.h"
#include "support/StandaloneWordModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::word;

// Every document the engine saves must open in another word processor and show the expected text.
// LibreOffice converts the originals and the saved documents to plain text in one run; the saved
// text must equal the original's apart from the replaced word.
namespace {

const QString Marker = QStringLiteral("qzxreplacedword");

QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// How often word stands on its own in text.
int countWord(const QString &text, const QString &word)
{
    return int(orv::test::StandaloneWordStarts(text, word).size());
}

// The most frequent word on its own of five or more ASCII letters in text (ties: the first one).
QString frequentWord(const QString &text)
{
    QHash<QString, int> counts;
    QString best;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString w = m.captured().toLower();
        if (w.size() < 5 || !orv::test::IsStandaloneWord(text, m.capturedStart(), m.capturedLength()))
            continue;
        const int c = ++counts[w];
        if (best.isEmpty() || c > counts.value(best))
            best = w;
    }
    return best;
}

struct Case
{
    QString name;     // the saved document's file name in the work folder
    QString original; // the original's file name there, or "" for a fixture
    QString oldWord;
    QString newWord;
    int replacedInMain = 0;
};

} // namespace

class TestLibreOfficeRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void savedDocumentsOpenWithTheExpectedText();
};

void TestLibreOfficeRoundTrip::initTestCase()
{
    Speller::setDefault(Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                           QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic")));
}

void TestLibreOfficeRoundTrip::cleanupTestCase()
{
    Speller::setDefault(nullptr);
}

void TestLibreOfficeRoundTrip::savedDocumentsOpenWithTheExpectedText()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the round trip through another word processor is not checked.");

    QTemporaryDir work;
    QTemporaryDir profile;
    QVERIFY(work.isValid() && profile.isValid());
    QList<Case> cases;
    QStringList inputs;

    // A fixture with the word in every story the program replaces in.
    {
        orv::test::DocxFixture fixture;
        fixture.paragraphs = {QStringLiteral("We see teh cat."), QStringLiteral("Teh end.")};
        fixture.textBoxes = {QStringLiteral("boxed teh")};
        fixture.header = QStringLiteral("head teh");
        fixture.footer = QStringLiteral("foot teh");
        const QString working = work.filePath(QStringLiteral("working.docx"));
        QVERIFY(fixture.write(working));
        ReplaceInDocument(working, QStringLiteral("teh"), QStringLiteral("the"));
        SaveDocumentAs(working, work.filePath(QStringLiteral("s_fixture.docx")));
        cases.append({QStringLiteral("s_fixture.docx"), QString(), QStringLiteral("teh"), QStringLiteral("the"), 2});
        inputs.append(work.filePath(QStringLiteral("s_fixture.docx")));
    }

    // Every readable corpus document, after a replace-all of its most frequent long word.
    const QDir corpus(QStringLiteral(ORVANITE_CORPUS "/docx"));
    QStringList notOpened;
    for (const QString &name : corpus.entryList(QDir::Files, QDir::Name)) {
        const QString original = QStringLiteral("o_") + name;
        const QString working = work.filePath(QStringLiteral("w_") + name);
        QVERIFY(QFile::copy(corpus.filePath(name), work.filePath(original)));
        QVERIFY(QFile::copy(corpus.filePath(name), working));
        QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
        QString text;
        try {
            text = ReadDocumentText(working);
        } catch (const orv::core::Failure &failure) {
            notOpened.append(name + QStringLiteral(": ") + failure.description());
            continue;
        }
        const QString oldWord = frequentWord(text);
        if (oldWord.isEmpty())
            continue;
        ReplaceInDocument(working, oldWord, Marker);
        const QString saved = QStringLiteral("s_") + name;
        SaveDocumentAs(working, work.filePath(saved));
        cases.append({saved, original, oldWord, Marker, countWord(text, oldWord)});
        inputs << work.filePath(original) << work.filePath(saved);
    }
    if (!notOpened.isEmpty())
        qInfo("Not opened by the engine, so not saved: %s", qPrintable(notOpened.join(QStringLiteral("; "))));
    QVERIFY(cases.size() > 1);
    qInfo("%d saved documents, %d originals for comparison", int(cases.size()), int(inputs.size() - cases.size()));

    // One conversion run for all documents.
    const QString out = work.filePath(QStringLiteral("txt"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                                       QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                       QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                       QStringLiteral("--outdir"), out}
                               + inputs);
    QVERIFY2(process.waitForFinished(8 * 60 * 1000), "LibreOffice did not finish the conversion in time");
    QCOMPARE(process.exitCode(), 0);

    const auto textOf = [&](const QString &fileName) {
        return readUtf8(QDir(out).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".txt")));
    };
    for (const Case &c : cases) {
        const QString saved = textOf(c.name);
        QVERIFY2(!saved.isEmpty(), qPrintable(c.name + QStringLiteral(": LibreOffice shows no text")));
        // Counted as substrings: LibreOffice shows note reference marks, which the main text leaves
        // out, right after a word ("word" + "i" for endnote i).
        QVERIFY2(int(saved.count(c.newWord, Qt::CaseInsensitive)) >= c.replacedInMain,
                 qPrintable(QStringLiteral("%1: \"%2\" appears fewer than %3 times").arg(c.name, c.newWord).arg(c.replacedInMain)));
        if (c.original.isEmpty()) {
            QVERIFY2(countWord(saved, c.oldWord) == 0, qPrintable(c.name + QStringLiteral(": the old word is still there")));
            QVERIFY2(saved.contains(QLatin1String("We see the cat.")) && saved.contains(QLatin1String("The end.")),
                     qPrintable(saved));
            continue;
        }
        // Apart from the replaced word (letter case aside), LibreOffice shows the same text as for
        // the original. Stories the program does not search (footnotes, comments) keep the old word.
        const QString before = textOf(c.original);
        QVERIFY2(!before.isEmpty(), qPrintable(c.original + QStringLiteral(": LibreOffice shows no text")));
        QVERIFY2(saved.count(c.oldWord, Qt::CaseInsensitive) <= before.count(c.oldWord, Qt::CaseInsensitive) - c.replacedInMain,
                 qPrintable(QStringLiteral("%1: \"%2\" was not replaced everywhere in the main text").arg(c.name, c.oldWord)));
        QString restored = saved;
        restored.replace(Marker, c.oldWord, Qt::CaseInsensitive);
        QVERIFY2(restored.toLower() == before.toLower(),
                 qPrintable(QStringLiteral("%1: the text differs from the original's beyond the replacement").arg(c.name)));
    }
}

QTEST_GUILESS_MAIN(TestLibreOfficeRoundTrip)
#include "tst_libreoffice_roundtrip.moc"
