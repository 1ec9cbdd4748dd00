// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Prompts.h"

#include <QStringList>

class QDialog;

namespace orv::gui {

// The text Prompts::openFiles returns for the files a file dialog returned: "" for none, the path
// of a single file, the folder and the names when every file lies in that folder, and otherwise
// an empty folder followed by each full path; the parts are separated by NUL characters.
QString FileDialogResult(const QStringList &files);

// Shows the program's designed dialogs (the correction dialog) modally. Tests install a script that
// plays the user instead.
class DialogRunner
{
public:
    virtual ~DialogRunner() = default;

    // Shows the dialog modally and returns its result code.
    virtual int exec(QDialog &dialog) = 0;

    // The installed runner. Never null: by default the dialog is simply executed.
    static DialogRunner &instance();
    // Installs a runner (not owned); nullptr restores the default.
    static void install(DialogRunner *runner);
};

// The window program's prompts: QMessageBox, QInputDialog, QFileDialog, QDesktopServices, and
// QDialog::exec for designed dialogs.
class QtPrompts : public core::Prompts, public DialogRunner
{
public:
    core::MsgAnswer message(const QString &text, const QString &title, core::MsgButtons buttons, core::MsgIcon icon) override;
    // The plain text in the box, the report behind its "Show Details..." button.
    void documentFailure(const QString &text, const QString &details, const QString &title) override;
    QString input(const QString &prompt, const QString &title, const QString &initialText) override;
    QString openFiles(const QString &title, const QString &filter) override;
    QString pickFolder(const QString &title, const QString &startFolder) override;
    bool openUrl(const QUrl &url) override;
    int exec(QDialog &dialog) override;
};

} // namespace orv::gui
