// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/correction/Form2.h"

#include <algorithm>

#include "ui_Form2.h"

#include "gui/Colours.h"
#include "gui/Pointer.h"
#include "gui/Skin.h"
#include "core/HomePage.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "word/WordList.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

namespace orv::gui {

namespace {

bool g_cancel = false;

QString location(const char *handler)
{
    return QStringLiteral("in Trallivex2021/08/31.Form2.") + QString::fromLatin1(handler) + QStringLiteral(" ");
}

// Twips of the designed window, at 15 twips per pixel.
constexpr int DesignedClientWidth = 8040 / 15;
// "Fix Spelling With Selected Word" ends at 5010 + 405 twips; a margin as wide as the left one follows.
constexpr int ShownClientHeight = (5010 + 405 + 120) / 15;

QString handCursorPath()
{
    return core::ProgramFolder() + core::PathSeparatorText() + QStringLiteral("HAND-M.CUR");
}

} // namespace

QString &strCorrection()
{
    static QString value;
    return value;
}

QSize Form2::shownClientSize()
{
    return QSize(DesignedClientWidth, ShownClientHeight);
}

Form2::Form2(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Form2>())
{
    ui->setupUi(this);
    QFont buttonFont(QStringLiteral("Arial"));
    buttonFont.setPointSizeF(11.25);
    buttonFont.setBold(true);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFont(buttonFont);
    // In the window's 9 pt its text is a few pixels wider than the designed label; 8.25 pt, the
    // classic dialog size, shows it whole at every screen scale.
    QFont labelFont = font();
    labelFont.setPointSizeF(8.25);
    ui->Label2->setFont(labelFont);
    // The document and its sentence in the plain weight, so that the word in bold stands out.
    QFont contextFont = font();
    contextFont.setBold(false);
    ui->Label3->setFont(contextFont);
    ui->Label4->setFont(contextFont);
    m_wordListPath = word::UserWordListPath();
    setFixedSize(shownClientSize());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { core::OpenUserGuide(core::ProgramFolder()); });

    connect(ui->PushButton1, &QPushButton::clicked, this, &Form2::PushButton1_Click);
    connect(ui->PushButton2, &QPushButton::clicked, this, &Form2::PushButton2_Click);
    connect(ui->PushButton3, &QPushButton::clicked, this, &Form2::PushButton3_Click);
    connect(ui->PushButton4, &QPushButton::clicked, this, &Form2::PushButton4_Click);
    connect(ui->PushButton5, &QPushButton::clicked, this, &Form2::PushButton5_Click);
    connect(ui->PushButton6, &QPushButton::clicked, this, &Form2::PushButton6_Click);
    connect(ui->PushButton7, &QPushButton::clicked, this, &Form2::PushButton7_Click);
    connect(ui->lstLdMatches, &QListWidget::itemClicked, this, &Form2::lstLdMatches_Click);
    connect(ui->lstLdMatches, &QListWidget::itemDoubleClicked, this, &Form2::lstLdMatches_DblClick);
    // Enter is Change wherever the focus is; on a suggestion it changes to that suggestion.
    ui->PushButton3->setDefault(true);
    ui->lstLdMatches->installEventFilter(this);

    // Hover feedback: the buttons show the hand; the surface, the label, the list and the text box
    // take it back.
    auto *feedback = new HandPointerFeedback(*this, this);
    for (QPushButton *button : findChildren<QPushButton *>())
        feedback->addButton(button);
    for (QWidget *surface : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->Label2),
                             ui->lstLdMatches->viewport(), static_cast<QWidget *>(ui->Text1)})
        feedback->addResetSurface(surface);
    ui->Text1->installEventFilter(this);

    Form_Load();
    ui->Text1->setFocus();
}

Form2::~Form2() = default;

bool Form2::bCancel()
{
    return g_cancel;
}

void Form2::setCancel(bool value)
{
    g_cancel = value;
}

QLineEdit *Form2::Text1() const
{
    return ui->Text1;
}

QListWidget *Form2::lstLdMatches() const
{
    return ui->lstLdMatches;
}

QLabel *Form2::documentLabel() const
{
    return ui->Label3;
}

QLabel *Form2::sentenceLabel() const
{
    return ui->Label4;
}

void Form2::setContext(const QString &word, const run::WordInContext &context)
{
    m_word = word;
    // The file name, and beside it the story the word is in unless it is the main text; the name
    // gives way when both do not fit.
    const QString fileName = QFileInfo(context.document).fileName();
    const QString story = context.story.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + context.story;
    const QFontMetrics documentMetrics(ui->Label3->font());
    const int room = std::max(0, ui->Label3->width() - documentMetrics.horizontalAdvance(story));
    ui->Label3->setText(documentMetrics.elidedText(fileName, Qt::ElideMiddle, room) + story);
    ui->Label3->setToolTip(context.story.isEmpty() ? context.document : context.document + story);

    if (context.sentence.isEmpty()) {
        ui->Label4->clear();
        return;
    }
    // The longest cut of the sentence that fits the label; the word itself always stays.
    const QFontMetrics plain(ui->Label4->font());
    QFont boldFont = ui->Label4->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    run::ElidedContext shown;
    for (int chars = int(context.sentence.size()); chars > 0; chars -= 2) {
        shown = run::ElideAround(context, chars);
        if (plain.horizontalAdvance(shown.before) + bold.horizontalAdvance(shown.word)
                + plain.horizontalAdvance(shown.after) <= ui->Label4->width() - 4)
            break;
    }
    // Rich text only for the bold: every piece of the document's text is escaped, so markup in a
    // sentence shows as it is written.
    ui->Label4->setText(QStringLiteral("<span style=\"white-space:pre\">%1<b>%2</b>%3</span>")
                            .arg(shown.before.toHtmlEscaped(), shown.word.toHtmlEscaped(), shown.after.toHtmlEscaped()));
    ui->Label4->setToolTip(context.sentence);
}

void Form2::setMousePointer(int value)
{
    if (value == m_mousePointer)
        return;
    m_mousePointer = value;
    // The pointer belongs to the whole window, so it is shown over every control.
    QList<QWidget *> widgets = findChildren<QWidget *>();
    widgets.prepend(this);
    for (QWidget *widget : widgets) {
        if (value == core::PointerHourglass)
            widget->setCursor(Qt::WaitCursor);
        else if (value == core::PointerCustom && m_handCursor)
            widget->setCursor(*m_handCursor);
        else if (value == core::PointerCustom)
            widget->setCursor(Qt::ArrowCursor);
        else
            widget->unsetCursor();
    }
}

void Form2::Form_Load()
{
    core::ErrorTrap trap(location("Form_Load"));
    if (trap.test(100, [] { return core::FileExists(handCursorPath()); }))
        trap.run(102, [&] { m_handCursor = LoadCursorFile(handCursorPath()); });
    trap.run(104, [&] { SetFormColors(*this); });
    trap.run(106, [&] { setWindowIcon(ApplicationIcon()); });
}

void Form2::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void Form2::Form_Unload()
{
    if (g_cancel)
        strCorrection() = QString();
}

void Form2::unload()
{
    done(QDialog::Accepted);
}

// Change
void Form2::PushButton3_Click()
{
    core::ErrorTrap trap(location("PushButton3_Click"));
    trap.run(100, [&] { strCorrection() = ui->Text1->text(); });
    trap.run(102, [] { g_cancel = false; });
    trap.run(104, [&] { unload(); });
}

// Ignore
void Form2::PushButton1_Click()
{
    core::ErrorTrap trap(location("PushButton1_Click"));
    trap.run(100, [] { strCorrection() = QStringLiteral("\u00a7"); });
    trap.run(102, [] { g_cancel = false; });
    trap.run(104, [&] { unload(); });
}

// Cancel
void Form2::PushButton4_Click()
{
    core::ErrorTrap trap(location("PushButton4_Click"));
    trap.run(100, [] { g_cancel = true; });
    trap.run(102, [&] { unload(); });
}

// Fix Spelling With Selected Word: takes the selected suggestion; without one nothing happens.
void Form2::PushButton2_Click()
{
    core::ErrorTrap trap(location("PushButton2_Click"));
    QListWidget *list = ui->lstLdMatches;
    for (int i = 0; i < list->count(); ++i) {
        if (trap.test(102, [&] { return list->item(i)->isSelected(); })) {
            trap.run(104, [&] { strCorrection() = list->item(i)->text(); });
            trap.run(106, [&] { unload(); });
            return;
        }
    }
}

// Change All: Change now, and the same answer for every later occurrence of the word in this run.
void Form2::PushButton5_Click()
{
    core::ErrorTrap trap(location("PushButton5_Click"));
    trap.run(100, [&] { strCorrection() = ui->Text1->text(); });
    trap.run(102, [] { g_cancel = false; });
    trap.run(104, [&] { m_forRestOfRun = true; });
    trap.run(106, [&] { unload(); });
}

// Ignore All: Ignore now, and for every later occurrence of the word in this run.
void Form2::PushButton6_Click()
{
    core::ErrorTrap trap(location("PushButton6_Click"));
    trap.run(100, [] { strCorrection() = QStringLiteral("\u00a7"); });
    trap.run(102, [] { g_cancel = false; });
    trap.run(104, [&] { m_forRestOfRun = true; });
    trap.run(106, [&] { unload(); });
}

// Add to Dictionary: the word goes into the user's word list at once, and the dialog goes on as
// Ignore All does. A list that cannot be written is reported and the dialog stays open.
void Form2::PushButton7_Click()
{
    core::ErrorTrap trap(location("PushButton7_Click"));
    const QString word = m_word.isEmpty() ? ui->Text1->text() : m_word;
    if (!trap.run(100, [&] { word::AddToWordList(m_wordListPath, word); }))
        return;
    PushButton6_Click();
}

void Form2::setSuggestions(const QStringList &suggestions)
{
    ui->lstLdMatches->clear();
    ui->lstLdMatches->addItems(suggestions);
    if (suggestions.isEmpty()) {
        // A place holder that cannot be picked: the word waits in the box to be edited.
        auto *none = new QListWidgetItem(noSuggestionsText(), ui->lstLdMatches);
        none->setFlags(Qt::NoItemFlags);
    }
}

QString Form2::noSuggestionsText()
{
    return QStringLiteral("(no suggestions)");
}

QListWidgetItem *Form2::offeredItem() const
{
    QListWidgetItem *item = ui->lstLdMatches->currentItem();
    return item && (item->flags() & Qt::ItemIsEnabled) ? item : nullptr;
}

void Form2::lstLdMatches_Click()
{
    QListWidgetItem *item = offeredItem();
    if (!item)
        return;
    ui->Text1->setText(item->text());
    ui->Text1->setFocus();
    // Focus may already be in the text box (or the window not active yet): select explicitly too.
    Text1_GotFocus();
}

// A double-click (or Enter) on a suggestion: that suggestion is the replacement, as if it had been
// clicked and Change pressed.
void Form2::lstLdMatches_DblClick()
{
    if (!offeredItem())
        return;
    lstLdMatches_Click();
    PushButton3_Click();
}

void Form2::Text1_GotFocus()
{
    ui->Text1->setSelection(0, ui->Text1->text().size());
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Text1 && event->type() == QEvent::FocusIn)
        Text1_GotFocus();
    if (watched == ui->lstLdMatches && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && offeredItem()) {
            lstLdMatches_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orv::gui
