// SPDX-License-Identifier: GPL-3.0-or-later
// The report's formats and reading one back for --resume: what is kept of a report cut short.
#include "cli/AvailableCores.h"
#include "cli/FileList.h"
#include "cli/SuspectWordReport.h"
#include "core/ErrorReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace orv;
using namespace orv::cli;
using namespace Qt::StringLiterals;

// Declaring ReportFormat as a metatype lets it be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(orv::cli::ReportFormat)

namespace {

// Returns four rows in a fixed order: replaced, failed, multiline, skipped. The tests below depend
// on these indexes; for example, row 0 has 2 places and row 1 is the failure. The comma, quotes
// and line break in the document names test each format's quoting.
QList<ReportRow> sampleRows()
{
    ReportRow replaced;
    replaced.document = u"/in/a, \"quoted\".docx"_s;
    replaced.word = u"hav"_s;
    replaced.suggestions = {u"have"_s, u"had"_s};
    replaced.correction = u"have"_s;
    replaced.outcome = u"replaced"_s;
    replaced.places = 2;
    // Only the document differs from the first row; the word, suggestions, correction, outcome and
    // places are copied.
    ReportRow multiline = replaced;
    multiline.document = u"/in/two\nlines.docx"_s;
    return {replaced, ReportRow::failed(u"/in/b.docx"_s, u"not a zip file"_s), multiline,
            ReportRow::skipped(u"/in/fifo"_s, u"it is a named pipe"_s)};
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void formatFollowsTheName_data();
    void formatFollowsTheName();
    void jsonIsValidAndHasEveryColumn();
    void readingBackKeepsWhatIsComplete_data();
    void readingBackKeepsWhatIsComplete();
    void aReportOfOtherColumnsIsRefused();
    void fileLists_data();
    void fileLists();
    void cgroupLimits_data();
    void cgroupLimits();
};

// The format is chosen from the extension without regard to case ("r.JSON" gives Json). A name
// without a known extension, and "-" for standard output, fall back to CSV.
void TestReport::formatFollowsTheName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ReportFormat>("format");
    QTest::newRow("csv") << u"r.csv"_s << ReportFormat::Csv;
    QTest::newRow("json") << u"r.JSON"_s << ReportFormat::Json;
    QTest::newRow("json lines") << u"r.jsonl"_s << ReportFormat::JsonLines;
    QTest::newRow("anything else") << u"report"_s << ReportFormat::Csv;
    QTest::newRow("standard output") << u"-"_s << ReportFormat::Csv;
}

void TestReport::formatFollowsTheName()
{
    QFETCH(QString, path);
    QFETCH(ReportFormat, format);
    QCOMPARE(ReportFormatFor(path), format);
}

void TestReport::jsonIsValidAndHasEveryColumn()
{
    const QList<ReportRow> rows = sampleRows();
    // The empty pass checks that a report with no rows is still a valid JSON array, with 0
    // elements.
    for (const bool empty : {false, true}) {
        QJsonParseError error{};
        const QJsonDocument json = QJsonDocument::fromJson(EncodeReport(ReportFormat::Json, empty ? QList<ReportRow>() : rows), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.array().size(), empty ? 0 : rows.size());
    }
    const QJsonArray array = QJsonDocument::fromJson(EncodeReport(ReportFormat::Json, rows)).array();
    for (const ReportColumn &column : ReportColumns())
        QVERIFY2(array.at(0).toObject().contains(column.name), qPrintable(column.name));
    const QJsonObject failed = array.at(1).toObject();
    QCOMPARE(failed.value(u"outcome"_s).toString(), u"failed"_s);
    QCOMPARE(failed.value(u"reason"_s).toString(), u"not a zip file"_s);
    // A failed row has no correction, and JSON encodes it as null rather than an empty string.
    QVERIFY(failed.value(u"correction"_s).isNull());
    QCOMPARE(array.at(0).toObject().value(u"places"_s).toInt(), 2);

    // JSON Lines: each line one object.
    const QList<QByteArray> lines = EncodeReport(ReportFormat::JsonLines, rows).split('\n');
    // Every row, the last one included, ends in '\n', so splitting 4 rows gives 5 pieces, and the
    // last piece is empty. The document name with a line break stays on one line because JSON
    // escapes it, which the loop below checks.
    QCOMPARE(lines.size(), rows.size() + 1);
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(QJsonDocument::fromJson(lines.at(i)).object().value(u"document"_s).toString(), rows.at(i).document);
}

// "documents" is how many of the four sample rows must be read back as finished: all 4 when
// nothing is cut, 3 when the last row is cut short.
void TestReport::readingBackKeepsWhatIsComplete_data()
{
    QTest::addColumn<ReportFormat>("format");
    QTest::addColumn<int>("cut");       // bytes cut off the end of the whole report
    QTest::addColumn<int>("documents"); // the documents still listed
    for (const auto &[name, format] : {std::pair{"csv", ReportFormat::Csv}, std::pair{"json", ReportFormat::Json},
                                       std::pair{"jsonl", ReportFormat::JsonLines}}) {
        QTest::addRow("%s whole", name) << format << 0 << 4;
        // The last row cut in the middle: its document is not done.
        QTest::addRow("%s last row cut short", name) << format << (format == ReportFormat::Json ? 12 : 10) << 3;
    }
    // A JSON array never closed (killed): every row is there.
    QTest::newRow("json without its closing bracket") << ReportFormat::Json << 3 << 4;
}

// ReadReportBytes returns the finished documents, the number of rows kept and keepBytes, the
// length of the prefix to keep. Rebuilding from that prefix must give the whole report byte for
// byte. This only works if keepBytes ends just before the separator that would come ahead of row
// read.rows.
void TestReport::readingBackKeepsWhatIsComplete()
{
    QFETCH(ReportFormat, format);
    QFETCH(int, cut);
    QFETCH(int, documents);
    const QList<ReportRow> rows = sampleRows();
    const QByteArray whole = EncodeReport(format, rows);
    // When cut is 0, the whole report is read.
    const QByteArray bytes = whole.left(whole.size() - cut);

    const ReadReport read = ReadReportBytes(format, bytes);
    QStringList expected;
    for (const ReportRow &row : rows.mid(0, documents))
        expected << row.document;
    QCOMPARE(read.documents, expected);

    // Appending the rest after what is kept gives the whole report again.
    QByteArray resumed = bytes.left(read.keepBytes);
    // Appending starts at read.rows. For the JSON array left unclosed, read.rows is 4, so only the
    // closing is added.
    for (qsizetype i = read.rows; i < rows.size(); ++i) {
        // A separator goes only between two rows, never before the first one.
        if (i > 0)
            resumed += ReportEncoding::rowSeparator(format);
        resumed += ReportEncoding::row(format, rows.at(i));
    }
    resumed += ReportEncoding::closing(format, true);
    QCOMPARE(resumed, whole);
}

void TestReport::aReportOfOtherColumnsIsRefused()
{
    // A CSV header with other columns, or JSON that is an object instead of an array, makes
    // reading throw core::Failure rather than resume.
    QVERIFY_THROWS_EXCEPTION(core::Failure, ReadReportBytes(ReportFormat::Csv, "document,word\r\n/a.docx,hav\r\n"));
    QVERIFY_THROWS_EXCEPTION(core::Failure, ReadReportBytes(ReportFormat::Json, "{\"rows\": []}\n"));
    // Nothing at all: a run that never wrote its header starts anew.
    QCOMPARE(ReadReportBytes(ReportFormat::Csv, QByteArray()).keepBytes, 0);
}

void TestReport::fileLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("nul");
    QTest::addColumn<QStringList>("paths");
    // In line mode, empty lines are skipped, the "\r" of a CRLF ending is removed, and a last line
    // without a newline still counts.
    QTest::newRow("lines") << QByteArray("a.docx\n\nsub dir/b.odt\r\nlast") << false
                           << QStringList{u"a.docx"_s, u"sub dir/b.odt"_s, u"last"_s};
    QTest::newRow("NUL-separated keeps line breaks and spaces")
        << QByteArray("a\nb.docx\0 c.odt \0", 17) << true << QStringList{u"a\nb.docx"_s, u" c.odt "_s};
}

void TestReport::fileLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, nul);
    QFETCH(QStringList, paths);
    QCOMPARE(ParseFileList(bytes, nul).paths, paths);
    // A name that is not UTF-8 keeps its bytes.
    const FileList odd = ParseFileList(QByteArray("caf\xe9.docx\n"), false);
    QCOMPARE(odd.paths.size(), 1);
    QCOMPARE(odd.undecodable.value(odd.paths.front()), QByteArray("caf\xe9.docx"));
}

// cpu.max holds "quota period" or "max period". The number of cores is quota divided by period,
// rounded up: 150000/100000 = 1.5 gives 2, and 10000/100000 gives 1. No limit, or unreadable text,
// gives no value, which value_or turns into 0.
void TestReport::cgroupLimits_data()
{
    QTest::addColumn<QString>("cpuMax");
    QTest::addColumn<int>("cores"); // 0: no limit
    QTest::newRow("no limit") << u"max 100000"_s << 0;
    QTest::newRow("two cores") << u"200000 100000\n"_s << 2;
    QTest::newRow("a core and a half rounds up") << u"150000 100000"_s << 2;
    QTest::newRow("a tenth of a core is one") << u"10000 100000"_s << 1;
    QTest::newRow("unreadable") << QString() << 0;
}

void TestReport::cgroupLimits()
{
    QFETCH(QString, cpuMax);
    QFETCH(int, cores);
    QCOMPARE(CoresOfCpuMax(cpuMax).value_or(0), cores);
    // For the quota and period pair, -1 means no limit, and 250000/100000 = 2.5 rounds up to 3.
    QCOMPARE(CoresOfCfsQuota(-1, 100000).value_or(0), 0);
    QCOMPARE(CoresOfCfsQuota(250000, 100000).value_or(0), 3);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
