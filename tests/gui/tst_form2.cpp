// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedPrompts.h"

#include "support/WidgetChecks.h"

#include "gui/Skin.h"
#include "gui/correction/Form2.h"
#include "core/PathHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace orv;
using namespace orv::gui;
using namespace Qt::StringLiterals;

namespace {

// Fills a fresh dialog the way the run does for the suspect word "teh".
void fill(gui::Form2 &dialog)
{
    // Puts the suspect word into the shared correction before any answer; the "closed without a
    // button" row expects exactly this word back when nothing else is chosen.
    gui::strCorrection() = u"teh"_s;
    // The order of the three suggestions matters: the test rows pick them by one-based row, so
    // "pick2" means "the" and "pick3" means "ten".
    dialog.lstLdMatches()->addItems({u"tea"_s, u"the"_s, u"ten"_s});
    dialog.Text1()->setText(u"teh"_s);
}

// Looks a button up by its object name; in a debug build Q_ASSERT stops the run on a name that
// matches no button.
QPushButton *button(gui::Form2 &dialog, const char *name)
{
    auto *found = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

// Clicks the centre of the row's on-screen rectangle in the viewport, so the list gets a real
// mouse press. The row is zero-based: row 1 is "the".
void clickItem(gui::Form2 &dialog, int row)
{
    QListWidget *list = dialog.lstLdMatches();
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

class TestForm2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void designedLayout_data();
    void designedLayout();
    void windowShowsEveryButton();
    void answers_data();
    void answers();
    void cancelOutlivesTheWindowUntilChangeOrIgnore();
    void fixSpellingWithoutSelectionKeepsTheDialogOpen();
    void clickingASuggestionCopiesItIntoTheTextBoxSelected();
    void textBoxSelectsAllWhenItGetsTheFocus();
    void buttonsShowTheHandUnlessBusy();
    void loadsWithoutCursorFileSilently();
    void mnemonicsAndIcon();
    void textsShowInFull();
    void readableInADarkTheme();
    void f1OpensTheUserGuide();
};

// Runs before every test function and every data row. The cancel flag and the correction are
// static and outlive any dialog, as cancelOutlivesTheWindowUntilChangeOrIgnore shows, so without
// this reset one row's answer would carry into the next.
void TestForm2::init()
{
    gui::Form2::setCancel(false);
    gui::strCorrection().clear();
}

void TestForm2::designedLayout_data()
{
    // Positions and sizes are given in twips and turned into pixels in designedLayout; text is the
    // caption expected on a button or label.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");

    QTest::newRow("Label2") << u"Label2"_s << QRect(120, 165, 2010, 225) << u"Possibly spelled wrong:"_s;
    QTest::newRow("Text1") << u"Text1"_s << QRect(2280, 120, 5640, 375) << QString();
    QTest::newRow("lstLdMatches") << u"lstLdMatches"_s << QRect(120, 570, 7800, 2085) << QString();
    QTest::newRow("PushButton3") << u"PushButton3"_s << QRect(120, 2760, 3840, 405) << u"&Change"_s;
    QTest::newRow("PushButton5") << u"PushButton5"_s << QRect(4080, 2760, 3840, 405) << u"Change &All"_s;
    QTest::newRow("PushButton1") << u"PushButton1"_s << QRect(120, 3270, 3840, 405) << u"&Ignore"_s;
    QTest::newRow("PushButton6") << u"PushButton6"_s << QRect(4080, 3270, 3840, 405) << u"I&gnore All"_s;
    QTest::newRow("PushButton4") << u"PushButton4"_s << QRect(120, 3780, 7800, 405) << u"Ca&ncel"_s;
    QTest::newRow("PushButton2") << u"PushButton2"_s << QRect(120, 5010, 7290, 405)
                                 << u"&Fix Spelling With Selected Word"_s;
    // The band between Cancel and Fix Spelling: Add to Dictionary under Ignore All, the document's
    // name beside it and the word's sentence across the window below.
    QTest::newRow("PushButton7") << u"PushButton7"_s << QRect(4080, 4260, 3840, 405) << u"Add to &Dictionary"_s;
    QTest::newRow("Label3") << u"Label3"_s << QRect(120, 4260, 3840, 405) << QString();
    QTest::newRow("Label4") << u"Label4"_s << QRect(120, 4695, 7800, 270) << QString();
}

void TestForm2::designedLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);

    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    QCOMPARE(dialog.windowTitle(), u"Not In Dictionary"_s);
    QCOMPARE(dialog.font().family(), u"Arial"_s);
    QCOMPARE(dialog.font().pointSizeF(), 9.0);
    QVERIFY(dialog.font().bold());

    auto *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    // Divides by 15 twips per pixel, the ratio at 96 dpi. For example, Label2's 120, 165, 2010,
    // 225 becomes 8, 11, 134, 15 pixels.
    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    QCOMPARE(control->geometry(), pixels);
    // Only buttons and labels have their caption and font checked; a list or text box passes on
    // its geometry alone.
    if (auto *push = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(push->text(), text);
        QCOMPARE(push->font().pointSizeF(), 11.25);
        QVERIFY(push->font().bold());
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        if (name == u"Label2"_s) {
            // The label's text only fits its designed width in the dialog font's smaller size.
            QCOMPARE(label->font().pointSizeF(), 8.25);
            QVERIFY(label->font().bold());
        } else {
            // The document and the sentence in the plain weight, so that the word in bold stands out.
            QVERIFY(!label->font().bold());
        }
    }
}

void TestForm2::windowShowsEveryButton()
{
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    // The designed width; the height reaches below "Fix Spelling With Selected Word".
    QCOMPARE(dialog.size().width(), 8040 / 15);
    QVERIFY(dialog.size().height() >= 4305 / 15);
    // Every button's rectangle must lie wholly inside the client area that starts at the origin;
    // the object name in the failure message tells which one fell outside.
    const QRect client(QPoint(0, 0), dialog.size());
    for (QPushButton *push : dialog.findChildren<QPushButton *>())
        QVERIFY2(client.contains(push->geometry()), qPrintable(push->objectName()));
    // The first control in the tab order has the focus when the window opens.
    QCOMPARE(dialog.focusWidget(), dialog.Text1());
    // The window takes the button-face colour.
    QCOMPARE(dialog.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

void TestForm2::answers_data()
{
    // The action is a space-separated list of steps run in order: pickN clicks row N, currentN
    // focuses the list and makes row N current without a click, doubleN clicks and then
    // double-clicks row N, enter presses Return, alt+X sends that mnemonic, close closes the
    // window, and any other step is a button's object name.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed"); // replaces the text box's text first, unless null
    // The value strCorrection must hold afterwards; a null QString marks the rows that expect no
    // answer, as after Cancel.
    QTest::addColumn<QString>("correction");
    QTest::addColumn<bool>("cancelAfter");
    QTest::addColumn<bool>("forRestOfRun");

    QTest::newRow("change unchanged") << u"PushButton3"_s << QString() << u"teh"_s << false << false;
    QTest::newRow("pick second, change") << u"pick2 PushButton3"_s << QString() << u"the"_s << false << false;
    QTest::newRow("typed their") << u"PushButton3"_s << u"their"_s << u"their"_s << false << false;
    // An empty string is not null, so the text box really is emptied; the expected answer then
    // compares equal to the one Cancel gives.
    QTest::newRow("emptied box cancels") << u"PushButton3"_s << u""_s << QString() << false << false;
    // Typing the section sign gives the same answer the "ignore" row gets from its button.
    QTest::newRow("section sign ignores") << u"PushButton3"_s << u"\u00a7"_s << u"\u00a7"_s << false << false;
    QTest::newRow("ignore") << u"PushButton1"_s << QString() << u"\u00a7"_s << false << false;
    QTest::newRow("cancel") << u"PushButton4"_s << QString() << QString() << true << false;
    QTest::newRow("closed without a button") << u"close"_s << QString() << u"teh"_s << false << false;
    QTest::newRow("fix with selected") << u"pick3 PushButton2"_s << QString() << u"ten"_s << false << false;
    // forRestOfRun is expected to be true only for the two "All" buttons and their mnemonics.
    QTest::newRow("change all") << u"pick2 PushButton5"_s << QString() << u"the"_s << false << true;
    QTest::newRow("ignore all") << u"PushButton6"_s << QString() << u"\u00a7"_s << false << true;
    // The keyboard and the mouse without the buttons.
    QTest::newRow("Enter in the text box changes") << u"enter"_s << u"their"_s << u"their"_s << false << false;
    QTest::newRow("Enter on a suggestion changes to it") << u"current3 enter"_s << QString() << u"ten"_s << false << false;
    QTest::newRow("double-click on a suggestion") << u"double2"_s << QString() << u"the"_s << false << false;
    QTest::newRow("Alt+I ignores") << u"alt+I"_s << QString() << u"\u00a7"_s << false << false;
    QTest::newRow("Alt+A changes all") << u"pick2 alt+A"_s << QString() << u"the"_s << false << true;
    QTest::newRow("Alt+N cancels") << u"alt+N"_s << QString() << QString() << true << false;
}

void TestForm2::answers()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QString, correction);
    QFETCH(bool, cancelAfter);
    QFETCH(bool, forRestOfRun);

    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    fill(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The typed text goes in after the window is exposed but before it is waited on to become
    // active.
    if (!typed.isNull())
        dialog.Text1()->setText(typed);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (const QString &step : action.split(u' ')) {
        if (step.startsWith(u"pick")) {
            // The digits after "pick" are one-based, so "pick2" becomes row 1, the "the" that fill
            // put second.
            clickItem(dialog, step.mid(4).toInt() - 1);
        } else if (step.startsWith(u"current")) {
            dialog.lstLdMatches()->setFocus();
            // Makes a row current by keyboard focus alone, so the later Return acts on the list
            // rather than on the text box.
            dialog.lstLdMatches()->setCurrentRow(step.mid(7).toInt() - 1);
        } else if (step.startsWith(u"double")) {
            QListWidget *list = dialog.lstLdMatches();
            const QPoint at = list->visualItemRect(list->item(step.mid(6).toInt() - 1)).center();
            // A single click comes before the double-click, the same order of events a real
            // double-click produces.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else if (step == u"enter") {
            // Return goes to whichever widget holds the focus: the text box, which has it when the
            // window opens, or the list after a "current" step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (step.startsWith(u"alt+")) {
            QTest::keySequence(QApplication::focusWidget(), QKeySequence(step));
        } else if (step == u"close")
            dialog.close();
        else
            button(dialog, qPrintable(step))->click();
    }
    QTRY_VERIFY(!dialog.isVisible()); // a mnemonic presses its button briefly, as a click would

    // Each row is judged by three results together: the answer, the static cancel flag and whether
    // the answer holds for the rest of the run.
    QCOMPARE(gui::strCorrection(), correction);
    QCOMPARE(gui::Form2::bCancel(), cancelAfter);
    QCOMPARE(dialog.forRestOfRun(), forRestOfRun);
    // None of these answers may show a message box.
    QVERIFY(prompts.messages().isEmpty());
}

void TestForm2::cancelOutlivesTheWindowUntilChangeOrIgnore()
{
    test::ScriptedPrompts prompts;
    {
        gui::Form2 dialog;
        fill(dialog);
        // Cancel sets the static flag; this dialog is destroyed at the closing brace, but the flag
        // stays set.
        button(dialog, "PushButton4")->click();
    }
    // A later dialog, closed without a button, still cancels.
    {
        gui::Form2 dialog;
        fill(dialog);
        // reject is what closing the window does; with the flag still set from Cancel, the answer
        // stays null.
        dialog.reject();
        QCOMPARE(gui::strCorrection(), QString());
    }
    // Ignore clears the flag ...
    {
        gui::Form2 dialog;
        fill(dialog);
        button(dialog, "PushButton1")->click();
        QCOMPARE(gui::strCorrection(), u"\u00a7"_s);
    }
    // ... so closing without a button hands back the suspect word again.
    {
        gui::Form2 dialog;
        fill(dialog);
        dialog.reject();
        QCOMPARE(gui::strCorrection(), u"teh"_s);
    }
}

void TestForm2::fixSpellingWithoutSelectionKeepsTheDialogOpen()
{
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    fill(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The flag is set beforehand to show that this button leaves it untouched.
    gui::Form2::setCancel(true);
    // No row is selected, so Fix Spelling has no word to use: the dialog stays open and the answer
    // stays "teh".
    button(dialog, "PushButton2")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(gui::strCorrection(), u"teh"_s);
    QVERIFY(gui::Form2::bCancel()); // this button leaves the flag alone
}

void TestForm2::clickingASuggestionCopiesItIntoTheTextBoxSelected()
{
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    fill(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    clickItem(dialog, 1);
    QVERIFY(dialog.isVisible()); // a click does not close the dialog
    QCOMPARE(dialog.Text1()->text(), u"the"_s);
    QCOMPARE(dialog.Text1()->selectedText(), u"the"_s);
    // QTRY_COMPARE retries while the event loop delivers the change of focus.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.Text1());
}

void TestForm2::textBoxSelectsAllWhenItGetsTheFocus()
{
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    fill(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.lstLdMatches()->setFocus();
    // Moving the focus away and clearing the selection first means any later selection can come
    // only from the text box gaining the focus.
    dialog.Text1()->deselect();
    QTRY_COMPARE(QApplication::focusWidget(), dialog.lstLdMatches());
    // MouseFocusReason makes the text box take the focus as it would on a click.
    dialog.Text1()->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.Text1());
    QCOMPARE(dialog.Text1()->selectedText(), u"teh"_s);
}

void TestForm2::buttonsShowTheHandUnlessBusy()
{
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    fill(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (const char *name : {"PushButton1", "PushButton5", "PushButton6"}) {
        // The pointer is reset before each hover, so each button has to set the hand itself.
        dialog.setMousePointer(core::PointerDefault);
        QTest::mouseMove(button(dialog, name));
        QCOMPARE(dialog.mousePointer(), int(core::PointerCustom));
    }
    // Moving over the list puts the default pointer back.
    QTest::mouseMove(dialog.lstLdMatches()->viewport());
    QCOMPARE(dialog.mousePointer(), int(core::PointerDefault));

    // While the hourglass shows, hovering a button leaves it in place, so the hand never hides a
    // busy state.
    dialog.setMousePointer(core::PointerHourglass);
    QTest::mouseMove(button(dialog, "PushButton3"));
    QCOMPARE(dialog.mousePointer(), int(core::PointerHourglass));
}

void TestForm2::loadsWithoutCursorFileSilently()
{
    // The test program's folder holds no HAND-M.CUR.
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    // Without the cursor file there is no hand cursor, and no message is shown about it.
    QVERIFY(!dialog.hasHandCursor());
    QVERIFY(prompts.messages().isEmpty());
}

void TestForm2::mnemonicsAndIcon()
{
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    const QStringList mnemonics = test::buttonMnemonics(dialog);
    QCOMPARE(mnemonics.size(), 7); // with Add to Dictionary
    QSet<QString> keys;
    for (const QString &mnemonic : mnemonics) {
        // Each entry is split at its first '='; the part after it is the key, and an empty key or
        // one seen before fails with that entry in the message.
        const QString key = mnemonic.section(u'=', 1);
        QVERIFY2(!key.isEmpty(), qPrintable(mnemonic));
        QVERIFY2(!keys.contains(key), qPrintable(mnemonic + u" clashes"_s));
        keys.insert(key);
    }
    // Change is the default button, which fits the row where Return in the text box changes the
    // word.
    QVERIFY(button(dialog, "PushButton3")->isDefault());

    // The program's own icon, not the system's default window icon.
    QVERIFY(!dialog.windowIcon().isNull());
    // The icons are compared as 32-pixel images, since two QIcon objects cannot be compared
    // directly.
    QCOMPARE(dialog.windowIcon().pixmap(32).toImage(), gui::ApplicationIcon().pixmap(32).toImage());
}

void TestForm2::textsShowInFull()
{
    // Run at 96 dpi, and by CTest once more at 144 dpi (a screen scale of 1.5).
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    fill(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Any text that does not fit its control is named in the failure message, separated by
    // semicolons.
    const QStringList clipped = test::clippedTexts(dialog);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u"; "_s)));
}

void TestForm2::readableInADarkTheme()
{
    // The dark theme object stays alive for the whole test, so the dialog is built under it.
    test::DarkTheme dark;
    test::ScriptedPrompts prompts;
    gui::Form2 dialog;
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(0x30, 0x30, 0x30)); // the dark button face
    const QStringList unreadable = test::unreadableTexts(dialog);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u"; "_s)));
}

void TestForm2::f1OpensTheUserGuide()
{
    test::ScriptedPrompts prompts;
    Form2 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // F1 is pressed while the list has the focus; the help call is recorded by ScriptedPrompts.
    QTest::keyClick(dialog.lstLdMatches(), Qt::Key_F1);
    // Exactly one record must appear, so F1 opens only the user guide, found at help/index.html in
    // the program folder.
    QCOMPARE(prompts.records.size(), 1);
    QCOMPARE(prompts.records.at(0).kind, test::PromptRecord::OpenUrl);
    QCOMPARE(prompts.records.at(0).url, QUrl::fromLocalFile(core::ProgramFolder() + u"/help/index.html"_s));
    QVERIFY(dialog.isVisible()); // the dialog stays, waiting for its answer
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
