// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtPrompts.h"

#include "core/AppTitle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace orv::gui {

namespace {
DialogRunner *g_runner = nullptr;

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// The program's texts break lines with carriage returns ("\r\r" before a second paragraph); Qt's
// labels break only at line feeds.
QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Room the title bar takes besides the title: the window's icon and its close, minimise and
// maximise buttons, with their margins.
constexpr int TitleBarChromeWidth = 180;

// A short text ("Done.") makes a box so narrow that the window manager cuts its title or drops it:
// keep the box wide enough for the title in a title bar's usual bold, larger font.
void keepTitleInView(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarChromeWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
} // namespace

DialogRunner &DialogRunner::instance()
{
    static QtPrompts qtPrompts;
    return g_runner ? *g_runner : qtPrompts;
}

void DialogRunner::install(DialogRunner *runner)
{
    g_runner = runner;
}

core::MsgAnswer QtPrompts::message(const QString &text, const QString &title, core::MsgButtons buttons, core::MsgIcon icon)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case core::MsgIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case core::MsgIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case core::MsgIcon::Question: qtIcon = QMessageBox::Question; break;
    case core::MsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case core::MsgIcon::Critical: qtIcon = QMessageBox::Critical; break;
    }
    const QMessageBox::StandardButtons qtButtons =
        buttons == core::MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(qtIcon, title.isEmpty() ? core::AppTitle() : title, withLineFeeds(text), qtButtons, dialogParent());
    box.setTextFormat(Qt::PlainText);
    // The first button is the default, as the program's questions are worded for; left to the
    // platform theme it differs between desktops.
    box.setDefaultButton(buttons == core::MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
    keepTitleInView(box);
    const int answer = box.exec();
    if (buttons == core::MsgButtons::YesNo)
        return answer == QMessageBox::Yes ? core::MsgAnswer::Yes : core::MsgAnswer::No;
    return core::MsgAnswer::Ok;
}

void QtPrompts::documentFailure(const QString &text, const QString &details, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title.isEmpty() ? core::AppTitle() : title, withLineFeeds(text), QMessageBox::Ok,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(withLineFeeds(details));
    box.setDefaultButton(QMessageBox::Ok);
    keepTitleInView(box);
    box.exec();
}

QString QtPrompts::input(const QString &prompt, const QString &title, const QString &initialText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(dialogParent(), title.isEmpty() ? core::AppTitle() : title,
                                                 withLineFeeds(prompt), QLineEdit::Normal, initialText, &ok);
    return ok ? answer : QString();
}

QString FileDialogResult(const QStringList &files)
{
    if (files.isEmpty())
        return QString();
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.first());
    const QChar nul(u'\0');
    const QString folder = QFileInfo(files.first()).absolutePath();
    const bool oneFolder = std::all_of(files.cbegin(), files.cend(), [&folder](const QString &file) {
        return QFileInfo(file).absolutePath() == folder;
    });
    QString result;
    if (oneFolder) {
        // The folder, then the names.
        result = QDir::toNativeSeparators(folder);
        for (const QString &file : files)
            result += nul + QFileInfo(file).fileName();
    } else {
        // A selection from several folders (a search, recent files, typed paths): no folder, then
        // each full path.
        for (const QString &file : files)
            result += nul + QDir::toNativeSeparators(file);
    }
    return result;
}

QString QtPrompts::openFiles(const QString &title, const QString &filter)
{
    return FileDialogResult(QFileDialog::getOpenFileNames(dialogParent(), title, QString(), filter));
}

QString QtPrompts::pickFolder(const QString &title, const QString &startFolder)
{
    QString folder = QFileDialog::getExistingDirectory(dialogParent(), title, startFolder);
    if (folder.isEmpty())
        return QString();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return QDir::toNativeSeparators(folder);
}

bool QtPrompts::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

int QtPrompts::exec(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace orv::gui
