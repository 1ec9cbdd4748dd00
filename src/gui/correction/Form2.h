// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include "run/WordContext.h"

#include <QCursor>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace Ui {
class Form2;
}

namespace orv::gui {

// The program-wide answer of the correction dialog: "" cancels the run, "§" ignores the word, any
// other text is the replacement. The run stores the suspect word here before it shows the dialog.
QString &strCorrection();

// The correction dialog "Not In Dictionary". One window is made for each suspect word and destroyed
// when it closes; what outlives it is the program-wide state: strCorrection and the cancel flag.
//
// The cancel flag is set by Cancel and cleared only by Change, Ignore, Change All and Ignore All, so
// a dialog closed without a button after an earlier Cancel (even in an earlier run) still cancels.
class Form2 : public QDialog, public core::PointerOwner
{
    Q_OBJECT

public:
    // Form_Load: hand cursor, button-face colours, icon.
    explicit Form2(QWidget *parent = nullptr);
    ~Form2() override;

    // The program-wide cancel flag (false when the program starts).
    static bool bCancel();
    static void setCancel(bool value);

    QLineEdit *Text1() const;
    QListWidget *lstLdMatches() const;

    // Lists the suggestions; without any, the list says "(no suggestions)", which cannot be picked.
    void setSuggestions(const QStringList &suggestions);
    static QString noSuggestionsText();

    // The suspect word in its document and sentence, shown below Cancel: the file name, and the
    // sentence as plain text with the word in bold, cut down around the word to the window's width.
    void setContext(const QString &word, const run::WordInContext &context);
    QLabel *documentLabel() const;
    QLabel *sentenceLabel() const;

    // Where "Add to Dictionary" writes (the user's own word list unless set otherwise).
    void setWordListPath(const QString &path) { m_wordListPath = path; }

    // True when the answer was given with Change All or Ignore All: it holds for every later
    // occurrence of the same word in this run.
    bool forRestOfRun() const { return m_forRestOfRun; }

    // The window's mouse pointer: 0 arrow, 11 hourglass, 99 the hand cursor (arrow without one).
    int mousePointer() const override { return m_mousePointer; }
    void setMousePointer(int value) override;
    bool hasHandCursor() const { return m_handCursor.has_value(); }

    // The client size the window is shown with: the designed width, and the designed height grown so
    // that "Fix Spelling With Selected Word", designed below the client area, is on screen.
    static QSize shownClientSize();

    // Form_Unload runs on every close, by a button or by the window's close box.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    // The current suggestion when it is one that can be picked.
    QListWidgetItem *offeredItem() const;
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void lstLdMatches_Click();
    void lstLdMatches_DblClick();
    void Text1_GotFocus();
    void unload();

    std::unique_ptr<Ui::Form2> ui;
    std::optional<QCursor> m_handCursor;
    int m_mousePointer = core::PointerDefault;
    bool m_forRestOfRun = false;
    bool m_unloaded = false;
    QString m_word;
    QString m_wordListPath;
};

} // namespace orv::gui
