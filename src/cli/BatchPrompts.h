// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Prompts.h"

#include <functional>

namespace orv::cli {

class BatchConsole;

// The prompts of a run without a window. No box is ever shown: an error report becomes a failure
// handed to whoever listens on the calling thread (a worker gathers its document's failures that
// way), or, with nobody listening, a failure line on the console; the run's other messages ("Done.")
// are dropped; input boxes, file dialogs and designed dialogs are cancelled. Safe to use from
// several threads at once.
class BatchPrompts : public core::Prompts
{
public:
    // Receives the description of each error report made on one thread.
    using FailureSink = std::function<void(const QString &description)>;

    explicit BatchPrompts(BatchConsole &console);

    // Installs a sink for error reports made on the calling thread while the object lives.
    class ThreadSink
    {
    public:
        explicit ThreadSink(FailureSink sink);
        ~ThreadSink();
        ThreadSink(const ThreadSink &) = delete;
        ThreadSink &operator=(const ThreadSink &) = delete;

    private:
        FailureSink m_sink;
        const FailureSink *m_previous;
    };

    // The description of an error report's text: everything before its first line break.
    static QString DescriptionOfReport(const QString &reportText);

    core::MsgAnswer message(const QString &text, const QString &title, core::MsgButtons buttons, core::MsgIcon icon) override;
    QString input(const QString &prompt, const QString &title, const QString &initialText) override;
    QString openFiles(const QString &title, const QString &filter) override;
    QString pickFolder(const QString &title, const QString &startFolder) override;
    bool openUrl(const QUrl &url) override;

private:
    BatchConsole &m_console;
};

} // namespace orv::cli
