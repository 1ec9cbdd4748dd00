// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Prompts.h"

#include <QDebug>

namespace orv::core {

namespace {
// Answers as a user who cancels everything would; used until a front end installs its own.
class DetachedPrompts : public Prompts
{
public:
    // The title and text go to the warning output, and the icon is ignored; a Yes/No question is
    // answered No, anything else Ok.
    MsgAnswer message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon) override
    {
        qWarning().noquote() << title << text;
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    // Each dialog answers as if cancelled: an empty text, or false for openUrl.
    QString input(const QString &, const QString &, const QString &) override { return QString(); }
    QString openFiles(const QString &, const QString &) override { return QString(); }
    QString pickFolder(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QUrl &) override { return false; }
};

// Not owned; it stays null until install is called and is reset by install(nullptr).
Prompts *g_installed = nullptr;
} // namespace

Prompts &Prompts::instance()
{
    // Created on first use, so instance() works before any front end installs its own.
    static DetachedPrompts detached;
    return g_installed ? *g_installed : detached;
}

void Prompts::install(Prompts *prompts)
{
    g_installed = prompts;
}

void MsgBox(const QString &text)
{
    Prompts::instance().message(text, QString(), MsgButtons::Ok, MsgIcon::None);
}

void OpenOrTellWhere(const QString &path, const QString &what)
{
    // A local path becomes a file URL; only when openUrl reports failure is the user told the
    // path.
    if (!Prompts::instance().openUrl(QUrl::fromLocalFile(path)))
        MsgBox(QStringLiteral("No program to open %1 was found on this computer. You find it here:\r\r%2")
                   .arg(what, path));
}

} // namespace orv::core
