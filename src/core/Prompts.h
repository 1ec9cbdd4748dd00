// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace orv::core {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Exclamation, Question, Information, Critical };
enum class MsgAnswer { Ok, Yes, No };

// Every modal exchange with the user goes through this interface: message boxes, the input box,
// the file and folder dialogs, and opening a URL in the desktop. The window program installs its
// Qt implementation, the command-line tool its console one; tests install a scripted one.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A message box. An empty title means the application title.
    virtual MsgAnswer message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon) = 0;

    // The failure of one document: text names the document and the cause in plain words, details
    // is the whole error report (with where in the program it happened). Shown as an error report
    // unless the implementation can show the details apart.
    virtual void documentFailure(const QString &text, const QString &details, const QString &title)
    {
        Q_UNUSED(text)
        message(details, title, MsgButtons::Ok, MsgIcon::Exclamation);
    }

    // An input box; returns the answer, or "" when the user cancels.
    virtual QString input(const QString &prompt, const QString &title, const QString &initialText) = 0;

    // The multi-select file-open dialog. Returns "" on cancel, the full path for one chosen file,
    // or the folder followed by each name, all separated by NUL characters, for several in one
    // folder. Several files from different folders come as an empty folder followed by each full
    // path, separated the same way. The filter holds the choices separated by ";;", first shown
    // first.
    virtual QString openFiles(const QString &title, const QString &filter) = 0;

    // The folder picker, opened at startFolder. Returns the chosen folder without a trailing
    // separator (the root as "/"), or "" on cancel.
    virtual QString pickFolder(const QString &title, const QString &startFolder) = 0;

    // Opens a URL (a web page or a local folder) in the desktop's default application. Returns
    // false when no program could be started for it.
    virtual bool openUrl(const QUrl &url) = 0;

    // The installed implementation. Never null: until one is installed, messages go to the debug
    // output and every question is answered as if cancelled (OK, No, "").
    static Prompts &instance();
    // Installs an implementation (not owned); nullptr restores the default.
    static void install(Prompts *prompts);
};

// Shorthand for the common message box: OK only, no icon, the application title.
void MsgBox(const QString &text);

// Opens a local file or folder (what names it for the user: "the user guide"); when no program can
// open it, a message tells where it is, so the user can open it by hand.
void OpenOrTellWhere(const QString &path, const QString &what);

} // namespace orv::core
