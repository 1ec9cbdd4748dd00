// SPDX-License-Identifier: GPL-3.0-or-later
#include "correction/CorrectionCase.h"

#include <QTest>

using namespace orv::correction;
using namespace Qt::StringLiterals;

// Data-driven tests of LowerFormOfCorrection: each row gives a suspect word, the correction
// offered for it and the form the correction must take in lower case.
class TestCorrectionCase : public QObject
{
    Q_OBJECT

private slots:
    void lowerForm_data();
    void lowerForm();
};

void TestCorrectionCase::lowerForm_data()
{
    QTest::addColumn<QString>("suspect");
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lower-case word") << u"teh"_s << u"the"_s << u"the"_s;
    QTest::newRow("capital first letter") << u"Teh"_s << u"The"_s << u"the"_s;
    QTest::newRow("capitals") << u"TEH"_s << u"THE"_s << u"the"_s;
    QTest::newRow("capitals, correction with a capital first letter") << u"TEH"_s << u"The"_s << u"the"_s;
    QTest::newRow("capitals, lower-case correction") << u"TEH"_s << u"the"_s << u"the"_s;
    // Capitals that only repeat the suspect's own are dropped, so Teh to The gives the. A capital
    // the lower-case suspect lacked is kept, so london to London stays London.
    QTest::newRow("proper noun stays") << u"london"_s << u"London"_s << u"London"_s;
    QTest::newRow("capitalised word, lower-case correction") << u"Teh"_s << u"the"_s << u"the"_s;
    QTest::newRow("one capital letter is no word in capitals") << u"I"_s << u"A"_s << u"a"_s;
    QTest::newRow("capitals with an apostrophe") << u"DOESNT"_s << u"DOESN'T"_s << u"doesn't"_s;
    QTest::newRow("unchanged word") << u"Teh"_s << u"Teh"_s << u"teh"_s;
    // A null correction yields a null string.
    QTest::newRow("empty correction") << u"Teh"_s << QString() << QString();
}

void TestCorrectionCase::lowerForm()
{
    QFETCH(QString, suspect);
    QFETCH(QString, correction);
    QFETCH(QString, expected);
    QCOMPARE(LowerFormOfCorrection(suspect, correction), expected);
}

QTEST_GUILESS_MAIN(TestCorrectionCase)
#include "tst_correctioncase.moc"
