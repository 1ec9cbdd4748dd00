// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/ElidingComboBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using orv::gui::ElidingComboBox;
using namespace Qt::StringLiterals;

class TestElidingComboBox : public QObject
{
    Q_OBJECT

private slots:
    void shortensToTheField_data();
    void shortensToTheField();
};

void TestElidingComboBox::shortensToTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room"); // the field's width, as a share of the text's own width in percent
    QTest::addColumn<QString>("kept"); // the end the shortened text must keep, "" for any
    QTest::newRow("fits: as it is") << u"English (United Kingdom) - en_GB"_s << 100 << u""_s;
    QTest::newRow("too long: the code stays whole") << u"English (United Kingdom) - en_GB"_s << 70 << u" - en_GB"_s;
    QTest::newRow("dash in the name: the last one is the code's")
        << u"Serbian - Latin (Serbia) - sr_Latn_RS"_s << 75 << u" - sr_Latn_RS"_s;
    QTest::newRow("no room for a name: the whole text shortened") << u"English (United Kingdom) - en_GB"_s << 20
                                                                 << u""_s;
    QTest::newRow("no code") << u"en_TEST"_s << 50 << u""_s;
}

void TestElidingComboBox::shortensToTheField()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QString, kept);
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(text) * room / 100;
    const QString shown = orv::gui::ElidingComboBox::elided(text, metrics, width);
    if (room >= 100) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown)); // "…" says something was left out
    QVERIFY2(shown.endsWith(kept), qPrintable(shown));
    // What is left of the start is the start of the text.
    QVERIFY2(text.startsWith(shown.left(shown.indexOf(QChar(0x2026)))), qPrintable(shown));
}

QTEST_MAIN(TestElidingComboBox)
#include "tst_elidingcombobox.moc"
