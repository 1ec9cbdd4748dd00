// SPDX-License-Identifier: GPL-3.0-or-later
// --shard K/N: which values are accepted, and a split that every machine computes alike.
#include "cli/Shard.h"

#include <QTest>

using namespace orv::cli;
using namespace Qt::StringLiterals;

class TestShard : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void theSplitNeverChanges_data();
    void theSplitNeverChanges();
    void everyPathIsInExactlyOneShare();
};

// Accepted text is exactly decimal "K/N" with 0 ≤ K < N, and leading zeros are allowed. A sign, a
// missing or extra part, spaces, an empty string, or a count beyond int range are refused. The
// index and count columns are checked only when the text is accepted.
void TestShard::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");

    QTest::newRow("whole") << u"0/1"_s << true << 0 << 1;
    QTest::newRow("last share") << u"2/3"_s << true << 2 << 3;
    QTest::newRow("leading zeros") << u"07/010"_s << true << 7 << 10;
    QTest::newRow("K equals N") << u"3/3"_s << false << 0 << 0;
    QTest::newRow("no shares") << u"0/0"_s << false << 0 << 0;
    QTest::newRow("negative") << u"-1/3"_s << false << 0 << 0;
    QTest::newRow("not a number") << u"x"_s << false << 0 << 0;
    QTest::newRow("no count") << u"1/"_s << false << 0 << 0;
    QTest::newRow("three parts") << u"1/2/3"_s << false << 0 << 0;
    QTest::newRow("spaces") << u" 1/2"_s << false << 0 << 0;
    QTest::newRow("empty") << QString() << false << 0 << 0;
    QTest::newRow("too large") << u"1/99999999999"_s << false << 0 << 0;
}

void TestShard::parsing()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, index);
    QFETCH(int, count);

    const std::optional<Shard> shard = Shard::parse(text);
    QCOMPARE(shard.has_value(), accepted);
    if (accepted) {
        QCOMPARE(shard->index, index);
        QCOMPARE(shard->count, count);
    }
}

void TestShard::theSplitNeverChanges_data()
{
    // Worked out independently: int.from_bytes(hashlib.sha256(path.encode()).digest()[:8], 'big') % N.
    // A change here means machines of two versions would split one archive differently.
    QTest::addColumn<QString>("relativePath");
    // The four shares line up by position with the counts 2, 3, 7 and 1000 listed in the test
    // function.
    QTest::addColumn<QList<int>>("shares"); // for N = 2, 3, 7 and 1000

    QTest::newRow("top level") << u"a.docx"_s << QList<int>{0, 0, 4, 356};
    QTest::newRow("sub-folder") << u"sub/b.docx"_s << QList<int>{0, 0, 6, 74};
    QTest::newRow("accented") << u"Café/Brief.odt"_s << QList<int>{1, 0, 4, 301};
    QTest::newRow("deep") << u"2024/Q1/report.doc"_s << QList<int>{0, 0, 3, 972};
}

void TestShard::theSplitNeverChanges()
{
    QFETCH(QString, relativePath);
    QFETCH(QList<int>, shares);
    const QList<int> counts{2, 3, 7, 1000};
    for (qsizetype i = 0; i < counts.size(); ++i) {
        QCOMPARE(Shard::shareOf(relativePath, counts.at(i)), shares.at(i));
        // contains must agree with shareOf: the Shard whose index is the computed share holds the
        // path.
        QVERIFY((Shard{shares.at(i), counts.at(i)}.contains(relativePath)));
    }
}

// The test takes 3000 generated paths spread over 17 folders. Each path must belong to exactly one
// of the three shares, and a default Shard holds all of them. The tally per share checks that the
// split is even.
void TestShard::everyPathIsInExactlyOneShare()
{
    const int count = 3;
    QList<int> sizes(count, 0);
    for (int i = 0; i < 3000; ++i) {
        const QString path = u"folder%1/document%2.docx"_s.arg(i % 17).arg(i);
        int owners = 0;
        for (int k = 0; k < count; ++k) {
            if (Shard{k, count}.contains(path)) {
                ++owners;
                ++sizes[k];
            }
        }
        QCOMPARE(owners, 1);
        QVERIFY(Shard{}.contains(path)); // no --shard: every document
    }
    // The shares are of about the same size (each would hold 1000 with a perfect split).
    for (int size : sizes)
        QVERIFY2(size > 900 && size < 1100, qPrintable(QString::number(size)));
}

QTEST_GUILESS_MAIN(TestShard)
#include "tst_shard.moc"
