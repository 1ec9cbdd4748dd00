// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchPrompts.h"

#include "cli/BatchConsole.h"

namespace orv::cli {

namespace {
// The sink of the current thread; each worker thread sets its own.
thread_local const BatchPrompts::FailureSink *t_sink = nullptr;
} // namespace

BatchPrompts::BatchPrompts(BatchConsole &console) : m_console(console)
{
}

BatchPrompts::ThreadSink::ThreadSink(FailureSink sink) : m_sink(std::move(sink)), m_previous(t_sink)
{
    t_sink = &m_sink;
}

BatchPrompts::ThreadSink::~ThreadSink()
{
    t_sink = m_previous;
}

QString BatchPrompts::DescriptionOfReport(const QString &reportText)
{
    const qsizetype end = reportText.indexOf(QStringLiteral("\r\n"));
    return end < 0 ? reportText : reportText.left(end);
}

core::MsgAnswer BatchPrompts::message(const QString &text, const QString &title, core::MsgButtons buttons, core::MsgIcon icon)
{
    // Only the error report has the exclamation icon; the run's own messages need no answer here.
    if (icon == core::MsgIcon::Exclamation) {
        const QString description = DescriptionOfReport(text);
        if (t_sink)
            (*t_sink)(description);
        else
            m_console.failure(title.isEmpty() ? QStringLiteral("error") : title, description);
    }
    return buttons == core::MsgButtons::YesNo ? core::MsgAnswer::No : core::MsgAnswer::Ok;
}

QString BatchPrompts::input(const QString &, const QString &, const QString &)
{
    return QString();
}

QString BatchPrompts::openFiles(const QString &, const QString &)
{
    return QString();
}

QString BatchPrompts::pickFolder(const QString &, const QString &)
{
    return QString();
}

bool BatchPrompts::openUrl(const QUrl &)
{
    return false;
}

} // namespace orv::cli
