// SPDX-License-Identifier: GPL-3.0-or-later
// Reading orvanite-batch's command line: what each accepted form turns into. (Rejected forms are
// checked through the real program, with their exit status.)
#include "cli/BatchOptions.h"

#include <QTest>

using namespace orv::cli;
using namespace Qt::StringLiterals;

// Each data row is a command line that ParseCommandLine must accept with Action::Run, and the
// other columns are the option values it must produce; the rows give the arguments without the
// program name.
class TestBatchOptions : public QObject
{
    Q_OBJECT

private slots:
    void acceptedCommandLines_data();
    void acceptedCommandLines();
};

void TestBatchOptions::acceptedCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("wordLists");
    QTest::addColumn<bool>("userWords");

    // With only --in-place and a path, the other options keep their defaults: no extension or
    // output folder, language en_US, user words on, and 3 jobs, which is the value passed as the
    // second argument at the call below.
    QTest::newRow("defaults") << QStringList{u"--in-place"_s, u"a.docx"_s} << QString() << QString() << true
                              << u"en_US"_s << 3 << false << QStringList{u"a.docx"_s} << QStringList{} << true;
    // The leading dot of --ext is dropped, so ".docx" is stored as "docx". -o gives an output
    // folder and leaves inPlace false. The two paths are kept in the order given.
    QTest::newRow("extension with a dot") << QStringList{u"--ext"_s, u".docx"_s, u"-o"_s, u"out"_s, u"d1"_s, u"d2"_s}
                                          << u"docx"_s << u"out"_s << false << u"en_US"_s << 3 << false
                                          << QStringList{u"d1"_s, u"d2"_s} << QStringList{} << true;
    // Options take both the separate-value form (-j 7) and the = form (--lang=, --output=). After
    // "--", a word that starts with dashes is taken as a path.
    QTest::newRow("everything") << QStringList{u"--lang=de_DE"_s, u"-j"_s, u"7"_s, u"--dry-run"_s, u"--output=o"_s,
                                               u"--"_s, u"--odd name.docx"_s}
                                << QString() << u"o"_s << false << u"de_DE"_s << 7 << true
                                << QStringList{u"--odd name.docx"_s} << QStringList{} << true;
    // --words may be repeated in either form, and the lists are collected in order;
    // --no-user-words turns userWords off.
    QTest::newRow("word lists") << QStringList{u"--words"_s, u"a.words"_s, u"--no-user-words"_s, u"--words=b.words"_s,
                                               u"--in-place"_s, u"x.docx"_s}
                                << QString() << QString() << true << u"en_US"_s << 3 << false
                                << QStringList{u"x.docx"_s} << QStringList{u"a.words"_s, u"b.words"_s} << false;
    // 0 is the automatic number, as the default; a list of paths needs no path on the line.
    QTest::newRow("automatic jobs, paths from a list")
        << QStringList{u"--jobs"_s, u"0"_s, u"--files-from"_s, u"-"_s, u"-0"_s, u"--in-place"_s}
        << QString() << QString() << true << u"en_US"_s << 3 << false << QStringList{} << QStringList{} << true;
}

void TestBatchOptions::acceptedCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, extension);
    QFETCH(QString, outputFolder);
    QFETCH(bool, inPlace);
    QFETCH(QString, language);
    QFETCH(int, jobs);
    QFETCH(bool, dryRun);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, wordLists);
    QFETCH(bool, userWords);

    // The program name goes first because the parser reads the whole argv. Rows that expect 3 jobs
    // rely on the 3 given here, including the row that passes "--jobs 0".
    const ParsedCommandLine parsed = ParseCommandLine(QStringList{u"orvanite-batch"_s} + arguments, 3);
    QCOMPARE(parsed.action, ParsedCommandLine::Action::Run);
    QCOMPARE(parsed.options.extension, extension);
    QCOMPARE(parsed.options.outputFolder, outputFolder);
    QCOMPARE(parsed.options.inPlace, inPlace);
    QCOMPARE(parsed.options.language, language);
    QCOMPARE(parsed.options.jobs, jobs);
    QCOMPARE(parsed.options.dryRun, dryRun);
    QCOMPARE(parsed.options.paths, paths);
    QCOMPARE(parsed.options.wordLists, wordLists);
    QCOMPARE(parsed.options.userWords, userWords);
    // nulSeparated and filesFrom have no column of their own and are derived from the arguments.
    // Only the last row uses them, with "-" as the list.
    QCOMPARE(parsed.options.nulSeparated, arguments.contains(u"-0"_s));
    QCOMPARE(parsed.options.filesFrom, arguments.contains(u"--files-from"_s) ? u"-"_s : QString());
}

QTEST_GUILESS_MAIN(TestBatchOptions)
#include "tst_batchoptions.moc"
