// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedPrompts.h"

#include "core/ErrorReport.h"

#include <QTest>

using namespace orv;

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void reportTextIsExact();
    void failingStatementsAreReportedAndExecutionGoesOn();
    void failingTestsEnterTheirBranchUnlessTheyOnlyLeave();
};

// The expected text shows the layout: the description, CR LF, the location as given (its trailing
// space comes before "at"), "at line" and the number, then CR CR and the support sentence with the
// support address appended.
void TestErrorReport::reportTextIsExact()
{
    const QString location = QStringLiteral("in Trallivex2021/08/31.Form1.PushButton4_Click ");
    const QString expected = QStringLiteral("Path not found\r\nin Trallivex2021/08/31.Form1.PushButton4_Click at line 104")
        + QStringLiteral("\r\rPlease email screenshot of this message to ") + QString::fromUtf16(core::SupportAddress);
    QCOMPARE(core::BuildErrorReport(location, 104, QStringLiteral("Path not found")), expected);
    // An empty description: the report begins with the line break.
    QVERIFY(core::BuildErrorReport(location, 100, QString()).startsWith(QStringLiteral("\r\nin Trallivex")));
}

// Each run call catches what its statement throws, a core::Failure or a std::exception alike,
// reports it and returns, so the statements at 102 and 106 still run after the failures at 100 and
// 104.
void TestErrorReport::failingStatementsAreReportedAndExecutionGoesOn()
{
    test::ScriptedPrompts prompts;
    core::ErrorTrap trap(QStringLiteral("in Trallivex2021/08/31.Form1.Form_Load "));
    QStringList ran;
    trap.run(100, [&] { throw core::Failure(QStringLiteral("first")); });
    trap.run(102, [&] { ran << QStringLiteral("102"); });
    trap.run(104, [&] { throw std::runtime_error("second"); });
    trap.run(106, [&] { ran << QStringLiteral("106"); });

    QCOMPARE(ran, (QStringList{QStringLiteral("102"), QStringLiteral("106")}));
    const auto boxes = prompts.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].title, QStringLiteral("Application Error"));
    QCOMPARE(boxes[0].icon, core::MsgIcon::Exclamation);
    QCOMPARE(boxes[0].buttons, core::MsgButtons::Ok);
    QVERIFY(boxes[0].text.startsWith(QStringLiteral("first\r\nin Trallivex2021/08/31.Form1.Form_Load at line 100\r\r")));
    // For a std::runtime_error the description is its what() text, here "second".
    QVERIFY(boxes[1].text.startsWith(QStringLiteral("second\r\nin Trallivex2021/08/31.Form1.Form_Load at line 104\r\r")));
}

// test() turns a failing condition into true so its branch is entered, and exitTest() turns it
// into false; a condition that returns normally keeps its value and shows nothing, so the two
// failures give exactly two boxes.
void TestErrorReport::failingTestsEnterTheirBranchUnlessTheyOnlyLeave()
{
    test::ScriptedPrompts prompts;
    core::ErrorTrap trap(QStringLiteral("in Trallivex2021/08/31.Form1.PushButton4_Click "));
    auto failing = []() -> bool { throw core::Failure(QStringLiteral("bad")); };
    QVERIFY(trap.test(102, failing));
    QVERIFY(!trap.exitTest(102, failing));
    QVERIFY(!trap.test(104, [] { return false; }));
    QCOMPARE(prompts.messages().size(), 2);
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
