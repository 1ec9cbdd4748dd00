// SPDX-License-Identifier: GPL-3.0-or-later
// orvanite-batch --track-changes with LibreOffice as the client: each document is corrected once
// with the option and once without; LibreOffice, headless through its Python bridge, then opens the
// outputs. Accepting every change must give exactly the text of the run without the option, and
// rejecting every change exactly the original text, in the main text, a text box, the header and
// the footer. Skipped with a message when LibreOffice or python3-uno is missing.

#include "support/DocxFixture.h"
#include "support/OdtFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TrackedChangesLibreOfficeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void acceptAndRejectAll_data();
    void acceptAndRejectAll();

private:
    int runBatch(const QTemporaryDir &dir, const QStringList &arguments, QString *output);

    QString m_program;
    QString m_script;
};

void TrackedChangesLibreOfficeTest::initTestCase()
{
    m_program = qEnvironmentVariable("ORVANITE_BIN_DIR") + u"/orvanite-batch"_s;
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program + u" is not built"_s));
    m_script = qEnvironmentVariable("ORVANITE_SOURCE_DIR") + u"/tests/support/lo_revisions.py"_s;
    QVERIFY2(QFileInfo::exists(m_script), qPrintable(m_script));
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: tracked changes are not checked in a word processor.");
    QProcess probe;
    probe.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import uno"_s});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("python3-uno (LibreOffice's Python bridge) is not installed: tracked changes are not checked in a "
              "word processor.");
}

int TrackedChangesLibreOfficeTest::runBatch(const QTemporaryDir &dir, const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DICPATH"_s, QStringLiteral(ORVANITE_TEST_DATA "/dict"));
    environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    environment.insert(u"HOME"_s, dir.path());
    process.setProcessEnvironment(environment);
    process.start(m_program, QStringList{u"--lang"_s, u"en_TEST"_s, u"--quiet"_s} + arguments);
    if (!process.waitForFinished(300000))
        return -1;
    *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TrackedChangesLibreOfficeTest::acceptAndRejectAll_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow(".docx") << u"docx"_s;
    QTest::newRow(".odt") << u"odt"_s;
    // One XML file: the header's and footer's lists sit in the same part as the text's.
    QTest::newRow(".fodt") << u"fodt"_s;
    // The legacy formats are worked on as an OpenDocument copy; LibreOffice writes them back.
    QTest::newRow(".doc") << u"doc"_s;
    QTest::newRow(".rtf") << u"rtf"_s;
}

void TrackedChangesLibreOfficeTest::acceptAndRejectAll()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(u"memo."_s + extension);
    const QStringList paragraphs = {
        u"Read the letter untill Monday, and Untill then keep it."_s,
        u"We know wich page is realy good."_s,
        u"A word that was right is still right."_s,
    };
    const QString box = u"The box wich you know"_s;
    const QString header = u"Header untill Monday"_s;
    const QString footer = u"Footer realy"_s;
    if (extension == u"docx"_s) {
        orv::test::DocxFixture fixture{paragraphs, {box}, header, footer};
        QVERIFY(fixture.write(input));
    } else if (extension == u"odt"_s) {
        orv::test::OdtFixture fixture{paragraphs, {}, {box}, header, footer};
        QVERIFY(fixture.write(input));
    } else {
        // A flat or legacy document as LibreOffice writes it from the same text.
        const QString source = dir.filePath(u"source/memo.odt"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"source"_s));
        orv::test::OdtFixture fixture{paragraphs, {}, {box}, header, footer};
        QVERIFY(fixture.write(source));
        QProcess convert;
        convert.start(u"soffice"_s, {u"-env:UserInstallation=file://"_s + dir.filePath(u"convert-profile"_s), u"--headless"_s,
                                     u"--convert-to"_s, extension, u"--outdir"_s, dir.path(), source});
        QVERIFY(convert.waitForFinished(300000));
        QVERIFY2(QFileInfo::exists(input), convert.readAllStandardError().constData());
    }

    QString log;
    // LibreOffice marks what it writes as en-US; the test dictionary checks all of it, as it does
    // the unmarked .docx and .odt.
    QCOMPARE(runBatch(dir, {u"--ignore-language-marks"_s, u"-o"_s, dir.filePath(u"plain"_s), input}, &log), 0);
    QCOMPARE(runBatch(dir, {u"--ignore-language-marks"_s, u"--track-changes"_s, u"--author"_s, u"Rev Iewer"_s, u"-o"_s, dir.filePath(u"tracked"_s), input},
                      &log),
             0);
    const QString plain = dir.filePath(u"plain/memo."_s + extension);
    const QString tracked = dir.filePath(u"tracked/memo."_s + extension);

    QProcess office;
    const QStringList arguments = {m_script, dir.filePath(u"profile"_s), u"keep:"_s + input, u"keep:"_s + plain,
                                   u"accept:"_s + tracked, u"reject:"_s + tracked};
    office.start(u"/usr/bin/python3"_s, arguments);
    QVERIFY(office.waitForFinished(400000));
    if (office.exitCode() == 77)
        QSKIP(qPrintable(u"LibreOffice cannot be driven: "_s + QString::fromLocal8Bit(office.readAllStandardError())));
    QVERIFY2(office.exitCode() == 0, office.readAllStandardError().constData());
    const QJsonObject results = QJsonDocument::fromJson(office.readAllStandardOutput()).object();
    const QJsonObject original = results.value(u"keep:"_s + input).toObject();
    const QJsonObject corrected = results.value(u"keep:"_s + plain).toObject();
    const QJsonObject accepted = results.value(u"accept:"_s + tracked).toObject();
    const QJsonObject rejected = results.value(u"reject:"_s + tracked).toObject();

    // Corrections happened in every story, and without the option none is tracked.
    const QString originalText = original.value(u"text"_s).toString();
    const QString correctedText = corrected.value(u"text"_s).toString();
    QVERIFY2(originalText.contains(u"[header] Header untill"_s) && originalText.contains(u"box wich"_s),
             qPrintable(originalText));
    for (const QString &typo : {u"untill"_s, u"wich"_s, u"realy"_s})
        QVERIFY2(!correctedText.contains(typo, Qt::CaseInsensitive), qPrintable(correctedText));
    QCOMPARE(corrected.value(u"changes"_s).toInt(), 0);

    // With it: a deletion and an insertion for each of the seven corrected places, all by the author given.
    QVERIFY2(accepted.value(u"changes"_s).toInt() == 2 * 7, qPrintable(QString::number(accepted.value(u"changes"_s).toInt())));
    QStringList authors = accepted.value(u"authors"_s).toVariant().toStringList();
    if (extension == u"rtf"_s) {
        // LibreOffice's RTF reader names the header's and footer's changes "0", though the file
        // gives each change the author: every revision mark points at "Rev Iewer" in the table.
        authors.removeAll(u"0"_s);
        QFile file(tracked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        const QRegularExpression table(u"\\\\revtbl\\s*((?:\\{[^}]*;\\})+)\\}"_s);
        const QRegularExpressionMatch found = table.match(QString::fromLatin1(rtf));
        QVERIFY2(found.hasMatch(), "no revision table");
        const QStringList names = found.captured(1).mid(1).chopped(2).split(u";}{"_s);
        const QRegularExpression mark(u"\\\\revauth(?:del)?(\\d+)"_s);
        int marks = 0;
        for (const QRegularExpressionMatch &index : mark.globalMatch(QString::fromLatin1(rtf))) {
            QCOMPARE(names.value(index.captured(1).toInt()), u"Rev Iewer"_s);
            ++marks;
        }
        QVERIFY(marks >= 2 * 7);
    }
    QCOMPARE(authors, QStringList{u"Rev Iewer"_s});
    QCOMPARE(accepted.value(u"left"_s).toInt(), 0);
    QCOMPARE(rejected.value(u"left"_s).toInt(), 0);

    QCOMPARE(accepted.value(u"text"_s).toString(), correctedText);
    QCOMPARE(rejected.value(u"text"_s).toString(), originalText);
}

QTEST_GUILESS_MAIN(TrackedChangesLibreOfficeTest)
#include "tst_trackedchanges_libreoffice.moc"
