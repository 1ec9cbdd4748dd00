#include "gui/QtPrompts.h"

#include "core/AppTitle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace orv {

namespace {
DialogRunner *g_runner = nullptr;

QWidget *dialogParent()
{
    return QApplication::activeWindow();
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

MsgAnswer QtPrompts::message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case MsgIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case MsgIcon::Question: qtIcon = QMessageBox::Question; break;
    case MsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case MsgIcon::Critical: qtIcon = QMessageBox::Critical; break;
    }
    const QMessageBox::StandardButtons qtButtons =
        buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(qtIcon, title.isEmpty() ? AppTitle() : title, text, qtButtons, dialogParent());
    const int answer = box.exec();
    if (buttons == MsgButtons::YesNo)
        return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    return MsgAnswer::Ok;
}

QString QtPrompts::input(const QString &prompt, const QString &title, const QString &initialText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(dialogParent(), title.isEmpty() ? AppTitle() : title, prompt,
                                                 QLineEdit::Normal, initialText, &ok);
    return ok ? answer : QString();
}

QString QtPrompts::openFiles(const QString &title, const QString &filter)
{
    const QStringList files = QFileDialog::getOpenFileNames(dialogParent(), title, QString(), filter);
    if (files.isEmpty())
        return QString();
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.first());
    // Several files: the folder, then the names, separated by NUL characters.
    QString result = QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath());
    for (const QString &file : files)
        result += QChar(u'\0') + QFileInfo(file).fileName();
    return result;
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

void QtPrompts::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

int QtPrompts::exec(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace orv
