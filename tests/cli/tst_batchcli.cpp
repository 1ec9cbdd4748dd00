// SPDX-License-Identifier: GPL-3.0-or-later
// orvanite-batch as users run it: the real executable in a child process, over documents built
// here, with the small test dictionary (DICPATH + --lang en_TEST).
#include "support/DocxFixture.h"
#include "support/OdtFixture.h"
#include "support/SmallFilesystem.h"

#include "word/Speller.h"
#include "word/SuggestionCache.h"
#include "word/Word1.h"
#include "engine/ZipPackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The outcome of one run. exitCode stays -1 when the run did not finish within runBatch's wait or
// ended by a signal, so a test expecting 0, 1, 2 or 75 fails on it; out and err hold standard
// output and standard error decoded from the local 8-bit encoding.
struct BatchResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Every file under folder (relative path -> SHA-256 of its bytes).
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and System are included so dot files and lock files are seen too; a file that cannot
    // be opened is left out. Keys are relative to folder, so two snapshots of one folder compare
    // by names and content hashes, and a folder that does not exist gives an empty map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

QStringList fileNames(const QString &folder)
{
    // Only the folder's own entries, sorted by name so lists compare in a stable order; a folder
    // that was never made gives an empty list, which the tests read as nothing having been
    // written.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A document's parts and their contents: equal for two saves of the same document, whatever the
// zip's time stamps.
QMap<QString, QByteArray> packageParts(const QString &path)
{
    // A file that cannot be opened gives an empty map. Comparing parts instead of file bytes is
    // what lets runs with different job counts, shares or cache settings be held equal.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const engine::ZipPackage package(file.readAll(), path);
    QMap<QString, QByteArray> parts;
    for (const QString &name : package.entryNames())
        parts.insert(name, package.read(name));
    return parts;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Empty for a missing or unreadable file, so an absent report or output compares as empty
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ids of the running processes whose command line mentions text.
QList<qint64> processesMentioning(const QString &text)
{
    // Linux only: each numeric entry of /proc is a process whose cmdline file holds its arguments
    // separated by NUL bytes; they become spaces so one search covers the whole line. A process
    // that ends during the scan reads as empty and is not counted.
    QList<qint64> found;
    const QByteArray needle = QFile::encodeName(text);
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const qint64 id = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        QByteArray commandLine = fileBytes(u"/proc/"_s + entry + u"/cmdline"_s);
        if (commandLine.replace('\0', ' ').contains(needle))
            found << id;
    }
    return found;
}

} // namespace

// Each slot runs the built tool as a child process in a fresh folder made by init(), and cleanup()
// inspects its temporary and configuration folders afterwards, so every test also shows that no
// working copy or settings file was left behind.
class TestBatchCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void csvReportRows();
    void jsonReportRows();
    void dryRunWritesNoDocument();
    void inPlaceReplacesEachOriginalAtomically();
    void bareNameInPlaceIsSavedOverItself();
    void reportNeverReplacesADocument_data();
    void reportNeverReplacesADocument();
    void existingOutputNeedsOverwrite();
    void documentOpenInAnotherProgramIsNotSavedOver();
    void sameOutputsForOneAndFourJobs();
    void documentsShareOneMemoryLimit_data();
    void documentsShareOneMemoryLimit();
    void brokenDocumentAmongGoodOnes_data();
    void brokenDocumentAmongGoodOnes();
    void linkLoopsInTheTreeListEachDocumentOnce();
    void sameDocumentReachedTwiceIsCheckedOnce();
    void foldersAreWalkedWithTheListSkips_data();
    void foldersAreWalkedWithTheListSkips();
    void twoDocumentsForOneOutputFile();
    void mixedFormatsAreAllCorrected();
    void memoChangesOnlyAtTheTypos();
    void interruptStopsTheCurrentDocumentsAtTheirStep();
    void sharesSplitTheDocuments();
    void sameOutputsWithAndWithoutTheCache();
    void twoRunsShareOneCache();
    void unusableCacheIsToldOnce();
    void fullTemporaryFolderGivesNoOutput_data();
    void fullTemporaryFolderGivesNoOutput();
    void outputIntoADocumentsOwnFolderIsRefused_data();
    void outputIntoADocumentsOwnFolderIsRefused();
    void specialFilesNamedAreSkippedWithoutWaiting();
    void killedRunLeavesNoLibreOfficeAndItsFoldersGoNextTime();
    void filesTheWalkLeavesOutAreReportedOneByOne();
    void terminateStopsAtOnce_data();
    void terminateStopsAtOnce();
    void boundContentControlsInTheReport_data();
    void boundContentControlsInTheReport();
    void wordListsAreCorrectWords_data();
    void wordListsAreCorrectWords();
    void resumeFinishesAnInterruptedRun_data();
    void resumeFinishesAnInterruptedRun();
    void exitStatusTellsWhetherToTryAgain();
    void reportToStandardOutput();
    void filesFromStandardInput_data();
    void filesFromStandardInput();
    void jobsFollowTheCpuAffinity();
    void listDictionaries();
    void progressBarOnlyOnAUsableTerminal_data();
    void progressBarOnlyOnAUsableTerminal();
    void capitalsAreLeftAloneUnlessAsked();
    void textInALanguageWithoutDictionaryIsLeftAlone();

private:
    // Waits until the tool has reported its first document done and a working copy of the next one,
    // named a1.*, exists under folder (not waited for when folder is empty); returns its standard
    // error so far.
    QByteArray waitUntilSecondDocumentIsUnderWay(QProcess &process, const QString &folder);
    // Starts the tool with the test dictionary, a private temporary folder and configuration folder.
    // rawLastArgument, when given, is passed last, byte for byte (it need not be valid UTF-8).
    void startBatch(QProcess &process, const QStringList &arguments, const QMap<QString, QString> &extraEnvironment = {},
                    const QByteArray &rawLastArgument = {});
    BatchResult runBatch(const QStringList &arguments, const QByteArray &rawLastArgument = {});
    QProcessEnvironment batchEnvironment() const;
    // Runs the tool with input on its standard input.
    BatchResult runBatchWithInput(const QStringList &arguments, const QByteArray &input);
    QString makeDocument(const QString &relativePath, const QStringList &paragraphs);
    static QString body(const QString &path);

    // Full path of the tool, set once in initTestCase.
    QString m_program;
    // Replaced in init() before every test function and every data row, so each starts with empty
    // folders; QTemporaryDir removes the previous one when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // m_in holds the documents; m_out is named but not created, so a test can see whether the tool
    // made it; m_tmp is the tool's TMPDIR and m_config its XDG_CONFIG_HOME.
    QString m_in, m_out, m_tmp, m_config;
    // Set only by terminateStopsAtOnce; init() clears it, so no later test inherits a TEMP.
    QString m_tempVariable; // TEMP for the tool; unset when empty
};

void TestBatchCli::initTestCase()
{
    // The test runner names the build folder through this variable; a failure in initTestCase
    // stops every test, which is wanted when the tool cannot be found.
    const QString binDir = qEnvironmentVariable("ORVANITE_BIN_DIR");
    QVERIFY2(!binDir.isEmpty(), "ORVANITE_BIN_DIR is not set (run through CTest)");
    m_program = binDir + u"/orvanite-batch"_s;
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program + u" is not built"_s));
    // The same dictionary as the child's, for reading documents back and for the expected suggestions.
    word::Speller::setDefault(word::Speller::fromFiles(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"),
                                                       QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic")));
}

void TestBatchCli::init()
{
    // Runs before each test function and before each data row of a data-driven one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // in, tmp and config are made now; out is left for the tool, because several tests check that
    // a refused or failed run never created it.
    QDir root(m_dir->path());
    for (const QString &name : {u"in"_s, u"tmp"_s, u"config"_s})
        QVERIFY(root.mkpath(name));
    m_in = root.filePath(u"in"_s);
    m_out = root.filePath(u"out"_s);
    m_tmp = root.filePath(u"tmp"_s);
    m_config = root.filePath(u"config"_s);
    m_tempVariable.clear();
}

// Runs after every test function and data row, failed ones included. m_tmp is the tool's TMPDIR,
// so an empty snapshot means every working copy and conversion folder was removed, whether the run
// succeeded, failed, was interrupted or met a full disk.
void TestBatchCli::cleanup()
{
    // Whatever happened, the tool left no working copies behind and did not create the window's
    // settings file (user-scope INI: <config>/Quenmark/Orvanite.ini).
    QCOMPARE(snapshot(m_tmp).keys(), QStringList());
    QVERIFY(!QFileInfo::exists(m_config + u"/Quenmark"_s));
}

QProcessEnvironment TestBatchCli::batchEnvironment() const
{
    // Starts from the test's own environment, so PATH and the locale pass through, then points
    // every place the tool reads or writes beyond its arguments into the test folder:
    // dictionaries, temporary files, configuration, home and the default suggestion cache. An
    // inherited TEMP is removed so only m_tempVariable decides it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DICPATH"_s, QStringLiteral(ORVANITE_TEST_DATA "/dict"));
    environment.insert(u"TMPDIR"_s, m_tmp);
    environment.insert(u"XDG_CONFIG_HOME"_s, m_config);
    environment.insert(u"HOME"_s, m_dir->path());
    environment.insert(u"XDG_CACHE_HOME"_s, m_dir->filePath(u"cache"_s));
    environment.remove(u"TEMP"_s);
    if (!m_tempVariable.isEmpty())
        environment.insert(u"TEMP"_s, m_tempVariable);
    return environment;
}

void TestBatchCli::startBatch(QProcess &process, const QStringList &arguments,
                              const QMap<QString, QString> &extraEnvironment, const QByteArray &rawLastArgument)
{
    // Entries of extraEnvironment replace batchEnvironment's; that is how one test puts its own
    // soffice first on PATH.
    QProcessEnvironment environment = batchEnvironment();
    for (auto it = extraEnvironment.begin(); it != extraEnvironment.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    // Every run gets the test dictionary first; a test that names its own --lang gives it later on
    // the command line.
    const QStringList all = QStringList{u"--lang"_s, u"en_TEST"_s} + arguments;
    if (rawLastArgument.isEmpty()) {
        process.start(m_program, all);
        return;
    }
    // Text arguments cannot carry bytes that are not UTF-8: a shell's printf makes the last one.
    QString octal;
    for (const char byte : rawLastArgument)
        octal += u"\\%1"_s.arg(uint(uchar(byte)), 3, 8, QChar(u'0'));
    process.start(u"/bin/sh"_s, QStringList{u"-c"_s, u"exec \"$0\" \"$@\" \"$(printf '%1')\""_s.arg(octal), m_program} + all);
}

BatchResult TestBatchCli::runBatch(const QStringList &arguments, const QByteArray &rawLastArgument)
{
    QProcess process;
    startBatch(process, arguments, {}, rawLastArgument);
    BatchResult result;
    // Five minutes (300000 ms) at most; a run that takes longer is killed and returned with
    // exitCode -1 and no output, so its check fails instead of hanging.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash or a death by signal also gives -1, since exitCode means something only after a
    // normal exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// If the process never starts, the result keeps exitCode -1.
BatchResult TestBatchCli::runBatchWithInput(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    startBatch(process, arguments);
    BatchResult result;
    if (!process.waitForStarted())
        return result;
    process.write(input);
    // Closing the write channel sends end of input; without it a tool reading its list from
    // standard input would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Writes a .docx with the given paragraphs below m_in, making its folders first. The empty string
// on failure lets tests check paths with isEmpty or contains(QString()).
QString TestBatchCli::makeDocument(const QString &relativePath, const QStringList &paragraphs)
{
    const QString path = m_in + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    test::DocxFixture fixture;
    fixture.paragraphs = paragraphs;
    return fixture.write(path) ? path : QString();
}

// Reads a document's text in this process, through the dictionary set in initTestCase; each
// paragraph ends in "\r", as the expected strings show. Any exception becomes "<unreadable>", so a
// broken output fails a comparison with a readable value instead of aborting the test.
QString TestBatchCli::body(const QString &path)
{
    try {
        return word::ReadDocumentText(path);
    } catch (...) {
        return u"<unreadable>"_s;
    }
}

// Each row is a command line the tool must refuse before touching any document, with a fragment
// its error message must hold. In usageErrors every "OUT" becomes the output folder, every "IN"
// the input folder and "DIR/" the test folder.
void TestBatchCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("no path") << QStringList{u"--output"_s, u"OUT"_s} << u"No document or folder"_s;
    QTest::newRow("no destination") << QStringList{u"IN"_s} << u"exactly one of --output DIR and --in-place"_s;
    QTest::newRow("both destinations") << QStringList{u"--in-place"_s, u"--output"_s, u"OUT"_s, u"IN"_s}
                                       << u"exactly one of --output DIR and --in-place"_s;
    QTest::newRow("jobs not a number") << QStringList{u"--jobs"_s, u"many"_s, u"--in-place"_s, u"IN"_s} << u"--jobs"_s;
    QTest::newRow("resume without a report") << QStringList{u"--resume"_s, u"--in-place"_s, u"IN"_s}
                                             << u"--resume goes with --report"_s;
    QTest::newRow("resume on standard output") << QStringList{u"--resume"_s, u"--report"_s, u"-"_s, u"--in-place"_s, u"IN"_s}
                                               << u"--resume needs a report file"_s;
    QTest::newRow("NUL without a list") << QStringList{u"-0"_s, u"--in-place"_s, u"IN"_s} << u"-0 goes with --files-from"_s;
    QTest::newRow("unknown option") << QStringList{u"--fast"_s, u"--in-place"_s, u"IN"_s} << u"fast"_s;
    // Shares are numbered from 0, as sharesSplitTheDocuments runs 0/N up to N-1/N, so 3/3 is past
    // the last of three.
    QTest::newRow("shard past the last") << QStringList{u"--shard"_s, u"3/3"_s, u"--in-place"_s, u"IN"_s}
                                         << u"--shard needs K/N"_s;
    QTest::newRow("shard not a share") << QStringList{u"--shard"_s, u"x"_s, u"--in-place"_s, u"IN"_s}
                                       << u"--shard needs K/N"_s;
    QTest::newRow("unknown language") << QStringList{u"--lang"_s, u"xx_NONE"_s, u"--in-place"_s, u"IN"_s}
                                      << u"xx_NONE"_s;
    QTest::newRow("cache and no cache") << QStringList{u"--cache"_s, u"C"_s, u"--no-cache"_s, u"--in-place"_s, u"IN"_s}
                                        << u"at most one of --cache FILE and --no-cache"_s;
    QTest::newRow("missing word list") << QStringList{u"--words"_s, u"IN/none.words"_s, u"--in-place"_s, u"IN"_s}
                                       << u"none.words\" could not be read: it does not exist"_s;
    QTest::newRow("word list is a folder") << QStringList{u"--words"_s, u"IN"_s, u"--in-place"_s, u"IN"_s}
                                           << u"could not be read: it is a folder"_s;
    // Neither would ever end: a FIFO without a writer, a device without an end.
    QTest::newRow("word list is a FIFO") << QStringList{u"--words"_s, u"DIR/pipe.words"_s, u"--in-place"_s, u"IN"_s}
                                         << u"pipe.words\" could not be read: it is not a regular file"_s;
    QTest::newRow("word list is /dev/zero") << QStringList{u"--words"_s, u"/dev/zero"_s, u"--in-place"_s, u"IN"_s}
                                            << u"/dev/zero\" could not be read: it is not a regular file"_s;
    // U+0001 is a control character; the complaint names it by its code point.
    QTest::newRow("author with a control character")
        << QStringList{u"--track-changes"_s, u"--author"_s, u"Ann\u0001"_s, u"--in-place"_s, u"IN"_s}
        << u"--author holds the character U+0001"_s;
    QTest::newRow("memory limit not a size") << QStringList{u"--memory-limit"_s, u"lots"_s, u"--in-place"_s, u"IN"_s}
                                             << u"--memory-limit needs a size"_s;
}

// Every refusal must give status 2, leave m_in byte for byte as it was and not create the output
// folder.
void TestBatchCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    const QString document = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    const QMap<QString, QByteArray> before = snapshot(m_in);
    arguments.replaceInStrings(u"OUT"_s, m_out);
    arguments.replaceInStrings(u"IN"_s, m_in);
    // The FIFO is made for every row though only one row names it; each row has a fresh test
    // folder from init(), so mkfifo never finds one left over.
    const QString fifo = m_dir->filePath(u"pipe.words"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    arguments.replaceInStrings(u"DIR/"_s, m_dir->path() + u'/');

    const BatchResult result = runBatch(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(complaint), qPrintable(result.err));
    QCOMPARE(snapshot(m_in), before);
    QVERIFY(!QFileInfo::exists(m_out));
}

// The help must mention each option, DICPATH, and 75, the status a run ends with when it should be
// tried again.
void TestBatchCli::helpAndVersion()
{
    const BatchResult help = runBatch({u"--help"_s});
    QCOMPARE(help.exitCode, 0);
    for (const QString &option : {u"--output"_s, u"--in-place"_s, u"--ext"_s, u"--lang"_s, u"--report"_s,
                                  u"--dry-run"_s, u"--jobs"_s, u"--quiet"_s, u"--shard"_s, u"--cache"_s,
                                  u"--no-cache"_s, u"DICPATH"_s, u"--resume"_s, u"--files-from"_s,
                                  u"--list-dictionaries"_s, u"75"_s})
        QVERIFY2(help.out.contains(option), qPrintable(option));

    const BatchResult version = runBatch({u"--version"_s});
    QCOMPARE(version.exitCode, 0);
    // After trimming, the version output is exactly the program's name and the build's version
    // string.
    QCOMPARE(version.out.trimmed(), u"orvanite-batch " ORVANITE_VERSION ""_s);
}

void TestBatchCli::csvReportRows()
{
    // A name with a comma and quotes shows the field quoting.
    const QString document = makeDocument(u"say \"hi\", there.docx"_s, {u"I hav a frend, my frend."_s});
    const QString report = m_dir->filePath(u"report.csv"_s);

    const BatchResult result = runBatch({u"--output"_s, m_out, u"--report"_s, report, document});
    QCOMPARE(result.exitCode, 0);

    const auto speller = word::Speller::defaultSpeller();
    const QString quotedDocument = u"\""_s + QString(document).replace(u"\""_s, u"\"\""_s) + u"\""_s;
    // One expected line: the suggestions from the same dictionary joined with '|', the speller's
    // language, the count of places changed, and the CSV line end \r\n.
    auto row = [&](const QString &word, const QString &correction, const QString &outcome, const QString &reason,
                   int places) {
        return quotedDocument + u',' + word + u',' + speller->suggestions(word).join(u'|') + u',' + correction + u','
            + outcome + u',' + reason + u',' + speller->language() + u',' + QString::number(places) + u"\r\n"_s;
    };
    // Every occurrence is a row of its own, in text order. The first "frend" changed both places;
    // the second found none left, and says so.
    const QString expected = u"document,word,suggestions,correction,outcome,reason,language,places\r\n"_s
        + row(u"hav"_s, u"have"_s, u"replaced"_s, QString(), 1) + row(u"frend"_s, u"friend"_s, u"replaced"_s, QString(), 2)
        + row(u"frend"_s, QString(), u"not-found"_s,
              u"no place was left to change: an earlier correction replaced the word (friend)"_s, 0);
    // The whole file is compared, so the header, the order of fields, the quoting and the line
    // ends must all match byte for byte.
    QCOMPARE(QString::fromUtf8(fileBytes(report)), expected);
    // The output keeps the input's name, quotes and comma included. The summary's three suspect
    // words are hav and both frends, one row each, and the places changed add up to 1 + 2 = 3.
    QCOMPARE(body(m_out + u"/say \"hi\", there.docx"_s), u"I have a friend, my friend.\r"_s);
    // The summary counts the places changed.
    QVERIFY2(result.err.contains(u"3 suspect words, 3 corrected."_s), qPrintable(result.err));
}

void TestBatchCli::jsonReportRows()
{
    const QString first = makeDocument(u"1.docx"_s, {u"We tke the speling test"_s});
    const QString second = makeDocument(u"2.docx"_s, {u"All is well."_s, u"helo"_s});
    // The extension is ".JSON" in capitals and the report is still parsed as a JSON array, so the
    // format is chosen without regard to case.
    const QString report = m_dir->filePath(u"report.JSON"_s);

    // With two jobs the rows still follow the order the documents were named: first's two words,
    // then second's one.
    const BatchResult result = runBatch({u"--jobs"_s, u"2"_s, u"--output"_s, m_out, u"--report"_s, report, first, second});
    QCOMPARE(result.exitCode, 0);

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(fileBytes(report), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = json.array();
    const QList<QStringList> expected = {{first, u"tke"_s, u"take"_s},
                                         {first, u"speling"_s, u"spelling"_s},
                                         {second, u"helo"_s, u"hello"_s}};
    QCOMPARE(rows.size(), expected.size());
    const auto speller = word::Speller::defaultSpeller();
    // Every row was replaced once with no reason, and its suggestions array equals the list the
    // test's own speller gives for the word.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        QCOMPARE(row.value(u"document"_s).toString(), expected.at(i).at(0));
        QCOMPARE(row.value(u"word"_s).toString(), expected.at(i).at(1));
        QCOMPARE(row.value(u"correction"_s).toString(), expected.at(i).at(2));
        QCOMPARE(row.value(u"outcome"_s).toString(), u"replaced"_s);
        QCOMPARE(row.value(u"reason"_s).toString(), QString());
        QCOMPARE(row.value(u"places"_s).toInt(-1), 1);
        QCOMPARE(row.value(u"language"_s).toString(), speller->language());
        QStringList suggestions;
        for (const QJsonValue &value : row.value(u"suggestions"_s).toArray())
            suggestions << value.toString();
        QCOMPARE(suggestions, speller->suggestions(expected.at(i).at(1)));
    }
}

void TestBatchCli::dryRunWritesNoDocument()
{
    makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    makeDocument(u"sub/b.docx"_s, {u"wich way, frm here"_s});
    const QMap<QString, QByteArray> before = snapshot(m_in);
    const QString report = m_dir->filePath(u"dry.csv"_s);

    // Both destinations are run against the same tree with one report path, and the report is read
    // after each run, so each run must write its own rows.
    for (const QString &destination : {u"--in-place"_s, u"--output"_s}) {
        QStringList arguments{u"--dry-run"_s, u"--report"_s, report, destination};
        if (destination == u"--output"_s)
            arguments << m_out;
        const BatchResult result = runBatch(arguments << m_in);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(snapshot(m_in), before);
        // No file under the output folder, whether or not the folder was made.
        QCOMPARE(snapshot(m_out).keys(), QStringList());
        // The report says what would have been corrected.
        const QString rows = QString::fromUtf8(fileBytes(report));
        QVERIFY2(rows.contains(u",hav,"_s) && rows.contains(u",frm,"_s), qPrintable(rows));
    }
}

void TestBatchCli::inPlaceReplacesEachOriginalAtomically()
{
    const QString a = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    // b lies two folders down, so the walk of m_in must reach nested folders.
    const QString b = makeDocument(u"deep/er/b.docx"_s, {u"We tke the speling test"_s});
    // A second name for a's file: a replacement by rename leaves it with the old content, an
    // overwrite in place would change it too.
    const QString keep = m_dir->filePath(u"keep.docx"_s);
    // A hard link: a second name for the same file.
    QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(keep).constData()) == 0);
    const QByteArray original = fileBytes(a);
    const QStringList namesBefore = snapshot(m_in).keys();

    const BatchResult result = runBatch({u"--in-place"_s, m_in});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(body(a), u"I have a friend.\r"_s);
    QCOMPARE(body(b), u"We take the spelling test\r"_s);
    // keep still has the old bytes, so a's name was pointed at a new file instead of a being
    // written over.
    QCOMPARE(fileBytes(keep), original);
    QCOMPARE(snapshot(m_in).keys(), namesBefore); // no temporary file left beside the documents
}

void TestBatchCli::bareNameInPlaceIsSavedOverItself()
{
    // The name carries the test's process id, so a file of that name in / is not expected for any
    // other reason; the last check makes sure the bare name was saved beside itself and not under
    // the root folder.
    const QString name = u"bare-%1.docx"_s.arg(::getpid());
    const QString document = makeDocument(name, {u"I hav a frend."_s});
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_in));
    const BatchResult result = runBatch({u"--in-place"_s, name});
    // The working folder is restored right after the run and before any check, since a failing
    // QCOMPARE returns at once and would leave later tests in m_in.
    QDir::setCurrent(before);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(body(document), u"I have a friend.\r"_s);
    QVERIFY2(result.err.contains(u"saved to "_s + name), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(u"/"_s + name));
}

void TestBatchCli::reportNeverReplacesADocument_data()
{
    // Report paths are relative to the test folder, and each reaches a document: named directly,
    // through a symbolic link, through out/.., or as the output the document would get.
    QTest::addColumn<QString>("mode");   // --in-place or --output
    QTest::addColumn<QString>("report"); // below the test folder
    QTest::newRow("a document, in place") << u"--in-place"_s << u"in/a.docx"_s;
    QTest::newRow("a document, output") << u"--output"_s << u"in/a.docx"_s;
    QTest::newRow("a link to a document") << u"--in-place"_s << u"link.csv"_s;
    QTest::newRow("a document through ..") << u"--in-place"_s << u"out/../in/a.docx"_s;
    QTest::newRow("a corrected document in the output") << u"--output"_s << u"out/a.docx"_s;
}

void TestBatchCli::reportNeverReplacesADocument()
{
    QFETCH(QString, mode);
    QFETCH(QString, report);
    const QString a = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    // out is made so that out/../in/a.docx can be resolved: a path through ".." needs the folder
    // before it to exist.
    QVERIFY(QDir().mkpath(m_out));
    // link.csv points at a.docx, so a report name that looks like a CSV file still names the
    // document.
    QVERIFY(QFile::link(a, m_dir->filePath(u"link.csv"_s)));
    const QByteArray original = fileBytes(a);

    QStringList arguments{mode};
    if (mode == u"--output"_s)
        arguments << m_out;
    const BatchResult result = runBatch(arguments + QStringList{u"--report"_s, m_dir->filePath(report), m_in});

    // Refused with status 2 and a message naming --report; the document keeps its bytes and out
    // stays empty.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(u"--report "_s), qPrintable(result.err));
    QCOMPARE(fileBytes(a), original);
    QCOMPARE(fileNames(m_out), QStringList());
}

void TestBatchCli::existingOutputNeedsOverwrite()
{
    const QString a = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    const QString b = makeDocument(u"b.docx"_s, {u"We tke the test"_s});
    QVERIFY(QDir().mkpath(m_out));
    // An older a.docx already waits in the output folder.
    QFile older(m_out + u"/a.docx"_s);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("an older a") > 0);
    older.close();

    BatchResult result = runBatch({u"--output"_s, m_out, a, b});
    // Without --overwrite, a fails with status 1 and its old output is kept byte for byte, while b
    // is still corrected and saved.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"already exists; it was not replaced"_s), qPrintable(result.err));
    QCOMPARE(fileBytes(m_out + u"/a.docx"_s), QByteArray("an older a"));
    QCOMPARE(body(m_out + u"/b.docx"_s), u"We take the test\r"_s);

    // b's output is removed first, and --overwrite lets a's be replaced with the corrected text.
    QVERIFY(QFile::remove(m_out + u"/b.docx"_s));
    result = runBatch({u"--output"_s, m_out, u"--overwrite"_s, a, b});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(body(m_out + u"/a.docx"_s), u"I have a friend.\r"_s);
}

void TestBatchCli::documentOpenInAnotherProgramIsNotSavedOver()
{
    const QString open = makeDocument(u"Report.docx"_s, {u"I hav a frend."_s});
    const QString other = makeDocument(u"b.docx"_s, {u"We tke the speling test"_s});
    // A file named .~lock.<name># beside Report.docx marks it as open in another program; only
    // that document is left alone.
    QFile lock(m_in + u"/.~lock.Report.docx#"_s);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("ann,desk,/home/ann;\n");
    lock.close();
    const QByteArray original = fileBytes(open);

    const BatchResult result = runBatch({u"--in-place"_s, m_in});
    // Status 1: one document was not saved, the other was corrected; the message names the
    // document and its lock file.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(fileBytes(open), original);
    QCOMPARE(body(other), u"We take the spelling test\r"_s);
    QVERIFY2(result.err.contains(u"orvanite-batch: %1: %1 is open in another program (its lock file .~lock.Report.docx# is "
                                  "beside it)"_s.arg(open)),
             qPrintable(result.err));
}

void TestBatchCli::sameOutputsForOneAndFourJobs()
{
    const QStringList texts = {u"I hav a frend, my frend."_s, u"wich way, frm here"_s, u"We tke the speling test"_s,
                               u"helo"_s, u"All is well."_s, u"I hav no time"_s};
    // Six documents spread over d0 and d1 by i % 2, each with a second paragraph "helo frend", so
    // some misspellings recur across documents.
    for (int i = 0; i < texts.size(); ++i)
        makeDocument(u"d%1/doc%2.docx"_s.arg(i % 2).arg(i), {texts.at(i), u"helo frend"_s});

    QMap<QString, QMap<QString, QByteArray>> outputs[2];
    QByteArray reports[2];
    const QStringList jobs = {u"1"_s, u"4"_s};
    // For each job count the outputs are read part by part and the report kept as bytes; four jobs
    // must give the same parts and a byte-identical report, so parallel checking may not change
    // the order of rows.
    for (int k = 0; k < 2; ++k) {
        const QString out = m_out + jobs.at(k);
        const QString report = m_dir->filePath(u"report%1.json"_s.arg(k));
        const BatchResult result = runBatch({u"--jobs"_s, jobs.at(k), u"--output"_s, out, u"--report"_s, report, m_in});
        QCOMPARE(result.exitCode, 0);
        for (const QString &name : fileNames(out))
            outputs[k].insert(name, packageParts(out + u'/' + name));
        reports[k] = fileBytes(report);
    }
    // doc0 to doc5 have different names, so all six outputs sit side by side in the one output
    // folder.
    QCOMPARE(outputs[0].size(), texts.size());
    QCOMPARE(outputs[1], outputs[0]);
    QVERIFY(!reports[0].isEmpty());
    QCOMPARE(reports[1], reports[0]);
}

void TestBatchCli::documentsShareOneMemoryLimit_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("fits"); // whether one document alone fits in the limit
    // Each document takes some 30 MB (its text times what a story costs): two do not fit in 50 MB
    // at once, so the second one waits and is checked alone; neither fits in 12 MB.
    QTest::newRow("room for one at a time") << u"50M"_s << true;
    QTest::newRow("room for none") << u"12M"_s << false;
}

void TestBatchCli::documentsShareOneMemoryLimit()
{
    QFETCH(QString, limit);
    QFETCH(bool, fits);
    // The filler is 33 characters, 1000 times per paragraph and 40 paragraphs: 1,320,000
    // characters per document before the last paragraph.
    const QString filler = u"All is well and the day is long. "_s.repeated(1000);
    QStringList paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs << filler;
    paragraphs << u"I hav a frend."_s;
    for (const QString &name : {u"a.docx"_s, u"b.docx"_s, u"c.docx"_s})
        QVERIFY(!makeDocument(name, paragraphs).isEmpty());

    // Three jobs would check all three at once without the limit. At 50M each still gets its last
    // paragraph corrected; at 12M each of the three is refused with its own message about
    // documents checked at once, status 1 and no output.
    const BatchResult result = runBatch({u"--jobs"_s, u"3"_s, u"--memory-limit"_s, limit, u"--output"_s, m_out, m_in});
    if (fits) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        for (const QString &name : {u"a.docx"_s, u"b.docx"_s, u"c.docx"_s})
            QVERIFY(body(m_out + u'/' + name).endsWith(u"I have a friend.\r"_s));
    } else {
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err.count(u"the documents checked at once may take"_s), 3);
        QCOMPARE(fileNames(m_out), QStringList());
    }
}

void TestBatchCli::brokenDocumentAmongGoodOnes_data()
{
    QTest::addColumn<QString>("brokenName");
    QTest::addColumn<QByteArray>("brokenBytes");
    // The corpus file is named .odt but is not a zip archive; the second row is an empty .docx.
    QTest::newRow("not a zip") << u"notazip.odt"_s
                               << fileBytes(QStringLiteral(ORVANITE_CORPUS "/broken/testODTnotaZipFile.odt"));
    QTest::newRow("zero bytes") << u"empty.docx"_s << QByteArray();
}

void TestBatchCli::brokenDocumentAmongGoodOnes()
{
    QFETCH(QString, brokenName);
    QFETCH(QByteArray, brokenBytes);
    const QString good1 = makeDocument(u"good1.docx"_s, {u"I hav a frend."_s});
    const QString broken = m_in + u'/' + brokenName;
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(brokenBytes), brokenBytes.size());
    }
    const QString good2 = makeDocument(u"good2.docx"_s, {u"helo"_s});

    const QString report = m_dir->filePath(u"report.jsonl"_s);
    // Two jobs, with the broken document named between the good ones, so the report's order must
    // follow the command line, not finishing times.
    const BatchResult result =
        runBatch({u"--jobs"_s, u"2"_s, u"--output"_s, m_out, u"--report"_s, report, good1, broken, good2});
    QCOMPARE(result.exitCode, 1); // nothing to retry: everything else was done
    // One line for it, naming the document, and none for the good ones.
    const QString linePrefix = u"orvanite-batch: "_s + broken + u": "_s;
    // Exactly one line of standard error names the broken document.
    const QStringList lines = result.err.split(u'\n').filter(linePrefix);
    QCOMPARE(lines.size(), 1);
    // The report has its row with the same cause, between the good documents' rows (input order).
    QStringList reported;
    for (const QByteArray &line : fileBytes(report).split('\n')) {
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        if (row.isEmpty())
            continue;
        // A failed row has an empty word, hence the two spaces in broken + "  failed".
        reported << row.value(u"document"_s).toString() + u' ' + row.value(u"word"_s).toString() + u' '
                + row.value(u"outcome"_s).toString();
        // The row's reason is the error line's text after the tool's name and the document's path.
        if (row.value(u"document"_s).toString() == broken)
            QCOMPARE(row.value(u"reason"_s).toString(), lines.front().mid(linePrefix.size()));
    }
    QCOMPARE(reported, (QStringList{good1 + u" hav replaced"_s, good1 + u" frend replaced"_s,
                                    broken + u"  failed"_s, good2 + u" helo replaced"_s}));
    QVERIFY2(!result.err.contains(u"orvanite-batch: "_s + good1), qPrintable(result.err));
    // The broken file is not touched, and only the good documents get outputs.
    QCOMPARE(fileBytes(broken), brokenBytes);
    QCOMPARE(fileNames(m_out), (QStringList{u"good1.docx"_s, u"good2.docx"_s}));
    QCOMPARE(body(m_out + u"/good1.docx"_s), u"I have a friend.\r"_s);
    QCOMPARE(body(m_out + u"/good2.docx"_s), u"hello\r"_s);
}

void TestBatchCli::foldersAreWalkedWithTheListSkips_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("expected");
    // The walk takes c.DOCX as well, so the extension is matched regardless of case; named.docx
    // comes from the command line.
    QTest::newRow("docx") << u"docx"_s
                          << QStringList{u"a.docx"_s, u"b.docx"_s, u"c.DOCX"_s, u"named.docx"_s};
    // A document named on the command line is checked whatever --ext says.
    QTest::newRow("odt") << u".odt"_s << QStringList{u"named.docx"_s};
}

void TestBatchCli::foldersAreWalkedWithTheListSkips()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, expected);
    makeDocument(u"tree/a.docx"_s, {u"helo"_s});
    makeDocument(u"tree/sub/b.docx"_s, {u"helo"_s});
    makeDocument(u"tree/sub/deeper/c.DOCX"_s, {u"helo"_s});
    // Junk the walk must leave out: an owner file, a hidden writable file (a lock file), a named
    // pipe, other types. Those --ext takes are each told, with the reason; none is opened.
    for (const QString &junk : {u"tree/~$a.docx"_s, u"tree/sub/.lock.docx"_s, u"tree/notes.txt"_s}) {
        QFile file(m_in + u'/' + junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a document");
    }
    // The FIFO has no writer, so opening it would block; the run finishing shows it was never
    // opened.
    QCOMPARE(::mkfifo(QFile::encodeName(m_in + u"/tree/sub/pipe.docx"_s).constData(), 0600), 0);
    const QString named = makeDocument(u"named.docx"_s, {u"helo"_s});

    // The tree is given with a trailing slash.
    const BatchResult result = runBatch({u"--ext"_s, extension, u"--output"_s, m_out, m_in + u"/tree/"_s, named});
    const bool docx = extension == u"docx"_s;
    // With docx the three told files end the run with status 1; with .odt none of them is taken
    // and the status is 0.
    QVERIFY2(result.exitCode == (docx ? 1 : 0), qPrintable(result.err));
    const QStringList told = {u"~$a.docx: not checked: its name begins with \"~\""_s,
                              u".lock.docx: not checked: it is a hidden file that can be written"_s,
                              u"pipe.docx: not checked: it is a named pipe"_s};
    // contains(line) == docx: each message appears exactly when --ext docx takes the file.
    for (const QString &line : told)
        QVERIFY2(result.err.contains(line) == docx, qPrintable(result.err));
    QVERIFY2(!result.err.contains(u"notes.txt"_s), qPrintable(result.err));
    QCOMPARE(fileNames(m_out), expected);
    for (const QString &name : expected)
        QCOMPARE(body(m_out + u'/' + name), u"hello\r"_s);
}

void TestBatchCli::sameDocumentReachedTwiceIsCheckedOnce()
{
    // Three paths reach one file: tree/a.docx, tree/link.docx (a link inside the walked tree) and
    // named.docx, a link outside it named on its own.
    const QString a = makeDocument(u"tree/a.docx"_s, {u"I hav a frend."_s});
    QVERIFY(QFile::link(a, m_in + u"/tree/link.docx"_s));
    const QString named = m_dir->filePath(u"named.docx"_s);
    QVERIFY(QFile::link(a, named));

    const BatchResult result = runBatch({u"--in-place"_s, u"--report"_s, m_dir->filePath(u"r.csv"_s), m_in + u"/tree"_s, named});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(body(a), u"I have a friend.\r"_s);
    // Two of the three are told as the same file as another, and one save is made; named.docx is
    // still a link afterwards, so the in-place save replaced the file behind it, not the link.
    QCOMPARE(result.err.count(u"the same file as"_s), 2);
    QCOMPARE(result.err.count(u"saved to"_s), 1);
    QVERIFY(QFileInfo(named).isSymLink());
}

void TestBatchCli::linkLoopsInTheTreeListEachDocumentOnce()
{
    // Two links back up: walked without a guard, the tree never ends.
    makeDocument(u"tree/a/x.docx"_s, {u"helo"_s});
    makeDocument(u"tree/b/y.docx"_s, {u"helo"_s});
    // Each "up" link points at "..", so tree/a/up is tree itself and tree/a/up/a/up/... would go
    // on for ever.
    QVERIFY(QFile::link(u".."_s, m_in + u"/tree/a/up"_s));
    QVERIFY(QFile::link(u".."_s, m_in + u"/tree/b/up"_s));

    const BatchResult result = runBatch({u"--output"_s, m_out, m_in + u"/tree"_s});
    // A document listed twice would claim its output file twice, and fail the run.
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // Each document appears once, under its own name.
    QCOMPARE(fileNames(m_out), (QStringList{u"x.docx"_s, u"y.docx"_s}));
}

void TestBatchCli::twoDocumentsForOneOutputFile()
{
    const QString first = makeDocument(u"x/same.docx"_s, {u"helo"_s});
    const QString second = makeDocument(u"y/same.docx"_s, {u"I hav a frend."_s});

    // Both are named same.docx, so both would go to one output file; --jobs 2 checks them at the
    // same time.
    const BatchResult result = runBatch({u"--jobs"_s, u"2"_s, u"--output"_s, m_out, first, second});
    // The second one named fails with status 1 and its own line, and the one output is the first
    // one's correction, "helo" to "hello".
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"orvanite-batch: "_s + second + u": "_s), qPrintable(result.err));
    // The first one named keeps the output, whichever worker would have been faster.
    QCOMPARE(fileNames(m_out), QStringList{u"same.docx"_s});
    QCOMPARE(body(m_out + u"/same.docx"_s), u"hello\r"_s);
}

void TestBatchCli::mixedFormatsAreAllCorrected()
{
    // Skipped where soffice cannot be found on PATH.
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice is needed to make the .odt and .doc documents");
    const QStringList paragraphs = {u"I hav a frend."_s, u"We tke the speling test"_s};
    // LibreOffice marks the text it writes as en-US, which the machine's en_US would check; the test
    // dictionary checks all of it here, as it does the .docx.
    const QString source = m_dir->filePath(u"source/mixed.docx"_s);
    QDir().mkpath(QFileInfo(source).path());
    test::DocxFixture fixture;
    fixture.paragraphs = paragraphs;
    QVERIFY(fixture.write(source));
    QVERIFY(QFile::copy(source, m_in + u"/mixed.docx"_s));
    for (const QString &format : {u"odt"_s, u"doc:MS Word 97"_s}) {
        QProcess convert;
        // The converter gets a profile folder of its own under the test folder, runs headless with
        // no restore, and writes mixed.odt or mixed.doc into m_in beside the copied mixed.docx;
        // after the colon, the second format names the .doc filter.
        convert.start(soffice, {u"-env:UserInstallation=file://"_s + m_dir->filePath(u"profile"_s), u"--headless"_s,
                                u"--norestore"_s, u"--convert-to"_s, format, u"--outdir"_s, m_in, source});
        // Three minutes per conversion.
        QVERIFY(convert.waitForFinished(180000));
    }
    QCOMPARE(fileNames(m_in), (QStringList{u"mixed.doc"_s, u"mixed.docx"_s, u"mixed.odt"_s}));

    // --ignore-language-marks lets the one test dictionary check text that LibreOffice marked
    // en-US.
    const BatchResult result = runBatch({u"--ignore-language-marks"_s, u"--output"_s, m_out, m_in});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // Each output must hold both corrected sentences, whatever the format does with line ends;
    // trimmed drops the outer white space.
    for (const QString &name : fileNames(m_in)) {
        const QString text = body(m_out + u'/' + name).trimmed();
        QVERIFY2(text.contains(u"I have a friend."_s) && text.contains(u"We take the spelling test"_s),
                 qPrintable(name + u": "_s + text));
    }
}

void TestBatchCli::capitalsAreLeftAloneUnlessAsked()
{
    const QString document = makeDocument(u"caps.docx"_s, {u"I HAV a book, a frend."_s});
    // Without --check-uppercase, HAV is left as it stands and frend is still corrected.
    const BatchResult plain = runBatch({u"--output"_s, m_out, document});
    QVERIFY2(plain.exitCode == 0, qPrintable(plain.err));
    QCOMPARE(body(m_out + u"/caps.docx"_s), u"I HAV a book, a friend.\r"_s);

    // Asked for, the word in capitals is looked up and suspect; automatic mode leaves it, as it does
    // every word with a capital after its first letter (a name).
    const QString checked = m_out + u"/checked"_s;
    const QString report = m_dir->filePath(u"caps.csv"_s);
    // With it, the report has a row for HAV left alone as a name, and the output is the same as
    // the plain run's.
    const BatchResult asked = runBatch({u"--check-uppercase"_s, u"--report"_s, report, u"--output"_s, checked, document});
    QVERIFY2(asked.exitCode == 0, qPrintable(asked.err));
    QFile rows(report);
    QVERIFY(rows.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(rows.readAll());
    QVERIFY2(csv.contains(u",HAV,"_s) && csv.contains(u"left-alone,left: a name"_s), qPrintable(csv));
    QCOMPARE(body(checked + u"/caps.docx"_s), u"I HAV a book, a friend.\r"_s);
}

void TestBatchCli::textInALanguageWithoutDictionaryIsLeftAlone()
{
    // The second paragraph is marked Slovak, for which no dictionary is installed; the third is
    // marked "do not check".
    test::DocxFixture docx;
    docx.paragraphs = {u"I hav a frend."_s};
    // rawBody adds two paragraphs of raw markup after the plain one: a run marked sk-SK and a run
    // marked noProof.
    docx.rawBody = u"<w:p><w:r><w:rPr><w:lang w:val=\"sk-SK\"/></w:rPr><w:t>hav frend</w:t></w:r></w:p>"
                   "<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:t>my frend</w:t></w:r></w:p>"_s;
    const QString document = m_in + u"/marked.docx"_s;
    QVERIFY(docx.write(document));
    const QString report = m_dir->filePath(u"marked.csv"_s);

    const BatchResult marked = runBatch({u"--output"_s, m_out, u"--report"_s, report, document});
    QVERIFY2(marked.exitCode == 0, qPrintable(marked.err));
    // Only the first paragraph changes.
    QCOMPARE(body(m_out + u"/marked.docx"_s), u"I have a friend.\rhav frend\rmy frend\r"_s);
    // Both the per-document line and the summary count two words in each marked paragraph.
    QVERIFY2(marked.err.contains(document + u": no dictionary for sk-SK: 2 words not checked"_s), qPrintable(marked.err));
    QVERIFY2(marked.err.contains(u"Words not checked: 2 marked \"do not check\", 2 with no dictionary for sk-SK."_s),
             qPrintable(marked.err));
    // The report names the dictionary each word was checked with.
    const QStringList lines = QString::fromUtf8(fileBytes(report)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The header and two rows, hav and frend of the first paragraph, each ending with the
    // dictionary's code and a place count of 1 or 0.
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(u",en_TEST,1"_s) || line.endsWith(u",en_TEST,0"_s), qPrintable(line));

    // With the marks ignored, all text but the "do not check" run takes the one dictionary.
    const QString ignoring = m_out + u"/ignoring"_s;
    const BatchResult all = runBatch({u"--ignore-language-marks"_s, u"--output"_s, ignoring, document});
    QVERIFY2(all.exitCode == 0, qPrintable(all.err));
    // With the marks ignored, the Slovak paragraph is corrected with en_TEST, while the noProof
    // run is still left.
    QCOMPARE(body(ignoring + u"/marked.docx"_s), u"I have a friend.\rhave friend\rmy frend\r"_s);
}

void TestBatchCli::memoChangesOnlyAtTheTypos()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice is needed to read the documents' text as another word processor shows it");
    // The real en_US dictionary is looked for at this path; without it the test is skipped.
    if (!QFileInfo::exists(u"/usr/share/hunspell/en_US.dic"_s))
        QSKIP("The en_US dictionary (hunspell-en-us) is needed for an ordinary memo");
    // Ordinary office text full of things that are not words on their own, and six real typos.
    const QStringList typos = {u"recieve"_s, u"definately"_s, u"accomodate"_s, u"untill"_s, u"tommorow"_s, u"occured"_s};
    // The memo mixes contractions, apostrophes, accented words, file paths, a web address, a mail
    // address and codes with the six typos; only the typos may change.
    const QStringList memo = {
        u"Memo for the Caf\u00e9 Newsletter team"_s,
        u"The meeting isn't on Friday and we couldn\u2019t book the room, so Se\u00e1n O'Brien's rock'n'roll band "
        "will play in the gallery beside the fa\u00e7ade; the na\u00efve art stays."_s,
        u"Please recieve the budget.xls from /srv/share/finance and C:\\Users\\teh\\notes.txt, and read "
        "https://www.example.org/reports/teh-summary before then."_s,
        u"Questions go to ops.desk@example.org; quote the code GR-2024-teh, the Xbox360 order and item 3b."_s,
        u"The \u00c5ngstr\u00f6m results were definately better, but we cannot accomodate them untill tommorow."_s,
        u"Nothing occured in Z\u00fcrich that we don't know of."_s,
    };
    test::DocxFixture docx;
    docx.paragraphs = memo;
    QVERIFY(docx.write(m_in + u"/memo.docx"_s));
    test::OdtFixture odt;
    odt.paragraphs = memo;
    QVERIFY(odt.write(m_in + u"/memo.odt"_s));
    const QString report = m_dir->filePath(u"memo.csv"_s);

    // Here the real en_US dictionary checks the documents, not the test one.
    const BatchResult result = runBatch({u"--lang"_s, u"en_US"_s, u"--output"_s, m_out, u"--report"_s, report, m_in});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));

    // LibreOffice's text of an input or an output.
    const auto libreOfficeText = [&](const QString &document, const QString &folder) {
        QProcess convert;
        convert.start(soffice, {u"-env:UserInstallation=file://"_s + m_dir->filePath(u"profile"_s), u"--headless"_s,
                                u"--norestore"_s, u"--convert-to"_s, u"txt:Text (encoded):UTF8"_s, u"--outdir"_s,
                                folder, document});
        if (!convert.waitForFinished(300000))
            return QString();
        QString text = QString::fromUtf8(fileBytes(folder + u'/' + QFileInfo(document).completeBaseName() + u".txt"_s));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    };
    for (const QString &name : {u"memo.docx"_s, u"memo.odt"_s}) {
        const QString before = libreOfficeText(m_in + u'/' + name, m_dir->filePath(u"text-in-"_s + name));
        const QString after = libreOfficeText(m_out + u'/' + name, m_dir->filePath(u"text-out-"_s + name));
        // LibreOffice must read the apostrophes inside words as the input has them, or the
        // comparison below would prove nothing.
        QVERIFY2(before.contains(u"O'Brien's rock'n'roll"_s), qPrintable(name + u": "_s + before));
        // The output's text is the input's with a word of letters in place of each typo, and the same
        // everywhere else.
        const QRegularExpression anyTypo(u"(?<![A-Za-z])("_s + typos.join(u'|') + u")(?![A-Za-z])"_s);
        // The pattern is the input's text escaped literally, with each typo swapped for a capture
        // of one or more letters: "Please recieve the" gives the literal "Please ", the group
        // (\p{L}+) and then " the" onward.
        QString pattern;
        qsizetype last = 0;
        for (auto it = anyTypo.globalMatch(before); it.hasNext();) {
            const QRegularExpressionMatch typo = it.next();
            pattern += QRegularExpression::escape(before.mid(last, typo.capturedStart() - last)) + u"(\\p{L}+)"_s;
            last = typo.capturedEnd();
        }
        pattern += QRegularExpression::escape(before.mid(last));
        // Anchored, so the whole output must match, not just a part of it.
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::UseUnicodePropertiesOption)
                .match(after);
        QVERIFY2(match.hasMatch(), qPrintable(name + u": "_s + after));
        // One group per typo found in the input; each typo occurs once in the memo, so six.
        QCOMPARE(match.lastCapturedIndex(), typos.size());
        // Each replacement differs from every typo and is a correct en_US word.
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
            QVERIFY2(!typos.contains(match.captured(i)), qPrintable(match.captured(i)));
            QVERIFY2(word::Speller::forLanguage(u"en_US"_s)->isCorrect(match.captured(i)), qPrintable(match.captured(i)));
        }
    }
    // The report has a row for each typo in each document, and for nothing else.
    QStringList reported;
    const QStringList lines = QString::fromUtf8(fileBytes(report)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // Field 1 is the word column; each typo must appear once for each of the two documents, and
    // nothing else.
    for (const QString &line : lines.mid(1))
        reported << line.section(u',', 1, 1);
    reported.sort();
    QStringList expected = typos + typos;
    expected.sort();
    QCOMPARE(reported, expected);
}

QByteArray TestBatchCli::waitUntilSecondDocumentIsUnderWay(QProcess &process, const QString &folder)
{
    // Wake as soon as the progress line is written: waitForReadyRead watches the read channel.
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    // Reads standard error until a progress line "[1/" appears, meaning the first document is
    // done, or until the tool ends.
    while (!err.contains("[1/") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        err += process.readAllStandardError();
    }
    // Then polls every 5 ms, for at most 60 s, until folder holds a file whose relative path
    // contains "a1.", a working copy of the second document; an empty folder skips this wait, as
    // does the tool ending.
    const auto copyExists = [&folder] {
        const QStringList copies = snapshot(folder).keys();
        return std::any_of(copies.begin(), copies.end(), [](const QString &name) { return name.contains(u"a1."_s); });
    };
    QElapsedTimer waited;
    waited.start();
    while (!folder.isEmpty() && !copyExists() && process.state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(5);
    // The caller keeps this text and appends what follows, so messages from before the signal are
    // not lost.
    return err;
}

void TestBatchCli::interruptStopsTheCurrentDocumentsAtTheirStep()
{
    // The second document is long, so the interrupt arrives while it is being checked. (A word
    // repeated in a document costs one replace-all, so the length is in the lookups and the read.)
    QStringList documents;
    documents << makeDocument(u"a0.docx"_s, {u"I hav a frend."_s});
    // 100000 copies of one sentence make a1 long enough that the interrupt lands while it is being
    // checked.
    documents << makeDocument(u"a1.docx"_s, QStringList(100000, u"I hav a frend."_s));
    for (int i = 2; i < 10; ++i)
        documents << makeDocument(u"a%1.docx"_s.arg(i), {u"I hav a frend."_s});
    QVERIFY(!documents.contains(QString()));
    const auto originals = snapshot(m_in);

    QProcess process;
    // One job, so the documents go strictly one after another: a0 done, a1 under way, a2 to a9 not
    // yet started.
    startBatch(process, QStringList{u"--jobs"_s, u"1"_s, u"--output"_s, m_out} + documents);
    QVERIFY(process.waitForStarted());
    QByteArray err = waitUntilSecondDocumentIsUnderWay(process, m_tmp);
    const qint64 pid = process.processId();
    QVERIFY2(process.state() == QProcess::Running && pid > 0, err.constData());
    // SIGINT, as from Ctrl+C in a terminal.
    QCOMPARE(::kill(pid_t(pid), SIGINT), 0);
    QVERIFY(process.waitForFinished(120000));
    err += process.readAllStandardError();

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Status 75 asks for another try, since documents remain unchecked; only a0 has an output and
    // every input is unchanged.
    QCOMPARE(process.exitCode(), 75); // not every document was checked: try again
    QVERIFY2(err.contains("Stopped: 8 of 10 documents were not checked."), err.constData());
    // The document being checked stopped at its current step, without an output; the rest were
    // not started.
    QVERIFY2(err.contains("a1.docx: Interrupted before it was checked to the end; nothing was written."),
             err.constData());
    QCOMPARE(fileNames(m_out), (QStringList{u"a0.docx"_s}));
    QCOMPARE(body(m_out + u"/a0.docx"_s), u"I have a friend.\r"_s);
    QCOMPARE(snapshot(m_in), originals);
    // cleanup() checks that no working copy was left behind.
}

void TestBatchCli::sharesSplitTheDocuments()
{
    // x/same.docx and y/same.docx would be saved to one file: the share that holds the one a whole
    // run refuses must refuse it too, and no other share may.
    const QStringList relativePaths = {u"a.docx"_s, u"b.docx"_s, u"sub/c.docx"_s, u"sub/d.docx"_s,
                                       u"sub/deeper/e.docx"_s, u"f.docx"_s, u"g.docx"_s, u"x/same.docx"_s,
                                       u"y/same.docx"_s};
    // Nine documents get four texts in turn (i % 4).
    const QStringList texts = {u"I hav a frend."_s, u"All is well."_s, u"wich way, frm here"_s, u"helo"_s};
    for (int i = 0; i < relativePaths.size(); ++i)
        QVERIFY(!makeDocument(relativePaths.at(i), {texts.at(i % texts.size())}).isEmpty());
    // Drops the header and sorts, so rows from several shares can be compared with a whole run's
    // whatever order they came in.
    auto reportRows = [](const QString &report) {
        QStringList rows = QString::fromUtf8(fileBytes(report)).split(u"\r\n"_s, Qt::SkipEmptyParts);
        if (!rows.isEmpty())
            rows.removeFirst(); // the header
        rows.sort();
        return rows;
    };

    const QString wholeOut = m_dir->filePath(u"whole"_s);
    const QString wholeReport = m_dir->filePath(u"whole.csv"_s);
    const BatchResult whole = runBatch({u"--output"_s, wholeOut, u"--report"_s, wholeReport, m_in});
    // The whole run ends with status 1, since one of x/same.docx and y/same.docx is refused; eight
    // outputs remain.
    QCOMPARE(whole.exitCode, 1);
    // Which of the two comes first depends on the order the file system lists the folders in.
    QString refused;
    for (const QString &name : {u"x/same.docx"_s, u"y/same.docx"_s}) {
        if (whole.err.contains(u"orvanite-batch: "_s + m_in + u'/' + name + u": "_s))
            refused = u"orvanite-batch: "_s + m_in + u'/' + name + u": "_s;
    }
    QVERIFY2(!refused.isEmpty(), qPrintable(whole.err));
    const QStringList wholeNames = fileNames(wholeOut);
    QCOMPARE(wholeNames.size(), relativePaths.size() - 1);
    // The refused document's row names the output it would have had: each run's own folder.
    QStringList wholeRows = reportRows(wholeReport).replaceInStrings(wholeOut, u"OUT"_s);
    wholeRows.sort();
    QVERIFY(!wholeRows.isEmpty());

    QMap<QString, int> exitCodes;
    // For 1, 2 and 3 shares, numbered index/count from 0 (2 gives 0/2 and 1/2): each output comes
    // from one share only with the whole run's parts, exactly one share refuses the clash, and the
    // shares' rows together equal the whole run's.
    for (int count = 1; count <= 3; ++count) {
        QStringList seen;
        QStringList rows;
        int refusals = 0;
        for (int index = 0; index < count; ++index) {
            const QString share = u"%1of%2"_s.arg(index).arg(count);
            const QString out = m_dir->filePath(share);
            const QString report = m_dir->filePath(share + u".csv"_s);
            const BatchResult result = runBatch({u"--shard"_s, u"%1/%2"_s.arg(index).arg(count), u"--output"_s, out,
                                                 u"--report"_s, report, m_in});
            const bool refusedHere = result.err.contains(refused);
            refusals += refusedHere ? 1 : 0;
            QVERIFY2(result.exitCode == (refusedHere ? 1 : 0), qPrintable(share + u": "_s + result.err));
            // Keyed by share name; after the loop "0of3" to "2of3" hold the three-share statuses
            // used below.
            exitCodes.insert(share, result.exitCode);
            for (const QString &name : fileNames(out)) {
                QVERIFY2(!seen.contains(name), qPrintable(name + u" is in two shares of "_s + QString::number(count)));
                seen.append(name);
                QCOMPARE(packageParts(out + u'/' + name), packageParts(wholeOut + u'/' + name));
            }
            rows += reportRows(report).replaceInStrings(out, u"OUT"_s);
        }
        seen.sort();
        QCOMPARE(seen, wholeNames);
        QCOMPARE(refusals, 1);
        rows.sort();
        QCOMPARE(rows, wholeRows);
    }

    // The split follows the paths below PATH, not where the folder is mounted.
    const QString elsewhere = m_dir->filePath(u"mounted-elsewhere"_s);
    // elsewhere is a link to m_in, given with a trailing slash; each of three shares must pick the
    // same files and end with the same status as through m_in.
    QVERIFY(QFile::link(m_in, elsewhere));
    for (int index = 0; index < 3; ++index) {
        const QString share = u"%1of3"_s.arg(index);
        const QString out = m_dir->filePath(u"elsewhere-"_s + share);
        const BatchResult moved = runBatch({u"--shard"_s, u"%1/3"_s.arg(index), u"--output"_s, out, elsewhere + u'/'});
        QCOMPARE(moved.exitCode, exitCodes.value(share));
        QCOMPARE(fileNames(out), fileNames(m_dir->filePath(share)));
    }
}

void TestBatchCli::sameOutputsWithAndWithoutTheCache()
{
    const QStringList texts = {u"I hav a frend, my frend."_s, u"wich way, frm here"_s, u"We tke the speling test"_s,
                               u"Helo, HELO, helo"_s};
    for (int i = 0; i < texts.size(); ++i)
        makeDocument(u"doc%1.docx"_s.arg(i), {texts.at(i), u"helo frend"_s});
    // The cache lies in shared/, a folder that does not exist yet.
    const QString cache = m_dir->filePath(u"shared/suggestions.sqlite"_s);

    // Without the cache, with an empty one, and with the one the previous run filled.
    const QList<QStringList> cacheArguments = {{u"--no-cache"_s}, {u"--cache"_s, cache}, {u"--cache"_s, cache}};
    QList<QMap<QString, QMap<QString, QByteArray>>> outputs;
    QList<QByteArray> reports;
    // Run 0 has no cache, run 1 starts with none on disk, and run 2 reuses what run 1 stored.
    for (qsizetype k = 0; k < cacheArguments.size(); ++k) {
        const QString out = m_out + QString::number(k);
        const QString report = m_dir->filePath(u"report%1.csv"_s.arg(k));
        const BatchResult result =
            runBatch(cacheArguments.at(k) + QStringList{u"--output"_s, out, u"--report"_s, report, m_in});
        QCOMPARE(result.exitCode, 0);
        // No warning in any run, so the cache was usable each time.
        QVERIFY2(!result.err.contains(u"warning"_s), qPrintable(result.err));
        QMap<QString, QMap<QString, QByteArray>> parts;
        for (const QString &name : fileNames(out))
            parts.insert(name, packageParts(out + u'/' + name));
        outputs.append(parts);
        reports.append(fileBytes(report));
        // --no-cache must not create the file.
        if (k == 0)
            QVERIFY(!QFileInfo::exists(cache));
    }
    // All three give the same parts and byte-identical reports.
    QCOMPARE(outputs.at(0).size(), texts.size());
    QCOMPARE(outputs.at(1), outputs.at(0));
    QCOMPARE(outputs.at(2), outputs.at(0));
    QVERIFY(reports.at(0).contains("friend"));
    QCOMPARE(reports.at(1), reports.at(0));
    QCOMPARE(reports.at(2), reports.at(0));
    // The default cache was not touched by any of the three.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"cache"_s)));
}

void TestBatchCli::twoRunsShareOneCache()
{
    // Two processes at once, each with misspellings of its own and some in common.
    const QStringList first = {u"I hav a frend"_s, u"wich way"_s, u"helo"_s};
    const QStringList second = {u"We tke the speling test"_s, u"frm here"_s, u"helo frend"_s};
    for (int i = 0; i < 3; ++i) {
        makeDocument(u"one/a%1.docx"_s.arg(i), {first.at(i)});
        makeDocument(u"two/b%1.docx"_s.arg(i), {second.at(i)});
    }
    const QString cache = m_dir->filePath(u"shared.sqlite"_s);
    QProcess runs[2];
    const QStringList folders = {u"one"_s, u"two"_s};
    // Both are started before either is waited for, so they run at once over one cache file, each
    // with two jobs.
    for (int k = 0; k < 2; ++k)
        startBatch(runs[k], {u"--jobs"_s, u"2"_s, u"--cache"_s, cache, u"--output"_s, m_out + folders.at(k),
                             m_in + u'/' + folders.at(k)});
    for (QProcess &run : runs) {
        // Each must end with status 0 and no warning.
        QVERIFY(run.waitForFinished(300000));
        const QString err = QString::fromLocal8Bit(run.readAllStandardError());
        QCOMPARE(run.exitCode(), 0);
        QVERIFY2(!err.contains(u"warning"_s), qPrintable(err));
    }

    // Every misspelling of both runs is remembered, with Hunspell's own list.
    const auto speller = word::Speller::defaultSpeller();
    // The cache is read in this process, keyed by the speller's identity and the typo; every typo
    // of either run must have a non-empty list, and the file must still be usable afterwards.
    word::SuggestionCache reader(cache);
    for (const QString &typo : {u"hav"_s, u"frend"_s, u"wich"_s, u"helo"_s, u"tke"_s, u"speling"_s, u"frm"_s}) {
        const std::optional<QStringList> remembered = reader.find(speller->identity(), typo);
        QVERIFY2(remembered, qPrintable(typo));
        QVERIFY2(!remembered->isEmpty(), qPrintable(typo));
    }
    QVERIFY(reader.isUsable());
}

void TestBatchCli::unusableCacheIsToldOnce()
{
    makeDocument(u"a.docx"_s, {u"I hav a frend, my frend."_s});
    makeDocument(u"b.docx"_s, {u"wich way, frm here"_s});
    const QString cache = m_dir->filePath(u"damaged.sqlite"_s);
    QFile file(cache);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 22 bytes written 300 times, 6600 bytes of text that is not a database.
    file.write(QByteArray("not a database at all\n").repeated(300));
    file.close();

    // A baseline run with no cache, into a separate output folder.
    const BatchResult plain = runBatch({u"--no-cache"_s, u"--output"_s, m_out + u"plain"_s, m_in});
    QCOMPARE(plain.exitCode, 0);
    const BatchResult damaged = runBatch({u"--cache"_s, cache, u"--jobs"_s, u"2"_s, u"--output"_s, m_out, m_in});
    QCOMPARE(damaged.exitCode, 0);
    // "suggestion cache" appears once although two jobs use it, and the outputs match the baseline
    // part by part.
    QCOMPARE(damaged.err.count(u"suggestion cache"_s), 1);
    QVERIFY2(damaged.err.contains(u"warning: The suggestion cache \""_s + cache + u"\" cannot be used"_s),
             qPrintable(damaged.err));
    for (const QString &name : {u"a.docx"_s, u"b.docx"_s})
        QCOMPARE(packageParts(m_out + u'/' + name), packageParts(m_out + u"plain/"_s + name));
    QCOMPARE(body(m_out + u"/a.docx"_s), u"I have a friend, my friend.\r"_s);
}

void TestBatchCli::fullTemporaryFolderGivesNoOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause"); // besides "no space left on device"; "" when the run succeeds
    // The working copy fits; its corrections stay in memory and go straight to the output folder,
    // so the full temporary folder does not matter.
    QTest::newRow(".docx, corrections in the working copy") << u"big.docx"_s << QString();
    // LibreOffice cannot even set up its profile.
    QTest::newRow(".doc, conversion") << u"test16.doc"_s << u"test16.doc: Word 97-2003 document (.doc): LibreOffice failed"_s;
}

void TestBatchCli::fullTemporaryFolderGivesNoOutput()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QString document;
    if (name.endsWith(u".doc"_s)) {
        if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
            QSKIP("LibreOffice is needed for a .doc");
        document = m_in + u'/' + name;
        QVERIFY(QFile::copy(QStringLiteral(ORVANITE_CORPUS "/doc/") + name, document));
    } else {
        QStringList paragraphs{u"I hav a frend."_s};
        // 800 paragraphs of "All is well. " (13 characters) 20 times, 260 characters each, make
        // the document large.
        for (int i = 0; i < 800; ++i)
            paragraphs.append(u"All is well. "_s.repeated(20));
        document = makeDocument(name, paragraphs);
    }
    const QByteArray original = fileBytes(document);
    // A tmpfs over m_tmp of at least 256 KiB and one and a half times the document: a 100 KiB
    // document gives 150 KiB, below 256 KiB, so 256 KiB.
    const orv::test::SmallFilesystem disk(m_tmp, std::max<qint64>(256 * 1024, original.size() * 3 / 2));
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs as the temporary folder needs the superuser (or CAP_SYS_ADMIN)");

    const BatchResult result = runBatch({u"--output"_s, m_out, document});
    // Success: the output begins with the corrected first paragraph, the input is unchanged and
    // m_tmp is empty.
    if (cause.isEmpty()) {
        QCOMPARE(result.exitCode, 0);
        QVERIFY(body(m_out + u'/' + name).startsWith(u"I have a friend.\r"_s));
        QCOMPARE(fileBytes(document), original);
        QCOMPARE(snapshot(m_tmp).keys(), QStringList());
        return;
    }
    // Failure: status 1, the disk error and the cause on standard error, a failed progress line,
    // no output at all and the input unchanged.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"no space left on device"_s), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"orvanite-batch: "_s + m_in + u'/' + cause), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"[1/1] "_s + document + u": failed"_s), qPrintable(result.err));
    QCOMPARE(fileNames(m_out), QStringList()); // not even a part of the corrections
    QCOMPARE(fileBytes(document), original);
    QCOMPARE(snapshot(m_tmp).keys(), QStringList()); // working folders removed from the full disk too
}

void TestBatchCli::outputIntoADocumentsOwnFolderIsRefused_data()
{
    // IN is the input folder, holding a.docx and sub/b.docx; OUT names the --output folder.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("the document's folder") << u"IN"_s << QStringList{u"IN/a.docx"_s};
    QTest::newRow("spelt another way") << u"IN/sub/../"_s << QStringList{u"IN/a.docx"_s};
    QTest::newRow("through a link") << u"LINK"_s << QStringList{u"IN/a.docx"_s};
    QTest::newRow("a folder found by the walk") << u"IN/sub"_s << QStringList{u"IN"_s};
    // Refused even though a dry run writes no document.
    QTest::newRow("with --dry-run too") << u"IN"_s << QStringList{u"--dry-run"_s, u"IN/a.docx"_s};
}

void TestBatchCli::outputIntoADocumentsOwnFolderIsRefused()
{
    QFETCH(QString, output);
    QFETCH(QStringList, paths);
    makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    makeDocument(u"sub/b.docx"_s, {u"helo"_s});
    const QString link = m_dir->filePath(u"link"_s);
    // link points at m_in, for the row that reaches it through a link.
    QVERIFY(QFile::link(m_in, link));
    const QMap<QString, QByteArray> before = snapshot(m_in);
    // LINK is replaced before IN because "LINK" itself contains "IN": the other order would turn
    // it into "L", the input path, "K".
    auto expand = [&](QString text) { return text.replace(u"LINK"_s, link).replace(u"IN"_s, m_in); };
    paths.replaceInStrings(u"IN"_s, m_in);

    const BatchResult result = runBatch(QStringList{u"--output"_s, expand(output)} + paths);
    // Status 2, a message naming the output as given and pointing to --in-place, and the input
    // unchanged.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(u"orvanite-batch: --output "_s + expand(output) + u": it is the folder of "_s),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(u"--in-place"_s), qPrintable(result.err));
    QCOMPARE(snapshot(m_in), before);

    // The same documents with another output folder, or in place, are checked.
    QCOMPARE(runBatch(QStringList{u"--output"_s, m_out} + paths).exitCode, 0);
    paths.removeAll(u"--dry-run"_s);
    QCOMPARE(runBatch(QStringList{u"--in-place"_s} + paths).exitCode, 0);
    QCOMPARE(body(m_in + u"/a.docx"_s), u"I have a friend.\r"_s);
}

void TestBatchCli::specialFilesNamedAreSkippedWithoutWaiting()
{
    // A named pipe with no writer: opening it for reading would wait for ever.
    const QString pipe = m_in + u"/pipe.docx"_s;
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // /dev/null is a device, named directly.
    const QString device = u"/dev/null"_s;
    const QString good = makeDocument(u"good.docx"_s, {u"I hav a frend."_s});
    const QString report = m_dir->filePath(u"report.json"_s);

    const BatchResult result = runBatch({u"--output"_s, m_out, u"--report"_s, report, pipe, good, device});
    // Status 1, for the two files that were not checked.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"orvanite-batch: "_s + pipe + u": not checked: it is a named pipe"_s),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(u"orvanite-batch: "_s + device + u": not checked: it is a device"_s),
             qPrintable(result.err));
    QCOMPARE(fileNames(m_out), QStringList{u"good.docx"_s});
    QCOMPARE(body(m_out + u"/good.docx"_s), u"I have a friend.\r"_s);

    QMap<QString, QString> skipped; // document -> reason
    int replaced = 0;
    // Skipped rows are kept with their reasons, and replaced rows counted: hav and frend in
    // good.docx give 2.
    for (const QJsonValue &value : QJsonDocument::fromJson(fileBytes(report)).array()) {
        const QJsonObject row = value.toObject();
        if (row.value(u"outcome"_s).toString() == u"skipped"_s)
            skipped.insert(row.value(u"document"_s).toString(), row.value(u"reason"_s).toString());
        else if (row.value(u"outcome"_s).toString() == u"replaced"_s)
            ++replaced;
    }
    // QMap keys come sorted, so they are compared in sorted order, not in the order named.
    QCOMPARE(skipped.keys(), (QStringList{device, pipe}));
    QVERIFY2(skipped.value(pipe).startsWith(u"it is a named pipe"_s), qPrintable(skipped.value(pipe)));
    QCOMPARE(replaced, 2);
}

void TestBatchCli::killedRunLeavesNoLibreOfficeAndItsFoldersGoNextTime()
{
    // A stand-in for LibreOffice that never finishes: like soffice, which starts oosplash, which starts
    // soffice.bin, it leaves the work to a grandchild, here one that names itself fake-soffice-bin.
    const QString bin = m_dir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    {
        QFile script(bin + u"/soffice"_s);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script starts a second shell in the background whose $0 is fake-soffice-bin, so that
        // name and the tool's arguments appear in its command line, then waits; the loop never
        // ends.
        script.write("#!/bin/sh\n/bin/sh -c 'while :; do sleep 1; done' fake-soffice-bin \"$@\" &\nwait\n");
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }
    const QString rtf = m_in + u"/letter.rtf"_s;
    {
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An RTF file needs a conversion before it can be checked.
        file.write("{\\rtf1\\ansi{\\fonttbl\\f0 Times;}\\f0 I hav a frend.\\par}");
    }
    const QByteArray original = fileBytes(rtf);
    // The grandchild is the process whose command line holds both m_tmp, where the conversion's
    // folder is, and fake-soffice-bin.
    auto converterProcesses = [&] {
        QList<qint64> found;
        for (const qint64 id : processesMentioning(m_tmp)) {
            if (fileBytes(u"/proc/%1/cmdline"_s.arg(id)).contains("fake-soffice-bin"))
                found << id;
        }
        return found;
    };

    // Killed while the converter runs.
    QProcess process;
    // bin goes first on PATH, so the tool starts this soffice.
    startBatch(process, {u"--in-place"_s, rtf}, {{u"PATH"_s, bin + u':' + qEnvironmentVariable("PATH")}});
    QVERIFY(process.waitForStarted());
    QDeadlineTimer deadline(60000);
    // Polls every 20 ms, for up to 60 s, until the grandchild shows.
    while (process.state() == QProcess::Running && !deadline.hasExpired() && converterProcesses().isEmpty())
        QTest::qWait(20);
    QVERIFY2(process.state() == QProcess::Running, "the tool ended before the converter was seen");
    // SIGKILL cannot be caught, so the tool has no chance to clean up.
    QCOMPARE(::kill(pid_t(process.processId()), SIGKILL), 0);
    QVERIFY(process.waitForFinished());

    // The converter, grandchild and all, dies with it.
    QDeadlineTimer gone(20000);
    // Within 20 s every process mentioning m_tmp must be gone, the grandchild included.
    while (!processesMentioning(m_tmp).isEmpty() && !gone.hasExpired())
        QTest::qWait(50);
    QCOMPARE(processesMentioning(m_tmp), QList<qint64>());
    QCOMPARE(fileBytes(rtf), original);
    // The working folder is in the private temporary folder (TEMP is unset), the conversions' under TMPDIR.
    const QString privateFolder = u"orvanite-"_s + QString::number(::getuid());
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // After the kill, one working folder remains in orvanite-<uid> under m_tmp and one conversion
    // folder directly under m_tmp.
    QCOMPARE(QDir(m_tmp + u'/' + privateFolder).entryList(all).filter(u"orvanite-batch-"_s).size(), 1);
    QCOMPARE(QDir(m_tmp).entryList(all).filter(u"orvanite-convert-"_s).size(), 1);

    // The next run removes what the killed one left, and its own folders at its end.
    const QString docx = makeDocument(u"next.docx"_s, {u"helo"_s});
    const BatchResult next = runBatch({u"--output"_s, m_out, docx});
    // The next run ends with status 0 and leaves m_tmp holding only the private folder, itself
    // empty: the killed run's leftovers and its own folders are gone.
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(QDir(m_tmp).entryList(all), QStringList{privateFolder});
    QCOMPARE(QDir(m_tmp + u'/' + privateFolder).entryList(all), QStringList());
}

void TestBatchCli::filesTheWalkLeavesOutAreReportedOneByOne()
{
    const QString tree = m_in + u"/tree"_s;
    const QString good = makeDocument(u"tree/good.docx"_s, {u"I hav a frend."_s});
    const QByteArray docx = fileBytes(good);
    // The tree's path as raw bytes, onto which the bytes that are not valid UTF-8 are appended.
    const QByteArray rawTree = QFile::encodeName(tree);
    // Where each left-out file lies (raw bytes), and how it is named to the user.
    struct Case
    {
        QByteArray path;
        QString shown;
        QString reason;
    };
    // Each shown name escapes a bad byte as \xHH (0xE9 as "\xE9", a newline as "\x0A"). Where the
    // bad byte is in a folder's name, the reason says the walk leaves that folder out.
    QList<Case> cases = {
        {rawTree + "/caf\xE9.docx", tree + u"/caf\\xE9.docx"_s, u"its name holds bytes that are not valid UTF-8"_s},
        {rawTree + "/bad\xFF" "dir/sub/deep.docx", tree + u"/bad\\xFFdir/sub/deep.docx"_s,
         u"which the walk leaves out: its name holds bytes that are not valid UTF-8"_s},
        {rawTree + "/why?/in.docx", tree + u"/why?/in.docx"_s, u"which the walk leaves out: its name holds a \"?\""_s},
        {rawTree + "/two\nlines/in.docx", tree + u"/two\\x0Alines/in.docx"_s,
         u"which the walk leaves out: its name holds a control character"_s},
    };
    // A tree deeper than a path can name: the file at its bottom is beyond the walk.
    QString deep = tree;
    // Folders of 100 'd' characters are added until the path exceeds PATH_MAX by 200; with Linux's
    // 4096 that is about forty levels.
    while (deep.size() < PATH_MAX + 200)
        deep += u'/' + QString(100, u'd');
    cases.append({QFile::encodeName(deep + u"/far.docx"_s), deep + u"/far.docx"_s,
                  u"its path is longer than the system's limit of %1 bytes"_s.arg(PATH_MAX)});
    for (const Case &c : std::as_const(cases)) {
        // Folder by folder, each relative to the one before, so that no path is too long to make.
        int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const QList<QByteArray> parts = c.path.mid(1).split('/');
        for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
            QVERIFY(::mkdirat(at, parts.at(k).constData(), 0755) == 0 || errno == EEXIST);
            const int next = ::openat(at, parts.at(k).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = next;
            QVERIFY(at >= 0);
        }
        // The file is created in the last folder and its descriptor handed to QFile, which closes
        // it.
        const int fd = ::openat(at, parts.constLast().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ::close(at);
        QVERIFY2(fd >= 0, c.path.constData());
        QFile file;
        QVERIFY(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.write(docx), docx.size());
    }
    const QString report = m_dir->filePath(u"report.csv"_s);

    // The folder, and one of its left-out files named on its own as well (reported once).
    const BatchResult result = runBatch({u"--output"_s, m_out, u"--report"_s, report, tree}, cases.at(0).path);
    QCOMPARE(result.exitCode, 1);
    const QStringList rows = QString::fromUtf8(fileBytes(report)).split(u"\r\n"_s).filter(u",skipped,"_s);
    // One skipped row per case, five in all.
    QCOMPARE(rows.size(), cases.size());
    for (const Case &c : std::as_const(cases)) {
        // Exactly one "not checked" line per case, holding its reason.
        const QStringList lines = result.err.split(u'\n').filter(u"orvanite-batch: "_s + c.shown + u": not checked: "_s);
        QVERIFY2(lines.size() == 1 && lines.constFirst().contains(c.reason), qPrintable(c.shown + u"\n"_s + result.err));
        QCOMPARE(rows.filter(c.shown).size(), 1);
    }
    // The files the walk takes are checked as usual, and the summary counts the skipped ones.
    QCOMPARE(fileNames(m_out), QStringList{u"good.docx"_s});
    QCOMPARE(body(m_out + u"/good.docx"_s), u"I have a friend.\r"_s);
    // 1 of 6: good.docx checked, and the five cases skipped.
    QVERIFY2(result.err.contains(u"1 of 6 documents checked and saved, 0 failed, 5 skipped;"_s), qPrintable(result.err));

    // Names that are not UTF-8 and trees deeper than a path are beyond QDir; GNU rm removes them.
    QCOMPARE(QProcess::execute(u"rm"_s, {u"-rf"_s, tree}), 0);
}

void TestBatchCli::terminateStopsAtOnce_data()
{
    // Where the working folders are made: the window's rule, not TMPDIR's.
    QTest::addColumn<bool>("temp");
    // What is under way when SIGTERM comes: the check of a long document, or LibreOffice reading an
    // .rtf (its process and its folder under TMPDIR go too).
    QTest::addColumn<bool>("conversion");
    // With TEMP set, the working folders go under TEMP.
    QTest::newRow("TEMP set: in TEMP") << true << false;
    QTest::newRow("TEMP unset: in the private folder under the system's") << false << false;
    QTest::newRow("during a conversion") << false << true;
}

void TestBatchCli::terminateStopsAtOnce()
{
    QFETCH(bool, temp);
    QFETCH(bool, conversion);
    if (conversion && QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        QSKIP("soffice is not installed");
    // The private folder is orvanite-<uid> under m_tmp.
    const QString privateFolder = m_tmp + u"/orvanite-"_s + QString::number(::getuid());
    if (temp) {
        m_tempVariable = m_dir->filePath(u"temp"_s);
        QVERIFY(QDir().mkpath(m_tempVariable));
    }
    // Where the working folders are expected: TEMP when set, otherwise the private folder.
    const QString parent = temp ? m_tempVariable : privateFolder;
    const QStringList workingFolderPattern{u"orvanite-batch-*"_s};

    // The second document is long, so SIGTERM arrives while it is being checked.
    QStringList documents;
    documents << makeDocument(u"a0.docx"_s, {u"I hav a frend."_s});
    if (conversion) {
        // In the conversion row a1 is an RTF, so its check waits on LibreOffice.
        documents << m_in + u"/a1.rtf"_s;
        QFile rtf(documents.last());
        QVERIFY(rtf.open(QIODevice::WriteOnly));
        rtf.write("{\\rtf1\\ansi I hav a frend.\\par}");
    } else {
        documents << makeDocument(u"a1.docx"_s, QStringList(100000, u"I hav a frend."_s));
    }
    documents << makeDocument(u"a2.docx"_s, {u"I hav a frend."_s});
    QVERIFY(!documents.contains(QString()));
    const auto originals = snapshot(m_in);

    QProcess process;
    const QString report = m_dir->filePath(u"report.json"_s);
    startBatch(process, QStringList{u"--jobs"_s, u"1"_s, u"--output"_s, m_out, u"--report"_s, report} + documents);
    QVERIFY(process.waitForStarted());
    // A conversion's working copy is LibreOffice's, made later; the progress line is enough there.
    QByteArray err = waitUntilSecondDocumentIsUnderWay(process, conversion ? QString() : parent);
    const qint64 pid = process.processId();
    QVERIFY2(process.state() == QProcess::Running && pid > 0, err.constData());
    // One working folder exists while the run is under way; with TEMP set, no private folder
    // appears under m_tmp at all.
    QCOMPARE(QDir(parent).entryList(workingFolderPattern, QDir::Dirs).size(), 1);
    if (temp)
        QVERIFY(!QFileInfo::exists(privateFolder));
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QVERIFY(process.waitForFinished(120000));
    err += process.readAllStandardError();

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Status 75 after SIGTERM, as after an interrupt.
    QCOMPARE(process.exitCode(), 75);
    // The report holds the finished document's rows, closed into a valid array.
    QJsonParseError error{};
    const QJsonArray rows = QJsonDocument::fromJson(fileBytes(report), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Two rows, hav and frend of a0.
    QCOMPARE(rows.size(), 2);
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toObject().value(u"document"_s).toString(), documents.front());
    // The finished document keeps its output; the one in progress is abandoned with none, and
    // nothing else is written beside the outputs.
    QCOMPARE(fileNames(m_out), QStringList{u"a0.docx"_s});
    QCOMPARE(body(m_out + u"/a0.docx"_s), u"I have a friend.\r"_s);
    QCOMPARE(snapshot(m_in), originals);
    QCOMPARE(QDir(parent).entryList(workingFolderPattern, QDir::Dirs), QStringList());
    // No LibreOffice is left running with the profile the tool gave it under TMPDIR.
    for (const QString &process : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        const QByteArray commandLine = fileBytes(u"/proc/"_s + process + u"/cmdline"_s);
        QVERIFY2(!commandLine.contains(QFile::encodeName(m_tmp)), commandLine.constData());
    }
    // No conversion folder remains under m_tmp.
    QCOMPARE(QDir(m_tmp).entryList({u"orvanite-convert-*"_s}, QDir::Dirs), QStringList());
    // cleanup() checks that nothing was left under TMPDIR.
}

void TestBatchCli::boundContentControlsInTheReport_data()
{
    QTest::addColumn<QByteArray>("xpath");
    QTest::addColumn<bool>("resolves");
    // The binding either resolves to d:note or names an element that is not in the item.
    QTest::newRow("binding resolves: the data is corrected too") << QByteArray("/d:form[1]/d:note[1]") << true;
    QTest::newRow("binding names nothing: bound-skipped") << QByteArray("/d:form[1]/d:missing[1]") << false;
}

void TestBatchCli::boundContentControlsInTheReport()
{
    QFETCH(QByteArray, xpath);
    QFETCH(bool, resolves);
    const QByteArray w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const QByteArray item = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><d:form xmlns:d=\"urn:example:form\">"
                            "<d:note>My frend</d:note></d:form>";
    // One paragraph outside any control, and one inside a content control whose dataBinding points
    // into the custom XML item through the xpath and storeItemID.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + w + "><w:body>"
        "<w:p><w:r><w:t>I hav a dog.</w:t></w:r></w:p>"
        "<w:sdt><w:sdtPr><w:dataBinding w:prefixMappings=\"xmlns:d='urn:example:form'\" w:xpath=\"" + xpath
        + "\" w:storeItemID=\"{5E0B1C2D-1111-2222-3333-444455556666}\"/></w:sdtPr><w:sdtContent>"
          "<w:p><w:r><w:t>My frend</w:t></w:r></w:p></w:sdtContent></w:sdt></w:body></w:document>";
    const QByteArray packageRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    const QByteArray documentRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "customXml\" Target=\"../customXml/item1.xml\"/></Relationships>";
    const QByteArray itemRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>";
    // itemProps1.xml carries the same itemID as the binding's storeItemID, which ties the control
    // to item1.xml.
    const QByteArray itemProps = "<?xml version=\"1.0\"?><ds:datastoreItem ds:itemID=\"{5E0B1C2D-1111-2222-3333-"
                                 "444455556666}\" xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "customXml\"/>";
    const QByteArray types =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QString path = m_in + u"/form.docx"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(test::StoredZip({{u"[Content_Types].xml"_s, types},
                                    {u"_rels/.rels"_s, packageRels},
                                    {u"word/document.xml"_s, document},
                                    {u"word/_rels/document.xml.rels"_s, documentRels},
                                    {u"customXml/item1.xml"_s, item},
                                    {u"customXml/_rels/item1.xml.rels"_s, itemRels},
                                    {u"customXml/itemProps1.xml"_s, itemProps}}));
    }

    const QString report = m_dir->filePath(u"report.csv"_s);
    const BatchResult result = runBatch({u"--output"_s, m_out, u"--report"_s, report, path});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    const QString rows = QString::fromUtf8(fileBytes(report));
    // The hav row is there in both rows of the table.
    QVERIFY2(rows.contains(u",hav,"_s) && rows.contains(u",have,replaced,"_s), qPrintable(rows));
    const QString output = m_out + u"/form.docx"_s;
    const QByteArray savedItem = packageParts(output).value(u"customXml/item1.xml"_s);
    // A binding that resolves has frend corrected in the text and in item1.xml; one that does not
    // gives a bound-skipped row with one occurrence left, keeps frend in the text and saves the
    // item byte for byte as it was.
    if (resolves) {
        QVERIFY2(rows.contains(u",frend,"_s) && rows.contains(u",friend,replaced,"_s), qPrintable(rows));
        QCOMPARE(body(output), u"I have a dog.\rMy friend\r"_s);
        QVERIFY2(savedItem.contains("<d:note>My friend</d:note>"), savedItem.constData());
    } else {
        QVERIFY2(rows.contains(u",friend,bound-skipped,1 occurrence left alone in content controls bound to data"_s),
                 qPrintable(rows));
        QCOMPARE(body(output), u"I have a dog.\rMy frend\r"_s);
        QCOMPARE(savedItem, item);
    }
}

void TestBatchCli::wordListsAreCorrectWords_data()
{
    QTest::addColumn<QByteArray>("ownList"); // the user's own list; "" for none
    QTest::addColumn<QList<QByteArray>>("lists"); // each given with --words
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("suspects");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The suspect count is for "Frend can help Wich with hav a test.": Frend, Wich and hav with no
    // list.
    QTest::newRow("no lists") << QByteArray() << QList<QByteArray>{} << QStringList{} << 3 << 0 << QString();
    // "wich" in the user's list also accepts "Wich" here, since one suspect remains.
    QTest::newRow("own list") << QByteArray("Frend\nwich\n") << QList<QByteArray>{} << QStringList{} << 1 << 0
                              << QString();
    QTest::newRow("own list left out") << QByteArray("Frend\nwich\n") << QList<QByteArray>{}
                                       << QStringList{u"--no-user-words"_s} << 3 << 0 << QString();
    // The user's list and a --words list add up.
    QTest::newRow("own list and --words") << QByteArray("Frend\n") << QList<QByteArray>{"Wich\n"} << QStringList{}
                                          << 1 << 0 << QString();
    // With --no-user-words only the two --words lists count.
    QTest::newRow("two --words") << QByteArray("Other\n") << QList<QByteArray>{"Frend\n", "wich\n"}
                                 << QStringList{u"--no-user-words"_s} << 1 << 0 << QString();
    // A line that is not UTF-8 is named and left out; the rest of the list is used.
    QTest::newRow("a line not UTF-8") << QByteArray() << QList<QByteArray>{"Frend\ncaf\xE9\nWich\n"}
                                      << QStringList{} << 1 << 1 << u"line 2 is not UTF-8"_s;
}

void TestBatchCli::wordListsAreCorrectWords()
{
    QFETCH(QByteArray, ownList);
    QFETCH(QList<QByteArray>, lists);
    QFETCH(QStringList, extra);
    QFETCH(int, suspects);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString document = makeDocument(u"names.docx"_s, {u"Frend can help Wich with hav a test."_s});
    // The user's own list, in the configuration folder given to the tool through XDG_CONFIG_HOME.
    const QString own = m_config + u"/Quenmark/Orvanite.words"_s;
    if (!ownList.isEmpty()) {
        QVERIFY(QDir().mkpath(m_config + u"/Quenmark"_s));
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ownList) == ownList.size());
    }
    QStringList arguments = extra;
    for (int i = 0; i < lists.size(); ++i) {
        const QString path = m_dir->filePath(u"list%1.words"_s.arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lists.at(i)) == lists.at(i).size());
        arguments << u"--words"_s << path;
    }
    // -o is the short form of --output.
    const BatchResult result = runBatch(arguments + QStringList{u"-o"_s, m_out, document});

    QCOMPARE(result.exitCode, exitCode);
    // The summary may go to either stream, so both are searched.
    QVERIFY2((result.out + result.err).contains(u"; %1 suspect words"_s.arg(suspects)), qPrintable(result.out + result.err));
    if (!message.isEmpty())
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // With one suspect only hav is corrected; Frend and Wich stay.
    if (suspects == 1)
        QCOMPARE(body(m_out + u"/names.docx"_s), u"Frend can help Wich with have a test.\r"_s);
    // The tool reads the user's list but writes nothing into the configuration folder.
    if (!ownList.isEmpty()) {
        QFile file(own);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ownList);
        QCOMPARE(QDir(m_config + u"/Quenmark"_s).entryList(QDir::Files), QStringList{u"Orvanite.words"_s});
        // The folder is removed because cleanup() requires that it does not exist.
        QVERIFY(QDir(m_config + u"/Quenmark"_s).removeRecursively());
    }
}


namespace {

// The documents of a report's rows, in order, one entry per row.
QStringList reportedDocuments(const QString &path)
{
    // A missing report gives no entries.
    const QByteArray bytes = fileBytes(path);
    QStringList documents;
    if (path.endsWith(u".csv"_s)) {
        // The test's names hold no comma, quote or line break.
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (!lines.at(i).isEmpty())
                documents << QString::fromUtf8(lines.at(i).left(lines.at(i).indexOf(',')));
        }
        return documents;
    }
    // A JSON report is one array; a parse error gives one entry naming it, so the comparison shows
    // why.
    if (path.endsWith(u".json"_s)) {
        QJsonParseError error{};
        const QJsonArray rows = QJsonDocument::fromJson(bytes, &error).array();
        if (error.error != QJsonParseError::NoError)
            return {u"<not valid JSON: "_s + error.errorString() + u'>'};
        for (const QJsonValue &row : rows)
            documents << row.toObject().value(u"document"_s).toString();
        return documents;
    }
    // Any other name is read as JSON Lines, one object per non-empty line.
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.isEmpty())
            documents << QJsonDocument::fromJson(line).object().value(u"document"_s).toString();
    }
    return documents;
}

} // namespace

void TestBatchCli::resumeFinishesAnInterruptedRun_data()
{
    QTest::addColumn<QString>("reportName");
    QTest::addColumn<int>("stop");
    // A .jsonl report is stopped with SIGINT, the others with SIGTERM.
    QTest::newRow("CSV after SIGTERM") << u"report.csv"_s << int(SIGTERM);
    QTest::newRow("JSON after SIGTERM") << u"report.json"_s << int(SIGTERM);
    QTest::newRow("JSON Lines after SIGINT") << u"report.jsonl"_s << int(SIGINT);
}

void TestBatchCli::resumeFinishesAnInterruptedRun()
{
    QFETCH(QString, reportName);
    QFETCH(int, stop);
    // The second document is long, so the stop comes while it is being checked. Every document has
    // one suspect word, so each one has exactly one row.
    QStringList documents;
    documents << makeDocument(u"a0.docx"_s, {u"I hav no time."_s});
    // 100000 correct sentences and one typo at the end: one row, but a long check.
    documents << makeDocument(u"a1.docx"_s, QStringList(100000, u"I have no time."_s) << u"I hav no time."_s);
    for (int i = 2; i < 6; ++i)
        documents << makeDocument(u"a%1.docx"_s.arg(i), {u"I hav no time."_s});
    QVERIFY(!documents.contains(QString()));
    const QString report = m_dir->filePath(reportName);
    // One job, in place, with --resume; the same arguments are used again below.
    const QStringList arguments =
        QStringList{u"--jobs"_s, u"1"_s, u"--in-place"_s, u"--resume"_s, u"--report"_s, report} + documents;

    QProcess process;
    startBatch(process, arguments);
    QVERIFY(process.waitForStarted());
    QByteArray err = waitUntilSecondDocumentIsUnderWay(process, m_tmp);
    QVERIFY2(process.state() == QProcess::Running, err.constData());
    QCOMPARE(::kill(pid_t(process.processId()), stop), 0);
    QVERIFY(process.waitForFinished(120000));
    err += process.readAllStandardError();
    // Status 75; the report has a0's row but not a5's.
    QCOMPARE(process.exitCode(), 75);
    const QStringList first = reportedDocuments(report);
    QVERIFY2(first.contains(documents.at(0)) && !first.contains(documents.at(5)), qPrintable(first.join(u' ')));

    // Run again with the same command: the rest is done, and each document has its one row.
    const BatchResult again = runBatch(arguments);
    QCOMPARE(again.exitCode, 0);
    // "Resuming: N documents", with N the rows the first run wrote, one per finished document.
    QVERIFY2(again.err.contains(u"Resuming: %1 documents"_s.arg(first.size())), qPrintable(again.err));
    // The report now lists each document once, in the order named.
    QCOMPARE(reportedDocuments(report), documents);
    for (const QString &document : std::as_const(documents))
        QVERIFY2(body(document).startsWith(u"I have no time.\r"_s) && !body(document).contains(u"hav "_s),
                 qPrintable(document));
}

void TestBatchCli::exitStatusTellsWhetherToTryAgain()
{
    const QString document = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    const QByteArray original = fileBytes(document);

    // The report cannot be written: the run cannot give its results, so it does not start.
    const BatchResult noReport =
        runBatch({u"--in-place"_s, u"--report"_s, m_dir->filePath(u"missing/report.csv"_s), document});
    QCOMPARE(noReport.exitCode, 75);
    QVERIFY2(noReport.err.contains(u"missing/report.csv"_s), qPrintable(noReport.err));
    QCOMPARE(fileBytes(document), original);

    // A document that does not exist is the document's failure, with a row; the others are done.
    const QString report = m_dir->filePath(u"report.csv"_s);
    const QString absent = m_in + u"/absent.docx"_s;
    // An absent document: status 1, and rows for absent (failed) and then two for document, hav
    // and frend.
    const BatchResult oneFailed = runBatch({u"--in-place"_s, u"--report"_s, report, absent, document});
    QCOMPARE(oneFailed.exitCode, 1);
    QCOMPARE(reportedDocuments(report), (QStringList{absent, document, document}));
    // absent's row has no word, suggestions or correction, hence four commas after its name.
    QVERIFY(QString::fromUtf8(fileBytes(report)).contains(absent + u",,,,failed,"_s));

    // A file that is not a report of this program cannot be gone on with, however often it is tried;
    // it is left as it was.
    const QString other = m_dir->filePath(u"other.csv"_s);
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,size\r\nx.docx,12\r\n");
    }
    // A file that is not a report: status 2, and the file keeps its bytes.
    const BatchResult notAReport = runBatch({u"--in-place"_s, u"--resume"_s, u"--report"_s, other, document});
    QCOMPARE(notAReport.exitCode, 2);
    QCOMPARE(fileBytes(other), QByteArray("name,size\r\nx.docx,12\r\n"));
}

void TestBatchCli::reportToStandardOutput()
{
    const QString document = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    const BatchResult result = runBatch({u"--output"_s, m_out, u"--report"_s, u"-"_s, document});
    QCOMPARE(result.exitCode, 0);
    // "-" means standard output; no file named "-" is made.
    QVERIFY(!QFileInfo::exists(u"-"_s));
    const QStringList lines = result.out.split(u"\r\n"_s);
    QCOMPARE(lines.value(0), u"document,word,suggestions,correction,outcome,reason,language,places"_s);
    // Splitting on \r\n leaves an empty last item after the final line end.
    QCOMPARE(lines.size(), 4); // the header, two rows and the end of the last one
    // The path holds no comma or quote, so the first field is unquoted.
    QVERIFY(lines.value(1).startsWith(document + u",hav,"_s));
    // The progress stays on standard error.
    QVERIFY2(result.err.contains(u"[1/1] "_s) && !result.out.contains(u"[1/1]"_s), qPrintable(result.err));
}

void TestBatchCli::filesFromStandardInput_data()
{
    QTest::addColumn<bool>("nul");
    QTest::newRow("one a line") << false;
    QTest::newRow("NUL-separated") << true;
}

void TestBatchCli::filesFromStandardInput()
{
    QFETCH(bool, nul);
    const QString a = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    const QString b = makeDocument(u"sub/b b.docx"_s, {u"helo"_s});
    makeDocument(u"not listed.docx"_s, {u"helo"_s});
    const char separator = nul ? '\0' : '\n';
    // Each path is followed by the separator, the last one too; "sub/b b.docx" holds a space,
    // which stays part of the name in both forms.
    const QByteArray list = QFile::encodeName(a) + separator + QFile::encodeName(b) + separator;
    QStringList arguments{u"--output"_s, m_out, u"--files-from"_s, u"-"_s};
    if (nul)
        arguments << u"-0"_s;

    const BatchResult result = runBatchWithInput(arguments, list);
    QCOMPARE(result.exitCode, 0);
    // Only the two listed; "not listed.docx" in m_in is not checked.
    QCOMPARE(fileNames(m_out), (QStringList{u"a.docx"_s, u"b b.docx"_s}));
    QCOMPARE(body(m_out + u"/b b.docx"_s), u"hello\r"_s);
}

void TestBatchCli::jobsFollowTheCpuAffinity()
{
    // The default number of jobs is shown in the help; under taskset it is the one core allowed.
    const QString taskset = QStandardPaths::findExecutable(u"taskset"_s);
    if (taskset.isEmpty())
        QSKIP("taskset is not installed");
    QProcess process;
    // taskset -c 0 lets the tool run only on CPU 0.
    process.start(taskset, {u"-c"_s, u"0"_s, m_program, u"--help"_s});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // simplified joins wrapped help lines, so the phrase is found across a line break.
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput()).simplified();
    QVERIFY2(help.contains(u"CPU limit: here 1."_s), qPrintable(help));

    // --jobs 0 is the same automatic choice, and runs.
    const QString document = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    // --jobs 0 runs with the automatic choice.
    const BatchResult result = runBatch({u"--jobs"_s, u"0"_s, u"--output"_s, m_out, document});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(body(m_out + u"/a.docx"_s), u"I have a friend.\r"_s);
}

void TestBatchCli::listDictionaries()
{
    const BatchResult result = runBatch({u"--list-dictionaries"_s});
    QCOMPARE(result.exitCode, 0);
    // The test dictionary, found through DICPATH: its code, its name (a code Qt does not know is its
    // own name) and its folder, separated by tabs.
    const QString folder = QFileInfo(QStringLiteral(ORVANITE_TEST_DATA "/dict")).absoluteFilePath();
    // One line of tab-separated code, name and folder; the folder is given absolute.
    QVERIFY2(result.out.split(u'\n').contains(u"en_TEST\ten_TEST\t"_s + folder), qPrintable(result.out));
}

void TestBatchCli::progressBarOnlyOnAUsableTerminal_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("bar");
    QTest::newRow("xterm") << u"xterm"_s << true;
    QTest::newRow("dumb") << u"dumb"_s << false;
    // With TERM unset, no bar.
    QTest::newRow("unset") << QString() << false;
}

void TestBatchCli::progressBarOnlyOnAUsableTerminal()
{
    QFETCH(QString, term);
    QFETCH(bool, bar);
    const QString script = QStandardPaths::findExecutable(u"script"_s);
    if (script.isEmpty())
        QSKIP("script (package bsdutils) is not installed");
    const QString document = makeDocument(u"a.docx"_s, {u"I hav a frend."_s});
    // script gives the tool a terminal of its own and copies what it writes there.
    QProcessEnvironment environment = batchEnvironment();
    if (term.isEmpty())
        environment.remove(u"TERM"_s);
    else
        environment.insert(u"TERM"_s, term);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Each path is quoted in single quotes for the shell.
    const QString command = u"'%1' --lang en_TEST --output '%2' '%3'"_s.arg(m_program, m_out, document);
    // script -q runs quietly, -e returns the command's status and -c runs it on a terminal of its
    // own; /dev/null takes the typescript, so only the copy on standard output is kept.
    process.start(script, {u"-qec"_s, command, u"/dev/null"_s});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray shown = process.readAllStandardOutput();

    // The escape byte 0x1B and the bar's count appear only with TERM=xterm.
    QCOMPARE(shown.contains('\x1b'), bar);
    QCOMPARE(shown.contains("] 1/1 documents"), bar);
    // The summary is the last line, on a line of its own and ended, with no bar drawn after it.
    const qsizetype summary = shown.lastIndexOf("1 of 1 documents checked and saved");
    QVERIFY2(summary >= 0, shown.constData());
    QVERIFY2(summary == 0 || shown.at(summary - 1) == '\n', shown.constData());
    QVERIFY2(shown.endsWith('\n') && shown.indexOf('\n', summary) == shown.size() - 1
                 && !shown.mid(summary).contains('\r' + QByteArray("[")),
             shown.constData());
}

// A main with a QCoreApplication and no GUI, running every slot of TestBatchCli.
QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batchcli.moc"
