// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include "core/Prompts.h"
#include "run/RunInterfaces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

// What a benchmark of whole runs stands in for the window: the documents to check, automatic mode,
// results into one folder, and the time spent yielding to events.
class BenchFrontEnd : public orv::run::RunProgress,
                      public orv::run::RunOptions,
                      public orv::run::DocumentSource,
                      public orv::core::PointerOwner
{
public:
    void setProgressValue(double) override {}
    void setStatusText(const QString &) override {}
    void yieldToEvents() override
    {
        ++yields;
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::processEvents();
        yieldNanoseconds += timer.nsecsElapsed();
    }
    orv::run::OutputChoice outputChoice() const override { return orv::run::OutputChoice::ChosenFolder; }
    QString outputFolder() const override { return folder; }
    bool automaticCorrection() const override { return true; }
    int count() const override { return int(documents.size()); }
    QString entryText(int position) const override { return documents.at(position - 1); }
    int mousePointer() const override { return pointer; }
    void setMousePointer(int value) override { pointer = value; }

    QStringList documents;
    QString folder;
    int yields = 0;
    qint64 yieldNanoseconds = 0;
    int pointer = 0;
};

// Answers the run's "Done." without a window; any other message goes to standard error.
class SilentPrompts : public orv::core::Prompts
{
public:
    orv::core::MsgAnswer message(const QString &text, const QString &, orv::core::MsgButtons,
                                 orv::core::MsgIcon) override
    {
        if (text != QStringLiteral("Done."))
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return orv::core::MsgAnswer::Ok;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    QString openFiles(const QString &, const QString &) override { return {}; }
    QString pickFolder(const QString &, const QString &) override { return {}; }
    bool openUrl(const QUrl &) override { return true; }
};
