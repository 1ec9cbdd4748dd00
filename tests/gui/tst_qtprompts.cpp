// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppTitle.h"
#include "gui/QtPrompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Plays the user for the next modal window of the type, for its own lifetime: hands the window to
// look once it shows, then closes it.
template<typename Window>
class AnswerWhenShown
{
public:
    // The constructor starts a 10 ms poll at once, so the helper must be built before the modal
    // call it answers. The poll then fires inside that call's own event loop. The slot captures
    // this, so the helper must outlive the call.
    explicit AnswerWhenShown(std::function<void(Window &)> look)
    {
        m_poll.setInterval(10);
        // Each tick looks only at the active modal widget. When there is none yet, or it is a
        // window of another type, the poll keeps running for the next tick.
        QObject::connect(&m_poll, &QTimer::timeout, [this, look = std::move(look)] {
            auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
            if (!window)
                return;
            // The poll is stopped before look runs, so the window is handled once, even if look
            // itself spins the event loop.
            m_poll.stop();
            look(*window);
            // Rejecting after look lets the modal call return. For an input prompt that gives the
            // cancelled answer.
            window->reject();
        });
        m_poll.start();
    }

private:
    // Held by value, so destroying the helper also stops a poll that never found its window.
    QTimer m_poll;
};

} // namespace

// Drives the real message and input boxes of gui::QtPrompts and reads back what a user would have
// seen.
class TestQtPrompts : public QObject
{
    Q_OBJECT

private slots:
    void messageShowsLineBreaksAndTitle_data();
    void messageShowsLineBreaksAndTitle();
    void inputPromptShowsLineBreaks();
    void documentFailureKeepsTheReportInItsDetails();
    void defaultButtonIsTheFirst_data();
    void defaultButtonIsTheFirst();
};

void TestQtPrompts::messageShowsLineBreaksAndTitle_data()
{
    // Each row pairs the text handed to message with what the box's label must show. A lone or
    // doubled "\r" and a "\r\n" each end up as one "\n", and markup is kept as literal characters.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one word") << u"Done."_s << u"Done."_s;
    QTest::newRow("short") << u"No files added."_s << u"No files added."_s;
    QTest::newRow("two carriage returns") << u"Too many.\r\rUse \"Add All\"."_s << u"Too many.\n\nUse \"Add All\"."_s;
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\nb"_s;
    QTest::newRow("markup stays text") << u"<b>a.docx</b>"_s << u"<b>a.docx</b>"_s;
}

void TestQtPrompts::messageShowsLineBreaksAndTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    gui::QtPrompts prompts;
    QString shownText;
    QString title;
    int width = 0;
    // The label is found by the object name QMessageBox gives its text label. The plain-text check
    // is what keeps the markup row literal.
    const AnswerWhenShown<QMessageBox> user([&](QMessageBox &box) {
        shownText = box.findChild<QLabel *>(u"qt_msgbox_label"_s)->text();
        title = box.windowTitle();
        width = box.width();
        QCOMPARE(box.textFormat(), Qt::PlainText);
    });
    // The second argument is empty, yet the box is expected to carry the application title, as the
    // check below shows.
    prompts.message(text, QString(), core::MsgButtons::Ok, core::MsgIcon::None);

    QCOMPARE(shownText, shown);
    QCOMPARE(title, core::AppTitle());
    // Wide enough for the title in a title bar: the title's own width and the bar's buttons.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // Worked: a title 120 px wide in the bold font needs a box at least 270 px wide. The measured
    // width is printed when the check fails.
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 150, qPrintable(QString::number(width)));
}

void TestQtPrompts::inputPromptShowsLineBreaks()
{
    gui::QtPrompts prompts;
    QString label;
    const AnswerWhenShown<QInputDialog> user([&](QInputDialog &dialog) { label = dialog.labelText(); });
    // The default answer "doc" is offered, but the helper rejects the dialog. The call must
    // therefore return a null string rather than the default.
    const QString answer = prompts.input(u"Enter file extension to load:\r\r(* for all files)"_s, QString(), u"doc"_s);
    QCOMPARE(label, u"Enter file extension to load:\n\n(* for all files)"_s);
    QCOMPARE(answer, QString()); // cancelled
}

void TestQtPrompts::documentFailureKeepsTheReportInItsDetails()
{
    gui::QtPrompts prompts;
    QString shownText;
    QString details;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const AnswerWhenShown<QMessageBox> user([&](QMessageBox &box) {
        shownText = box.findChild<QLabel *>(u"qt_msgbox_label"_s)->text();
        details = box.detailedText();
        title = box.windowTitle();
        icon = box.icon();
    });
    // The first argument is the short text the box shows. The second is expected in the details
    // with each "\r\n" and "\r" turned into "\n". The third becomes the title.
    prompts.documentFailure(u"/home/ann/Report.docx: cannot save: no space left on device"_s,
                            u"/home/ann/Report.docx: cannot save: no space left on device\r\nin X at line 244\r\rPlease"_s,
                            u"Application Error"_s);
    QCOMPARE(shownText, u"/home/ann/Report.docx: cannot save: no space left on device"_s);
    QCOMPARE(details, u"/home/ann/Report.docx: cannot save: no space left on device\nin X at line 244\n\nPlease"_s);
    QCOMPARE(title, u"Application Error"_s);
    QCOMPARE(icon, QMessageBox::Warning);
}

void TestQtPrompts::defaultButtonIsTheFirst_data()
{
    // Each row names a button set and the answer Enter must produce, which is the first button of
    // that set.
    QTest::addColumn<core::MsgButtons>("buttons");
    QTest::addColumn<core::MsgAnswer>("enter");
    QTest::newRow("OK") << core::MsgButtons::Ok << core::MsgAnswer::Ok;
    QTest::newRow("Yes and No") << core::MsgButtons::YesNo << core::MsgAnswer::Yes;
}

void TestQtPrompts::defaultButtonIsTheFirst()
{
    QFETCH(core::MsgButtons, buttons);
    QFETCH(core::MsgAnswer, enter);
    gui::QtPrompts prompts;
    QString defaultText;
    // Enter presses the default button, whatever the desktop theme made of the box.
    QTimer poll;
    // This poll presses Return instead of rejecting, so the answer comes from whichever button the
    // box made its default.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        // A box with no default button leaves the text empty, and the comparison below then fails.
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    QCOMPARE(prompts.message(u"Would you like this?"_s, QString(), buttons, core::MsgIcon::None), enter);
    // Ampersands mark mnemonics in button texts and are removed before comparing, so "&Yes" counts
    // as "Yes".
    QCOMPARE(defaultText.remove(u'&'), buttons == core::MsgButtons::YesNo ? u"Yes"_s : u"OK"_s);
}

// QTEST_MAIN gives the test a QApplication, which the modal boxes need.
QTEST_MAIN(TestQtPrompts)
#include "tst_qtprompts.moc"
