// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedPrompts.h"

#include <QDialog>

namespace orv::test {

// One object serves as both prompts and dialog runner. The destructor installs null for both,
// whatever was installed in between.
ScriptedPrompts::ScriptedPrompts()
{
    core::Prompts::install(this);
    gui::DialogRunner::install(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    core::Prompts::install(nullptr);
    gui::DialogRunner::install(nullptr);
}

// In order of arrival, including document failures, which are recorded as messages.
QList<PromptRecord> ScriptedPrompts::messages() const
{
    QList<PromptRecord> result;
    for (const PromptRecord &r : records)
        if (r.kind == PromptRecord::Message)
            result.append(r);
    return result;
}

// Records before answering. Scripted answers are used first; after that, a Yes/No question gets No
// and anything else gets Ok.
core::MsgAnswer ScriptedPrompts::message(const QString &text, const QString &title, core::MsgButtons buttons, core::MsgIcon icon)
{
    records.append({PromptRecord::Message, text, title, buttons, icon, {}, {}});
    if (!messageAnswers.empty()) {
        const core::MsgAnswer answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    return buttons == core::MsgButtons::YesNo ? core::MsgAnswer::No : core::MsgAnswer::Ok;
}

// Takes no scripted answer; only the record, with its details, is kept.
void ScriptedPrompts::documentFailure(const QString &text, const QString &details, const QString &title)
{
    records.append({PromptRecord::Message, text, title, core::MsgButtons::Ok, core::MsgIcon::Exclamation, {}, {}, details});
}

namespace {
// An empty queue yields a null string.
QString take(std::deque<QString> &queue)
{
    if (queue.empty())
        return QString();
    QString value = queue.front();
    queue.pop_front();
    return value;
}
} // namespace

QString ScriptedPrompts::input(const QString &prompt, const QString &title, const QString &initialText)
{
    records.append({PromptRecord::Input, prompt, title, core::MsgButtons::Ok, core::MsgIcon::None, initialText, {}});
    return take(inputAnswers);
}

QString ScriptedPrompts::openFiles(const QString &title, const QString &filter)
{
    // The record keeps the title in text and the filter in title.
    records.append({PromptRecord::OpenFiles, title, filter, core::MsgButtons::Ok, core::MsgIcon::None, {}, {}});
    return take(openFilesAnswers);
}

QString ScriptedPrompts::pickFolder(const QString &title, const QString &startFolder)
{
    records.append({PromptRecord::PickFolder, title, {}, core::MsgButtons::Ok, core::MsgIcon::None, startFolder, {}});
    return take(pickFolderAnswers);
}

bool ScriptedPrompts::openUrl(const QUrl &url)
{
    records.append({PromptRecord::OpenUrl, {}, {}, core::MsgButtons::Ok, core::MsgIcon::None, {}, url});
    return openUrlAnswer;
}

// The script is removed from the queue before it runs, so a dialog it opens in turn takes the next
// script. With no script left, the dialog is rejected without running.
int ScriptedPrompts::exec(QDialog &dialog)
{
    records.append({PromptRecord::Dialog, dialog.windowTitle(), {}, core::MsgButtons::Ok, core::MsgIcon::None, {}, {}});
    if (dialogScripts.empty())
        return QDialog::Rejected;
    auto script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    return script(dialog);
}

} // namespace orv::test
