// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/StartUpProbe.h"

#include "core/Prompts.h"
#include "run/RunContext.h"
#include "word/Word1.h"

namespace orv::run {

// A context that has a speller passes without a word; only one that has none shows the message,
// and then endProgram is called.
void ProbeRunContext(const RunContext &context, const std::function<void()> &endProgram)
{
    if (context.speller())
        return;
    core::MsgBox(word::WordInstanceErrorText());
    endProgram();
}

void TestWordInstance(const std::function<void()> &endProgram)
{
    RunSetup setup = RunSetup::fromSettings();
    // The probe needs only the speller, so the user word lists and the suggestion cache are not
    // loaded.
    setup.userWords = false;
    setup.suggestionCache = false;
    ProbeRunContext(*RunContext::build(setup), endProgram);
}

} // namespace orv::run
