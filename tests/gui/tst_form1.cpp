// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedPrompts.h"
#include "support/TempSettings.h"
#include "support/WidgetChecks.h"

#include "gui/doclist/DocumentList.h"
#include "gui/Skin.h"
#include "core/AppTitle.h"
#include "core/ErrorReport.h"
#include "core/HomePage.h"
#include "core/Settings.h"
#include "gui/mainwindow/Form1.h"
#include "doclist/Samples.h"
#include "word/Speller.h"
#include "run/StartUpProbe.h"
#include "word/Word1.h"
#include "engine/ZipPackage.h"
#include "support/DocxFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace orv;

namespace {
// Fixed path the desktop hook of every StartUp returns. Tests compare the output folder box
// against it when they expect the default output folder, trailing slash included.
const QString Desktop = QStringLiteral("/home/user/Desktop/");

// A start-up whose outside calls are recorded: no samples, no home page, a working probe.
struct StartUp
{
    // Declared first, so it is built before the form and destroyed after it, because members are
    // destroyed in reverse order. Every GetSetting and SaveSetting call in these tests goes to the
    // store it sets up for this StartUp.
    test::TempSettings settings;
    // Records every message box, input box, folder pick and opened link. Tests queue answers for
    // it in openFilesAnswers, pickFolderAnswers and openUrlAnswer before the click that asks.
    test::ScriptedPrompts prompts;
    // Empty temporary folder handed to the form as its program folder. Tests place Samples,
    // HAND-M.CUR and the skin file in it, and expect the user guide path under it.
    QTemporaryDir programFolder;
    // Names the hooks append in the order they are called: "draw", "samples", "probe".
    QStringList calls;
    // Held by pointer so a test can destroy the form on its own with reset() while the settings
    // and temporary folders stay alive.
    std::unique_ptr<gui::Form1> form;

    // Only builds the form; formLoad is left to each test. That way a test can first store
    // settings or swap hooks through form->hooks(), and formLoad then uses them.
    StartUp()
    {
        gui::Form1::Hooks hooks;
        hooks.programFolder = programFolder.path();
        // A draw of 1 keeps the home page shut. homePageOpensOnSeven shows that only 7 opens it.
        hooks.randomDraw = [this] { calls << QStringLiteral("draw"); return 1; };
        // Records the call but stores nothing. Start-up therefore finds no recorded list and calls
        // the recorder a second time, as firstStart counts.
        hooks.recordSampleList = [this](const QString &) { calls << QStringLiteral("samples"); };
        hooks.desktopFolder = [] { return Desktop; };
        // Never calls the end callback it is handed, so the form does not end and start-up runs to
        // completion.
        hooks.testWordInstance = [this](const std::function<void()> &) { calls << QStringLiteral("probe"); };
        // The form copies nothing back into this struct; later hook changes go through
        // form->hooks().
        form = std::make_unique<gui::Form1>(hooks);
    }

    // Looks a control up by objectName among all of the form's descendants.
    template<typename T>
    T *child(const char *name) const
    {
        T *widget = form->findChild<T *>(QString::fromLatin1(name));
        // qFatal aborts the whole test program rather than failing one row. A renamed control
        // therefore stops every test at once.
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // The lines of the start-up's error reports, in order.
    QList<int> reportedLines() const
    {
        QList<int> lines;
        // Fixed text that comes right before the number in a start-up error report; it is matched
        // as it stands.
        const QString location = QStringLiteral("in Trallivex2021/08/31.Form1.Form_Load at line ");
        for (const test::PromptRecord &box : prompts.messages()) {
            const qsizetype at = box.text.indexOf(location);
            // section(u'\r', 0, 0) keeps the text before the first carriage return. toInt turns a
            // non-number into 0.
            lines << (at < 0 ? -1 : box.text.mid(at + location.size()).section(u'\r', 0, 0).toInt());
        }
        return lines;
    }
};

// The "<missing>" default tells an unset key apart from one stored as an empty string.
// text1StoresEveryChangeAndSelectsAllOnFocus stores "" on purpose.
QString setting(const char *key)
{
    return core::GetSetting(QString::fromLatin1(key), QStringLiteral("<missing>"));
}
} // namespace

// Each slot builds its own StartUp, so settings, prompts and temporary folders never carry over
// from one row or test to the next.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void designedLayout_data();
    void designedLayout();
    void designedLook();
    void firstStart();
    void startUpOrder();
    void recordsSamplesOfTheProgramFolder();
    void listButtonsFillAndClearTheList();
    void restoresStoredOptions_data();
    void restoresStoredOptions();
    void restoresOutputFolder_data();
    void restoresOutputFolder();
    void failingStepIsReportedAndStartUpGoesOn_data();
    void failingStepIsReportedAndStartUpGoesOn();
    void homePageOpensOnSeven_data();
    void homePageOpensOnSeven();
    void wordProbeFailureShowsMessageAndEnds();
    void optionHandlersStore_data();
    void optionHandlersStore();
    void text1StoresEveryChangeAndSelectsAllOnFocus();
    void pushButton4ChoosesOutputFolder_data();
    void pushButton4ChoosesOutputFolder();
    void pointerValuesShowTheirCursors();
    void closingEndsTheProgram();
    void f1OpensTheUserGuide_data();
    void f1OpensTheUserGuide();
    void closingDuringARunAbandonsIt();
    void progressTextIsShownAsGiven();
    void listColumnKeepsFileNamesInView();
    void mnemonicsDoNotClash();
    void textsShowInFull();
    void readableInADarkTheme_data();
    void readableInADarkTheme();
    void dictionaryChoiceIsStoredAndFallsBack_data();
    void dictionaryChoiceIsStoredAndFallsBack();
    void trackChangesOptionIsStored_data();
    void trackChangesOptionIsStored();
    void authorFieldGoesWithTheCheckBox();
    void listGrowsWithTheWindow();
    void dictionariesAreListedByNameInFull();
    void trackChangesOptionReachesTheRun_data();
    void trackChangesOptionReachesTheRun();
};

// Rects are given in twips and converted at 15 twips per pixel. For example, ListView1's 7800 by
// 1575 twips become 520 by 105 pixels.
void TestForm1::designedLayout_data()
{
    QTest::addColumn<QString>("name");
    // Positions are relative to the control's own parent. The option buttons and Text1 are
    // measured inside their frames, not inside the window.
    QTest::addColumn<QRect>("twips"); // left, top, width, height in the container

    QTest::newRow("ListView1") << "ListView1" << QRect(120, 120, 7800, 1575);
    QTest::newRow("Frame1") << "Frame1" << QRect(120, 2790, 7800, 1050);
    QTest::newRow("Option1") << "Option1" << QRect(240, 300, 3735, 255);
    QTest::newRow("Option2") << "Option2" << QRect(240, 650, 5370, 255);
    QTest::newRow("PushButton1") << "PushButton1" << QRect(120, 1800, 3840, 405);
    QTest::newRow("PushButton5") << "PushButton5" << QRect(4080, 1800, 3840, 405);
    // Start Checking, the progress bar and the foot of Save Option are one row (360 twips) lower
    // than first designed: the row of the tracked changes' author.
    QTest::newRow("PushButton2") << "PushButton2" << QRect(120, 6190, 7800, 405);
    // PushButton3 and PushButton6 form one row below PushButton1 and PushButton5. They share those
    // buttons' left edges and width: 120 and 4080 twips, 3840 wide.
    QTest::newRow("PushButton3") << "PushButton3" << QRect(120, 2310, 3840, 405);
    QTest::newRow("PushButton6") << "PushButton6" << QRect(4080, 2310, 3840, 405);
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(120, 6710, 7800, 405);
    QTest::newRow("Frame5") << "Frame5" << QRect(120, 3900, 7800, 2175);
    QTest::newRow("Option3") << "Option3" << QRect(240, 300, 3615, 255);
    QTest::newRow("Option4") << "Option4" << QRect(240, 1410, 3615, 255);
    // Frame2 sits inside Frame5, so its 480, 510 are measured from Frame5's corner.
    QTest::newRow("Frame2") << "Frame2" << QRect(480, 510, 6840, 810);
    QTest::newRow("Text1") << "Text1" << QRect(240, 300, 5670, 345);
    QTest::newRow("PushButton4") << "PushButton4" << QRect(6000, 300, 600, 345);
}

void TestForm1::designedLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    StartUp s;
    // A QVERIFY failure here only fails this row, unlike the qFatal in StartUp::child.
    const QWidget *control = s.form->findChild<QWidget *>(name);
    QVERIFY(control);
    // qRound handles values that do not divide evenly. For example, 6190 / 15 = 412.67 rounds to
    // 413, and 345 / 15 = 23 exactly.
    const auto px = [](int t) { return qRound(t / 15.0); };
    // geometry() is compared whole, so a control that is moved or resized by a single pixel fails
    // its row.
    QCOMPARE(control->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
}

// Checked on a form that has not been loaded. The size, fonts, palette and tab order all come from
// construction alone.
void TestForm1::designedLook()
{
    StartUp s;
    // The designed size is the smallest; the window can be made larger.
    QCOMPARE(s.form->minimumSize(), QSize(536, 481));
    QCOMPARE(s.form->size(), QSize(536, 481));
    // QWIDGETSIZE_MAX in both directions means no upper bound is set.
    QCOMPARE(s.form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(s.form->font().family(), QStringLiteral("Arial"));
    QCOMPARE(s.form->font().pointSize(), 9);
    QVERIFY(s.form->font().bold());
    QCOMPARE(s.child<QPushButton>("PushButton2")->font().pointSizeF(), 11.25);
    QVERIFY(s.child<QPushButton>("PushButton2")->font().bold());
    // The white window colour here is the designed look before formLoad. readableInADarkTheme
    // shows that a skin file changes it.
    QCOMPARE(s.form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(s.child<QGroupBox>("Frame2")->title(), QString());
    // Frame2 is a child of Frame5, so moving Frame5 moves Frame2 with it. listGrowsWithTheWindow
    // relies on this.
    QCOMPARE(s.child<QGroupBox>("Frame2")->parentWidget(), s.child<QGroupBox>("Frame5"));
    QCOMPARE(s.child<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));
    // Only the start of the tooltip is fixed; any text after it is not checked.
    QVERIFY(s.child<gui::DocumentList>("ListView1")->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));

    // Tab order as designed, over the controls that take the focus.
    const QStringList designed{
        QStringLiteral("ListView1"), QStringLiteral("Option1"), QStringLiteral("Option2"),
        QStringLiteral("PushButton1"), QStringLiteral("PushButton5"), QStringLiteral("PushButton2"),
        QStringLiteral("PushButton3"), QStringLiteral("PushButton6"), QStringLiteral("Option3"),
        QStringLiteral("Option4"), QStringLiteral("Text1"), QStringLiteral("PushButton4")};
    // Gathers only the designed controls in the order the focus chain meets them. Inner widgets
    // and labels in the chain are skipped.
    QStringList order;
    QWidget *w = s.child<QWidget>("ListView1");
    // The focus chain is circular, so following nextInFocusChain from ListView1 comes back to it.
    // That is where the walk stops.
    do {
        if (designed.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != s.child<QWidget>("ListView1"));
    // Fails both when two designed controls are swapped and when one is missing from the chain.
    QCOMPARE(order, designed);
}

// Start-up with an empty settings store: every value comes from its default.
void TestForm1::firstStart()
{
    StartUp s;
    s.form->formLoad();

    QVERIFY(s.prompts.records.isEmpty());
    QCOMPARE(s.calls.count(QStringLiteral("samples")), 2); // nothing recorded, so tried twice
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Orvanite"));
    // An empty icon would report isNull, so this proves some icon was set on the window.
    QVERIFY(!s.form->windowIcon().isNull());
    // The other windows (the correction dialog, message boxes) show the program's icon too.
    QCOMPARE(QApplication::windowIcon().pixmap(32).toImage(), gui::ApplicationIcon().pixmap(32).toImage());
    QCOMPARE(core::AppTitle(), QStringLiteral("Orvanite"));
    const auto *list = s.child<gui::DocumentList>("ListView1");
    QCOMPARE(list->entries().headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Word File(s)"));
    // Column width in pixels, checked before the form is shown and again after.
    QCOMPARE(list->columnWidth(0), 467);
    // Shown, the column keeps its width instead of filling the list.
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    // Showing the form lays it out; the header must not stretch the column to the list's width.
    QCOMPARE(list->columnWidth(0), 467);

    QVERIFY(s.child<QRadioButton>("Option1")->isChecked());
    // With nothing stored, start-up picks the list mode (Option1), output into a folder (Option3),
    // Frame2 enabled, and the desktop as that folder.
    QVERIFY(!s.form->option2Value());
    QVERIFY(s.form->option3Value());
    QVERIFY(!s.form->option4Value());
    QVERIFY(s.form->frame2Enabled());
    QCOMPARE(s.form->text1(), Desktop);
    // The handlers wrote back what start-up set.
    QCOMPARE(setting("Option"), QStringLiteral("1"));
    QCOMPARE(setting("Option3"), QStringLiteral("True"));
    QCOMPARE(setting("Option4"), QStringLiteral("False"));
    QCOMPARE(setting("Text1"), Desktop);
    // The stub probe never calls its end callback, so the form is still running.
    QVERIFY(!s.form->ended());
}

// Checks the order of the outside calls and what is already set at each of them, using hooks that
// assert from inside.
void TestForm1::startUpOrder()
{
    StartUp s;
    // A recorder that succeeds stops the second attempt.
    s.form->hooks().recordSampleList = [&](const QString &folder) {
        s.calls << QStringLiteral("samples");
        QCOMPARE(folder, s.programFolder.path());
        QCOMPARE(s.form->windowTitle(), QStringLiteral("Form1")); // caption comes later
        core::SaveSetting(QStringLiteral("Snapshot"), QStringLiteral("x"));
    };
    // The probe comes last; by then the caption, the output folder and Frame2 have all been set.
    s.form->hooks().testWordInstance = [&](const std::function<void()> &) {
        s.calls << QStringLiteral("probe");
        // Everything else is done when the probe runs.
        QCOMPARE(s.form->windowTitle(), QStringLiteral("Orvanite"));
        QCOMPARE(s.form->text1(), Desktop);
        QVERIFY(s.form->frame2Enabled());
    };
    s.form->formLoad();
    // Exactly one "samples": the first attempt stored the snapshot.
    QCOMPARE(s.calls, (QStringList{QStringLiteral("draw"), QStringLiteral("samples"), QStringLiteral("probe")}));
}

// Uses the form's real recorder against a Samples folder that holds one empty .docx.
void TestForm1::recordsSamplesOfTheProgramFolder()
{
    StartUp s;
    // Only the recorder is the real one. Draw, desktop and probe stay the StartUp stubs.
    s.form->hooks().recordSampleList = gui::Form1::defaultHooks().recordSampleList;
    QVERIFY(QDir(s.programFolder.path()).mkdir(QStringLiteral("Samples")));
    QFile sample(s.programFolder.filePath(QStringLiteral("Samples/a.docx")));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.close();
    s.form->formLoad();
    QVERIFY(s.prompts.records.isEmpty());
    // The real recorder stored a non-empty snapshot, and no error box was shown.
    QVERIFY(!setting("Snapshot").isEmpty());
    // "Load Sample/Example Files" adds the recorded sample, then asks about opening the folder.
    s.child<QPushButton>("PushButton6")->click();
    // entryText counts from 1: the first and only entry is entryText(1).
    QCOMPARE(s.form->listView1()->count(), 1);
    QCOMPARE(s.form->listView1()->entryText(1), sample.fileName());
    // A single Yes/No question is the one box, so adding the sample raised no error box.
    QCOMPARE(s.prompts.messages().size(), 1);
    QCOMPARE(s.prompts.messages().first().buttons, core::MsgButtons::YesNo);
}

// PushButton1 adds chosen files, PushButton3 clears the list and PushButton5 adds a folder's
// files.
void TestForm1::listButtonsFillAndClearTheList()
{
    StartUp s;
    s.form->formLoad();
    // A multi-file answer is the folder followed by each file name, all separated by NUL
    // characters. Here it yields /docs/a.docx and /docs/b.docx.
    s.prompts.openFilesAnswers.push_back(QStringLiteral("/docs") + QChar(u'\0') + QStringLiteral("a.docx")
                                         + QChar(u'\0') + QStringLiteral("b.docx"));
    s.child<QPushButton>("PushButton1")->click();
    QCOMPARE(s.form->listView1()->count(), 2);
    QCOMPARE(s.form->listView1()->entryText(2), QStringLiteral("/docs/b.docx"));

    // "Clear List" does nothing while the window is busy.
    s.form->setMousePointer(core::PointerHourglass);
    s.child<QPushButton>("PushButton3")->click();
    QCOMPARE(s.form->listView1()->count(), 2);
    s.form->setMousePointer(core::PointerDefault);
    s.child<QPushButton>("PushButton3")->click();
    // Back at the default pointer, the same click empties the list.
    QCOMPARE(s.form->listView1()->count(), 0);

    // "Add All Word File(s) In Folder" asks for the extension first; cancelling it adds nothing.
    s.child<QPushButton>("PushButton5")->click();
    // The last prompt is an input box, and no file was added after it.
    QCOMPARE(s.prompts.records.last().kind, test::PromptRecord::Input);
    QCOMPARE(s.form->listView1()->count(), 0);
}

// Each row stores the three option settings and lists the values start-up should select. The last
// column holds the lines the error reports name, in order.
void TestForm1::restoresStoredOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("option3");
    QTest::addColumn<QString>("option4");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<bool>("overOriginals");
    QTest::addColumn<QList<int>>("reported");

    // Only "2" selects automatic mode (Option2). Any other number selects the list (Option1), as
    // the rows for "1" and "3" show.
    QTest::newRow("automatic mode") << "2" << "True" << "False" << true << true << false << QList<int>{};
    QTest::newRow("1 is the list") << "1" << "True" << "False" << false << true << false << QList<int>{};
    QTest::newRow("3 is the list") << "3" << "True" << "False" << false << true << false << QList<int>{};
    QTest::newRow("over originals") << "1" << "False" << "True" << false << false << true << QList<int>{};
    QTest::newRow("neither output") << "1" << "False" << "False" << false << false << false << QList<int>{};
    // The store's "0" reads as false and "-1" as true.
    QTest::newRow("numbers as Booleans") << "1" << "0" << "-1" << false << false << true << QList<int>{};
    // A mode that is not a number is reported and falls back to automatic mode, as the empty mode
    // does.
    QTest::newRow("mode not a number") << "abc" << "True" << "False" << true << true << false << QList<int>{132};
    QTest::newRow("empty mode") << "" << "True" << "False" << true << true << false << QList<int>{132};
    // A value that is no Boolean is reported and the button keeps its state (Option3 as designed).
    QTest::newRow("Option3 no Boolean") << "1" << "yes" << "False" << false << true << false << QList<int>{144};
    // With Option3 "False" and Option4 unreadable, neither output button ends up selected, and
    // Frame2 stays disabled.
    QTest::newRow("Option4 no Boolean") << "1" << "False" << "maybe" << false << false << false << QList<int>{146};
}

// Stores the three settings before formLoad, then checks the reports, the buttons, Frame2 and what
// was written back.
void TestForm1::restoresStoredOptions()
{
    QFETCH(QString, option);
    QFETCH(QString, option3);
    QFETCH(QString, option4);
    QFETCH(bool, automatic);
    QFETCH(bool, intoFolder);
    QFETCH(bool, overOriginals);
    QFETCH(QList<int>, reported);

    StartUp s;
    core::SaveSetting(QStringLiteral("Option"), option);
    core::SaveSetting(QStringLiteral("Option3"), option3);
    core::SaveSetting(QStringLiteral("Option4"), option4);
    // The report, if any, shows during formLoad, and start-up goes on afterwards.
    s.form->formLoad();

    // An empty list means no box at all was shown; a box without the location text would add -1.
    QCOMPARE(s.reportedLines(), reported);
    QCOMPARE(s.form->option2Value(), automatic);
    QCOMPARE(s.child<QRadioButton>("Option1")->isChecked(), !automatic);
    QCOMPARE(s.form->option3Value(), intoFolder);
    QCOMPARE(s.form->option4Value(), overOriginals);
    QCOMPARE(s.form->frame2Enabled(), intoFolder);
    // The mode is always written back as "1" or "2". A stored "3" becomes "1", and "abc" or ""
    // becomes "2".
    QCOMPARE(setting("Option"), automatic ? QStringLiteral("2") : QStringLiteral("1"));
    // What was selected was stored again as True/False, so the next start reads the same.
    if (reported.isEmpty() && (intoFolder || overOriginals)) {
        QCOMPARE(setting("Option3"), core::BoolText(intoFolder));
        QCOMPARE(setting("Option4"), core::BoolText(overOriginals));
    }
}

// Whether a folder is stored, whether the desktop hook throws, the folder Text1 should end up
// with, and the reports.
void TestForm1::restoresOutputFolder_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("desktopFails");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<int>>("reported");

    // A stored folder wins over the desktop when the desktop can be found.
    QTest::newRow("stored folder") << true << false << "/data/out/" << QList<int>{};
    QTest::newRow("default desktop") << false << false << Desktop << QList<int>{};
    // The default is worked out even when a folder is stored: without a desktop nothing is set.
    QTest::newRow("no desktop, stored") << true << true << "" << QList<int>{142};
    // The failing desktop is reported once, and Text1 stays empty.
    QTest::newRow("no desktop") << false << true << "" << QList<int>{142};
}

// The desktop hook is swapped for one that throws core::Failure. formLoad must catch it and report
// it rather than stop.
void TestForm1::restoresOutputFolder()
{
    QFETCH(bool, stored);
    QFETCH(bool, desktopFails);
    QFETCH(QString, expected);
    QFETCH(QList<int>, reported);

    StartUp s;
    // Stored with its trailing slash; Text1 shows it exactly as stored.
    if (stored)
        core::SaveSetting(QStringLiteral("Text1"), QStringLiteral("/data/out/"));
    if (desktopFails)
        s.form->hooks().desktopFolder = []() -> QString { throw core::Failure(QStringLiteral("no desktop")); };
    s.form->formLoad();
    QCOMPARE(s.reportedLines(), reported);
    // In the failing rows Text1 is empty even though "/data/out/" was stored.
    QCOMPARE(s.form->text1(), expected);
}

// One row per start-up step made to fail. The test body prepares each failure from the step's
// name.
void TestForm1::failingStepIsReportedAndStartUpGoesOn_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QList<int>>("reported");

    // A cursor file that cannot be read is reported once.
    QTest::newRow("unreadable cursor") << "cursor" << QList<int>{104};
    QTest::newRow("home page draw") << "draw" << QList<int>{106};
    // A failing recorder leads to two reports.
    QTest::newRow("sample recorder") << "samples" << QList<int>{106, 124};
    // Reads fall back to their defaults; every write fails (Option4 is only cleared: no write).
    QTest::newRow("settings store") << "settings" << QList<int>{138, 142, 144};
}

// Whichever step fails, the later steps still run: caption, output folder, and the probe last.
void TestForm1::failingStepIsReportedAndStartUpGoesOn()
{
    QFETCH(QString, step);
    QFETCH(QList<int>, reported);

    StartUp s;
    if (step == u"cursor") {
        // The bytes written are not a cursor, so loading HAND-M.CUR fails.
        QFile cursor(s.programFolder.filePath(QStringLiteral("HAND-M.CUR")));
        QVERIFY(cursor.open(QIODevice::WriteOnly));
        cursor.write("not a cursor");
    } else if (step == u"draw") {
        // The draw hook throws instead of returning a number.
        s.form->hooks().randomDraw = []() -> int { throw core::Failure(QStringLiteral("no clock")); };
    } else if (step == u"samples") {
        s.form->hooks().recordSampleList = [](const QString &) { throw core::Failure(QStringLiteral("Overflow"), 6); };
    } else {
        // A store that cannot be written: its folder is a file.
        QFile blocker(s.settings.path() + QStringLiteral("/Quenmark"));
        // Creating an empty file at that path is enough to stand in the store's way.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    s.form->formLoad();

    QCOMPARE(s.reportedLines(), reported);
    // Each error box, however many there are, has the same title and the exclamation icon.
    for (const test::PromptRecord &box : s.prompts.messages()) {
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, core::MsgIcon::Exclamation);
    }
    // The steps after the failure ran, the probe last.
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Orvanite"));
    // In the settings row the desktop default is still shown, because reads fall back to defaults.
    QCOMPARE(s.form->text1(), Desktop);
    // endsWith on a QStringList compares the last entry, so the probe was the final outside call.
    QVERIFY(s.calls.endsWith(QStringLiteral("probe")));
    // In every row no usable cursor file is present, so the form keeps the system cursor.
    QVERIFY(!s.form->hasCustomCursor());
}

// The draw decides whether the home page opens; only 7 does.
void TestForm1::homePageOpensOnSeven_data()
{
    QTest::addColumn<int>("draw");
    QTest::addColumn<bool>("opened");
    // 1 and 100 are the ends of the draw's range. Neither opens the page.
    QTest::newRow("1") << 1 << false;
    QTest::newRow("7") << 7 << true;
    QTest::newRow("100") << 100 << false;
}

// The draw hook is set to return this row's value. Any single opened link is recorded as an
// OpenUrl prompt.
void TestForm1::homePageOpensOnSeven()
{
    QFETCH(int, draw);
    QFETCH(bool, opened);
    StartUp s;
    s.form->hooks().randomDraw = [draw] { return draw; };
    s.form->formLoad();
    const auto &records = s.prompts.records;
    // Apart from the opened page, start-up makes no prompt at all.
    QCOMPARE(records.size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(records[0].kind, test::PromptRecord::OpenUrl);
        // The home page is the help index file inside the program folder, given as a local file
        // URL.
        QCOMPARE(records[0].url, QUrl::fromLocalFile(s.programFolder.path() + QStringLiteral("/help/index.html")));
    }
    // The draw itself stays in 1..100.
    for (int i = 0; i < 200; ++i) {
        const int n = core::DrawOneToHundred();
        QVERIFY2(n >= 1 && n <= 100, qPrintable(QString::number(n)));
    }
}

// First checks that the default probe is the word processor's own test. Then it drives a stub that
// fails the same way, to see the message and the end of the program.
void TestForm1::wordProbeFailureShowsMessageAndEnds()
{
    // The program's probe is the word processor's own, handed a way to end the program.
    const auto *probe = gui::Form1::defaultHooks().testWordInstance.target<void (*)(const std::function<void()> &)>();
    // target<> gives a non-null pointer only if the std::function holds exactly a plain function
    // pointer of that type. So this checks both how the probe is stored and which function it is.
    QVERIFY(probe && *probe == &run::TestWordInstance);

    // Paragraphs of the message are separated by two CR LF pairs.
    const QString gap = QStringLiteral("\r\n\r\n");
    const QString expected = QStringLiteral("Error 842001. A normal instance of Word could not be created.") + gap
        + QStringLiteral("1. Please make sure Word is installed on this computer.") + gap
        + QStringLiteral("2. Please open Word normally and make sure a blank document opens immediately without any "
                         "interrupting window (such as an Word file recovery window).")
        + gap
        + QStringLiteral("3. Please make sure that when you double-click on a DOC or DOCX file that Word opens "
                         "normally without any interrupting messages.")
        + gap
        + QStringLiteral("4. All versions of Word are supported by this software except for the rare Word Starter "
                         "and Student editions.");
    // The whole message text is compared character by character.
    QCOMPARE(word::WordInstanceErrorText(), expected);

    // A probe that fails the way the word processor's does: its message, then the end it was given.
    StartUp s;
    // Shows the text through core::MsgBox with no title or icon, then calls the end callback the
    // form handed to the probe.
    s.form->hooks().testWordInstance = [](const std::function<void()> &endProgram) {
        core::MsgBox(word::WordInstanceErrorText());
        endProgram();
    };
    s.form->formLoad();
    // Calling the callback is what marks the form as ended.
    QVERIFY(s.form->ended());
    const auto boxes = s.prompts.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, expected);
    QCOMPARE(boxes[0].title, QString()); // the application title
    QCOMPARE(boxes[0].icon, core::MsgIcon::None);
}

// Each row clicks one button and checks one stored key, plus whether Frame2 is enabled afterwards.
void TestForm1::optionHandlersStore_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("frame2");

    // Start: automatic mode, saving over the originals (Frame2 disabled).
    QTest::newRow("Option2") << "Option2" << "Option" << "2" << false;
    // Switching to the list mode stores "1". Frame2 stays disabled because the output choice is
    // still over the originals.
    QTest::newRow("Option1") << "Option1" << "Option" << "1" << false;
    // Clicking Option4 also writes Option3 as "False", not only Option4.
    QTest::newRow("Option4 -> Option3") << "Option4" << "Option3" << "False" << false;
    QTest::newRow("Option4 -> Option4") << "Option4" << "Option4" << "True" << false;
    // Choosing output into a folder stores Option4 as "False" and enables Frame2.
    QTest::newRow("Option3 -> Option4") << "Option3" << "Option4" << "False" << true;
}

// Stores the starting state, loads, clicks the row's button, and reads back the key it should have
// written.
void TestForm1::optionHandlersStore()
{
    QFETCH(QString, click);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, frame2);

    StartUp s;
    // These three values select automatic mode and output over the originals, so Frame2 starts
    // disabled.
    core::SaveSetting(QStringLiteral("Option"), QStringLiteral("2"));
    core::SaveSetting(QStringLiteral("Option3"), QStringLiteral("False"));
    core::SaveSetting(QStringLiteral("Option4"), QStringLiteral("True"));
    s.form->formLoad();
    // findChild returns null for an unknown name, so every row must name an existing radio button.
    s.form->findChild<QRadioButton *>(click)->click();
    // An empty default here, unlike setting(), is fine because each key was written either before
    // formLoad or by the click.
    QCOMPARE(core::GetSetting(key, QString()), value);
    QCOMPARE(s.form->frame2Enabled(), frame2);
}

// Every edit of Text1 is stored at once, not only when the box loses focus.
void TestForm1::text1StoresEveryChangeAndSelectsAllOnFocus()
{
    StartUp s;
    s.form->formLoad();
    auto *text1 = s.child<QLineEdit>("Text1");
    // Clearing the box stores the empty string.
    text1->clear();
    QCOMPARE(setting("Text1"), QString()); // an emptied box stores ""
    // The stored value follows the box key by key: "/" after one key and "/out" after three more.
    QTest::keyClick(text1, Qt::Key_Slash);
    QCOMPARE(setting("Text1"), QStringLiteral("/"));
    QTest::keyClicks(text1, QStringLiteral("out"));
    QCOMPARE(setting("Text1"), QStringLiteral("/out"));

    // Entering the box by mouse selects all of it, after the click has placed the caret.
    s.form->show();
    s.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    // Focus is moved away first, so the click below brings the focus into Text1 from another
    // control.
    s.child<QPushButton>("PushButton4")->setFocus();
    // Clicks near the left edge, 5 pixels in, at mid height, which would place the caret at the
    // start.
    QTest::mouseClick(text1, Qt::LeftButton, {}, QPoint(5, text1->height() / 2));
    // QTRY keeps polling because the selection is made after the click has been handled.
    QTRY_COMPARE(text1->selectedText(), QStringLiteral("/out"));
}

// Each row gives the folder picker's answer, and the expected Text1 and LastFolderDot afterwards.
// An empty answer is a cancel.
void TestForm1::pushButton4ChoosesOutputFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("lastFolder");

    // A cancel changes nothing: Text1 keeps the desktop default and LastFolderDot keeps "/last".
    QTest::newRow("cancel") << "" << Desktop << "/last";
    // A trailing slash is added for Text1, while LastFolderDot stores the answer as it was given.
    QTest::newRow("folder") << "/data/out" << "/data/out/" << "/data/out";
    // "/" already ends in a slash, so it is not doubled.
    QTest::newRow("root") << "/" << "/" << "/";
    QTest::newRow("already ends in /") << "/data/out/" << "/data/out/" << "/data/out/";
}

// Chooses an output folder with PushButton4 and checks the prompt and both settings.
void TestForm1::pushButton4ChoosesOutputFolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, text1);
    QFETCH(QString, lastFolder);

    StartUp s;
    // The last folder used is where the picker starts.
    core::SaveSetting(QStringLiteral("LastFolderDot"), QStringLiteral("/last"));
    s.form->formLoad();
    s.prompts.pickFolderAnswers.push_back(answer);
    s.child<QPushButton>("PushButton4")->click();

    // formLoad with a draw of 1 prompts nothing, so the folder picker is the only record.
    QCOMPARE(s.prompts.records.size(), 1);
    QCOMPARE(s.prompts.records[0].kind, test::PromptRecord::PickFolder);
    QCOMPARE(s.prompts.records[0].text, QStringLiteral("Please select folder:"));
    QCOMPARE(s.prompts.records[0].initial, QStringLiteral("/last"));
    QCOMPARE(s.form->text1(), text1);
    QCOMPARE(setting("Text1"), text1);
    // LastFolderDot is updated only when a folder was chosen.
    QCOMPARE(setting("LastFolderDot"), lastFolder);
    // Option4 was not selected at start-up, and choosing a folder does not select it.
    QVERIFY(!s.form->option4Value()); // choosing a folder does not change the output choice
}

// Uses the real HAND-M.CUR copied from the folder an environment variable names. That lets the
// form load its own cursor at start-up.
void TestForm1::pointerValuesShowTheirCursors()
{
    StartUp s;
    QVERIFY(QFile::copy(qEnvironmentVariable("ORVANITE_BIN_DIR") + QStringLiteral("/HAND-M.CUR"),
                        s.programFolder.filePath(QStringLiteral("HAND-M.CUR"))));
    s.form->formLoad();
    // The custom cursor loaded without error.
    QVERIFY(s.form->hasCustomCursor());

    // The hourglass value shows the system wait cursor.
    s.form->setMousePointer(core::PointerHourglass);
    QCOMPARE(s.form->cursor().shape(), Qt::WaitCursor);
    // The buttons are wired to the hover rules: the hourglass stays, otherwise the hand shows.
    QEvent enter(QEvent::Enter);
    // Sends only the Enter event, with no real mouse, so the result depends on the form's hover
    // handling alone.
    QCoreApplication::sendEvent(s.child<QPushButton>("PushButton2"), &enter);
    // Over a button while busy, the pointer value stays the hourglass.
    QCOMPARE(s.form->mousePointer(), int(core::PointerHourglass));
    s.form->setMousePointer(core::PointerDefault);
    QCOMPARE(s.form->cursor().shape(), Qt::ArrowCursor);
    // Once not busy, entering a button switches to the custom pointer.
    QCoreApplication::sendEvent(s.child<QPushButton>("PushButton6"), &enter);
    QCOMPARE(s.form->mousePointer(), int(core::PointerCustom));
    QCOMPARE(s.form->cursor().shape(), Qt::BitmapCursor);
    // A bitmap cursor made from the file, with its hot spot at 9, 1.
    QCOMPARE(s.form->cursor().hotSpot(), QPoint(9, 1));
    // The bare frame takes the hand back (right of Frame2, above the tracked-changes check box).
    auto *frame5 = s.child<QGroupBox>("Frame5");
    // Checks first that no child sits at 500, 60, so the move event lands on Frame5 itself.
    QVERIFY(!frame5->childAt(500, 60));
    // A move with no buttons pressed, with the global position worked out from the same local
    // point.
    QMouseEvent move(QEvent::MouseMove, QPointF(500, 60), frame5->mapToGlobal(QPointF(500, 60)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame5, &move);
    // Moving over the bare frame puts the default pointer back.
    QCOMPARE(s.form->mousePointer(), int(core::PointerDefault));
}

// Closing the shown window ends the program the same way the probe's callback does.
void TestForm1::closingEndsTheProgram()
{
    StartUp s;
    s.form->formLoad();
    s.form->show();
    s.form->close();
    QVERIFY(s.form->ended());
}

// Whether opening the guide succeeds, which ScriptedPrompts decides through openUrlAnswer.
void TestForm1::f1OpensTheUserGuide_data()
{
    QTest::addColumn<bool>("launcher");
    QTest::newRow("a program opens it") << true;
    QTest::newRow("no program can") << false;
}

// F1 opens the user guide from whatever control has the focus. If nothing can open it, the guide's
// path is shown in a message.
void TestForm1::f1OpensTheUserGuide()
{
    QFETCH(bool, launcher);
    StartUp s;
    s.prompts.openUrlAnswer = launcher;
    s.form->formLoad();
    s.form->show();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    // Cleared after start-up, so only what F1 causes is counted.
    s.prompts.records.clear();
    // From any control that has the focus.
    s.child<QLineEdit>("Text1")->setFocus();
    // The key goes to the focused control, not the form, so the shortcut must work while a child
    // has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);

    const QString guide = s.programFolder.path() + QStringLiteral("/help/index.html");
    // A failed open adds the message as a second record, after the attempt to open the link.
    QCOMPARE(s.prompts.records.size(), launcher ? 1 : 2);
    QCOMPARE(s.prompts.records.at(0).kind, test::PromptRecord::OpenUrl);
    QCOMPARE(s.prompts.records.at(0).url, QUrl::fromLocalFile(guide));
    // The two \r characters separate the note from the guide's path.
    if (!launcher)
        QCOMPARE(s.prompts.records.at(1).text,
                 QStringLiteral("No program to open the user guide was found on this computer. You find it here:\r\r")
                     + guide);
}

// Closes the window in the middle of a run and checks that the run stops without saving, showing
// or leaving anything. It also checks that the working folder goes away with the form.
void TestForm1::closingDuringARunAbandonsIt()
{
    // The test dictionary is copied under the name en_US, so the run has a dictionary no matter
    // what the system provides.
    QTemporaryDir dicts;
    for (const QString &ext : {QStringLiteral(".aff"), QStringLiteral(".dic")})
        QVERIFY(QFile::copy(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST") + ext, dicts.filePath(QStringLiteral("en_US") + ext)));
    // DICPATH and TEMP are process-wide, so both are unset once the run is over.
    qputenv("DICPATH", dicts.path().toLocal8Bit());
    QTemporaryDir temp;
    // TEMP points to a private temporary folder, so the run's working folders can be listed and
    // counted there.
    qputenv("TEMP", QFile::encodeName(temp.path()));
    QTemporaryDir work;
    // The output folder must exist because Text1 points into it.
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
    // Long enough that the run yields to the window many times in each document.
    test::DocxFixture fixture;
    // 400 paragraphs with misspellings keep the run busy long enough for the timer below to fire
    // while the first document is open.
    for (int i = 0; i < 400; ++i)
        fixture.paragraphs << QStringLiteral("We waited untill noon and then teh bus came, as it does.");
    const QString first = work.filePath(QStringLiteral("first.docx"));
    const QString second = work.filePath(QStringLiteral("second.docx"));
    QVERIFY(fixture.write(first));
    QVERIFY(fixture.write(second));
    // The first document's bytes before the run, to show the run never wrote to it.
    const QByteArray original = [&] {
        QFile file(first);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    StartUp s;
    // Automatic mode, output into work/out/, and the en_US copy as dictionary.
    core::SaveSetting(QStringLiteral("Option"), QStringLiteral("2"));
    core::SaveSetting(QStringLiteral("Text1"), work.filePath(QStringLiteral("out")) + u'/');
    core::SaveSetting(QStringLiteral("Dictionary"), QStringLiteral("en_US"));
    s.form->formLoad();
    s.form->show();
    // Added to the model directly, bypassing the file picker.
    s.form->listView1()->entries().AddDocument(first);
    s.form->listView1()->entries().AddDocument(second);

    // The window is closed as soon as the first document's working copy is being checked.
    QStringList copiesSeen;
    // A 0-interval timer fires whenever the event loop has nothing else to do. It can run only
    // because the run gives control back to the event loop while it works.
    QTimer closer;
    closer.setInterval(0);
    // Looks in every working folder for a copy, and closes the window as soon as a copy exists
    // while the status shows a spelling step.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        const QStringList folders = QDir(temp.path()).entryList({QStringLiteral("orvanite-*")}, QDir::Dirs);
        for (const QString &folder : folders) {
            const QStringList copies = QDir(temp.filePath(folder)).entryList(QDir::Files);
            // Any yield while its words are looked up or chosen among: the run yields every few
            // milliseconds, and which of the two steps it is in then depends on the machine's speed.
            const QString status = s.form->progressText();
            // Both a copy and the status are required. A copy alone could be seen before checking
            // starts.
            if (!copies.isEmpty()
                && (status.startsWith(QStringLiteral("Checking spelling")) || status.startsWith(QStringLiteral("Fuzzy")))) {
                // The copies seen at the moment of closing, kept for the check below.
                copiesSeen = copies;
                closer.stop();
                // The timer is stopped before closing, so the close happens once.
                s.form->close();
            }
        }
    });
    closer.start();
    // Returns once the run has finished or been abandoned after the close.
    s.form->PushButton2_Click();
    // Stopped again in case the run ended before the timer ever closed the window.
    closer.stop();
    qunsetenv("DICPATH");
    qunsetenv("TEMP");
    // Clears the default speller the run set up, so later tests do not start with it.
    word::Speller::setDefault(nullptr);

    // Only the first document's copy existed when the window closed, so the second was never
    // started.
    QCOMPARE(copiesSeen, QStringList{QStringLiteral("first.docx")});
    // Closing during the run ended the program as usual.
    QVERIFY(s.form->ended());
    // Nothing saved, nothing shown, no working copy left, the original as it was.
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
    QVERIFY(s.prompts.messages().isEmpty());
    // The working folder outlives the abandoned run: one remains, and it is empty.
    const QStringList folders = QDir(temp.path()).entryList({QStringLiteral("orvanite-*")}, QDir::Dirs);
    QCOMPARE(folders.size(), 1);
    QCOMPARE(QDir(temp.filePath(folders.constFirst())).entryList(QDir::Files), QStringList());
    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The original's bytes are unchanged.
    QCOMPARE(file.readAll(), original);
    // The working folder goes with the window.
    s.form.reset();
    QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("orvanite-*")}, QDir::Dirs), QStringList());
}

// QProgressBar::text() fills %p, %v and %m into its format. Text containing "%p" and "100%" shows
// whether the given text comes out unchanged.
void TestForm1::progressTextIsShownAsGiven()
{
    StartUp s;
    auto *bar = s.child<QProgressBar>("ProgressBar1");
    // The range is 0 to 100, so the 50 below is halfway.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    s.form->setProgressValue(50);
    s.form->setProgressText(QStringLiteral("Checking 100% of C:/a%p.docx"));
    QCOMPARE(s.form->progressValue(), 50);
    QCOMPARE(s.form->progressText(), QStringLiteral("Checking 100% of C:/a%p.docx"));
    // The bar itself shows the text as given, with no substitution.
    QCOMPARE(bar->text(), QStringLiteral("Checking 100% of C:/a%p.docx"));
}

// A path longer than the column is cut in its middle, and its tooltip carries it in full.
void TestForm1::listColumnKeepsFileNamesInView()
{
    StartUp s;
    s.form->formLoad();
    auto *list = s.child<gui::DocumentList>("ListView1");
    // "Quarterly Reports/" five times makes the path much wider than the column.
    const QString longPath = QStringLiteral("/home/user/Documents/") + QStringLiteral("Quarterly Reports/").repeated(5)
        + QStringLiteral("report.docx");
    list->AddDocument(longPath);
    // AddDocument only queues the entry; publishPending puts it into the model that is read below.
    list->publishPending();
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));

    const QModelIndex entry = list->entries().index(0);
    QCOMPARE(entry.data(Qt::ToolTipRole).toString(), longPath);
    // Too long for the column, the path loses its middle: the file name stays in view.
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    // Proves the path really is too wide, so the elide mode is in use.
    QVERIFY(list->fontMetrics().horizontalAdvance(longPath) > list->columnWidth(0));
}

// Each button's access key must exist and be unique among the buttons checked.
void TestForm1::mnemonicsDoNotClash()
{
    StartUp s;
    QStringList keys;
    // Entries have the form "objectName=key".
    for (const QString &mnemonic : test::buttonMnemonics(*s.form)) {
        if (mnemonic.startsWith(QStringLiteral("PushButton4="))) // "...": a button of the output folder
            continue;
        // The part after the first "=", which is the access key.
        const QString key = mnemonic.section(u'=', 1);
        QVERIFY2(!key.isEmpty(), qPrintable(mnemonic));
        QVERIFY2(!keys.contains(key), qPrintable(mnemonic + QStringLiteral(" clashes")));
        keys << key;
    }
    // Exactly 5 buttons with access keys, besides the one skipped.
    QCOMPARE(keys.size(), 5);
}

void TestForm1::textsShowInFull()
{
    // Run at 96 dpi, and by CTest once more at 144 dpi (a screen scale of 1.5).
    StartUp s;
    // Loaded and shown, so texts are measured with what start-up fills in.
    s.form->formLoad();
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    // Names of the controls whose text does not fit, joined for the failure message.
    const QStringList clipped = test::clippedTexts(*s.form);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

// Rows for output with a dark palette, with and without a skin file, and with the desktop's own
// theme.
void TestForm1::readableInADarkTheme_data()
{
    QTest::addColumn<bool>("skin");
    QTest::addColumn<bool>("darkPalette"); // false: whatever the desktop's theme gives
    // Even under a dark palette, the form without a skin keeps its designed white background.
    QTest::newRow("designed white") << false << true;
    QTest::newRow("with the skin file") << true << true;
    // No dark palette is set, so the check runs under whatever theme the test machine has.
    QTest::newRow("the desktop's theme") << false << false;
}

// Texts must stay readable and option indicators distinguishable in each row.
void TestForm1::readableInADarkTheme()
{
    QFETCH(bool, skin);
    QFETCH(bool, darkPalette);
    // Emplaced only when darkPalette is set, and kept until the test returns.
    std::optional<test::DarkTheme> dark;
    if (darkPalette)
        dark.emplace();
    StartUp s;
    // An empty file at x/o.cjs in the program folder is enough for the skin to apply at start-up.
    if (skin) {
        QVERIFY(QDir(s.programFolder.path()).mkpath(QStringLiteral("x")));
        QFile file(s.programFolder.filePath(QStringLiteral("x/o.cjs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    s.form->formLoad();
    // With the skin the window turns dark grey (0x30, 0x30, 0x30); without it, white.
    QCOMPARE(s.form->palette().color(QPalette::Window), skin ? QColor(0x30, 0x30, 0x30) : QColor(Qt::white));
    const QStringList unreadable = test::unreadableTexts(*s.form);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    // A checked option button or check box is told from an unchecked one at a glance.
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    // Checks every radio button and check box on the form, whether visible or not.
    for (QAbstractButton *button : s.form->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QRadioButton *>(button) && !qobject_cast<QCheckBox *>(button))
            continue;
        // 3.0 is the lowest contrast accepted between a button's indicator drawings.
        const double contrast = test::indicatorContrast(*button);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(button->objectName()).arg(contrast)));
    }
}

// The stored dictionary code, the one start-up should select, and whether a note should appear in
// the progress text.
void TestForm1::dictionaryChoiceIsStoredAndFallsBack_data()
{
    QTest::addColumn<QString>("stored"); // "" leaves the setting unset
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("note");
    QTest::newRow("stored and installed") << QStringLiteral("de_AT") << QStringLiteral("de_AT") << false;
    QTest::newRow("unset: en_US") << QString() << QStringLiteral("en_US") << false;
    // A stored code that is not installed falls back to en_US and leaves a note.
    QTest::newRow("stored but missing") << QStringLiteral("xx_YY") << QStringLiteral("en_US") << true;
}

void TestForm1::dictionaryChoiceIsStoredAndFallsBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    QFETCH(bool, note);
    // Two dictionaries of our own in $DICPATH, en_US among them so that the fallback is certain.
    QTemporaryDir dicts;
    for (const QString &code : {QStringLiteral("de_AT"), QStringLiteral("en_US")}) {
        for (const QString &ext : {QStringLiteral(".aff"), QStringLiteral(".dic")})
            QVERIFY(QFile::copy(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST") + ext, dicts.filePath(code + ext)));
    }
    // Set before the form is built and cleared once start-up has listed the dictionaries.
    qputenv("DICPATH", dicts.path().toLocal8Bit());
    StartUp s;
    // The empty row leaves the setting unset rather than storing "".
    if (!stored.isEmpty())
        core::SaveSetting(QStringLiteral("Dictionary"), stored);
    s.form->formLoad();
    qunsetenv("DICPATH");

    auto *combo = s.child<QComboBox>("Combo1");
    // Items carry their code as item data and the full name as item text.
    QVERIFY(combo->findData(QStringLiteral("de_AT")) >= 0);
    // Item text is the language name, " - ", then the code.
    QCOMPARE(combo->itemText(combo->findData(QStringLiteral("de_AT"))), QStringLiteral("German (Austria) - de_AT"));
    QCOMPARE(s.form->dictionaryCode(), selected);
    QVERIFY(s.prompts.records.isEmpty()); // a note in the status text, never a box
    // No note leaves the progress bar's designed text.
    QCOMPARE(s.form->progressText(),
             note ? QStringLiteral("The dictionary xx_YY is not installed; using en_US.") : QStringLiteral("Progress Bar"));
    // The fallback is not stored: the choice stays the user's until they make another.
    QCOMPARE(setting("Dictionary"), stored.isEmpty() ? QStringLiteral("<missing>") : stored);

    // A choice is stored at once and read at the next start.
    const int other = combo->findData(selected == QStringLiteral("de_AT") ? QStringLiteral("en_US") : QStringLiteral("de_AT"));
    combo->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, which fires only on user choices, so the signal is
    // sent here by hand.
    emit combo->activated(other);
    // The choice is stored at once under "Dictionary".
    QCOMPARE(setting("Dictionary"), combo->itemData(other).toString());
}

// The stored "TrackChanges" value and the state Check1 should start in.
void TestForm1::trackChangesOptionIsStored_data()
{
    QTest::addColumn<QString>("stored"); // "" leaves the setting unset
    QTest::addColumn<bool>("checked");
    QTest::newRow("unset: off") << QString() << false;
    QTest::newRow("True") << QStringLiteral("True") << true;
    QTest::newRow("False") << QStringLiteral("False") << false;
    // An unreadable value quietly leaves the box unchecked: no report.
    QTest::newRow("no Boolean: off") << QStringLiteral("sometimes") << false;
}

// The setting is read at start-up, stored on each click, and the check box fits in Frame5.
void TestForm1::trackChangesOptionIsStored()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    StartUp s;
    if (!stored.isEmpty())
        core::SaveSetting(QStringLiteral("TrackChanges"), stored);
    s.form->formLoad();
    auto *check = s.child<QCheckBox>("Check1");
    QCOMPARE(check->isChecked(), checked);
    QCOMPARE(s.form->check1Value(), checked);
    // The "&" of the access key is removed before comparing.
    QCOMPARE(check->text().remove(u'&'), QStringLiteral("Mark corrections as tracked changes"));
    QVERIFY(s.prompts.records.isEmpty());
    // Reading it at start-up stores nothing; a click stores the new state at once.
    QCOMPARE(setting("TrackChanges"), stored.isEmpty() ? QStringLiteral("<missing>") : stored);
    check->click();
    // Each click toggles the box and stores the new state as "True" or "False".
    QCOMPARE(setting("TrackChanges"), checked ? QStringLiteral("False") : QStringLiteral("True"));
    check->click();
    QCOMPARE(setting("TrackChanges"), checked ? QStringLiteral("True") : QStringLiteral("False"));

    // It sits in the free part of Option4's row and leaves the designed controls where they were.
    QCOMPARE(check->parentWidget(), s.child<QGroupBox>("Frame5"));
    // The check box overlaps neither Option4 nor Frame2.
    QVERIFY(!check->geometry().intersects(s.child<QRadioButton>("Option4")->geometry()));
    QVERIFY(!check->geometry().intersects(s.child<QGroupBox>("Frame2")->geometry()));
    // rect() is in Frame5's own coordinates, the same as the check box's geometry.
    QVERIFY(s.child<QGroupBox>("Frame5")->rect().contains(check->geometry()));
}

// The author box and its label follow the check box, store what is typed, and sit below it in
// Frame5.
void TestForm1::authorFieldGoesWithTheCheckBox()
{
    StartUp s;
    // A stored author is shown in Text2 at start-up.
    core::SaveSetting(QStringLiteral("Author"), QStringLiteral("Ann Editor"));
    s.form->formLoad();
    auto *check = s.child<QCheckBox>("Check1");
    auto *author = s.child<QLineEdit>("Text2");
    auto *label = s.child<QLabel>("Label2");
    QCOMPARE(author->text(), QStringLiteral("Ann Editor"));
    QCOMPARE(label->text(), QStringLiteral("A&uthor:"));
    // The label's access key moves the focus to the author box.
    QCOMPARE(label->buddy(), author);
    // Enabled only with the box checked.
    QVERIFY(!check->isChecked());
    QVERIFY(!author->isEnabled());
    QVERIFY(!label->isEnabled());
    check->click();
    QVERIFY(author->isEnabled());
    QVERIFY(label->isEnabled());

    // What the user types is stored at once.
    author->selectAll();
    // The stored value follows every key; after both keys it holds exactly "Bo".
    QTest::keyClicks(author, QStringLiteral("Bo"));
    QCOMPARE(setting("Author"), QStringLiteral("Bo"));
    check->click();
    QVERIFY(!author->isEnabled());
    // Unchecking disables the box but keeps the stored author.
    QCOMPARE(setting("Author"), QStringLiteral("Bo"));

    // Next to the check box: under it, in Save Option, clear of every other control there.
    const QRect checkBox = check->geometry();
    // Both the label and the author box are checked the same way.
    for (QWidget *control : {static_cast<QWidget *>(label), static_cast<QWidget *>(author)}) {
        QCOMPARE(control->parentWidget(), s.child<QGroupBox>("Frame5"));
        QVERIFY(s.child<QGroupBox>("Frame5")->rect().contains(control->geometry()));
        // Below and not left of the check box, measured in Frame5's coordinates.
        QVERIFY(control->geometry().top() >= checkBox.bottom());
        QVERIFY(control->geometry().left() >= checkBox.left());
        // The name doubles as the failure message.
        for (const char *other : {"Option3", "Option4", "Frame2", "Check1"})
            QVERIFY2(!control->geometry().intersects(s.child<QWidget>(other)->geometry()), other);
    }
    QVERIFY(!label->geometry().intersects(author->geometry()));
    // The label's text shows in full.
    QVERIFY(!test::clippedTexts(*s.form).join(u';').contains(QStringLiteral("Label2")));
}

// Enlarging the window gives all extra space to the list. The controls below move down by the same
// amount and keep their sizes.
void TestForm1::listGrowsWithTheWindow()
{
    StartUp s;
    s.form->formLoad();
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    // Controls keyed by objectName; nameless ones share the empty key and are skipped later.
    QHash<QString, QRect> designed;
    for (QWidget *control : s.form->findChildren<QWidget *>())
        designed.insert(control->objectName(), control->geometry());

    // From 536 by 481 to 800 by 700: 264 more pixels wide and 219 taller.
    s.form->resize(800, 700);
    // QTRY waits for the window system to apply the new size.
    QTRY_COMPARE(s.form->size(), QSize(800, 700));
    const QRect list = s.child<QWidget>("ListView1")->geometry();
    // The list gains the full 264 and 219. Its top-left corner stays put.
    QCOMPARE(list, designed.value(QStringLiteral("ListView1")).adjusted(0, 0, 264, 219));
    // Everything below it moves down as a whole, keeping its size and its place beside the others;
    // what sits inside the frames does not move within them.
    for (const char *name : {"PushButton1", "PushButton5", "PushButton3", "PushButton6", "Frame1", "Label1", "Combo1",
                             "Frame5", "PushButton2", "ProgressBar1"})
        QCOMPARE(s.child<QWidget>(name)->geometry(), designed.value(QString::fromLatin1(name)).translated(0, 219));
    // These sit inside frames, so their own geometry is unchanged; they move with their frames.
    for (const char *name : {"Option1", "Option3", "Check1", "Text2", "Frame2", "Text1"})
        QCOMPARE(s.child<QWidget>(name)->geometry(), designed.value(QString::fromLatin1(name)));
    // Nothing overlaps the list, and the window's last control still fits in it.
    QVERIFY(!list.intersects(s.child<QWidget>("PushButton1")->geometry()));
    // The bottom control still lies within the window.
    QVERIFY(s.form->rect().contains(s.child<QWidget>("ProgressBar1")->geometry()));

    // Back to the smallest size, everything is where it was designed.
    s.form->resize(100, 100);
    QTRY_COMPARE(s.form->size(), QSize(536, 481));
    for (auto it = designed.constBegin(); it != designed.constEnd(); ++it) {
        // Qt's internal children, named with "qt_", and nameless widgets are not compared.
        if (!it.key().isEmpty() && !it.key().startsWith(QStringLiteral("qt_")))
            QCOMPARE(s.child<QWidget>(qPrintable(it.key()))->geometry(), it.value());
    }
}

// Dictionaries are listed by their full language names in locale order, not by code. The open list
// is wide enough for every name.
void TestForm1::dictionariesAreListedByNameInFull()
{
    // Codes whose order is not their names' order: de_DE (German) before en_GB (English) by code.
    QTemporaryDir dicts;
    // Four codes, all copies of the test dictionary.
    const QStringList codes{QStringLiteral("de_DE"), QStringLiteral("en_GB"), QStringLiteral("en_US"),
                            QStringLiteral("fr_FR")};
    for (const QString &code : codes) {
        for (const QString &ext : {QStringLiteral(".aff"), QStringLiteral(".dic")})
            QVERIFY(QFile::copy(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST") + ext, dicts.filePath(code + ext)));
    }
    qputenv("DICPATH", dicts.path().toLocal8Bit());
    StartUp s;
    s.form->formLoad();
    // The system's own dictionaries may appear in the list too.
    qunsetenv("DICPATH");
    auto *combo = s.child<QComboBox>("Combo1");
    // The whole list (the system's dictionaries too) is in the order of the names; ours among them.
    QStringList ours;
    for (int i = 0; i < combo->count(); ++i) {
        // Each neighbouring pair is in locale order, so the whole list is sorted.
        if (i > 0)
            QVERIFY2(QString::localeAwareCompare(combo->itemText(i - 1), combo->itemText(i)) <= 0,
                     qPrintable(combo->itemText(i - 1) + QStringLiteral(" before ") + combo->itemText(i)));
        // Picks our four out of a list that may also hold system dictionaries.
        if (codes.contains(combo->itemData(i).toString()))
            ours << combo->itemText(i);
    }
    // Sorted by name, English comes before French and German, although de_DE comes first by code.
    QCOMPARE(ours, (QStringList{QStringLiteral("English (United Kingdom) - en_GB"),
                                QStringLiteral("English (United States) - en_US"), QStringLiteral("French (France) - fr_FR"),
                                QStringLiteral("German (Germany) - de_DE")}));

    // The open list shows every name in full.
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    // The popup is opened for real so the view's widths are the ones it is shown with.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // QTRY waits until the popup is visible.
    QTRY_VERIFY(view->isVisible());
    for (int i = 0; i < combo->count(); ++i) {
        const QModelIndex index = combo->model()->index(i, 0);
        const int needed = view->fontMetrics().horizontalAdvance(combo->itemText(i));
        // Both the item's rectangle and the viewport must hold the text's full width.
        QVERIFY2(view->visualRect(index).width() >= needed && view->viewport()->width() >= view->sizeHintForIndex(index).width(),
                 qPrintable(QStringLiteral("%1: needs %2, has %3").arg(combo->itemText(i)).arg(needed).arg(view->viewport()->width())));
    }
    combo->hidePopup();
}

// Checks that the check box and author reach the saved document as tracked changes.
void TestForm1::trackChangesOptionReachesTheRun_data()
{
    QTest::addColumn<bool>("on");
    // A value starting "typed:" is typed into Text2 instead of being stored.
    QTest::addColumn<QString>("author"); // the "Author" setting, "" leaves it unset
    QTest::addColumn<QString>("recordedBy");
    QTest::newRow("off") << false << QString() << QString();
    QTest::newRow("on, no author") << true << QString() << QStringLiteral("Orvanite");
    QTest::newRow("on, Author setting") << true << QStringLiteral("Ann Editor") << QStringLiteral("Ann Editor");
    // The typed name appears as the author of the changes.
    QTest::newRow("on, typed in Author") << true << QStringLiteral("typed:Bo Reviewer") << QStringLiteral("Bo Reviewer");
}

// A one-paragraph document with one misspelling is run in automatic mode. The output's XML shows
// whether the fix was saved as a tracked change, and under which author.
void TestForm1::trackChangesOptionReachesTheRun()
{
    QFETCH(bool, on);
    QFETCH(QString, author);
    QFETCH(QString, recordedBy);
    // The test dictionary as en_US, automatic mode, results into a folder of our own.
    QTemporaryDir dicts;
    for (const QString &ext : {QStringLiteral(".aff"), QStringLiteral(".dic")})
        QVERIFY(QFile::copy(QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST") + ext, dicts.filePath(QStringLiteral("en_US") + ext)));
    // The test dictionary as en_US, as in closingDuringARunAbandonsIt.
    qputenv("DICPATH", dicts.path().toLocal8Bit());
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("letter.docx"));
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
    test::DocxFixture fixture;
    // Only "untill" is misspelt, so the run makes one correction.
    fixture.paragraphs = {QStringLiteral("We came untill soon.")};
    QVERIFY(fixture.write(input));

    StartUp s;
    core::SaveSetting(QStringLiteral("Option"), QStringLiteral("2"));
    core::SaveSetting(QStringLiteral("Text1"), work.filePath(QStringLiteral("out")) + u'/');
    core::SaveSetting(QStringLiteral("Dictionary"), QStringLiteral("en_US"));
    // Only an author without the prefix is stored before start-up.
    const bool typed = author.startsWith(QStringLiteral("typed:"));
    if (!author.isEmpty() && !typed)
        core::SaveSetting(QStringLiteral("Author"), author);
    s.form->formLoad();
    // The box starts unchecked because TrackChanges is unset, so one click turns it on.
    if (on)
        s.child<QCheckBox>("Check1")->click();
    // Typing comes after the click because Text2 is enabled only while the box is checked. mid(6)
    // drops the six characters of "typed:".
    if (typed)
        QTest::keyClicks(s.child<QLineEdit>("Text2"), author.mid(6));
    // Added to the model directly, bypassing the file picker.
    s.form->listView1()->entries().AddDocument(input);
    // Runs the whole check synchronously before returning.
    s.form->PushButton2_Click();
    qunsetenv("DICPATH");
    // Clears the default speller the run left behind, as the earlier run test does.
    word::Speller::setDefault(nullptr);

    // The last box is the summary, and the progress text shows the same words.
    QCOMPARE(s.prompts.messages().constLast().text,
             QStringLiteral("Done. 1 document saved; 1 correction, 0 words left alone."));
    QCOMPARE(s.form->progressText(), s.prompts.messages().constLast().text);
    QFile output(work.filePath(QStringLiteral("out/letter.docx")));
    QVERIFY(output.open(QIODevice::ReadOnly));
    // Reads the main document part from the saved package.
    const QByteArray xml = engine::ZipPackage(output.readAll(), output.fileName()).read(QStringLiteral("word/document.xml"));
    // With tracking on, the old word is kept as deleted text.
    QCOMPARE(xml.contains("<w:delText>untill</w:delText>"), on);
    // With tracking off, no author attribute appears at all.
    QCOMPARE(xml.contains("w:author=\"" + recordedBy.toUtf8() + "\""), on);
    // Exactly one insertion with tracking on, and none without it.
    QCOMPARE(xml.count("<w:ins "), on ? 1 : 0);
    // The text as the word processor shows it (changes accepted) is the corrected text either way.
    QCOMPARE(word::ReadDocumentText(output.fileName()), QStringLiteral("We came until soon.\r"));
}

// Creates the QApplication the widget tests need and runs every private slot in order.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
