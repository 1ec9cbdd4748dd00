// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/Form1.h"

#include "ui_Form1.h"

#include "doclist/DocumentAdders.h"
#include "gui/doclist/DocumentList.h"
#include "gui/WindowFrontEnd.h"
#include "core/AppTitle.h"
#include "gui/Colours.h"
#include "gui/Pointer.h"
#include "gui/Skin.h"
#include "core/ErrorReport.h"
#include "core/HomePage.h"
#include "core/PathHelpers.h"
#include "core/Prompts.h"
#include "core/StoredSettings.h"
#include "core/DesktopFolder.h"
#include "doclist/Samples.h"
#include "run/StartUpProbe.h"
#include "run/TrackChangesSettings.h"
#include "run/WorkingCopy.h"
#include "engine/convert/Workspace.h"
#include "word/Dictionaries.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QDir>
#include <QFocusEvent>
#include <QIcon>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace orv::gui {

namespace {
const QString FormLoadLocation = QStringLiteral("in Trallivex2021/08/31.Form1.Form_Load ");
const QString PushButton4Location = QStringLiteral("in Trallivex2021/08/31.Form1.PushButton4_Click ");
} // namespace

// These are the real dependencies. The constructor that takes Hooks lets a caller supply its own
// set instead.
Form1::Hooks Form1::defaultHooks()
{
    Hooks hooks;
    // The program folder is computed once here. Every later step (skin, cursor, home page,
    // samples, user guide) uses this copy.
    hooks.programFolder = core::ProgramFolder();
    hooks.randomDraw = core::DrawOneToHundred;
    hooks.recordSampleList = [](const QString &programFolder) { doclist::RecordSampleList(programFolder); };
    hooks.desktopFolder = core::GetDesktopFolder;
    hooks.testWordInstance = run::TestWordInstance;
    return hooks;
}

Form1::Form1(QWidget *parent) : Form1(defaultHooks(), parent) {}

Form1::Form1(Hooks hooks, QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Form1>()), m_hooks(std::move(hooks))
{
    // The designed size and the geometry of each direct child are recorded before any control is
    // changed. resizeEvent always starts again from these rectangles. Nested controls are not
    // recorded; they move with their frames.
    ui->setupUi(this);
    m_designedSize = minimumSize();
    for (QWidget *control : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        m_designedGeometry.insert(control, control->geometry());
    setUpControls();
    connectHandlers();
}

Form1::~Form1() = default;

void Form1::setUpControls()
{
    // The designed white surface, with black text whatever the desktop theme.
    SetSurfaceColors(*this, WhiteSurfaceColors());
    SetIndicatorColors(*this, WhiteSurfaceColors());

    // Designer files store whole points only; the buttons are designed at 11.25 pt.
    QFont buttonFont(QStringLiteral("Arial"));
    buttonFont.setPointSizeF(11.25);
    buttonFont.setBold(true);
    for (QPushButton *button : {ui->PushButton1, ui->PushButton2, ui->PushButton3, ui->PushButton4, ui->PushButton5,
                                ui->PushButton6})
        button->setFont(buttonFont);
    ui->ProgressBar1->setTextVisible(true);
    // The language names in the plain weight, so that "English (United Kingdom) - en_GB" fits; the
    // open list is as wide as its longest name.
    QFont comboFont = font();
    comboFont.setBold(false);
    ui->Combo1->setFont(comboFont);

    // A child of the window. The six buttons are registered for the hand pointer, and the window
    // and three frames are registered as surfaces that reset it.
    m_pointerFeedback = new HandPointerFeedback(*this, this);
    for (QWidget *button : {ui->PushButton1, ui->PushButton2, ui->PushButton3, ui->PushButton4, ui->PushButton5,
                            ui->PushButton6})
        m_pointerFeedback->addButton(button);
    for (QWidget *surface : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->Frame1),
                             static_cast<QWidget *>(ui->Frame2), static_cast<QWidget *>(ui->Frame5)})
        m_pointerFeedback->addResetSurface(surface);

    // F1 opens the user guide, wherever the focus is in the window.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { core::OpenUserGuide(m_hooks.programFolder); });

    // Lets eventFilter see Text1's focus-in, which QLineEdit offers no signal for.
    ui->Text1->installEventFilter(this);
    // The list's remove and clear operations respect the window's busy pointer.
    ui->ListView1->setPointerOwner(this);
}

void Form1::connectHandlers()
{
    connect(ui->PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(ui->PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(ui->PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(ui->PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(ui->PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(ui->PushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);

    // These handlers have no error report of their own; a failing store is shown in a plain box
    // (while code sets a control, the failure goes to the procedure that set it instead).
    const auto guarded = [this](void (Form1::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                if (m_capturingFailures)
                    m_capturedFailure = std::current_exception();
                else
                    core::MsgBox(core::DescribeException(std::current_exception()));
            }
        };
    };
    connect(ui->Option1, &QRadioButton::clicked, this, guarded(&Form1::Option1_Click));
    connect(ui->Option2, &QRadioButton::clicked, this, guarded(&Form1::Option2_Click));
    connect(ui->Option3, &QRadioButton::clicked, this, guarded(&Form1::Option3_Click));
    connect(ui->Option4, &QRadioButton::clicked, this, guarded(&Form1::Option4_Click));
    connect(ui->Check1, &QCheckBox::clicked, this, guarded(&Form1::Check1_Click));
    // Unguarded and tied to toggled, so the author field follows Check1 also when code checks it.
    // Check1_Click, tied to clicked, stores the setting only on a user click.
    connect(ui->Check1, &QCheckBox::toggled, this, &Form1::enableAuthor);
    // textEdited fires on user edits only, so the setText in formLoad does not write the author
    // back.
    connect(ui->Text2, &QLineEdit::textEdited, this, guarded(&Form1::Text2_Change));
    // textChanged also fires on setText. This is why setText1 captures this handler's failure and
    // hands it to its caller.
    connect(ui->Text1, &QLineEdit::textChanged, this, guarded(&Form1::Text1_Change));
    // activated fires only on a user choice, so the setCurrentIndex in loadDictionaryChoice stores
    // nothing.
    connect(ui->Combo1, &QComboBox::activated, this, guarded(&Form1::Combo1_Click));
}

// ---- start-up -------------------------------------------------------------------------------

void Form1::formLoad()
{
    // Each step reports its failure with the given line, and the next step still runs.
    core::ErrorTrap trap(FormLoadLocation);
    const QString folder = m_hooks.programFolder;

    trap.run(100, [&] { ApplySkin(*this, folder); });

    const QString cursorPath = folder + core::PathSeparator + QStringLiteral("HAND-M.CUR");
    // Without the file, m_customCursor stays empty and the custom pointer value shows the arrow.
    if (trap.test(102, [&] { return core::FileExists(cursorPath); }))
        trap.run(104, [&] {
            m_customCursor = LoadCursorFile(cursorPath);
            // Reapplies the current pointer value, so a custom pointer already set now shows the
            // loaded cursor.
            setMousePointer(m_mousePointer);
        });

    trap.run(106, [&] { core::OpenHomePageByChance(folder, m_hooks.randomDraw); });

    // The samples are recorded while none are; a failed first attempt gets one more.
    const auto noSnapshot = [] { return core::Stored::Snapshot.text().isEmpty(); };
    // The check is repeated before the second attempt. If the first attempt recorded the samples,
    // the second is skipped. If it threw, the trap reports it and the retry runs.
    if (trap.test(106, noSnapshot))
        trap.run(106, [&] { m_hooks.recordSampleList(folder); });
    if (trap.test(124, noSnapshot))
        trap.run(124, [&] { m_hooks.recordSampleList(folder); });

    trap.run(126, [&] { setWindowTitle(QString::fromUtf16(core::ProductName)); });
    trap.run(126, [&] {
        const QIcon icon = ApplicationIcon();
        setWindowIcon(icon);
        // Every other window (the correction dialog, message boxes) shows it too.
        QApplication::setWindowIcon(icon);
    });
    trap.run(126, [] { core::SetAppTitle(); });

    trap.run(128, [&] { ui->ListView1->SetUpColumn(); });

    // A stored mode that is no number takes the branch of the automatic mode.
    const bool automatic =
        trap.test(132, [] { return core::Stored::CorrectionMode.number() == 2; });
    // The clearing comes first and stores nothing. Selecting runs the click handler, so the stored
    // mode is written back. For example, a stored "2" clears Option1, selects Option2 and saves
    // "2" again.
    if (automatic) {
        trap.run(134, [&] { setOptionValue(1, false); });
        trap.run(136, [&] { setOptionValue(2, true); });
    } else {
        trap.run(138, [&] { setOptionValue(1, true); });
        trap.run(140, [&] { setOptionValue(2, false); });
    }

    // The default is worked out first: without a desktop the stored folder is not applied either.
    trap.run(142, [&] { setText1(core::Stored::OutputFolder.text(m_hooks.desktopFolder())); });

    trap.run(142, [&] { loadDictionaryChoice(); });

    // Selecting runs storeOutputOptions, which stores both buttons as they stand at that moment,
    // before Option4 has been set from its own stored value. Clearing runs no handler and stores
    // nothing.
    trap.run(144, [&] { setOptionValue(3, core::Stored::SaveToFolder.boolean()); });
    trap.run(146, [&] { setOptionValue(4, core::Stored::SaveOverOriginals.boolean()); });

    // Off unless stored as on; a stored value that is no Boolean counts as off.
    trap.run(147, [&] { ui->Check1->setChecked(run::TrackChangesSetting()); });
    trap.run(147, [&] { ui->Text2->setText(run::AuthorSetting()); });
    // Called directly because toggled does not fire when Check1 already had the stored value.
    enableAuthor();

    // Frame2 is set here as well, since a cleared Option3 ran no handler that would disable it.
    if (trap.test(148, [&] { return ui->Option3->isChecked(); }))
        trap.run(150, [&] { ui->Frame2->setEnabled(true); });
    else
        trap.run(152, [&] { ui->Frame2->setEnabled(false); });

    // The probe receives endProgram. If it calls it, ended() becomes true and RunMainWindow
    // returns 1 without showing the window.
    trap.run(154, [&] { m_hooks.testWordInstance([this] { endProgram(); }); });
}

void Form1::endProgram()
{
    // Set first, so that ended() is true even where quit() has no event loop to end.
    m_ended = true;
    // A run exists only after the first "Start Checking" click.
    if (m_run)
        m_run->abandonRun();
    // Outside the event loop (start-up, tests) this does nothing; RunMainWindow then asks ended().
    QCoreApplication::quit();
}

QRadioButton *Form1::optionButton(int option) const
{
    // Every value other than 1, 2 and 3 selects Option4.
    switch (option) {
    case 1: return ui->Option1;
    case 2: return ui->Option2;
    case 3: return ui->Option3;
    default: return ui->Option4;
    }
}

void Form1::setOptionValue(int option, bool selected)
{
    QRadioButton *button = optionButton(option);
    if (!selected) {
        // An exclusive group never clears its selected button by itself.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        return;
    }
    // setChecked does not emit clicked, so the handler is called here by hand, and unguarded: its
    // failure goes to the caller's trap.
    button->setChecked(true);
    switch (option) {
    case 1: Option1_Click(); break;
    case 2: Option2_Click(); break;
    case 3: Option3_Click(); break;
    default: Option4_Click(); break;
    }
}

void Form1::setText1(const QString &text)
{
    // Cleared first so that a failure left from an earlier call is not rethrown. If the text is
    // unchanged, textChanged does not fire and nothing is saved.
    m_capturingFailures = true;
    m_capturedFailure = nullptr;
    ui->Text1->setText(text);
    m_capturingFailures = false;
    if (m_capturedFailure)
        std::rethrow_exception(std::exchange(m_capturedFailure, nullptr));
}

// ---- option and text handlers ---------------------------------------------------------------

void Form1::Option1_Click()
{
    // Stored as text; formLoad reads it back as a number and compares it with 2.
    core::Stored::CorrectionMode.save(QStringLiteral("1"));
}

void Form1::Option2_Click()
{
    core::Stored::CorrectionMode.save(QStringLiteral("2"));
}

void Form1::Option3_Click()
{
    storeOutputOptions();
}

void Form1::Option4_Click()
{
    storeOutputOptions();
}

void Form1::storeOutputOptions()
{
    // Both options are stored from the buttons' states, whichever button was clicked, and Frame2
    // follows Option3.
    core::Stored::SaveToFolder.save(ui->Option3->isChecked());
    core::Stored::SaveOverOriginals.save(ui->Option4->isChecked());
    ui->Frame2->setEnabled(ui->Option3->isChecked());
}

void Form1::Check1_Click()
{
    run::SaveTrackChangesSetting(ui->Check1->isChecked());
}

void Form1::Text2_Change()
{
    run::SaveAuthorSetting(ui->Text2->text());
}

void Form1::enableAuthor()
{
    ui->Label2->setEnabled(ui->Check1->isChecked());
    ui->Text2->setEnabled(ui->Check1->isChecked());
}

void Form1::Text1_Change()
{
    core::Stored::OutputFolder.save(ui->Text1->text());
}

void Form1::Text1_GotFocus()
{
    // Selects the whole text. eventFilter may call this twice for one focus change.
    ui->Text1->setSelection(0, int(ui->Text1->text().size()));
}

void Form1::PushButton4_Click()
{
    core::ErrorTrap trap(PushButton4Location);
    QString result;
    // Read from storage on every click, so the dialog opens at the folder picked last, even from
    // an earlier session.
    trap.run(100, [&] { m_lastOutputFolder = core::Stored::LastOutputFolder.text(); });
    trap.run(100, [&] {
        result = core::Prompts::instance().pickFolder(QStringLiteral("Please select folder:"), m_lastOutputFolder);
    });
    // An empty result, such as a cancelled dialog, leaves Text1 and the stored folder unchanged.
    if (trap.exitTest(102, [&] { return result.isEmpty(); }))
        return;
    trap.run(104, [&] {
        m_lastOutputFolder = result;
        core::Stored::LastOutputFolder.save(result);
    });
    // A folder without a trailing separator gets one; a folder that already ends with one is kept
    // as it is. Either way, Text1 ends with the separator.
    if (trap.test(104, [&] { return !result.endsWith(core::PathSeparator); }))
        trap.run(106, [&] { setText1(result + core::PathSeparator); });
    else
        trap.run(108, [&] { setText1(result); });
}

// ---- handlers of the document list, the run and the samples ---------------------------------

void Form1::PushButton1_Click()
{
    doclist::AddFilesByDialog(ui->ListView1->entries());
}
void Form1::loadDictionaryChoice()
{
    // Cleared first, so that loading again never doubles the entries.
    ui->Combo1->clear();
    const QList<word::InstalledDictionary> installed = word::FindInstalledDictionaries();
    // By the language's name, as the user looks for it ("English" before "German"), then the code.
    QList<std::pair<QString, QString>> entries;
    for (const word::InstalledDictionary &dictionary : installed)
        entries.append({word::DictionaryDisplayName(dictionary.code), dictionary.code});
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        const int byName = QString::localeAwareCompare(a.first, b.first);
        // Entries whose display names compare equal are ordered by their codes, so the order never
        // depends on the order they were found in.
        return byName != 0 ? byName < 0 : a.second < b.second;
    });
    for (const auto &[name, code] : std::as_const(entries))
        ui->Combo1->addItem(name, code);
    // The stored code defaults to the locale's code. If the chosen code is not among the items,
    // findData gives -1, nothing is selected and dictionaryCode() returns "".
    const word::DictionaryChoice choice = word::ChooseDictionary(
        core::Stored::Dictionary.text(word::LocaleDictionaryCode()), installed);
    ui->Combo1->setCurrentIndex(ui->Combo1->findData(choice.code));
    // The tooltip shows the full name, since the closed face of the combo box may shorten it.
    ui->Combo1->setToolTip(ui->Combo1->currentText());
    if (!choice.note.isEmpty())
        setProgressText(choice.note);
}

QComboBox *Form1::combo1() const
{
    return ui->Combo1;
}

QString Form1::dictionaryCode() const
{
    return ui->Combo1->currentData().toString();
}

void Form1::Combo1_Click()
{
    // Runs only on a user choice, and stores the code from the item data rather than the name that
    // is shown.
    ui->Combo1->setToolTip(ui->Combo1->currentText());
    core::Stored::Dictionary.save(dictionaryCode());
}

void Form1::PushButton2_Click()
{
    // The front end is created on the first click and reused afterwards. Its controls are lambdas
    // that read the window's state when they are called, so option changes between runs are seen.
    if (!m_run) {
        WindowControls controls;
        controls.listView1 = &ui->ListView1->entries();
        controls.pointer = this;
        controls.option2Value = [this] { return option2Value(); };
        controls.option3Value = [this] { return option3Value(); };
        controls.option4Value = [this] { return option4Value(); };
        controls.text1 = [this] { return text1(); };
        controls.check1Value = [this] { return check1Value(); };
        controls.dictionaryCode = [this] { return dictionaryCode(); };
        controls.setProgressValue = [this](int value) { setProgressValue(value); };
        controls.setProgressText = [this](const QString &text) { setProgressText(text); };
        m_run = std::make_unique<WindowFrontEnd>(std::move(controls));
    }
    m_run->PushButton2_Click();
}
void Form1::PushButton3_Click()
{
    doclist::ClearList(ui->ListView1->entries(), *this);
}

void Form1::PushButton5_Click()
{
    doclist::AddFolderByExtension(ui->ListView1->entries(), *this);
}

void Form1::PushButton6_Click()
{
    core::ErrorTrap trap(QString::fromUtf16(doclist::LoadSamplesLocation));
    // A failure while loading the samples is reported under the location that doclist supplies.
    trap.run(100, [&] { doclist::LoadSampleFiles(ui->ListView1->entries(), m_hooks.programFolder); });
}

// ---- accessors ------------------------------------------------------------------------------

DocumentList *Form1::listView1() const
{
    return ui->ListView1;
}

bool Form1::option2Value() const
{
    return ui->Option2->isChecked();
}

bool Form1::option3Value() const
{
    return ui->Option3->isChecked();
}

bool Form1::option4Value() const
{
    return ui->Option4->isChecked();
}

bool Form1::check1Value() const
{
    return ui->Check1->isChecked();
}

QString Form1::text1() const
{
    return ui->Text1->text();
}

bool Form1::frame2Enabled() const
{
    return ui->Frame2->isEnabled();
}

void Form1::setProgressValue(int value)
{
    ui->ProgressBar1->setValue(value);
}

int Form1::progressValue() const
{
    return ui->ProgressBar1->value();
}

void Form1::setProgressText(const QString &text)
{
    ui->ProgressBar1->setStatusText(text);
}

QString Form1::progressText() const
{
    return ui->ProgressBar1->statusText();
}

int Form1::mousePointer() const
{
    return m_mousePointer;
}

void Form1::setMousePointer(int value)
{
    // The requested value is kept even when it falls back to the arrow, so mousePointer() returns
    // what was set.
    m_mousePointer = value;
    if (value == core::PointerHourglass)
        setCursor(Qt::WaitCursor);
    else if (value == core::PointerCustom && m_customCursor)
        setCursor(*m_customCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// ---- window events --------------------------------------------------------------------------

void Form1::closeEvent(QCloseEvent *event)
{
    // endProgram quits the event loop, so app.exec returns in RunMainWindow.
    event->accept();
    endProgram();
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Measured against the designed size, so sizes never build up over repeated resizes, and a
    // window smaller than designed counts as 0. For example, 100 px wider and 40 px taller makes
    // the list 100 px wider and 40 px taller, and moves every other control 40 px down.
    const int grownWidth = qMax(0, width() - m_designedSize.width());
    const int grownHeight = qMax(0, height() - m_designedSize.height());
    for (auto it = m_designedGeometry.constBegin(); it != m_designedGeometry.constEnd(); ++it) {
        QRect geometry = it.value();
        if (it.key() == ui->ListView1)
            geometry.adjust(0, 0, grownWidth, grownHeight);
        else
            geometry.translate(0, grownHeight);
        it.key()->setGeometry(geometry);
    }
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Text1 && event->type() == QEvent::FocusIn) {
        Text1_GotFocus();
        // A click places the caret after the focus arrives; select again once it has.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, this, [this] { Text1_GotFocus(); });
    }
    // Returns the base class result, so the focus event still reaches Text1.
    return QWidget::eventFilter(watched, event);
}

int RunMainWindow(QApplication &app)
{
    // Working copies that copies of the program killed earlier left behind.
    run::RemoveStaleWorkingFolders(WindowFrontEnd::workingFolderPrefix());
    engine::convert::Workspace::removeStaleFolders();

    Form1 form;
    // Set before start-up and cleared on both ways out, so the pointer owner never outlives the
    // form.
    core::SetMainPointerOwner(&form);
    form.formLoad();
    if (form.ended()) { // the probe's message has been shown
        core::SetMainPointerOwner(nullptr);
        return 1;
    }
    // Every argument after the program's name joins the list, with relative paths resolved against
    // the current folder. This happens only once start-up has not ended the program.
    doclist::AddCommandLinePaths(form.listView1()->entries(), app.arguments().mid(1), QDir::currentPath());
    form.show();
    const int code = app.exec();
    core::SetMainPointerOwner(nullptr);
    return code;
}

} // namespace orv::gui
