#include "ScriptedPrompts.h"

#include <QDialog>

namespace orv::test {

ScriptedPrompts::ScriptedPrompts()
{
    Prompts::install(this);
    DialogRunner::install(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    Prompts::install(nullptr);
    DialogRunner::install(nullptr);
}

QList<PromptRecord> ScriptedPrompts::messages() const
{
    QList<PromptRecord> result;
    for (const PromptRecord &r : records)
        if (r.kind == PromptRecord::Message)
            result.append(r);
    return result;
}

MsgAnswer ScriptedPrompts::message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    records.append({PromptRecord::Message, text, title, buttons, icon, {}, {}});
    if (!messageAnswers.empty()) {
        const MsgAnswer answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

namespace {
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
    records.append({PromptRecord::Input, prompt, title, MsgButtons::Ok, MsgIcon::None, initialText, {}});
    return take(inputAnswers);
}

QString ScriptedPrompts::openFiles(const QString &title, const QString &filter)
{
    records.append({PromptRecord::OpenFiles, title, filter, MsgButtons::Ok, MsgIcon::None, {}, {}});
    return take(openFilesAnswers);
}

QString ScriptedPrompts::pickFolder(const QString &title, const QString &startFolder)
{
    records.append({PromptRecord::PickFolder, title, {}, MsgButtons::Ok, MsgIcon::None, startFolder, {}});
    return take(pickFolderAnswers);
}

void ScriptedPrompts::openUrl(const QUrl &url)
{
    records.append({PromptRecord::OpenUrl, {}, {}, MsgButtons::Ok, MsgIcon::None, {}, url});
}

int ScriptedPrompts::exec(QDialog &dialog)
{
    records.append({PromptRecord::Dialog, dialog.windowTitle(), {}, MsgButtons::Ok, MsgIcon::None, {}, {}});
    if (dialogScripts.empty())
        return QDialog::Rejected;
    auto script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    return script(dialog);
}

} // namespace orv::test
