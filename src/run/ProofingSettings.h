// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stored proofing settings, shared by the window and orvanite-batch.
namespace orv::run {

// "IgnoreUppercase": whether words in capitals are left alone ("True"/"False", default "True", as
// in a word processor's proofing options). A stored value that is no Boolean counts as "True".
bool IgnoreUppercaseSetting();

} // namespace orv::run
