#pragma once

#include "core/Prompts.h"

class QDialog;

namespace orv {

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
class QtPrompts : public Prompts, public DialogRunner
{
public:
    MsgAnswer message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon) override;
    QString input(const QString &prompt, const QString &title, const QString &initialText) override;
    QString openFiles(const QString &title, const QString &filter) override;
    QString pickFolder(const QString &title, const QString &startFolder) override;
    void openUrl(const QUrl &url) override;
    int exec(QDialog &dialog) override;
};

} // namespace orv
