// SPDX-License-Identifier: GPL-3.0-or-later
// Every OpenDocument and Word 97-2003 file of the corpus through the engine: open, read the main
// story, replace a word everywhere the run replaces, save in place, reopen, save under another
// name, and check with LibreOffice that the saved file holds the expected text. The broken ones
// must give clear errors that name the document.
#include "engine/Document.h"
#include "engine/ZipPackage.h"
#include "engine/convert/LegacyFormat.h"
#include "engine/convert/LibreOffice.h"

#include "core/ErrorReport.h"
#include "support/StandaloneWordModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace orv;
using namespace orv::engine;

namespace {

const QString Marker = QStringLiteral("zqxjv");

QString corpus(const QString &relative)
{
    return QDir(QStringLiteral(ORVANITE_CORPUS)).filePath(relative);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int wholeWordCount(const QString &text, const QString &word)
{
    return int(orv::test::StandaloneWordStarts(text, word).size());
}

// The most frequent word on its own of at least three ASCII letters, lower case, that LibreOffice's
// text holds as often (note citations glued to a word, for one, make it another word there).
QString frequentWord(const QString &text, const QString &libreOfficeText, const std::vector<MarkedSpan> &spans)
{
    QHash<QString, int> counts;
    // Words that stand somewhere in text marked "do not check", which no replacement changes.
    QSet<QString> notToCheck;
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])[A-Za-z]{3,}(?![A-Za-z])"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!orv::test::IsStandaloneWord(text, m.capturedStart(), m.capturedLength()))
            continue;
        ++counts[m.captured().toLower()];
        if (orv::test::InTextNotToCheck(spans, m.capturedStart(), m.capturedLength(), m.captured()))
            notToCheck.insert(m.captured().toLower());
    }
    QString best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (wholeWordCount(libreOfficeText, it.key()) != it.value() || notToCheck.contains(it.key()))
            continue;
        if (best.isEmpty() || it.value() > counts[best] || (it.value() == counts[best] && it.key() < best))
            best = it.key();
    }
    return best;
}

QString wholeWordReplaced(const QString &text, const QString &find, const QString &replacement)
{
    return orv::test::StandaloneWordsReplaced(text, find, replacement);
}

QString withoutEmptyLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines.join(QLatin1Char('\n'));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// LibreOffice's text export, lower case, with line ends normalised.
QString normalisedText(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toLower();
}

// What LibreOffice shows as the document's text.
QString libreOfficeText(const QString &document, const QString &outputDir)
{
    QDir().mkpath(outputDir);
    return normalisedText(readFile(convert::LibreOffice().convert(document, outputDir, QStringLiteral("txt"),
                                                                  QStringLiteral("Text (encoded):UTF8"))));
}

} // namespace

class TestConvertCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentRoundTrip_data();
    void documentRoundTrip();
    void brokenFilesGiveClearErrors_data();
    void brokenFilesGiveClearErrors();
    void rtfRoundTrip();
    void changedWorkingCopyIsConvertedAfresh();
    void oneConversionInAndOneOutPerDocument();
    void uncorrectedLegacyDocumentIsCopiedAsItIs();
    void conversionThatLostTextIsRefused_data();
    void conversionThatLostTextIsRefused();
    void withoutLibreOfficeTheErrorSaysWhatToInstall();

private:
    QTemporaryDir m_temp;
    int m_row = 0;
    // LibreOffice's text of every original, made in one run of soffice.
    QHash<QString, QString> m_originalText;
};

void TestConvertCorpus::initTestCase()
{
    const QString soffice = convert::LibreOffice::findProgram();
    if (soffice.isEmpty())
        QSKIP("soffice is not installed: the round trips need it");

    // One soffice run for all the originals (each start costs seconds). Copies get unique names,
    // since the text files are named after them.
    const QString originals = m_temp.filePath(QStringLiteral("originals"));
    QVERIFY(QDir().mkpath(originals));
    QStringList arguments{QStringLiteral("-env:UserInstallation=")
                              + QUrl::fromLocalFile(m_temp.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), originals};
    for (const QString &folder : {QStringLiteral("odt"), QStringLiteral("doc")}) {
        const QDir dir(corpus(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            const QString copy = QDir(originals).filePath(folder + QLatin1Char('-') + name);
            QVERIFY(QFile::copy(dir.filePath(name), copy));
            arguments << copy;
        }
    }
    QProcess process;
    process.start(soffice, arguments);
    QVERIFY(process.waitForFinished(300000));
    for (const QString &copy : arguments.mid(6)) {
        const QString txt = QDir(originals).filePath(QFileInfo(copy).completeBaseName() + QStringLiteral(".txt"));
        QVERIFY2(QFileInfo::exists(txt), qPrintable(txt));
        m_originalText.insert(QFileInfo(copy).fileName(), normalisedText(readFile(txt)));
    }
}

void TestConvertCorpus::documentRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &folder : {QStringLiteral("odt"), QStringLiteral("doc")}) {
        const QDir dir(corpus(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(folder + QLatin1Char('/') + name)) << dir.filePath(name);
    }
}

void TestConvertCorpus::documentRoundTrip()
{
    QFETCH(QString, path);
    const QString dir = m_temp.filePath(QStringLiteral("row%1").arg(++m_row));
    QVERIFY(QDir().mkpath(dir));
    // The run works on a working copy; so does this test.
    const QString suffix = QFileInfo(path).suffix();
    const QString working = QDir(dir).filePath(QStringLiteral("working.") + suffix);
    const QString output = QDir(dir).filePath(QStringLiteral("output.") + suffix);
    QVERIFY(QFile::copy(path, working));
    const QByteArray originalBytes = readFile(working);
    const bool legacy = convert::detectLegacyFormat(working, originalBytes.left(64)).has_value();

    // LibreOffice's view of the original, to compare the saved file with.
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).fileName();
    QVERIFY(m_originalText.contains(folder + QLatin1Char('-') + QFileInfo(path).fileName()));
    const QString before = m_originalText.value(folder + QLatin1Char('-') + QFileInfo(path).fileName());

    QString find;
    int replaced = 0;
    QString mainAfter;
    try {
        auto document = openDocument(working);
        const QString text = document->mainStory().text();
        const std::vector<MarkedSpan> spans = document->mainStory().markedSpans();
        QVERIFY2(!text.isEmpty(), qPrintable(document->formatName()));
        find = frequentWord(text, before, spans);
        if (!find.isEmpty()) {
            replaced = document->mainStory().replaceAll(find, Marker);
            QVERIFY2(replaced > 0, qPrintable(find));
            qInfo("\"%s\" replaced %d times in the main story", qPrintable(find), replaced);
            for (Story *box : document->textBoxes())
                box->replaceAll(find, Marker);
            if (Story *header = document->currentPageHeader())
                header->replaceAll(find, Marker);
            if (Story *footer = document->currentPageFooter())
                footer->replaceAll(find, Marker);
        }
        mainAfter = document->mainStory().text();
        if (!find.isEmpty())
            QCOMPARE(mainAfter.toLower(), wholeWordReplaced(text, find, Marker).toLower());
        // In place first, as a correction is saved; a second opening sees it.
        document->saveAs(working, Document::Compression::Fast);
        document.reset();
        auto reopened = openDocument(working);
        QCOMPARE(reopened->mainStory().text(), mainAfter);
        reopened->saveAs(output, Document::Compression::Full);
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }

    if (legacy) {
        // The working copy stays as it was; the cached conversion stands for it. The output is
        // in the original binary format again.
        QCOMPARE(readFile(working), originalBytes);
        QCOMPARE(convert::detectLegacyFormat(output, readFile(output).left(64)),
                 convert::detectLegacyFormat(path, originalBytes.left(64)));
    } else {
        // Native formats: a fresh reading of the output sees exactly the story as it was left.
        QCOMPARE(openDocument(output)->mainStory().text(), mainAfter);
        const QByteArray saved = readFile(output);
        if (originalBytes.startsWith("PK")) {
            // The package keeps "mimetype" first and stored, and its manifest as it was.
            QCOMPARE(saved.mid(30, 8), QByteArray("mimetype"));
            QCOMPARE(saved.mid(8, 2), QByteArray("\0\0", 2));
            const QString manifest = QStringLiteral("META-INF/manifest.xml");
            QCOMPARE(ZipPackage(saved, output).read(manifest), ZipPackage(originalBytes, path).read(manifest));
        }
    }

    // LibreOffice reads the saved file, and shows the original's text with the word replaced.
    const QString after = libreOfficeText(output, QDir(dir).filePath(QStringLiteral("after")));
    QVERIFY(!after.isEmpty() || before.isEmpty());
    QString expected = find.isEmpty() ? before : wholeWordReplaced(before, find, Marker);
    if (legacy) {
        // LibreOffice's own round trip through OOXML and back drops some empty paragraphs (seen with
        // Bug49933.doc and parentinvguid.doc converted by soffice alone), so empty lines do not count.
        QCOMPARE(withoutEmptyLines(after), withoutEmptyLines(expected));
    } else {
        QCOMPARE(after, expected);
    }
    QVERIFY(after.count(Marker) >= replaced);
}

void TestConvertCorpus::brokenFilesGiveClearErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    QTest::newRow("encrypted ODT") << corpus(QStringLiteral("broken/testODTEncrypted.odt"))
                                   << QStringLiteral("is password-protected (encrypted OpenDocument)");
    QTest::newRow("ODT that is not a zip") << corpus(QStringLiteral("broken/testODTnotaZipFile.odt"))
                                           << QStringLiteral("not a zip package");
    QTest::newRow("RC4-encrypted .doc") << corpus(QStringLiteral("broken/password_tika_binaryrc4.doc"))
                                        << QStringLiteral("password-protected .doc");
    QTest::newRow("damaged .doc header") << corpus(QStringLiteral("broken/badfile-01-bad-header.doc"))
                                         << QStringLiteral("is damaged");
    QTest::newRow("encrypted .docx") << corpus(QStringLiteral("broken/bug53475-password-is-pass.docx"))
                                     << QStringLiteral("password-protected");
}

void TestConvertCorpus::brokenFilesGiveClearErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    const QByteArray before = readFile(path);
    try {
        openDocument(path);
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().startsWith(path + QStringLiteral(": ")), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
    }
    QCOMPARE(readFile(path), before);
}

void TestConvertCorpus::rtfRoundTrip()
{
    const QString working = m_temp.filePath(QStringLiteral("letter.rtf"));
    const QString output = m_temp.filePath(QStringLiteral("letter-out.rtf"));
    writeFile(working, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 Teh cat and teh dog.\\par "
                       "Second {\\b te}h line.\\par}");
    try {
        auto document = openDocument(working);
        QCOMPARE(document->formatName(), QStringLiteral("Rich Text Format (.rtf)"));
        QCOMPARE(document->mainStory().text(), QStringLiteral("Teh cat and teh dog.\rSecond teh line.\r"));
        QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 3);
        document->saveAs(output, Document::Compression::Full);
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
    QCOMPARE(convert::detectLegacyFormat(output, readFile(output).left(64)), convert::LegacyFormat::Rtf);
    QCOMPARE(libreOfficeText(output, m_temp.filePath(QStringLiteral("letter-txt"))),
             QStringLiteral("the cat and the dog.\nsecond the line.\n"));
}

void TestConvertCorpus::changedWorkingCopyIsConvertedAfresh()
{
    // The cached conversion stands for the file while the file is unchanged: an in-place save
    // updates only the cache, and a file replaced on disk is read anew.
    const QString working = m_temp.filePath(QStringLiteral("cached.rtf"));
    const QByteArray first = "{\\rtf1\\ansi Alpha teh.\\par}";
    writeFile(working, first);
    try {
        auto document = openDocument(working);
        QCOMPARE(document->mainStory().replaceAll(QStringLiteral("teh"), QStringLiteral("the")), 1);
        document->saveAs(working, Document::Compression::Fast);
        QCOMPARE(openDocument(working)->mainStory().text(), QStringLiteral("Alpha the.\r"));
        QCOMPARE(readFile(working), first);

        writeFile(working, "{\\rtf1\\ansi Beta teh, replaced on disk.\\par}");
        QCOMPARE(openDocument(working)->mainStory().text(), QStringLiteral("Beta teh, replaced on disk.\r"));
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

void TestConvertCorpus::oneConversionInAndOneOutPerDocument()
{
    // A soffice on PATH that logs each start and hands over to the real one.
    const QString bin = m_temp.filePath(QStringLiteral("logging-bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString log = m_temp.filePath(QStringLiteral("soffice.log"));
    const QString wrapper = QDir(bin).filePath(QStringLiteral("soffice"));
    writeFile(wrapper, QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                           .arg(log, convert::LibreOffice::findProgram())
                           .toUtf8());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);

    const QString working = m_temp.filePath(QStringLiteral("counted.doc"));
    const QString output = m_temp.filePath(QStringLiteral("counted-out.doc"));
    QVERIFY(QFile::copy(corpus(QStringLiteral("doc/test16.doc")), working));
    try {
        const QString text = openDocument(working)->mainStory().text();
        // Each correction as the run makes it: open, replace, save in place.
        for (const QString &word : {QStringLiteral("document"), QStringLiteral("paragraph"), QStringLiteral("text")}) {
            auto document = openDocument(working);
            QVERIFY2(document->mainStory().replaceAll(word, word.toUpper()) > 0, qPrintable(word));
            document->saveAs(working, Document::Compression::Fast);
        }
        openDocument(working)->saveAs(output, Document::Compression::Full);
        QVERIFY(!text.isEmpty());
    } catch (const core::Failure &failure) {
        qputenv("PATH", path);
        QFAIL(qPrintable(failure.description()));
    }
    qputenv("PATH", path);

    const QStringList starts = QString::fromLocal8Bit(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(starts.size(), 2);
    QVERIFY(starts[0].contains(QStringLiteral("odt:writer8")));
    QVERIFY(starts[1].contains(QStringLiteral("doc:MS Word 97")));
    // All three corrections reached the output.
    const QString txtDir = m_temp.filePath(QStringLiteral("counted-txt"));
    QVERIFY(QDir().mkpath(txtDir));
    const QString saved = QString::fromUtf8(readFile(
        convert::LibreOffice().convert(output, txtDir, QStringLiteral("txt"), QStringLiteral("Text (encoded):UTF8"))));
    for (const QString &word : {QStringLiteral("DOCUMENT"), QStringLiteral("PARAGRAPH"), QStringLiteral("TEXT")})
        QVERIFY2(saved.contains(word), qPrintable(saved));
}

void TestConvertCorpus::uncorrectedLegacyDocumentIsCopiedAsItIs()
{
    // A .doc with nothing to correct is the same file afterwards, not LibreOffice's rewrite of it
    // (37,888 bytes would become about 15,000), also after a replace-all that found nothing was
    // saved in place.
    const QString working = m_temp.filePath(QStringLiteral("uncorrected.doc"));
    const QString output = m_temp.filePath(QStringLiteral("uncorrected-out.doc"));
    QVERIFY(QFile::copy(corpus(QStringLiteral("doc/test16.doc")), working));
    const QByteArray original = readFile(working);
    try {
        auto document = openDocument(working);
        QCOMPARE(document->mainStory().replaceAll(QStringLiteral("zzzqqq"), QStringLiteral("z")), 0);
        document->saveAs(working, Document::Compression::Fast);
        document.reset();
        openDocument(working)->saveAs(output, Document::Compression::Full);
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
    QCOMPARE(readFile(output), original);
    QCOMPARE(readFile(working), original);
}

void TestConvertCorpus::conversionThatLostTextIsRefused_data()
{
    QTest::addColumn<int>("factor"); // the header's count of main-text characters is multiplied by it
    // (A header that claims a few times the text makes LibreOffice read on into other data: that
    // is no loss this check can see.)
    QTest::newRow("almost all lost") << 1000;
}

void TestConvertCorpus::conversionThatLostTextIsRefused()
{
    // A damaged .doc whose header counts far more text than LibreOffice reads from it: written back,
    // the rest would be gone. Its header is the first sector of the WordDocument stream that starts
    // with the Word 97 ident.
    QFETCH(int, factor);
    QByteArray bytes = readFile(corpus(QStringLiteral("doc/test16.doc")));
    qsizetype fib = -1;
    for (qsizetype at = 512; at + 0x50 <= bytes.size(); at += 512) {
        if (bytes.mid(at, 2) == QByteArray("\xEC\xA5") && uchar(bytes.at(at + 2)) >= 0xC1) {
            fib = at;
            break;
        }
    }
    QVERIFY(fib > 0);
    auto *count = reinterpret_cast<uchar *>(bytes.data() + fib + 0x4C);
    const quint32 original = count[0] | count[1] << 8 | count[2] << 16 | quint32(count[3]) << 24;
    QVERIFY(original > 100);
    const quint32 inflated = original * quint32(factor);
    for (int i = 0; i < 4; ++i)
        count[i] = uchar(inflated >> (8 * i));
    const QString working = m_temp.filePath(QStringLiteral("lost%1.doc").arg(factor));
    writeFile(working, bytes);
    QCOMPARE(convert::wordBinaryMainTextLength(working), std::optional<qint64>(inflated));
    try {
        openDocument(working);
        QFAIL("the document opened");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().startsWith(working + QStringLiteral(": ")), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(QStringLiteral("likely damaged")), qPrintable(failure.description()));
    }
    QCOMPARE(readFile(working), bytes);
    QVERIFY(convert::conversionLostText(100, 1));
    QVERIFY(!convert::conversionLostText(1, 1));
}

void TestConvertCorpus::withoutLibreOfficeTheErrorSaysWhatToInstall()
{
    const QString working = m_temp.filePath(QStringLiteral("no-office.rtf"));
    writeFile(working, "{\\rtf1\\ansi Teh cat.\\par}");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_temp.path()));
    try {
        openDocument(working);
        qputenv("PATH", path);
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        qputenv("PATH", path);
        QVERIFY2(failure.description().startsWith(working + QStringLiteral(": ")), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(QStringLiteral("apt-get install libreoffice-writer-nogui")),
                 qPrintable(failure.description()));
    }
}

QTEST_GUILESS_MAIN(TestConvertCorpus)
#include "tst_convert_corpus.moc"
