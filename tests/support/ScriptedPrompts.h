// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Prompts.h"
#include "gui/QtPrompts.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

namespace orv::test {

// One recorded exchange with the user.
struct PromptRecord
{
    enum Kind { Message, Input, OpenFiles, PickFolder, OpenUrl, Dialog } kind;
    QString text;    // message text, input prompt, dialog title
    QString title;   // box title as passed ("" means the application title)
    core::MsgButtons buttons = core::MsgButtons::Ok;
    core::MsgIcon icon = core::MsgIcon::None;
    QString initial; // input box initial text, folder picker start folder
    QUrl url;
    QString details; // a document failure's whole error report
};

// Records every prompt and answers from scripts queued by the test. An unscripted message is
// answered OK (or No for a Yes/No question); an unscripted input, file dialog or folder picker is
// cancelled; an unscripted dialog is rejected. Installs itself for its lifetime.
class ScriptedPrompts : public core::Prompts, public gui::DialogRunner
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    QList<PromptRecord> records;
    QList<PromptRecord> messages() const;

    std::deque<core::MsgAnswer> messageAnswers;
    std::deque<QString> inputAnswers;
    std::deque<QString> openFilesAnswers;
    std::deque<QString> pickFolderAnswers;
    bool openUrlAnswer = true; // false: as when no program can open anything
    // Each script receives the dialog instead of the user and returns the dialog's result code.
    std::deque<std::function<int(QDialog &)>> dialogScripts;

    core::MsgAnswer message(const QString &text, const QString &title, core::MsgButtons buttons, core::MsgIcon icon) override;
    // Recorded as a message with its details.
    void documentFailure(const QString &text, const QString &details, const QString &title) override;
    QString input(const QString &prompt, const QString &title, const QString &initialText) override;
    QString openFiles(const QString &title, const QString &filter) override;
    QString pickFolder(const QString &title, const QString &startFolder) override;
    bool openUrl(const QUrl &url) override;
    int exec(QDialog &dialog) override;
};

} // namespace orv::test
