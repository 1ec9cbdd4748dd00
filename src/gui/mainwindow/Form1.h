// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"

#include <QCursor>
#include <QHash>
#include <QRect>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QComboBox;
class QRadioButton;

namespace Ui {
class Form1;
}

namespace orv::gui {

class DocumentList;
class HandPointerFeedback;
class WindowFrontEnd;

// The main window. Start-up (formLoad) runs before the window is first shown; closing the window
// ends the program: a run in progress stops at once (its suggestion cache is written back as it
// ends) and the event loop ends, so that the program leaves through main. Every setting and every
// saved document is already on disk by then (settings are written when they change, documents
// atomically). The window owns the document list, the option controls and the progress bar.
class Form1 : public QWidget, public core::PointerOwner
{
    Q_OBJECT

public:
    // What start-up and closing call outside the window; tests replace these.
    struct Hooks
    {
        QString programFolder;                                   // the executable's folder
        std::function<int()> randomDraw;                         // 1..100 for the home page
        std::function<void(const QString &)> recordSampleList;  // records the samples (program folder)
        std::function<QString()> desktopFolder;                  // default of the output folder
        std::function<void(const std::function<void()> &endProgram)> testWordInstance; // the start-up probe: a dictionary can be loaded
    };
    static Hooks defaultHooks();

    explicit Form1(QWidget *parent = nullptr);
    explicit Form1(Hooks hooks, QWidget *parent = nullptr);
    ~Form1() override;

    Hooks &hooks() { return m_hooks; }

    // Whether the program is ending: the window was closed, or the start-up probe failed.
    bool ended() const { return m_ended; }

    // The start-up steps, in order, each reported on failure with its line; start-up goes on.
    void formLoad();

    // The controls other parts of the program use.
    DocumentList *listView1() const;
    bool option2Value() const; // automatic correction
    bool option3Value() const; // save into the folder in Text1
    bool option4Value() const; // save over the originals
    bool check1Value() const;  // mark corrections as tracked changes
    QString text1() const;
    bool frame2Enabled() const;

    // The dictionary choice: one entry per installed Hunspell dictionary, its code as item data.
    QComboBox *combo1() const;
    // The code of the dictionary the next run uses ("" when none is installed).
    QString dictionaryCode() const;

    // The progress bar: value 0..100 and the status text shown inside it.
    void setProgressValue(int value);
    int progressValue() const;
    void setProgressText(const QString &text);
    QString progressText() const;

    // The window's pointer: 0 arrow, 11 hourglass, 99 the hand cursor (the arrow without one).
    int mousePointer() const override;
    void setMousePointer(int value) override;
    bool hasCustomCursor() const { return m_customCursor.has_value(); }

public slots:
    // Handlers whose behaviour belongs to the document list, the run and the samples.
    void PushButton1_Click(); // add files by dialog
    void PushButton2_Click(); // start checking
    void PushButton3_Click(); // clear the list
    void PushButton5_Click(); // add all files in a folder
    void PushButton6_Click(); // load the samples

    // The output options and the correction mode.
    void PushButton4_Click();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Check1_Click();
    void Text2_Change(); // the author of tracked changes
    void Text1_Change();
    void Text1_GotFocus();
    void Combo1_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The list takes what the window grows by; the other controls keep their sizes and their places
    // below and beside it.
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpControls();
    void connectHandlers();
    // Sets an option button the way code sets it: selecting runs its click handler, clearing
    // only clears it (also when it is the selected button of its group).
    void setOptionValue(int option, bool selected);
    QRadioButton *optionButton(int option) const;
    // Sets Text1 as code does; a failure of its change handler goes to the caller.
    void setText1(const QString &text);
    void storeOutputOptions();
    // Fills Combo1 with the installed dictionaries and selects the stored one, or the fallback
    // with a note in the status text.
    void loadDictionaryChoice();
    // Ends the program: stops a run in progress where it is and ends the event loop.
    void endProgram();

    // The author field is there for the tracked changes only.
    void enableAuthor();

    std::unique_ptr<Ui::Form1> ui;
    QSize m_designedSize;
    QHash<QWidget *, QRect> m_designedGeometry; // the window's own controls as designed
    Hooks m_hooks;
    int m_mousePointer = core::PointerDefault;
    std::optional<QCursor> m_customCursor;
    QString m_lastOutputFolder;
    HandPointerFeedback *m_pointerFeedback = nullptr; // child object
    bool m_ended = false;
    bool m_capturingFailures = false;
    std::exception_ptr m_capturedFailure;
    std::unique_ptr<WindowFrontEnd> m_run; // "Start Checking": the spell-check run over this window
};

// Creates the main window, runs its start-up, shows it and runs the event loop.
int RunMainWindow(QApplication &app);

} // namespace orv::gui
