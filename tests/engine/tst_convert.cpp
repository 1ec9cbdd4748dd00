// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces behind .doc/.dot/.rtf support that work without the document engine: recognising
// the formats by content (and refusing encrypted or damaged ones), and driving LibreOffice.
#include "engine/convert/CompoundFile.h"
#include "engine/convert/LegacyFormat.h"
#include "engine/convert/LibreOffice.h"

#include "core/ErrorReport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <optional>

using namespace orv;
using namespace orv::engine::convert;

// Registering the type lets QTest::addColumn and QFETCH carry std::optional<LegacyFormat> through
// the data table; without it the test data functions do not compile.
Q_DECLARE_METATYPE(std::optional<LegacyFormat>)

namespace {

// Resolves a path inside the corpus directory, whose location is fixed at build time by the
// ORVANITE_CORPUS macro.
QString corpus(const QString &relative)
{
    return QDir(QStringLiteral(ORVANITE_CORPUS)).filePath(relative);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which processGone reads as a vanished
    // process and the other callers read as no data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY2 records the test as failed and returns from this helper only, so nothing
    // is written and the caller goes on running.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Detection as the engine calls it: the first bytes of the file, then whatever the opener reads.
std::optional<LegacyFormat> detect(const QString &path)
{
    // left() on a file shorter than 4096 bytes returns the whole file, so small synthetic files
    // are passed in full.
    return detectLegacyFormat(path, readAll(path).left(4096));
}

bool processGone(qint64 pid)
{
    // Reading /proc makes this check Linux-only.
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat entry means the process has already been reaped.
    if (stat.isEmpty())
        return true;
    // "pid (name) S ...": a zombie waiting for its new parent is gone as well.
    const int close = stat.lastIndexOf(')');
    // The last ')' is searched because the name may itself contain one; the state letter sits two
    // bytes after it, e.g. in "123 (sleep) Z ..." close is 10 and mid(12, 1) is "Z". With no ')'
    // close is -1 and the process counts as still running.
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

} // namespace

// Slots run in declaration order, and each *_data function runs right before its test, writing its
// files into the shared m_temp.
class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void recognisesFormatsByContent_data();
    void recognisesFormatsByContent();
    void unusableFilesGiveClearErrors_data();
    void unusableFilesGiveClearErrors();
    void compoundFileListsRootStreams();
    void damagedCompoundFilesNeverCrash();

    void convertsWithoutTouchingTheInput();
    void missingLibreOfficeSaysWhatToInstall();
    void failedConversionsAreReported_data();
    void failedConversionsAreReported();
    void timeoutKillsTheWholeProcessGroup();

private:
    // Lives as long as the test object, so files that data functions write there still exist when
    // the matching test runs; the directory is removed when the object is destroyed.
    QTemporaryDir m_temp;
};

void TestConvert::recognisesFormatsByContent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<LegacyFormat>>("expected");

    using F = std::optional<LegacyFormat>;
    QTest::newRow("Word 97 .doc") << corpus(QStringLiteral("doc/test16.doc")) << F(LegacyFormat::WordDocument);
    QTest::newRow("Word 6/95 .doc") << corpus(QStringLiteral("doc/Bug49933.doc")) << F(LegacyFormat::WordDocument);
    QTest::newRow("LibreOffice .doc") << corpus(QStringLiteral("doc/test17.doc")) << F(LegacyFormat::WordDocument);
    QTest::newRow("template by its header") << corpus(QStringLiteral("doc/embedded-simple-2007.dot"))
                                            << F(LegacyFormat::WordTemplate);
    // Zip-based packages are not legacy formats, so detection must give an empty optional rather
    // than throw.
    QTest::newRow("docx is not legacy") << corpus(QStringLiteral("docx/Earth.docx")) << F();
    QTest::newRow("odt is not legacy") << corpus(QStringLiteral("odt/note.odt")) << F();

    // The .doc name is deliberate: detection must go by the content, not by the suffix.
    const QString rtf = m_temp.filePath(QStringLiteral("named-doc.doc"));
    writeFile(rtf, "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}\\f0 Teh cat.\\par}");
    QTest::newRow("RTF under a .doc name") << rtf << F(LegacyFormat::Rtf);

    // Word 2003 XML as Word saves it (with the mso-application instruction), and as other programs
    // write it (no instruction, a byte order mark, another prefix).
    const QByteArray wordMl = "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\">"
                              "<w:body><w:p><w:r><w:t>Teh cat.</w:t></w:r></w:p></w:body></w:wordDocument>";
    const QString word2003 = m_temp.filePath(QStringLiteral("word2003.doc"));
    writeFile(word2003, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<?mso-application progid=\"Word.Document\"?>\n" + wordMl);
    QTest::newRow("Word 2003 XML under a .doc name") << word2003 << F(LegacyFormat::Word2003Xml);
    const QString bare = m_temp.filePath(QStringLiteral("word2003.xml"));
    writeFile(bare, "\xEF\xBB\xBF<?xml version=\"1.0\"?><ns0:wordDocument "
                    "xmlns:ns0=\"http://schemas.microsoft.com/office/word/2003/wordml\"><ns0:body/></ns0:wordDocument>");
    QTest::newRow("Word 2003 XML, other prefix, byte order mark") << bare << F(LegacyFormat::Word2003Xml);
    const QString otherXml = m_temp.filePath(QStringLiteral("other.xml"));
    // The namespace appears only inside a comment and the root element is wordDocuments, so
    // detection that merely searched for the namespace or the element name would wrongly report
    // Word 2003 XML here.
    writeFile(otherXml, "<?xml version=\"1.0\"?><notes><!-- not http://schemas.microsoft.com/office/word/2003/wordml "
                        "--><wordDocuments/></notes>");
    QTest::newRow("other XML naming the namespace") << otherXml << F();
    const QString wordPerfect = m_temp.filePath(QStringLiteral("letter.doc"));
    // The explicit length 12 is needed because the literal contains NUL bytes, where the plain
    // const char* constructor would stop; 64 zero bytes then pad the header out.
    writeFile(wordPerfect, QByteArray("\xFFWPC\x10\x00\x00\x00\x01\x0A\x02\x01", 12) + QByteArray(64, '\0'));
    QTest::newRow("WordPerfect under a .doc name") << wordPerfect << F();
}

void TestConvert::recognisesFormatsByContent()
{
    QFETCH(QString, path);
    QFETCH(std::optional<LegacyFormat>, expected);
    // Catching Failure turns an unexpected error for one row into a failure that shows its
    // description, instead of an exception escaping the test function.
    try {
        QCOMPARE(detect(path), expected);
    } catch (const core::Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

void TestConvert::unusableFilesGiveClearErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");

    QTest::newRow("RC4-encrypted .doc") << corpus(QStringLiteral("broken/password_tika_binaryrc4.doc"))
                                        << QStringLiteral("is a password-protected .doc");
    QTest::newRow("encrypted OOXML in OLE") << corpus(QStringLiteral("broken/bug53475-password-is-pass.docx"))
                                            << QStringLiteral("is password-protected");
    QTest::newRow("unreadable sector table") << corpus(QStringLiteral("broken/badfile-01-bad-header.doc"))
                                             << QStringLiteral("is damaged");

    // 2048 bytes are four 512-byte blocks, enough for the header but not for the chains it points
    // to.
    const QByteArray doc = readAll(corpus(QStringLiteral("doc/test16.doc")));
    const QString truncated = m_temp.filePath(QStringLiteral("truncated.doc"));
    writeFile(truncated, doc.left(2048));
    QTest::newRow("cut after four sectors") << truncated << QStringLiteral("is damaged");

    // Directory start sector far beyond the end of the file.
    QByteArray farDirectory = doc;
    // Offset 0x30 of the compound file header holds the first directory sector, little-endian, so
    // these four bytes set it to 0x00100000 = 1,048,576; at 512 bytes a sector that lies about 512
    // MiB in, far past the file's end.
    farDirectory[0x30] = char(0x00);
    farDirectory[0x31] = char(0x00);
    farDirectory[0x32] = char(0x10);
    farDirectory[0x33] = char(0x00);
    const QString far = m_temp.filePath(QStringLiteral("far-directory.doc"));
    writeFile(far, farDirectory);
    QTest::newRow("directory beyond the end") << far << QStringLiteral("is damaged");
}

void TestConvert::unusableFilesGiveClearErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    try {
        // The result is discarded; reaching QFAIL means detect did not throw. The error must name
        // both the cause and the path.
        detect(path);
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
        QVERIFY2(failure.description().contains(path), qPrintable(failure.description()));
    }
}

void TestConvert::compoundFileListsRootStreams()
{
    // The CompoundFile is built from bytes already in memory, not from a path.
    const CompoundFile file(readAll(corpus(QStringLiteral("doc/test16.doc"))));
    const QStringList streams = file.rootStreamNames();
    QVERIFY2(streams.contains(QStringLiteral("WordDocument")), qPrintable(streams.join(u',')));
    // Either table stream name is accepted, since a Word binary document may use either one.
    QVERIFY(streams.contains(QStringLiteral("1Table")) || streams.contains(QStringLiteral("0Table")));
    // A stream in the mini stream (below the 4096-byte cutoff) reads as well as a large one.
    const QByteArray summary = file.readStreamHead(QStringLiteral("\x05SummaryInformation"), 4);
    QCOMPARE(summary, QByteArray("\xFE\xFF\x00\x00", 4));
    QCOMPARE(file.readStreamHead(QStringLiteral("WordDocument"), 2), QByteArray("\xEC\xA5", 2));
    // An unknown stream name yields an empty result, not an exception.
    QVERIFY(file.readStreamHead(QStringLiteral("NoSuchStream"), 16).isEmpty());
}

void TestConvert::damagedCompoundFilesNeverCrash()
{
    // Random damage to the header, allocation table and directory: every variant either parses or
    // throws CompoundFileError; nothing reads out of bounds or loops (run under ASan to see the former).
    const QByteArray original = readAll(corpus(QStringLiteral("doc/embedded-simple-2007.dot")));
    QVERIFY(original.size() > 4096);
    // A fixed seed makes all 3000 rounds the same on every run, so a crash found once repeats.
    QRandomGenerator random(20240611);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = original;
        // bounded(4) returns 0 to 3, so each round makes 1 to 4 edits.
        const int edits = 1 + random.bounded(4);
        for (int i = 0; i < edits; ++i) {
            // Bias towards the structures: the header and the first sectors.
            const int at = random.bounded(2) ? random.bounded(1024) : random.bounded(damaged.size());
            damaged[at] = char(random.bounded(256));
        }
        // About one round in eight also truncates, possibly down to zero bytes, since
        // bounded(size) ranges from 0 to size - 1.
        if (random.bounded(8) == 0)
            damaged.truncate(random.bounded(damaged.size()));
        try {
            const CompoundFile file(damaged);
            for (const QString &name : file.rootStreamNames())
                file.readStreamHead(name, 64);
            // Only rounds that did not throw are counted; any exception other than
            // CompoundFileError escapes and fails the test.
            ++parsed;
        } catch (const CompoundFileError &) {
        }
    }
    // Most single-byte edits miss the structures; those files must still parse.
    QVERIFY2(parsed > 100, qPrintable(QString::number(parsed)));
}

void TestConvert::convertsWithoutTouchingTheInput()
{
    // The default constructor looks up soffice itself; isAvailable reports whether it found one.
    const LibreOffice libreOffice;
    if (!libreOffice.isAvailable())
        QSKIP("soffice is not installed");
    const QString input = m_temp.filePath(QStringLiteral("input.doc"));
    // Working on a copy lets the byte comparison below show that conversion leaves its input
    // untouched.
    QVERIFY(QFile::copy(corpus(QStringLiteral("doc/test16.doc")), input));
    const QByteArray before = readAll(input);
    const QString out = m_temp.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));

    const QString docx = libreOffice.convert(input, out, QStringLiteral("docx"), QStringLiteral("MS Word 2007 XML"));
    // The output is named after the input's base name with the new suffix, inside the given output
    // directory.
    QCOMPARE(docx, QDir(out).filePath(QStringLiteral("input.docx")));
    // "PK\x03\x04" is the zip local file header signature, so the result is at least a zip
    // package.
    QVERIFY(readAll(docx).startsWith("PK\x03\x04"));
    QCOMPARE(readAll(input), before);

    const QString back = libreOffice.convert(docx, out, QStringLiteral("doc"), QStringLiteral("MS Word 97"));
    // Converting back checks that the result is again a compound file with a WordDocument stream.
    QVERIFY(CompoundFile(readAll(back)).rootStreamNames().contains(QStringLiteral("WordDocument")));
}

void TestConvert::missingLibreOfficeSaysWhatToInstall()
{
    // An empty program path stands for a missing LibreOffice; convert must then throw with the
    // install hint rather than try to run anything.
    const LibreOffice none{QString()};
    QVERIFY(!none.isAvailable());
    try {
        none.convert(corpus(QStringLiteral("doc/test16.doc")), m_temp.path(), QStringLiteral("docx"),
                     QStringLiteral("MS Word 2007 XML"));
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().contains(QStringLiteral("apt-get install libreoffice-writer-nogui")),
                 qPrintable(failure.description()));
    }
}

void TestConvert::failedConversionsAreReported_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("cause");

    const QString failing = m_temp.filePath(QStringLiteral("failing-soffice"));
    writeFile(failing, "#!/bin/sh\necho 'General Error: broken profile' >&2\nexit 81\n");
    // writeFile creates the script without the execute bit, so it has to be set before it can run
    // as a program.
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::newRow("non-zero exit") << failing << corpus(QStringLiteral("doc/test16.doc"))
                                   << QStringLiteral("exit code 81): General Error: broken profile");

    const QString silent = m_temp.filePath(QStringLiteral("silent-soffice"));
    // Exits with 0 but writes nothing, so convert has to check for the output file and cannot rely
    // on the exit code.
    writeFile(silent, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(silent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::newRow("nothing written") << silent << corpus(QStringLiteral("doc/test16.doc"))
                                     << QStringLiteral("could not convert");

    // The real LibreOffice refuses an encrypted .doc with exit code 0 and no output.
    if (!LibreOffice::findProgram().isEmpty())
        QTest::newRow("real soffice, encrypted input")
            << LibreOffice::findProgram() << corpus(QStringLiteral("broken/password_tika_binaryrc4.doc"))
            << QStringLiteral("could not convert");
}

void TestConvert::failedConversionsAreReported()
{
    QFETCH(QString, program);
    QFETCH(QString, input);
    QFETCH(QString, cause);
    const QString out = m_temp.filePath(QStringLiteral("failed-out"));
    QVERIFY(QDir().mkpath(out));
    try {
        LibreOffice(program).convert(input, out, QStringLiteral("docx"), QStringLiteral("MS Word 2007 XML"));
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().contains(cause), qPrintable(failure.description()));
    }
}

void TestConvert::timeoutKillsTheWholeProcessGroup()
{
    // A stand-in that never finishes and has a child of its own, as soffice's wrapper does.
    const QString pidFile = m_temp.filePath(QStringLiteral("child.pid"));
    const QString hanging = m_temp.filePath(QStringLiteral("hanging-soffice"));
    // The script starts sleep in the background, records its pid, and waits for it, so the shell
    // never ends by itself; killing only the shell would leave the sleep running.
    writeFile(hanging, QStringLiteral("#!/bin/sh\nsleep 300 &\necho $! > '%1'\nwait\n").arg(pidFile).toUtf8());
    QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const auto started = std::chrono::steady_clock::now();
    try {
        // A timeout of 1500 ms is used so the test ends long before sleep 300 would.
        LibreOffice(hanging, std::chrono::milliseconds(1500))
            .convert(corpus(QStringLiteral("doc/test16.doc")), m_temp.path(), QStringLiteral("docx"),
                     QStringLiteral("MS Word 2007 XML"));
        QFAIL("no error");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().contains(QStringLiteral("did not finish")), qPrintable(failure.description()));
    }
    // The 20-second bound shows that convert returned after its timeout instead of waiting for the
    // child.
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(20));
    // An empty or missing pid file gives 0, which fails the check that follows.
    const qint64 child = readAll(pidFile).trimmed().toLongLong();
    QVERIFY(child > 0);
    // Polls for up to 5 seconds, since the kill and the reaping happen asynchronously; a zombie
    // already counts as gone.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 5000);
}

// Creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
