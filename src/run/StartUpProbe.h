// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace orv::run {

class RunContext;

// The main window's start-up probe: when the run context cannot load any dictionary at all, shows
// the 842001 message (word::WordInstanceErrorText) and calls endProgram. A chosen dictionary that is
// missing is no failure: the run falls back to another one.
void ProbeRunContext(const RunContext &context, const std::function<void()> &endProgram);

// The same over the context the settings give (without the word lists and the cache, which the
// probe does not need).
void TestWordInstance(const std::function<void()> &endProgram);

} // namespace orv::run
