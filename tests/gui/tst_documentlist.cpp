// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/DocumentAdders.h"
#include "gui/doclist/DocumentList.h"
#include "core/MousePointer.h"
#include "core/Settings.h"
#include "support/ScriptedPrompts.h"
#include "support/TempSettings.h"
#include "gui/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// A window whose pointer the list and the adders read and set; remembers every value set.
class TestWindow : public core::PointerOwner
{
public:
    // Keeps every value that is set, in order, so the tests can check both the
    // hourglass-then-default sequence and that nothing was set at all.
    int value = core::PointerDefault;
    QList<int> history;
    int mousePointer() const override { return value; }
    void setMousePointer(int v) override
    {
        value = v;
        history.append(v);
    }
};

// Reads positions 1 to count through entryText, so entries that have not yet reached the view are
// included.
QStringList entries(const gui::DocumentList &list)
{
    QStringList texts;
    for (int i = 1; i <= list.count(); ++i)
        texts.append(list.entryText(i));
    return texts;
}

// Publishes the added batch at once so the view's rows exist before the tests ask for their
// rectangles or click them.
void fill(gui::DocumentList &list, const QStringList &texts)
{
    for (const QString &text : texts)
        list.AddDocument(text);
    list.publishPending();
}

// Creates the parent folders and an empty file. A failed QVERIFY returns only from this helper,
// not from the calling test.
void makeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// Positions are 1-based while model rows are 0-based. The result is a point in viewport
// coordinates.
QPoint centreOf(gui::DocumentList &list, int position)
{
    return list.visualRect(list.entries().index(position - 1)).center();
}

// Built relative to the ORVANITE_CORPUS macro, which must be defined for this file to compile.
const QString DragIcon = QStringLiteral(ORVANITE_CORPUS "/../../resources/program/drag.ico");

// Sends a drop of the given data onto the list, as a drag from another program would.
bool drop(gui::DocumentList &list, QMimeData &data)
{
    // Sends the enter event first and then the drop, both at (5, 5) and as a copy. The result
    // reports whether the enter was accepted, so a refused drag shows up even though the drop is
    // still sent.
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &dropEvent);
    return enter.isAccepted();
}

} // namespace

class DocumentListTest : public QObject
{
    Q_OBJECT

private slots:
    void appendsInOrderWithDuplicates();
    void removeSelected_data();
    void removeSelected();
    void clearList();
    void reorderDrag();
    void identicalTextsNeverTrade();
    void dragPointer();
    void mouseMoveResetsWindowPointer();
    void autoScrollTarget_data();
    void autoScrollTarget();
    void dropFilesAndFolders();
    void dropWithoutLocalFiles();
    void commandLinePaths();
    void fileDialog_data();
    void fileDialog();
    void fileDialogTooManyFiles();
    void fileDialogResult_data();
    void fileDialogResult();
    void fileDialogThroughQt();
    void folderByExtension();
    void folderByExtensionCancelled();
    void folderByExtensionReportsFailedSaves();
};

void DocumentListTest::appendsInOrderWithDuplicates()
{
    gui::DocumentList list;
    list.AddDocument(u"/a.doc"_s);
    list.AddDocument(u"/b.doc"_s);
    list.AddDocument(u"/a.doc"_s);
    // Readable at once, before the batch reaches the view ...
    QCOMPARE(entries(list), (QStringList{u"/a.doc"_s, u"/b.doc"_s, u"/a.doc"_s}));
    // A position past the last entry yields an empty string rather than failing.
    QCOMPARE(list.entryText(4), QString());
    // ... and the same afterwards, shown in the view.
    QTRY_COMPARE(list.entries().rowCount(), 3);
    // Model row 2 is position 3: the duplicate stays a separate entry.
    QCOMPARE(list.entries().index(2).data().toString(), u"/a.doc"_s);
    list.AddDocument(u"/c.doc"_s);
    // Once the first batch is shown, a further add is still readable immediately.
    QCOMPARE(list.entryText(4), u"/c.doc"_s);
}

void DocumentListTest::removeSelected_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("byKey"); // Delete key, else double-click
    QTest::addColumn<int>("select"); // 0 = nothing selected
    QTest::addColumn<QStringList>("expected");

    const QStringList all{u"/1"_s, u"/2"_s, u"/3"_s};
    // Selected positions are 1-based. The "busy" rows block removal through the window's pointer,
    // not through the list itself.
    QTest::newRow("Delete removes the selected") << false << true << 2 << QStringList{u"/1"_s, u"/3"_s};
    QTest::newRow("double-click removes the selected") << false << false << 3 << QStringList{u"/1"_s, u"/2"_s};
    QTest::newRow("nothing selected") << false << true << 0 << all;
    QTest::newRow("busy: Delete does nothing") << true << true << 2 << all;
    QTest::newRow("busy: double-click does nothing") << true << false << 2 << all;
}

void DocumentListTest::removeSelected()
{
    QFETCH(bool, busy);
    QFETCH(bool, byKey);
    QFETCH(int, select);
    QFETCH(QStringList, expected);

    TestWindow window;
    // The list learns it is busy only by reading the owner's pointer, so the hourglass here is
    // what blocks the removal.
    window.value = busy ? core::PointerHourglass : core::PointerDefault;
    gui::DocumentList list;
    list.setPointerOwner(&window);
    list.resize(400, 300);
    list.show();
    fill(list, {u"/1"_s, u"/2"_s, u"/3"_s});
    if (select > 0)
        list.selectPosition(select);

    // The double-click aims 5 pixels above the viewport's bottom edge, below the three rows, to
    // show that the target is the selection, not the row under the mouse.
    if (byKey) {
        QTest::keyClick(&list, Qt::Key_Delete);
    } else {
        // Below the last entry: the selected entry goes all the same.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
    }
    QCOMPARE(entries(list), expected);

    // An empty list ignores both.
    list.removeAllEntries();
    // Neither the key nor the double-click may fail on an empty list.
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(list.count(), 0);
}

void DocumentListTest::clearList()
{
    // Any prompt would be recorded, so the empty record list at the end shows that clearing never
    // asks for confirmation.
    ScriptedPrompts prompts;
    TestWindow window;
    gui::DocumentList list;
    fill(list, {u"/1"_s, u"/2"_s});
    list.AddDocument(u"/pending"_s);

    window.value = core::PointerHourglass;
    // While the pointer is the hourglass the clear is refused, and the count of 3 includes the
    // entry that has not yet been published.
    doclist::ClearList(list.entries(), window);
    QCOMPARE(list.count(), 3);

    window.value = core::PointerDefault;
    doclist::ClearList(list.entries(), window);
    // The clear empties both the readable entries and the view's model, including the pending
    // entry.
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.entries().rowCount(), 0);
    QVERIFY(prompts.records.isEmpty());
}

void DocumentListTest::reorderDrag()
{
    gui::DocumentList list;
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    fill(list, {u"/A"_s, u"/B"_s, u"/C"_s, u"/D"_s, u"/E"_s});

    // The press alone starts the drag. Each move then carries A one place down: over 2 it gives B
    // A C D E, over 3 B C A D E, and over 4 B C D A E. The selection follows A to position 4.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
    QVERIFY(list.dragActive());
    for (int over = 2; over <= 4; ++over)
        QTest::mouseMove(list.viewport(), centreOf(list, over));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centreOf(list, 4));

    QCOMPARE(entries(list), (QStringList{u"/B"_s, u"/C"_s, u"/D"_s, u"/A"_s, u"/E"_s}));
    QCOMPARE(list.selectedPosition(), 4);
    QVERIFY(!list.dragActive());

    // Without a pressed button nothing moves.
    QTest::mouseMove(list.viewport(), centreOf(list, 1));
    // Without a pressed button the move is only a hover, so position 1 keeps B.
    QCOMPARE(list.entryText(1), u"/B"_s);
}

void DocumentListTest::identicalTextsNeverTrade()
{
    gui::DocumentList list;
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    fill(list, {u"/X"_s, u"/Y"_s, u"/X"_s, u"/Z"_s});

    // Starting from X Y X Z, the first move gives Y X X Z. The move over the other X changes
    // nothing, because equal texts are not swapped. The move over Z gives Y Z X X, with the
    // dragged X ending at position 4.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
    QTest::mouseMove(list.viewport(), centreOf(list, 2)); // X passes Y
    QTest::mouseMove(list.viewport(), centreOf(list, 3)); // stops in front of the other X
    QTest::mouseMove(list.viewport(), centreOf(list, 4)); // Z trades with the dragged X at 2
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centreOf(list, 4));

    QCOMPARE(entries(list), (QStringList{u"/Y"_s, u"/Z"_s, u"/X"_s, u"/X"_s}));
    QCOMPARE(list.selectedPosition(), 4);
}

void DocumentListTest::dragPointer()
{
    // Without a readable icon the bitmap cursor check below would fail for the wrong reason.
    QVERIFY2(!QPixmap(DragIcon).isNull(), "drag.ico must be a readable icon");

    gui::DocumentList list;
    list.resize(400, 300);
    list.show();
    fill(list, {u"/A"_s, u"/B"_s});

    list.setDragIconPath(DragIcon);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
    // During a drag with a loadable icon the viewport shows a 32x32 bitmap cursor, and it returns
    // to the arrow on release. An unreadable icon path falls back to the closed-hand shape.
    QCOMPARE(list.viewport()->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(list.viewport()->cursor().pixmap().size(), QSize(32, 32));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
    QCOMPARE(list.viewport()->cursor().shape(), Qt::ArrowCursor);

    list.setDragIconPath(u"/nonexistent/drag.ico"_s);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, centreOf(list, 2));
    QCOMPARE(list.viewport()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centreOf(list, 2));
}

void DocumentListTest::mouseMoveResetsWindowPointer()
{
    TestWindow window;
    gui::DocumentList list;
    list.setPointerOwner(&window);
    list.resize(400, 300);
    list.show();

    // Hovering over the list resets any pointer to the default except the hourglass, which must
    // survive so that the busy state stays visible.
    window.value = core::PointerCustom; // the buttons' hover pointer
    QTest::mouseMove(list.viewport(), QPoint(30, 30));
    QCOMPARE(window.value, int(core::PointerDefault));

    window.value = core::PointerHourglass;
    QTest::mouseMove(list.viewport(), QPoint(40, 40));
    QCOMPARE(window.value, int(core::PointerHourglass));
}

void DocumentListTest::autoScrollTarget_data()
{
    QTest::addColumn<int>("screenY");
    QTest::addColumn<int>("hover");
    QTest::addColumn<int>("target");
    // Five entries.
    QTest::newRow("row 304: the entry above") << 304 << 2 << 1;
    QTest::newRow("row 304 on the first entry") << 304 << 1 << 0;
    QTest::newRow("row 305: nothing") << 305 << 2 << 0;
    QTest::newRow("row 364: nothing") << 364 << 2 << 0;
    QTest::newRow("row 365: the entry below") << 365 << 2 << 3;
    QTest::newRow("row 365 on the last entry") << 365 << 5 << 0;
}

void DocumentListTest::autoScrollTarget()
{
    QFETCH(int, screenY);
    QFETCH(int, hover);
    QTEST(gui::DocumentList::AutoScrollTarget(screenY, hover, 5), "target");
}

void DocumentListTest::dropFilesAndFolders()
{
    QTemporaryDir dir;
    // The dropped loose file keeps its leading "~". Inside a walked folder, however, "~$a.docx" is
    // skipped, and files in sub-folders are included. The loose file is dropped twice and listed
    // twice. Each folder's files take the folder's place in the drop order.
    const QString loose = dir.filePath(u"loose/~notes.txt"_s); // dropped files are taken as they are
    makeFile(loose);
    makeFile(dir.filePath(u"one/a.docx"_s));
    makeFile(dir.filePath(u"one/deep/b.txt"_s));
    makeFile(dir.filePath(u"one/~$a.docx"_s));
    makeFile(dir.filePath(u"two/c.doc"_s));

    gui::DocumentList list;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(loose), QUrl::fromLocalFile(dir.filePath(u"one"_s)),
                  QUrl::fromLocalFile(dir.filePath(u"two"_s)), QUrl::fromLocalFile(loose)});
    QVERIFY(drop(list, data));

    QCOMPARE(entries(list), (QStringList{loose, dir.filePath(u"one/a.docx"_s), dir.filePath(u"one/deep/b.txt"_s),
                                         dir.filePath(u"two/c.doc"_s), loose}));
}

void DocumentListTest::dropWithoutLocalFiles()
{
    gui::DocumentList list;
    QMimeData text;
    text.setText(u"/etc/hostname"_s);
    // Plain text and a non-local URL are both refused at the enter event, and nothing is added.
    QVERIFY(!drop(list, text));

    QMimeData web;
    web.setUrls({QUrl(u"https://example.com/a.docx"_s)});
    QVERIFY(!drop(list, web));
    QCOMPARE(list.count(), 0);
}

void DocumentListTest::commandLinePaths()
{
    // "orvanite %F" from a file manager, or a user in a terminal: relative paths are taken from the
    // current folder, folders are walked as a drop walks them.
    QTemporaryDir dir;
    makeFile(dir.filePath(u"letters/a.docx"_s));
    makeFile(dir.filePath(u"letters/old/b.odt"_s));
    makeFile(dir.filePath(u"report.doc"_s));

    gui::DocumentList list;
    // The relative "report.doc" and "./letters/" are resolved against the folder passed as the
    // last argument, and the empty string adds nothing. The absolute repeat of report.doc is kept,
    // so the file appears twice. The results are clean absolute paths.
    doclist::AddCommandLinePaths(list.entries(), {u"report.doc"_s, QString(), u"./letters/"_s, dir.filePath(u"report.doc"_s)},
                        dir.path());
    QCOMPARE(entries(list), (QStringList{dir.filePath(u"report.doc"_s), dir.filePath(u"letters/a.docx"_s),
                                         dir.filePath(u"letters/old/b.odt"_s), dir.filePath(u"report.doc"_s)}));
}

void DocumentListTest::fileDialog_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("expected");
    const QChar nul(u'\0');

    // A result is a single path, taken as is including its double slash, or NUL-separated fields.
    // A folder followed by names is joined with "/", and the root gives "/a.doc", not "//a.doc".
    // An empty first field means every following field is already a full path.
    QTest::newRow("cancel") << QString() << QStringList{};
    QTest::newRow("one file, as returned") << u"/docs//a.doc"_s << QStringList{u"/docs//a.doc"_s};
    QTest::newRow("three files in dialog order")
        << (u"/docs"_s + nul + u"c.doc"_s + nul + u"a.doc"_s + nul + u"b.txt"_s)
        << QStringList{u"/docs/c.doc"_s, u"/docs/a.doc"_s, u"/docs/b.txt"_s};
    QTest::newRow("root folder") << (u"/"_s + nul + u"a.doc"_s + nul + u"b.doc"_s)
                                 << QStringList{u"/a.doc"_s, u"/b.doc"_s};
    QTest::newRow("two folders: full paths")
        << (nul + u"/docs/a/x.doc"_s + nul + u"/docs/b/y.doc"_s)
        << QStringList{u"/docs/a/x.doc"_s, u"/docs/b/y.doc"_s};
}

void DocumentListTest::fileDialog()
{
    QFETCH(QString, result);
    QFETCH(QStringList, expected);
    ScriptedPrompts prompts;
    prompts.openFilesAnswers.push_back(result);
    gui::DocumentList list;
    // An entry is listed beforehand, so mid(1) compares only what the dialog added, and re-adding
    // the same path is allowed.
    list.AddDocument(u"/docs/a.doc"_s); // already listed files are appended again

    doclist::AddFilesByDialog(list.entries());

    QCOMPARE(entries(list).mid(1), expected);
    QCOMPARE(prompts.records.size(), 1);
    QCOMPARE(prompts.records.first().kind, PromptRecord::OpenFiles);
    QCOMPARE(prompts.records.first().text, u"Add File(s) - Hold Ctrl to select multiple files"_s);
    // The recorded prompt carries the caption in its text and the ";;"-joined filter list in its
    // title: a "*.do*" filter, a combined list naming each supported pattern, and "All files (*)".
    const QStringList filters = prompts.records.first().title.split(u";;"_s);
    QCOMPARE(filters.size(), 3);
    QCOMPARE(filters.at(0), u"MS Word Files (*.do*)"_s);
    QVERIFY(filters.at(1).startsWith(u"All supported documents ("_s));
    for (const char *pattern : {"*.docx", "*.doc", "*.odt", "*.ott", "*.fodt", "*.rtf"})
        QVERIFY2(filters.at(1).contains(QString::fromLatin1(pattern)), pattern);
    QCOMPARE(filters.at(2), u"All files (*)"_s);
}

void DocumentListTest::fileDialogTooManyFiles()
{
    ScriptedPrompts prompts;
    QString result = u"/docs"_s;
    // Each round appends a NUL and a 25-character name until the result is longer than the
    // capacity. Such a result must add nothing and raise exactly one message with no icon.
    while (result.size() <= doclist::FileDialogResultCapacity)
        result += QChar(u'\0') + u"a long document name.docx"_s;
    prompts.openFilesAnswers.push_back(result);
    gui::DocumentList list;

    doclist::AddFilesByDialog(list.entries());

    QCOMPARE(list.count(), 0);
    const QList<PromptRecord> messages = prompts.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, u"You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."_s);
    QCOMPARE(messages.first().title, QString()); // the application title
    QCOMPARE(messages.first().icon, core::MsgIcon::None);
}

void DocumentListTest::fileDialogResult_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("result");
    const QChar nul(u'\0');

    // This is the reverse of the dialog parsing. Files sharing one folder become the folder
    // followed by their names, in the given order. Files from different folders, even a folder and
    // its own sub-folder, get a leading empty field and full paths.
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{u"/docs/a.doc"_s} << u"/docs/a.doc"_s;
    QTest::newRow("one folder") << QStringList{u"/docs/b.doc"_s, u"/docs/a.odt"_s}
                                << (u"/docs"_s + nul + u"b.doc"_s + nul + u"a.odt"_s);
    QTest::newRow("root folder") << QStringList{u"/a.doc"_s, u"/b.doc"_s} << (u"/"_s + nul + u"a.doc"_s + nul + u"b.doc"_s);
    QTest::newRow("two folders") << QStringList{u"/docs/a/x.doc"_s, u"/docs/b/y.doc"_s}
                                 << (nul + u"/docs/a/x.doc"_s + nul + u"/docs/b/y.doc"_s);
    QTest::newRow("a folder and its sub-folder") << QStringList{u"/docs/x.doc"_s, u"/docs/sub/x.doc"_s}
                                                 << (nul + u"/docs/x.doc"_s + nul + u"/docs/sub/x.doc"_s);
}

void DocumentListTest::fileDialogResult()
{
    QFETCH(QStringList, files);
    QTEST(gui::FileDialogResult(files), "result");
}

void DocumentListTest::fileDialogThroughQt()
{
    // The real dialog, offscreen: two documents from two folders typed as full paths, as a search
    // or the recent files would give them.
    QTemporaryDir dir;
    const QString first = dir.filePath(u"a/x.doc"_s);
    const QString second = dir.filePath(u"b/y.doc"_s);
    makeFile(first);
    makeFile(second);
    // This file exists so that wrongly joining the second name to the first folder would add a
    // real file and be caught.
    makeFile(dir.filePath(u"a/y.doc"_s)); // what joining the second name to the first folder gave

    gui::QtPrompts qtPrompts;
    core::Prompts::install(&qtPrompts);
    // The guard uninstalls the prompts even when a check fails, so later code does not reach a
    // dialog that no longer exists.
    const auto uninstall = qScopeGuard([] { core::Prompts::install(nullptr); });
    QStringList shownFilters;
    bool driven = false;
    // Retries every 10 ms until the modal file dialog is active. AddFilesByDialog blocks in that
    // dialog, so the timer fires from inside its event loop. The lambda then types two quoted full
    // paths and presses Return. A failed QVERIFY here leaves only the lambda, and the flag shows
    // that it ran.
    std::function<void()> drive = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, drive);
            return;
        }
        shownFilters = dialog->nameFilters();
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->setText(u'"' + first + u"\" \""_s + second + u'"');
        driven = true;
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTimer::singleShot(0, drive);
    gui::DocumentList list;

    doclist::AddFilesByDialog(list.entries());

    QVERIFY(driven);
    QCOMPARE(entries(list), (QStringList{first, second}));
    QCOMPARE(shownFilters.size(), 3);
    QCOMPARE(shownFilters.first(), u"MS Word Files (*.do*)"_s);
    QCOMPARE(shownFilters.last(), u"All files (*)"_s);
}

void DocumentListTest::folderByExtension()
{
    TempSettings settings;
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    makeFile(dir.filePath(u"top.txt"_s));
    makeFile(dir.filePath(u"top.doc"_s));
    makeFile(dir.filePath(u"sub/inner.TXT"_s));
    makeFile(dir.filePath(u"sub/~owner.txt"_s));

    TestWindow window;
    gui::DocumentList list;
    prompts.inputAnswers.push_back(u"txt"_s);
    prompts.pickFolderAnswers.push_back(dir.path());
    // Asks for the extension first and the folder second. Matching ignores case and recurses into
    // sub-folders, skips the "~" file and excludes top.doc. The hourglass is shown during the add
    // and the default afterwards, and both answers are stored.
    doclist::AddFolderByExtension(list.entries(), window);

    QCOMPARE(entries(list), (QStringList{dir.filePath(u"top.txt"_s), dir.filePath(u"sub/inner.TXT"_s)}));
    QCOMPARE(window.history, (QList<int>{core::PointerHourglass, core::PointerDefault}));
    QCOMPARE(core::GetSetting(u"Extension"_s, QString()), u"txt"_s);
    QCOMPARE(core::GetSetting(u"LastFolder"_s, QString()), dir.path());
    const PromptRecord input = prompts.records.at(0);
    QCOMPARE(input.text, u"Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)"_s);
    // With nothing stored, the extension prompt offers "doc" and the folder prompt offers nothing.
    QCOMPARE(input.initial, u"doc"_s);
    QCOMPARE(prompts.records.at(1).text, u"Please select folder:"_s);
    QCOMPARE(prompts.records.at(1).initial, QString());

    // The next press offers what was stored; "*" takes every file; the same files come again.
    prompts.inputAnswers.push_back(u"*"_s);
    prompts.pickFolderAnswers.push_back(dir.path());
    doclist::AddFolderByExtension(list.entries(), window);
    QCOMPARE(prompts.records.at(2).initial, u"txt"_s);
    QCOMPARE(prompts.records.at(3).initial, dir.path());
    // "*" matches top.txt, top.doc and sub/inner.TXT but still skips the "~" file, adding 3 to the
    // 2 entries already listed.
    QCOMPARE(list.count(), 2 + 3);
    QVERIFY(prompts.messages().isEmpty());
}

void DocumentListTest::folderByExtensionCancelled()
{
    TempSettings settings;
    ScriptedPrompts prompts;
    TestWindow window;
    gui::DocumentList list;

    // Cancelled input: nothing asked further, nothing stored.
    doclist::AddFolderByExtension(list.entries(), window);
    QCOMPARE(prompts.records.size(), 1);
    QCOMPARE(core::GetSetting(u"Extension"_s, u"unset"_s), u"unset"_s);

    // Cancelled picker: the extension is already stored, the folder is not.
    core::SaveSetting(u"LastFolder"_s, u"/previous"_s);
    prompts.inputAnswers.push_back(u"docx"_s);
    doclist::AddFolderByExtension(list.entries(), window);
    QCOMPARE(core::GetSetting(u"Extension"_s, QString()), u"docx"_s);
    QCOMPARE(core::GetSetting(u"LastFolder"_s, QString()), u"/previous"_s);
    QCOMPARE(list.count(), 0);
    QVERIFY(window.history.isEmpty());
}

void DocumentListTest::folderByExtensionReportsFailedSaves()
{
    // Settings that cannot be written: both saves are reported with their own line numbers and the
    // add still runs to the end, restoring the pointer.
    QTemporaryDir dir;
    makeFile(dir.filePath(u"not-a-folder"_s));
    makeFile(dir.filePath(u"docs/a.doc"_s));
    // The settings path points at an existing plain file, so the settings cannot be written there
    // and both saves fail.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(u"not-a-folder"_s));
    ScriptedPrompts prompts;
    prompts.inputAnswers.push_back(u"doc"_s);
    prompts.pickFolderAnswers.push_back(dir.filePath(u"docs"_s));
    TestWindow window;
    gui::DocumentList list;

    doclist::AddFolderByExtension(list.entries(), window);

    const QList<PromptRecord> reports = prompts.messages();
    QCOMPARE(reports.size(), 2);
    QVERIFY2(reports.at(0).text.contains(u"in Trallivex2021/08/31.Form1.PushButton5_Click at line 104"_s),
             qPrintable(reports.at(0).text));
    QVERIFY2(reports.at(1).text.contains(u"in Trallivex2021/08/31.Form1.PushButton5_Click at line 334"_s),
             qPrintable(reports.at(1).text));
    // Despite the two reported failures, the file is still added and the pointer is restored.
    QCOMPARE(entries(list), QStringList{dir.filePath(u"docs/a.doc"_s)});
    QCOMPARE(window.value, int(core::PointerDefault));
}

QTEST_MAIN(DocumentListTest)
#include "tst_documentlist.moc"
