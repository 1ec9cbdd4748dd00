// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunInterfaces.h"

namespace orv::gui {

// Asks through the correction dialog Form2: a window is loaded for the word, filled with the
// suggestions and the word, shown modally through orv::Prompts, and the program-wide answer
// strCorrection is read back once it has closed. Add to Dictionary answers as Ignore All does.
class Form2CorrectionDialog : public run::CorrectionDialog
{
public:
    run::DialogAnswer ask(const QString &word, const QStringList &suggestions, const run::WordInContext &context) override;

    // Where Add to Dictionary writes: the run context's user word list.
    void setWordListPath(const QString &path) { m_wordListPath = path; }

private:
    QString m_wordListPath;
};

} // namespace orv::gui
